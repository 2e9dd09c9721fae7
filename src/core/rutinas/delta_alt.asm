; Shavings Delta loader routine for 2.75 and 2.25 samples per bit. The
; signal is the main template's: two bits per cycle, the symbol in one half
; and the other half of constant length, so the cycle from falling edge to
; falling edge reads the same either way up. What differs is the edge wait:
; here a dispatch on the port byte,
;       IN A,(C) / AND E / LD L,A / JP (HL)
; 24 T, a whole number of the ULA's 8 T contention steps, so the screen's
; lines do not lengthen a pass (the main template's 22 T passes take 24 T
; there, and at these speeds neighbouring symbols' counts met). The port is
; $FFFE (B = $FF selects no keyboard row), whose low byte has no line low
; but A0: the 128K's sound chip (A1), a printer (A2), an Interface 1 (A3,
; A4) or a joystick interface (A5) would answer a read with one of those low
; too and garble the EAR bit. E is the mask that turns the byte ($BF low,
; $FF high) into an address in this page: with E = WAIT_RISE a low level
; loops at low_wait and a high one enters rise; with E = WAIT_FALL a high
; level loops at high_wait and a low one enters fall.
; Timing: R, preset to $FF (B) at every falling edge, counts 5 fetches a
; pass; R / 2 indexes the table in $40..$7F of this page. Both paths of a
; falling edge take 128 T (with a delay per speed: tune_delay) and the same
; fetches, a store included, so every cycle reads its entry in step.
; End: R's seven bits would wrap within the end mark's long cycles, so the
; end is not in the table: a rising edge after a low half longer than any
; symbol's (R past tune_end) ends the block. That is the end mark's second
; cycle (6 and 6 samples) in either polarity; its first cycle adds at most
; one symbol to a fresh byte, which is never stored.
; Byte assembly as in the main template: A' is shifted two places (RLCA,
; RLA) and AND-ed with the entry; a carry of 0 completes the byte, stored
; through HL' (the caller's HL' is kept on the stack: BASIC needs it back).
; The three cycles before the data make the partial byte stored at first
; address - 1. No checksum.
; In: HL = first address - 1.

RUN_ADDRESS equ $FF00
ENTRY       equ entry
COPY_PAGES  equ 1
END_PAGE    equ NONE
TUNE_A      equ tune_end        ; the longest low half of a symbol, as R reads it
TUNE_B      equ tune_delay      ; two bytes of delay at a fall
TABLE_BASE  equ $FF40           ; entry for R / 2 = i at TABLE_BASE + i - $40
TABLE_END   equ $FF80
WAIT_RISE   equ $C2             ; low_wait at $FF82, rise at $FFC2
WAIT_FALL   equ $CA             ; fall at $FF8A, high_wait at $FFCA (the rise runs into it)
STORES_BELOW equ 1              ; the partial byte at first address - 1
RANGE_END   equ entry + 3       ; the entry code runs once, before any store

        include "opening.inc"

entry:
        di
        push hl                 ; first address - 1: the store pointer
        exx
        ex (sp),hl              ; HL' = the store pointer; the caller's HL' kept
        exx
        ld bc,$FFFE             ; B = $FF: no keyboard row, as the data loop reads; C = port
        ld a,$7B                ; the partial byte: three symbols complete it
        ex af,af'
        ld de,$100E             ; D = $10: leader shift register; E = $0E: yellow border
LEADER_NO_ROWS equ 1
        include "leader.inc"
        ; Direct: at the falling edge ending the sync. Inverted: at its middle.
        ; Either way an 8-sample stretch follows (the start cycle's 6-sample
        ; low half, with the 2-sample half before or after it), then the two
        ; short start cycles and the data.
        ld h,(TABLE_END - SHIFT) >> 8 ; the page of the table and the waits
        ld bc,$FFFE             ; B = $FF: R's preset, no keyboard row; C = port
        ld e,WAIT_FALL
        ld a,b                  ; R = $FF, as at every fall; any value with bit 7
        ld r,a                  ; set would do: the stretch's fall reads some
                                ; entry, a symbol (the partial byte's)
first_low:                      ; the stretch's rise, without the end test
        in_f_c
        jp po,first_low
        in a,(c)
        and e
        ld l,a
        jp (hl)
        if $ > TABLE_BASE - SHIFT
        .error "the entry code runs into the table"
        endif
        ds TABLE_BASE - SHIFT - $, $FF
tune_table:                     ; filled per speed: $FC + symbol
        ds TABLE_END - SHIFT - $, $FF
tune_table_end:
        ds TABLE_END - SHIFT + WAIT_RISE - $C0 - $, $FF

low_wait:                       ; $FF82: low, waiting for the rise
        in a,(c)                ; 12
        and e                   ; 4
        ld l,a                  ; 4
        jp (hl)                 ; 4: 24 T and 5 fetches a pass
        if $ > TABLE_END - SHIFT + WAIT_FALL - $C0
        .error "the code runs into the fall entry"
        endif
        ds TABLE_END - SHIFT + WAIT_FALL - $C0 - $, $FF

fall:                           ; $FF8A: 24 T since the IN that saw it
        ld a,r                  ; 9   $80 + fetches since the preset - 1
        ld l,a                  ; 4
        ld a,b                  ; 4
        ld r,a                  ; 9   R = $FF: the next cycle is timed from here
        srl l                   ; 8   L = R / 2
        ld e,WAIT_RISE          ; 7
tune_delay:                     ; per rate: LD A,R (9 T) or INC SP; DEC SP (12 T), so
        ld a,r                  ; that the classes' edges fall midway between counts
tune_delay_end:
        ex af,af'               ; 4
        rlca                    ; 4
        rla                     ; 4   carry 0: this symbol completes the byte
        jr nc,alt_store         ; 7/12
        and (hl)                ; 7   merge the symbol
        ret c                   ; 5   never (AND clears carry): a fetch in step with the store
        jp alt_merged           ; 10
alt_merged:
        jp alt_merged2          ; 10
alt_merged2:
        nop                     ; 4
        nop                     ; 4
        ex af,af'               ; 4
        in a,(c)                ; the IN 128 T after the one that saw the edge
        and e
        ld l,a
        jp (hl)
alt_store:
        and (hl)                ; 7
        exx                     ; 4
        ld (hl),a               ; 7
        inc hl                  ; 6
        exx                     ; 4
        ld a,$FE                ; 7   the marker
        ex af,af'               ; 4
        in a,(c)                ; 128 T too
        and e
        ld l,a
        jp (hl)
alt_end:
        exx
        pop hl                  ; the caller's HL'
        exx
        ei
exit:
        jp routine_end          ; the PC makes this RET, JP nn, or RET Z / RST 8 / $1A
        if $ > TABLE_END - SHIFT + WAIT_RISE - $80
        .error "the fall code runs into the rise entry"
        endif
        ds TABLE_END - SHIFT + WAIT_RISE - $80 - $, $FF

rise:                           ; $FFC2
        ld a,r                  ; 9   the low half, as fetches since the fall's preset
tune_end equ $ + 1
        cp $FF                  ; 7   past every symbol's low half: the end mark
        jr nc,alt_end           ; 7
        ld e,WAIT_FALL          ; 7   then the high wait's first pass
        if $ != $FF00 - SHIFT + WAIT_FALL
        .error "the rise code must run into the high wait"
        endif
high_wait:                      ; $FFCA: high, waiting for the fall
        in a,(c)
        and e
        ld l,a
        jp (hl)
routine_end:
