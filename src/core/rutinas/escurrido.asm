; Escurrido loader routine for 2 samples per bit. Two bits per symbol, run-
; length coded by the encoder: each cycle's low half says a symbol (classes
; 1, 2, 3 for symbols 1, 2, 3; class 4 for a symbol 0 that ends a run of
; three), its high half how many symbols 0 come before the next one (one
; class more than their number). Classes are one sample apart (73 T at
; 48000 Hz), halves two samples and more.
; Timing: every step is IN L,(C) then JP (HL) (16 T and 3 fetches a pass),
; as in Shavings Raudo; the port byte ($BF with EAR low, $FF high; B = $FF
; selects no keyboard row) picks one of four entries, H being the state:
; $FD while a low half runs, $FE while a high half runs.
;   $FDBF  state $FD, EAR low     direct: wait    inverted: rise
;   $FDFF  state $FD, EAR high    direct: rise    inverted: wait
;   $FEBF  state $FE, EAR low     direct: fall    inverted: wait
;   $FEFF  state $FE, EAR high    direct: wait    inverted: fall
; The entry code writes JP rise and JP fall at all four; the polarity
; detection then writes the wait pair (IN L,(C); JP (HL)) over the two that
; mean "no change". A 16 T pass is a whole number of the ULA's 8 T
; contention cycles: once delayed, the loop keeps a phase the ULA does not
; delay again, so a half counts the same in screen time as out of it.
; R is the timer: each edge reads it (the half that ended) and restarts it.
; The rise restarts it with bit 7 set, the fall with bit 7 clear, so the two
; tables share page $FE: the low half's count indexes the symbol table
; ($FE02..$FE7F: 1, 2, 3, 0 for the four classes, $80 from the end limit on),
; the high half's the zeros table ($FE80..$FEBE: the low byte of the entry
; into a two-step slide that shifts in two, one or no zeros).
; Every path from a restart to the next wait costs, in T and fetches, the
; same as the shortest path plus whole passes (to within a fetch), so one
; table serves every path.
; Byte assembly: A' is shifted left twice per symbol and OR-ed with it; the
; marker (bit 0 of a fresh byte) leaves as carry after four symbols and
; completes the byte, stored through DE. Before then bit 7 is clear, so the
; table's $80 sets it: the end. The start cycles make the partial byte stored
; at first address - 1. No checksum.
; In: HL = first address - 1.

RUN_ADDRESS equ $FDBF
ENTRY       equ entry
COPY_PAGES  equ 2               ; the body and the code appended behind it: past 485 bytes
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ NONE
STORES_BELOW equ 1              ; the partial byte
SYMBOLS     equ $FE02           ; symbol table: index R, R restarted with bit 7 clear
ZEROS       equ $FE80           ; zeros table: index R, R restarted with bit 7 set
ZEROS_END   equ $FEBF
RISE_RESTART equ $F0            ; R at the rise: bit 7 set, the count wrapping to $80 after 16
FALL_RESTART equ $00            ; R at the fall: the low half's count from 0

        include "opening.inc"

entry_lo:                       ; $FDBF
        jp rise
entry:
        di
        push hl                 ; first address - 1: the store pointer
        ld hl,rise
        ld (entry_lo + 1),hl
        ld (entry_lo_ff + 1),hl
        ld hl,fall
        ld (entry_hi + 1),hl
        ld (entry_hi_ff + 1),hl
        ld a,$C3                ; JP nn
        ld (entry_lo),a
        ld (entry_lo_ff),a
        ld (entry_hi),a
        ld (entry_hi_ff),a
        jp entry_leader

esc_end:                        ; early in the body: the header keeps the exit's position in a byte
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn

        if $ > $FDFF - SHIFT
        .error "the entry code overruns the entry at $FDFF"
        endif
        ds $FDFF - SHIFT - $, $FF
entry_lo_ff:                    ; $FDFF
        jp rise
tune_symbols:                   ; $FE02: filled per speed
        ds ZEROS - SHIFT - $, $80
tune_symbols_end:
tune_zeros:                     ; $FE80: filled per speed
        ds ZEROS_END - SHIFT - $, (z0 & $FF)
tune_zeros_end:
entry_hi:                       ; $FEBF
        jp fall

; ---- a falling edge: the high half's count says how many zeros come next
fall:
        ld a,r                  ; 9   RISE_RESTART + fetches since the restart
        ld l,a                  ; 4
        ld a,FALL_RESTART       ; 7
        ld r,a                  ; 9   the low half is timed from here
        ld l,(hl)               ; 7   the slide's entry (page $FE)
        ex af,af'               ; 4
        jp (hl)                 ; 4
z2:     add a,a                 ; 4
        add a,a                 ; 4   carry: this zero completes the byte
        jp c,z2_full            ; 10  (18 T and 3 fetches a step: about a pass)
z1:     add a,a                 ; 4
        add a,a                 ; 4
        jp c,z1_full            ; 10
z0:     ex af,af'               ; 4
        dec h                   ; 4   state $FD
        in l,(c)                ; 12
        jp (hl)                 ; 4
z2_full:                        ; the first of two zeros completes the byte
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,$04                ; 7   the second zero behind the marker
        ex af,af'               ; 4
        dec h                   ; 4
        in l,(c)                ; 12
        jp (hl)                 ; 4
z1_full:                        ; the last zero completes it
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,$01                ; 7   the marker
        ex af,af'               ; 4
        dec h                   ; 4
        in l,(c)                ; 12
        jp (hl)                 ; 4

        if $ > $FEFF - SHIFT
        .error "the fall code overruns the entry at $FEFF"
        endif
        ds $FEFF - SHIFT - $, $FF
entry_hi_ff:                    ; $FEFF
        jp fall

; ---- a rising edge: the low half's count says the symbol
rise:
        ld a,r                  ; 9   FALL_RESTART + fetches since the restart
        ld l,a                  ; 4
        ld a,RISE_RESTART       ; 7
        ld r,a                  ; 9   the high half is timed from here
        inc h                   ; 4   state $FE, the tables' page
        ex af,af'               ; 4
        add a,a                 ; 4
        add a,a                 ; 4   carry: the symbol completes the byte
        jp c,rise_full          ; 10
        or (hl)                 ; 7   the symbol, or $80: the end
        jp m,esc_end            ; 10
        ex af,af'               ; 4
        in l,(c)                ; 12
        jp (hl)                 ; 4
rise_full:
        or (hl)                 ; 7
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,$01                ; 7   the marker
        ex af,af'               ; 4
        in l,(c)                ; 12
        jp (hl)                 ; 4

entry_leader:
        ld bc,$FFFE             ; B = $FF: no keyboard row, as the data loop reads; C = port $FE
        ld de,$100E             ; D = $10: leader shift register; E = $0E: yellow border
LEADER_NO_ROWS equ 1

        include "leader.inc"

        ; Direct: at the falling edge ending the sync, the start cycle's low
        ; half running. Inverted: at the sync's middle, EAR low for its short
        ; half, then high for the start cycle's low half.
        cp $22                  ; 7   carry: direct
        ld hl,$68ED             ; 10  IN L,(C)
        ld a,$E9                ; 7   JP (HL)
        pop de                  ; 10  the store pointer
        ld b,$FF                ; 7   no keyboard row: the port byte is $FF or $BF
        jr nc,pol_inverted      ; 12/7
        ld (entry_lo),hl        ; 16
        ld (entry_lo + 2),a     ; 13
        ld (entry_hi_ff),hl     ; 16
        ld (entry_hi_ff + 2),a  ; 13
pol_direct:
        in_f_c                  ; 12
        jp po,pol_direct        ; 10  while low
        jr pol_done             ; 12
pol_inverted:
        ld (entry_lo_ff),hl
        ld (entry_lo_ff + 2),a
        ld (entry_hi),hl
        ld (entry_hi + 2),a
pol_inv_low:
        in_f_c
        jp po,pol_inv_low       ; the sync's short half
pol_inv_high:
        in_f_c
        jp pe,pol_inv_high      ; the start cycle's low half
        nop                     ; 4   as the direct path's JR
        nop                     ; 4
        nop                     ; 4
pol_done:
        ; At the rise ending the start cycle's low half: three symbols
        ; complete the partial byte; the high half is timed as a rise's.
        ld a,$04                ; 7
        ex af,af'               ; 4
        ld a,FIRST_RESTART      ; 7
        ld r,a                  ; 9
        ld h,(ZEROS - SHIFT) >> 8 ; 7  state $FE
        in l,(c)
        jp (hl)
routine_end:

FIRST_RESTART equ RISE_RESTART + 2
        if rise - $FF02 + SHIFT
        .error "the rise code must follow the entry at $FEFF"
        endif
        if entry_lo - (RUN_ADDRESS - SHIFT)
        .error "the routine must start at the entry $FDBF"
        endif
        if entry_lo_ff - ($FDFF - SHIFT)
        .error "entry_lo_ff must be at $FDFF"
        endif
        if entry_hi - ($FEBF - SHIFT)
        .error "entry_hi must be at $FEBF"
        endif
        if (z0 >> 8) - (ZEROS - SHIFT) >> 8
        .error "the slide must lie in the tables' page"
        endif
        if (z2_full >> 8) - (ZEROS - SHIFT) >> 8
        .error "the slide's entries must lie in the tables' page"
        endif
        if routine_end + SHIFT > $FFFF - 43
        .error "no room for the call sequence below $10000"
        endif
