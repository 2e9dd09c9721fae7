; Shavings Slow loader routine: two bits per cycle. The whole cycle (falling
; edge to falling edge) is counted in L, once per 28 T (INC HL; 26 T where the
; PC makes both counting instructions INC L), from a start value set per
; speed; the table at TABLE_BASE + count index turns the count into the
; symbol ($FC + symbol) or the end marker $40.
; Outside the counting loops a cycle costs 29 T at the falling edge and 45 T
; at the rising edge (56 T where a byte is stored, which undercounts that
; cycle by under half a pass), so a cycle of T T-states counts (T - 74) / 28.
; The symbol looked up at a falling edge is merged at the next rising edge:
; A is shifted two places at the falling edge (RLCA, RLA; the marker bits
; above the data leave carry 1 until a byte is complete) and AND-ed with the
; entry, whose bits 7..2 are set, at the rising edge. A byte is stored on the
; rising edge after its fourth symbol.
; The port is read with B = $FF, no keyboard row, so a key held down changes
; nothing; the border stays the leader's colour (no register is free for
; stripes here).
; Stored: a dummy 0 at first address - 2, the checksum the encoder sends first
; at first address - 1, then the data. Exit with Z set when the XOR of
; everything stored is 0.
; In: HL = first address - 1.

RUN_ADDRESS equ $FF3D
ENTRY       equ entry
COPY_PAGES  equ 1
END_PAGE    equ NONE
TUNE_A      equ tune_start      ; count start
TUNE_B      equ tune_table      ; first table entry
; The entry's first three bytes run once, before any byte is stored: the
; one-block range may cover them.
RANGE_END   equ entry + 3
TABLE_BASE  equ $FF80           ; the entry of count index i is TABLE_BASE + i
TABLE_FIRST equ 0               ; from index 0: with contention the shortest symbol can count 1
TABLE_SIZE  equ 31              ; end markers up to index 30: beyond the end mark's cycles
STORES_BELOW equ 2              ; the dummy byte and the checksum

        include "opening.inc"

entry:
        dec hl                  ; the dummy byte goes to first address - 2
        di
        ld bc,$FFFE             ; B = $FF: no keyboard row, as the data loop reads; C = port $FE
        ld de,$100E             ; D = $10: leader shift register; E = $0E: yellow border
LEADER_NO_ROWS equ 1

        include "leader.inc"
        include "polarity_rise.inc"

        jr setup                ; over the table
        ds TABLE_BASE - SHIFT + TABLE_FIRST - $, $FC
tune_table:
        ds TABLE_SIZE, $40      ; filled per speed up to its last threshold
tune_table_end:
        if tune_table - (TABLE_BASE - SHIFT) - TABLE_FIRST
        .error "the table must start at TABLE_BASE + TABLE_FIRST"
        endif

setup:                          ; at the rising edge ending the start cycle's low half
        ex de,hl                ; DE: the store pointer; L counts
        xor a                   ; A = 0, carry 0: the first lookup (of no cycle)
        ld ixl,a                ; stores the dummy 0 on the next rising edge
        jr slow_high            ; IXL = 0: the checksum

slow_store:                     ; at a rising edge, after the fourth symbol of a byte
        and h                   ; 4   the fourth symbol
        ld (de),a               ; 7
        inc de                  ; 6
        xor ixl                 ; 8
        ld ixl,a                ; 8
        ld a,$FE                ; 7   the marker: carry stays 1 for three shifts
slow_high:
tune_high_count:
        inc hl                  ; 6   INC L ($2C) at the fastest speeds
        in_f_c                  ; 12
high_jp:
        jp pe,slow_high         ; 10: 28 T a pass while high
        ld h,(TABLE_BASE - SHIFT) >> 8 ; 7
        ld h,(hl)               ; 7   the symbol of the cycle that just ended
        ld l,$82                ; 7   the count start
tune_start equ $ - 1
        rlca                    ; 4
        rla                     ; 4   carry 0: this symbol completes a byte
slow_low:
tune_low_count:
        inc hl                  ; 6   INC L ($2C) at the fastest speeds
        in_f_c                  ; 12
low_jp:
        jp po,slow_low          ; 10: 28 T a pass while low
        jr nc,slow_store        ; 7/12
        ds 6,0                  ; 24 T: six NOPs keep this edge's 45 T the counts are tuned for
        and h                   ; 4   merge the symbol; the end marker clears bit 7
        jp m,slow_high          ; 10

        ld a,ixl                ; the XOR of everything stored
        or a
        ei
exit:
        jp routine_end          ; the PC makes this RET, JP nn, or RET Z / RST 8 / $1A
routine_end:
