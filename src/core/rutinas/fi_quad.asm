; Fi Quadruple loader routine (main template, every speed but 1.75 samples
; per bit): two bits per cycle. The encoder sends symbol 0 as cycle (a, b),
; 1 as (b, a), 2 as (c, d) and 3 as (d, c), with a + b < c + d and a < b,
; c < d: the first bit says the cycle is long, the second that its low half
; is the longer. R times both halves; see fi_quad_loop.inc.
; Stored: the data from the first address (the start cycle is skipped). No
; checksum: the zero flag at the exit means nothing.
; In: HL = first address - 1.

RUN_ADDRESS equ $FF3D
ENTRY       equ entry
COPY_PAGES  equ 1
END_PAGE    equ NONE
TUNE_A      equ tune_halves     ; second bit: the halves' threshold
TUNE_B      equ tune_long       ; first bit: the cycle's threshold

        include "opening.inc"

entry:
        inc hl                  ; nothing is stored below the block
        di
        ld bc,$EEFE             ; B = $EE: yellow border, keyboard rows; C = port $FE
        ld de,$10EA             ; D = $10: leader shift register; E = $EA: red border

        include "leader.inc"
        include "polarity.inc"
        include "fi_quad_start.inc"
        include "fi_quad_loop.inc"
q_end:
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn
routine_end:
