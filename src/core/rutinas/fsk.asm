; FSK loader routine (main template, every speed but 2.5 samples per bit).
; One bit per cycle, timed from falling edge to falling edge: a short cycle is
; 0, a long one 1. The counter A is reloaded with $EE at every falling edge and
; counts down once per 26 T through both halves; the bit is 1 when A ends below
; the tuning byte. Steady state costs 74 T a cycle outside the edge loops, so a
; cycle of T T-states counts about (T - 74) / 26 passes.
; Stored: the partial first byte at first address - 2, the checksum the encoder
; sends first at first address - 1, then the data. Exit with Z set when the XOR
; of everything stored is 0.
; In: HL = first address - 1.

        include "fsk_placement.inc"

        include "opening.inc"

entry:
        dec hl                  ; the partial first byte goes to first address - 2
        xor a
        ex af,af'               ; A' = 0: the checksum
        di
        ld bc,$EEFE             ; B = $EE: yellow border, keyboard rows; C = port $FE
        ld de,$10EA             ; D = $10: leader shift register; E = $EA: red border

        include "leader.inc"
        include "polarity.inc"

        ld de,$80C8             ; D = $80 for the dummy shift; E = $C8: black border
        xor a                   ; A = 0 (the first cycle counts down from 0), carry 0
        rl d                    ; D = 0, carry 1: the next bit completes the first byte
        jp fsk_low

fsk_store:                      ; at a rising edge, after a shift that completed a byte
        ex af,af'               ; 4
        xor d                   ; 4
        ex af,af'               ; 4
        ld (hl),d               ; 7
        inc hl                  ; 6
        ld d,$FE                ; 7   the marker: carry stays 1 for seven shifts
        dec a                   ; 4   this path is 25 T longer than the test path:
                                ;     count it as the pass it costs
        jp fsk_high             ; 10  no border write, no end test on this edge

fsk_bit:                        ; at a falling edge
        out (c),b               ; 12  yellow
        cp $F0                  ; 7   carry (bit 1) when A is below the tuning byte
tune_b  equ $ - 1
        ld a,b                  ; 4   A = $EE
        rl d                    ; 8   carry out: 0 when a byte is complete
fsk_low:
        dec a                   ; 4
        in_f_c                  ; 12  leaves carry alone
low_jp:
        jp po,fsk_low           ; 10: 26 T a pass while low
        jr nc,fsk_store         ; 7/12
        out (c),e               ; 12  black
        cp $C8                  ; 7   a low half above 38 passes ends the block
        jr c,fsk_end            ; 7
fsk_high:
        dec a                   ; 4
        in_f_c                  ; 12
high_jp:
        jp pe,fsk_high          ; 10: 26 T a pass while high
        jp fsk_bit              ; 10

fsk_end:
        ex af,af'
        or a                    ; Z when the XOR of all stored bytes is 0
        ei
exit:
        jp routine_end          ; the PC makes this RET, JP nn, or RET Z / RST 8 / $1A
routine_end:
