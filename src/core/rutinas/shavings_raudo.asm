; Shavings Raudo loader routine: two bits per cycle, dispatched on the port
; byte. H holds the state, $FD while a low half runs and $FE while a high half
; runs; every step is IN L,(C) then JP (HL) (16 T and 3 fetches a pass), and
; the port byte ($BF with EAR low, $FF high) picks one of four entries:
;   $FDBF  state $FD, EAR low: no change    direct: wait    inverted: rise
;   $FDFF  state $FD, EAR high: a rise      direct: rise    inverted: wait
;   $FEBF  state $FE, EAR low: a fall       direct: fall    inverted: wait
;   $FEFF  state $FE, EAR high: no change   direct: wait    inverted: fall
; The rise entries hold INC H and the step; the fall entries hold JP (IX),
; IX pointing at the fall code. The polarity detection writes the wait pair
; (IN L,(C); JP (HL)) over the two entries that mean "no change".
; A 16 T pass is a whole number of the ULA's 8 T contention cycles: once
; delayed, the loop keeps a phase the ULA does not delay again.
; The fall code reads R (the cycle), restarts R at 1 and looks the count up
; at $FE00 + R; the entries of its counts ($FE14, $FE17, ...: every third
; byte, R moving by 3 a pass) hold symbols 0..3, every other byte of
; $FE03..$FE7F holds $80. A cycle of n passes reads R = 14 + 3n: the entry
; TABLE_BASE + i with i = 3n - 4, and a cycle of T T-states (85 + 16n) has
; i = 3 (T - 106) / 16. A cycle of 38 passes or more wraps R past 127 and
; reads a byte between the entries ($80, or the rise entry's IN at $FE00),
; so every long cycle ends the block as an unfilled entry does.
; Byte assembly: A' is shifted left twice and OR-ed with the symbol; the
; carry out of the second shift is the marker (1 in bit 0 of a fresh byte)
; and completes the byte, which is stored through DE. Before the marker is
; out, bit 7 is clear, so an entry of $80 sets it: the end.
; Nothing is stored at or above $FDBF (the encoder clips the block there);
; a 16 KB bank loaded whole over the routine brings $DD $E9 (JP (IX)) at
; $FEBF, where the routine has them. No checksum.
; In: HL = first address - 1. The three cycles after the sync make the
; partial byte stored there (the first measured from the setup).

RUN_ADDRESS equ $FDBF
ENTRY       equ entry
COPY_PAGES  equ 2
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ TABLE_BASE + 2  ; first table entry
TABLE_BASE  equ $FE12           ; index i at TABLE_BASE + i, i = 2, 5, 8, ...
TABLE_FIRST equ 2
TABLE_END   equ $FE80
RESTART     equ 1               ; R at the start of a cycle
FIRST_RESTART equ 0             ; R at the setup: see there

        include "opening.inc"

rise_low:                       ; $FDBF
        inc h                   ; 4   state $FE
        in l,(c)                ; 12
        jp (hl)                 ; 4

entry:
        di
        push hl                 ; first address - 1: the store pointer
        ld hl,$E9DD             ; JP (IX) at $FEFF as at $FEBF
        ld (fall_high),hl
        ld bc,$0EFE             ; B = $0E: yellow border; C = port $FE
        ld de,$10EA             ; D = $10: leader shift register; E = $EA: red border

        include "leader.inc"

        ; Polarity: the wait pair goes where the level has not changed.
        cp $22
        ld hl,$68ED             ; IN L,(C)
        ld a,$E9                ; JP (HL)
        jp c,pol_direct
pol_inverted:                   ; the sync's short half is still low
        in_f_c
        jp po,pol_inverted
        jp pol_inverted_write
        if $ > $FDFF
        .error "the entry code overruns the rise entry at $FDFF"
        endif
        ds $FDFF - $, $FF

rise_high:                      ; $FDFF
        inc h                   ; 4   state $FE
        in l,(c)                ; 12
        jp (hl)                 ; 4
        ds TABLE_END - $, $80   ; the table: filled per speed at TABLE_BASE + i

pol_inverted_write:
        ld (rise_high),hl
        ld (rise_high + 2),a
        ld (fall_low),hl
        ld (fall_low + 2),a
        jr pol_done
pol_direct:
        ld (rise_low),hl
        ld (rise_low + 2),a
        ld (fall_high),hl
        ld (fall_high + 2),a
pol_done:
        pop de                  ; the store pointer
        ld b,$FF                ; no keyboard row: the port byte is $FF or $BF
        ld ix,fall
        ld a,$10                ; the marker: two symbols complete the partial byte
        ex af,af'
        ld h,$FD                ; a low half runs (the start cycle's)
        xor a
        ld r,a                  ; FIRST_RESTART: the first fall, 16 to 20 passes
        in l,(c)                ; away, reads an entry of index 44 to 56: a symbol
        jp (hl)

raudo_complete:                 ; a fall whose symbol completes the byte
        or (hl)                 ; 7
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,$01                ; 7   the marker
        ld b,b                  ; 4   one fetch: this path costs 3 fetches more
        ex af,af'               ; 4
        dec h                   ; 4   state $FD
        in l,(c)                ; 12
        jp (hl)                 ; 4

raudo_end:
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn
        if $ > $FEBF
        .error "the code overruns the fall entry at $FEBF"
        endif
        ds $FEBF - $, $FF

fall_low:                       ; $FEBF
        jp (ix)                 ; 8
        db $FF                  ; written over (E9) by an inverted wait pair

fall:                           ; at a falling edge, state $FE
        ld a,r                  ; 9   RESTART + fetches since the restart
        ld l,a                  ; 4   HL = $FE00 + R
        ld a,RESTART            ; 7
        ld r,a                  ; 9   the next cycle is timed from here
        ex af,af'               ; 4
        add a,a                 ; 4
        add a,a                 ; 4   carry: the marker is out
        jr c,raudo_complete     ; 7/12
        or (hl)                 ; 7   the symbol, or $80: the end
        jp m,raudo_end          ; 10
        ex af,af'               ; 4
        dec h                   ; 4   state $FD
        in l,(c)                ; 12
        jp (hl)                 ; 4
routine_end:

fall_high equ $FEFF             ; the fall entry the entry code writes
        if rise_low - RUN_ADDRESS
        .error "the routine must start at the low rise entry"
        endif
        if rise_high - $FDFF
        .error "rise_high must be at $FDFF"
        endif
        if fall_low - $FEBF
        .error "fall_low must be at $FEBF"
        endif
        if routine_end > fall_high
        .error "the routine must end below $FEFF"
        endif
