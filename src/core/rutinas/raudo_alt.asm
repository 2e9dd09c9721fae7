; Shavings Raudo loader routine for 1.75 samples per bit at 48000 Hz, where
; a cycle can be two samples (146 T): the fall code sits at the fall entries
; themselves (copied from $FEBF to $FEFF at the start) instead of behind a
; JP (IX), and R restarts at 3 to keep the table where it is. Everything else
; as in shavings_raudo.asm, whose body this is.

FALL_INDIRECT equ 0
        include "raudo.inc"
