; Fi loader routine for 3 samples per bit: cycles of three samples whose low
; half is two samples for a 1 and one sample for a 0. The cycle's length is
; constant, so the low half alone tells the bit: the routine is the pulse
; loop of the ROM technique with its wait loops swapped after the polarity
; detection, so that the pulse it times with R is the low half. The bit is
; the carry of the count + the tuning byte. A low half of 32 or more (the end
; mark's six samples and more) ends the block. No checksum: the exit has Z
; set.
; Stored: the checksum the encoder sends first at first address - 1, then the
; data (the start cycle is skipped, not stored).
; In: HL = first address - 1.

        include "pulse_placement.inc"
; The entry's first byte runs once, before any byte is stored: the one-block
; range may cover it.
RANGE_END   equ entry + 1

        include "opening.inc"

entry:
        di
        ld bc,$EEFE             ; B = $EE: yellow border, keyboard rows; C = port $FE
        ld de,$10EA             ; D = $10: leader shift register; E = $EA: red border

        include "leader.inc"
        include "polarity.inc"

        ld (high_jp),a          ; swapped: the timed pulse is the low half
        xor $08
        ld (low_jp),a
        xor $08
        ld (skip_jp),a
skip_start:                     ; the work above takes most of the start cycle's low
        in_f_c                  ; half: skip the start cycle whole, so the first
skip_jp:                        ; half timed is the checksum's first
        jp po,skip_start
        ld de,$FE00             ; D: a whole byte next; E: no end
        xor a                   ; the first preset
        jp pl_low

        include "pulse_loop.inc"
pl_end:
        xor a                   ; Z: nothing to check
        ei
exit:
        jp routine_end          ; the PC makes this RET, JP nn, or RET Z / RST 8 / $1A
routine_end:
