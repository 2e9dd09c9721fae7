; ROM technique loader routine (main template, every speed but 2.5 samples
; per bit): one bit per cycle, the length of the high pulse carries it (a
; short pulse 0, a long one 1), as the Spectrum's own loader reads it; R
; times the pulse. No polarity detection: the signal must arrive direct. No
; checksum: the zero flag at the exit means nothing.
; Stored: the partial first byte (the last start cycles) at first address - 1,
; then the data.
; In: HL = first address - 1.

        include "pulse_placement.inc"

        include "opening.inc"

entry:
        di
        ld bc,$AFFE             ; B = $AF: white border, keyboard rows; C = port $FE
        ld de,$10E8             ; D = $10: leader shift register; E = $E8: black border

        include "leader.inc"

        ld de,$C000             ; D: the three start bits make the partial first byte; E: no end
        xor a                   ; the first preset
        jp pl_low

        include "pulse_loop.inc"
pl_end:
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn
routine_end:
