; Shavings Raudo loader routine (every speed but 1.75 samples per bit at
; 48000 Hz): two bits per cycle, dispatched on the port
; byte. H holds the state, $FD while a low half runs and $FE while a high half
; runs; every step is IN L,(C) then JP (HL) (16 T and 3 fetches a pass), and
; the port byte ($BF with EAR low, $FF high) picks one of four entries:
;   $FDBF  state $FD, EAR low: no change    direct: wait    inverted: rise
;   $FDFF  state $FD, EAR high: a rise      direct: rise    inverted: wait
;   $FEBF  state $FE, EAR low: a fall       direct: fall    inverted: wait
;   $FEFF  state $FE, EAR high: no change   direct: wait    inverted: fall
; The rise entries hold INC H and the step; the fall entries hold JP (IX),
; IX pointing at the fall code. The polarity detection writes the wait pair
; (IN L,(C); JP (HL)) over the two entries that mean "no change".
; A 16 T pass is a whole number of the ULA's 8 T contention cycles: once
; delayed, the loop keeps a phase the ULA does not delay again.
; The fall code reads R (the cycle), restarts R at 1 and looks the count up
; at $FE00 + R; the entries of its counts ($FE14, $FE17, ...: every third
; byte, R moving by 3 a pass) hold symbols 0..3, every other byte of
; $FE03..$FE7F holds $80. A cycle of n passes reads R = 14 + 3n: the entry
; TABLE_BASE + i with i = 3n - 4, and a cycle of T T-states (85 + 16n) has
; i = 3 (T - 106) / 16. A cycle of 38 passes or more wraps R past 127 and
; reads a byte between the entries ($80, or the rise entry's IN at $FE00),
; so every long cycle ends the block as an unfilled entry does.
; Byte assembly: A' is shifted left twice and OR-ed with the symbol; the
; carry out of the second shift is the marker (1 in bit 0 of a fresh byte)
; and completes the byte, which is stored through DE. Before the marker is
; out, bit 7 is clear, so an entry of $80 sets it: the end.
; Nothing is stored at or above $FDBF (the encoder clips the block there);
; a 16 KB bank loaded whole over the routine brings $DD $E9 (JP (IX)) at
; $FEBF, where the routine has them. No checksum.
; In: HL = first address - 1. The three cycles after the sync make the
; partial byte stored there (the first measured from the setup).

FALL_INDIRECT equ 1
        include "raudo.inc"
