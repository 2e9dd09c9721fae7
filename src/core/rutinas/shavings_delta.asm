; Shavings Delta loader routine: two bits per cycle, timed with R. The low
; half carries the symbol and the high half has one constant length, so the
; cycle counted from falling edge to falling edge reads the same with the
; signal either way up: no polarity detection.
; At every falling edge R is read and preset to $FE (C, the port's low byte);
; the edge loops add 3 to R per 22 T. Keeping bit 7 from the preset, R reads
; $80 + fetches - 2, and R / 2 indexes the table at $40..$7F in the routine's
; last page. Outside the loops a cycle
; costs 14 fetches after the preset, whether or not it stores a byte, and
; 94 T (98 T when it stores: the loop then starts 4 T later, which moves no
; count by a whole pass), so a cycle of n passes reads the entry TABLE_BASE +
; floor(3 (n + 1) / 2): index i = n + 1, a cycle of T T-states has
; i = (T - 76) / 22. Entries of other positions are never read: every path
; keeps the fetch count in step. Nothing but the table names the page, so the
; routine also runs a quarter of the address space lower, as a 128K
; snapshot's loader runs it.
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
TABLE_BASE  equ $FF46           ; index i at TABLE_BASE + floor(3i / 2)
TABLE_FIRST equ 1               ; shorter cycles never occur
TABLE_LAST  equ $FF7C           ; past the last entry any speed fills
TABLE_END   equ $FF80           ; R / 2 never reaches it
FIRST_PRESET equ $E1            ; R preset at the sync: see the setup
STORES_BELOW equ 1              ; the partial byte at first address - 1

        include "opening.inc"

; $FF40..$FF46 and $FF7C..$FF7F are code that a table lookup may also read
; (R / 2 is $40..$7F): every byte there is below $80 but the PUSH before the
; never-reached index 0, so read as an entry it ends the block. No speed's
; table reaches $FF7C.
entry:
        di
        ld bc,$0EFE             ; B = $0E: yellow border in the leader's high halves; C = port
        ld a,$7B                ; the partial byte: three symbols complete it
        ex af,af'
        push hl                 ; first address - 1: the store pointer, after the leader
        jr entry_leader         ; its offset is index 0 (never reached)
        if $ - (TABLE_BASE - SHIFT) - 1
        .error "the table must follow the entry code"
        endif
tune_table:                     ; TABLE_BASE + 1: index 1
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
        pop de                  ; DE: first address - 1, the store pointer
        ld h,(TABLE_END - SHIFT) >> 8 ; the table's page
        ld ix,delta_low         ; where the merge goes back to waiting
        ld a,FIRST_PRESET       ; the 8-sample stretch, n = 20 to 28 passes from here,
        ld r,a                  ; reads R = $80 + 3n - 27: index n - 13, a symbol
        jr delta_low            ; whatever the speed, in step with every later cycle

; All the work is done at the falling edge, where it delays nothing the
; routine times: the rising edge only turns the loop round, so no edge is
; seen late even when both halves are one sample long.
delta_high:
        in_f_c                  ; 12
        jp pe,delta_high        ; 10: 22 T and 3 fetches a pass while high
        ld a,r                  ; 9   2 fetches: $80 + fetches since the preset - 2
        ld l,a                  ; 4
        ld a,c                  ; 4
        ld r,a                  ; 9   R = $FE: the next cycle is timed from here
        srl l                   ; 8   L = R / 2
        ex af,af'               ; 4
        rlca                    ; 4
        rla                     ; 4   carry 0: this symbol completes the byte
        jr nc,delta_store       ; 7/12
        and (hl)                ; 7   merge; an end marker clears bit 7
        jp p,delta_end          ; 10
        ex af,af'               ; 4
        jp (ix)                 ; 8   to delta_low, with the store's fetches, so that a
                                ;     cycle after a store counts as any other; 82 T at
                                ;     a falling edge

delta_store:                    ; the same fetches as the merge, 4 T more
        and (hl)                ; 7
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,c                  ; 4   $FE: the marker
        ex af,af'               ; 4:  86 T at the falling edge (more here would lose
                                ;     the 2-sample cycle after it at 48000 Hz)
delta_low:
        in_f_c                  ; 12
        jp po,delta_low         ; 10: 22 T and 3 fetches a pass while low
        jr delta_high           ; 12: at the rising edge; 94 T and 14 fetches a cycle
                                ; outside the loops (98 T after a store)

delta_end:
        ei
exit:
        jp routine_end          ; the PC makes this RET, JP nn, or RET Z / RST 8 / $1A
routine_end:
