; FSK loader routine for 2.5 samples per bit (cycles of 2 and 3 samples).
; A counting register is too coarse at this speed, so the refresh register R
; times each cycle: it is preset to $FE at every falling edge and read at the
; next; the edge loops add 3 to R per 22 T. R keeps bit 7 from the preset, so
; the value read is $80 + (fetches since the preset - 2). The bit is the carry
; of R + the tuning byte. A low half that reaches R >= $C0 (the end mark's
; 8-sample low half; data low halves are one sample) ends the block; the edge
; that stores a byte skips that test. No checksum: the exit has Z set.
; Steady state: 89 T and 12 fetches a cycle outside the loops.
; In: HL = first address - 1.

        include "fsk_placement.inc"

        include "opening.inc"

entry:
        dec hl                  ; the partial first byte goes to first address - 2
        di
        ld bc,$EEFE             ; B = $EE: yellow border, keyboard rows; C = port $FE
        ld de,$10EA             ; D = $10: leader shift register; E = $EA: red border

        include "leader.inc"
        include "polarity.inc"

        ld d,$80                ; for the dummy shift
        ld a,c
        ld r,a                  ; R = $FE: the first cycle is timed from here
        xor a                   ; carry 0
        rl d                    ; D = 0, carry 1: the next bit completes the first byte
        jp alt_low

alt_store:                      ; at a rising edge, after a shift that completed a byte
        ld (hl),d               ; 7
        inc hl                  ; 6
        ld d,$FE                ; 7   the marker
        jp alt_high             ; 10  same fetches as the test path, 12 T longer

alt_bit:                        ; at a falling edge
        ld a,r                  ; 9   R = $80 + fetches since the preset - 2
        add a,$67               ; 7   carry (bit 1) when R + addend passes 255
tune_b  equ $ - 1
        ld a,c                  ; 4
        ld r,a                  ; 9   R = $FE
        rl d                    ; 8   carry out: 0 when a byte is complete
        out (c),b               ; 12  yellow; also sets the fetch-to-time ratio of the overhead
alt_low:
        in_f_c                  ; 12
low_jp:
        jp po,alt_low           ; 10: 22 T and 3 fetches a pass while low
        jr nc,alt_store         ; 7/12
        ld a,r                  ; 9
        cp $C0                  ; 7   more than 20 passes low: the end mark
        jr nc,alt_end           ; 7
alt_high:
        in_f_c                  ; 12
high_jp:
        jp pe,alt_high          ; 10: 22 T a pass while high
        jp alt_bit              ; 10

alt_end:
        xor a                   ; Z: nothing to check
        ei
exit:
        jp routine_end          ; the PC makes this RET, JP nn, or RET Z / RST 8 / $1A
routine_end:
