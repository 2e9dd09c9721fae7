; Shavings Delta loader routine for 1.75 samples per bit: the symbol in a low
; half of 1 to 4 samples, a high half of one sample, so a cycle can be two
; samples (146 T at 48000 Hz) and both halves one sample. The other two
; Delta routines do their work at the falling edge in more than a sample and
; poll with a conditional jump or a masked dispatch; here the loop is Shavings
; Raudo's (the cycles are the same lengths, 2 to 5 samples): every step is
;       IN L,(C) / JP (HL)
; 16 T and 3 fetches, two of the ULA's 8 T contention steps, dispatching on
; the port byte ($BF with EAR low, $FF high; B = $FF selects no keyboard row)
; through four entries, H holding the state:
;   $FDBF  state $FD, EAR low: the low half goes on    wait
;   $FDFF  state $FD, EAR high: a rise                  INC H (state $FE)
;   $FEBF  state $FE, EAR low: a fall                   the fall code
;   $FEFF  state $FE, EAR high: the high half goes on   wait
; The cycle is timed from falling edge to falling edge, so the signal reads
; the same either way up (inverted, a cycle is the one-sample half and the
; next symbol's half: the same length): no polarity detection.
; The fall code reads R (the cycle), restarts it at RESTART and looks the
; count up at $FE00 + R: the entries of its counts (every third byte, R
; moving by 3 a pass) hold the symbol of each rank, every other byte of
; $FE03..$FE7F holds $80. A cycle of more than 37 passes or so wraps R's
; seven bits onto another third of the bytes: $80, the end, as an unfilled
; entry is. The end mark's long cycles end the block in either polarity (the
; inverted one first adds one symbol to a fresh byte, never stored).
; Byte assembly: A' is shifted left twice and OR-ed with the symbol; the
; carry out of the second shift is the marker (1 in bit 0 of a fresh byte)
; and completes the byte, stored through DE. Before the marker is out bit 7
; is clear, so an entry of $80 sets it: the end. No checksum.
; Start: after the sync, an 8-sample stretch (low 6 then high 2, or inverted
; low 2 then high 6) is waited out edge by edge; the two short start cycles
; after it make the partial byte stored at first address - 1.
; Nothing is stored at or above $FDBF (the range check keeps a block below).
; In: HL = first address - 1.

RUN_ADDRESS equ $FDBF
ENTRY       equ entry
COPY_PAGES  equ 2               ; the body and the calls behind it, up to $FFFF
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ TABLE_BASE + 2  ; first table entry
TABLE_BASE  equ $FE12           ; index i at TABLE_BASE + i, i = 2, 5, 8, ...
TABLE_FIRST equ 2
TABLE_END   equ $FE80
STORES_BELOW equ 1              ; the partial byte at first address - 1
RESTART     equ 3               ; R at the start of a cycle
FIRST_RESTART equ 2             ; R at the stretch's fall: the same third as RESTART's cycles

        include "opening.inc"

low_wait:                       ; $FDBF
        in l,(c)                ; 12
        jp (hl)                 ; 4

entry:
        di
        push hl                 ; first address - 1: the store pointer
        ld bc,$FFFE             ; B = $FF: no keyboard row, as the data loop reads; C = port
        ld de,$100E             ; D = $10: leader shift register; E = $0E: yellow border
LEADER_NO_ROWS equ 1
        include "leader.inc"
        ; Direct: at the falling edge ending the sync. Inverted: at its middle.
        jp start
        if $ > $FDFF - SHIFT
        .error "the entry code overruns the rise entry at $FDFF"
        endif
        ds $FDFF - SHIFT - $, $FF

rise:                           ; $FDFF
        inc h                   ; 4   state $FE
        in l,(c)                ; 12
        jp (hl)                 ; 4
tune_table:                     ; filled per speed at TABLE_BASE + i
        ds TABLE_END - SHIFT - $, $80
tune_table_end:

delta_end:                      ; early in the body: the header keeps the exit's position in a byte
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn

start:
        pop de                  ; the store pointer
        ld b,$FF                ; no keyboard row: the port byte is $FF or $BF
stretch_low:                    ; the stretch: its low part, then its high part
        in_f_c
        jp po,stretch_low
stretch_high:
        in_f_c
        jp pe,stretch_high
        ld a,$10                ; the marker: two symbols complete the partial byte
        ex af,af'
        ld h,(RUN_ADDRESS - SHIFT) >> 8 ; $FD: a low half runs
        ld a,FIRST_RESTART      ; the first start cycle (4 samples) reads an entry
        ld r,a                  ; of its third: a symbol
        in l,(c)
        jp (hl)

complete:                       ; a fall whose symbol completes the byte
        or (hl)                 ; 7
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,$01                ; 7   the marker
        inc hl                  ; 6   one fetch (L < $80: H stays): this path costs
                                ;     3 fetches and 16 T more, a pass
        ex af,af'               ; 4
        dec h                   ; 4   state $FD
        in l,(c)                ; 12
        jp (hl)                 ; 4

        if $ > $FEBF - SHIFT
        .error "the code overruns the fall entry at $FEBF"
        endif
        ds $FEBF - SHIFT - $, $FF

fall:                           ; $FEBF, state $FE
        ld a,r                  ; 9   RESTART + fetches since the restart
        ld l,a                  ; 4   HL = $FE00 + R
        ld a,RESTART            ; 7
        ld r,a                  ; 9   the next cycle is timed from here
        ex af,af'               ; 4
        add a,a                 ; 4
        add a,a                 ; 4   carry: the marker is out
        jp c,complete           ; 10
        or (hl)                 ; 7   the symbol, or $80: the end
        jp m,delta_end          ; 10
        ex af,af'               ; 4
        dec h                   ; 4   state $FD
        in l,(c)                ; 12
        jp (hl)                 ; 4
        if $ > $FEFF - SHIFT
        .error "the fall code overruns the high wait at $FEFF"
        endif
        ds $FEFF - SHIFT - $, $FF

high_wait:                      ; $FEFF
        in l,(c)                ; 12
        jp (hl)                 ; 4
routine_end:

        if low_wait - (RUN_ADDRESS - SHIFT)
        .error "the routine must start at the low wait"
        endif
        if rise - ($FDFF - SHIFT)
        .error "rise must be at $FDFF"
        endif
        if fall - ($FEBF - SHIFT)
        .error "fall must be at $FEBF"
        endif
