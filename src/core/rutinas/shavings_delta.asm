; Shavings Delta loader routine: two bits per cycle, timed with R. The low
; half carries the symbol and the high half has one constant length, so the
; cycle counted from falling edge to falling edge reads the same with the
; signal either way up: no polarity detection.
; At every falling edge R is read and preset to $FF; the edge loops add 3 to
; R per 22 T. Keeping bit 7 from the preset, R reads $80 + fetches - 1, and
; R / 2 indexes the table at $FF40..$FF7F in page $FF. Outside the loops a
; cycle costs 14 fetches after the preset, whether or not it stores a byte,
; and 94 T (98 T when it stores: the loop then starts 4 T later, which moves
; no count by a whole pass), so a cycle of n passes reads the entry TABLE_BASE + floor(3 (n + 1)
; / 2): index i = n + 1, a cycle of T T-states has i = (T - 76) / 22. Entries
; of other positions are never read: every path keeps the fetch count in step.
; The entries hold $FC + symbol (the symbol of each rank, see the encoder);
; an entry with bit 7 clear ends the block. R / 2 stays in $40..$7F however
; long a cycle is, so the end mark's long cycles can only read entries left
; at the template's value or code, all below $80.
; Byte assembly as in the other two-bit routines: A' is shifted two places
; (RLCA, RLA) and AND-ed with the entry; a carry of 0 completes the byte,
; which is stored through DE. The three cycles before the data (the 8-sample
; stretch after the sync, timed from the setup, and the encoder's two short
; start cycles) make the partial byte stored at first address - 1. No checksum.
; In: HL = first address - 1.

RUN_ADDRESS equ $FF3D
ENTRY       equ entry
COPY_PAGES  equ 1
END_PAGE    equ NONE
TUNE_A      equ tune_table      ; first table entry
TUNE_B      equ NONE
; The entry code before the table runs once, before any byte is stored: the
; one-block range may cover it.
RANGE_END   equ entry + 3
TABLE_BASE  equ $FF45           ; index i at TABLE_BASE + floor(3i / 2)
TABLE_FIRST equ 2               ; shorter cycles never occur
TABLE_LAST  equ $FF7C           ; past the last entry any speed fills
TABLE_END   equ $FF80           ; R / 2 never reaches it
FIRST_PRESET equ $E2            ; R preset at the sync: see the setup
; The table's page is also R's preset at every edge ($FF: bit 7 set, the
; count from 0): the routine cannot run a quarter of the address space
; lower, where a 128K snapshot's loader must, so it loads 48K snapshots only.
FIXED_PAGE  equ 1
STORES_BELOW equ 1              ; the partial byte at first address - 1

        include "opening.inc"

; $FF40..$FF47 and $FF7C..$FF7F are code that a table lookup may also read
; (R / 2 is $40..$7F): every byte there is below $80, so read as an entry it
; ends the block. No speed's table reaches $FF7C.
entry:
        di
        ld bc,$0EFE             ; B = $0E: yellow border in the leader's high halves; C = port
        ld a,$7B                ; the partial byte: three symbols complete it
        ex af,af'
        jr entry_leader         ; its offset is index 0
        db $00, $00             ; index 1 (never reached) and the position after it
        if $ - (TABLE_BASE - SHIFT) - 3
        .error "the table must follow the entry code"
        endif
tune_table:                     ; TABLE_BASE + 3: index 2
        ds TABLE_LAST - SHIFT - $, $00  ; filled per speed up to its last threshold
tune_table_end:
entry_leader:
        ld de,$100A             ; D = $10: leader shift register; E = $0A: red border
        ld b,b                  ; below $80, as read as an entry
        if $ - (TABLE_END - SHIFT)
        .error "the leader must start at TABLE_END"
        endif

        include "leader.inc"
        ; Direct: at the falling edge ending the sync. Inverted: at its middle.
        ; Either way an 8-sample stretch follows (the start cycle's 6-sample
        ; low half, with the 2-sample half before or after it), then the two
        ; short start cycles and the data.
        ex de,hl                ; DE: first address - 1, the store pointer
        dec h                   ; H = $FF: D was 0 after the detector
        ld a,FIRST_PRESET       ; the 8-sample stretch, n = 21 to 29 passes from here,
        ld r,a                  ; reads R = $80 + 3n - 26: index n - 12, a symbol
        jr delta_low            ; whatever the speed, in step with every later cycle

; All the work is done at the falling edge, where it delays nothing the
; routine times: the rising edge only turns the loop round, so no edge is
; seen late even when both halves are one sample long.
delta_high:
        in_f_c                  ; 12
        jp pe,delta_high        ; 10: 22 T and 3 fetches a pass while high
        ld a,r                  ; 9   2 fetches: $80 + fetches since the preset - 1
        ld l,a                  ; 4
        ld a,h                  ; 4
        ld r,a                  ; 9   R = $FF: the next cycle is timed from here
        srl l                   ; 8   L = R / 2
        ex af,af'               ; 4
        rlca                    ; 4
        rla                     ; 4   carry 0: this symbol completes the byte
        jr nc,delta_store       ; 7/12
        and (hl)                ; 7   merge; an end marker clears bit 7
        jp p,delta_end          ; 10
        ex af,af'               ; 4
        ld b,b                  ; 4   the store's fetches, so that a cycle after
        ld b,b                  ; 4:  a store counts as any other; 82 T at a falling edge
delta_low:
        in_f_c                  ; 12
        jp po,delta_low         ; 10: 22 T and 3 fetches a pass while low
        jr delta_high           ; 12: at the rising edge; 98 T and 14 fetches a cycle

delta_store:                    ; the same time and fetches as the merge
        and (hl)                ; 7
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,c                  ; 4   $FE: the marker
        ex af,af'               ; 4:  86 T at the falling edge (more here would lose
                                ;     the 2-sample cycle after it at 48000 Hz)
store_low:                      ; the loop again: a store delays no edge
        in_f_c                  ; 12
        jp po,store_low         ; 10
        jr delta_high           ; 12

delta_end:
        ei
exit:
        jp routine_end          ; the PC makes this RET, JP nn, or RET Z / RST 8 / $1A
routine_end:
