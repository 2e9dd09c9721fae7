; ROM technique loader routine for 2.5 samples per bit: cycles of one low
; sample and a high pulse of one sample (0) or two (1). The same data loop as
; the main template, after a polarity detection: an inverted signal carries
; the bit in what the Spectrum sees as the low half, and the detection makes
; the loop time that half. No checksum: the zero flag at the exit means nothing.
; Stored: the partial first byte at first address - 1, then the data.
; In: HL = first address - 1.

        include "pulse_placement.inc"

        include "opening.inc"

entry:
        di
        ld bc,$AFFE             ; B = $AF: white border, keyboard rows; C = port $FE
        ld de,$10E8             ; D = $10: leader shift register; E = $E8: black border

        include "leader.inc"
        include "polarity.inc"

        ld de,$C000             ; D: the three start bits make the partial first byte; E: no end
        xor a                   ; the first preset
        jp pl_low

        include "pulse_loop.inc"
pl_end:
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn
routine_end:
