; Fi loader routine (main template, every speed but 3 samples per bit).
; One bit per cycle of constant length: a cycle whose low half is the longer
; is 1, one whose high half is the longer 0. DE counts up once per 28 T while
; EAR is low and down once per 28 T while it is high, E starting at $FF: the
; first pass of a low half carries into D and a high half at least as long as
; the low half borrows it back, so D gains 1 (at bit 0, which the previous
; shift cleared) exactly when the low half was the longer. Only the sign of
; the difference counts, so the same bytes load every speed.
; A byte starts as D = $02 after the store: the marker 1 leaves D in the
; shift after the seventh cycle, and the eighth cycle's bit completes the
; byte, stored at the falling edge that ends it.
; Edge to first pass: 50 T after a falling edge, 65 T after a rising edge;
; a pass counted from n = 1 at each first test, the low half's count minus
; the high half's is (low - high + 15) / 28 T: bit 1 from a low half 10 T
; longer than the high half on, bit 0 up to 18 T shorter, so the threshold
; sits near equal halves (the data differ by one sample or more: 73 T).
; Stored: the partial first byte (the start cycle) at first address - 2, the
; checksum the encoder sends first at first address - 1, then the data. Exit
; with Z set when the XOR of everything stored is 0.
; In: HL = first address - 1.

RUN_ADDRESS equ $FF3D
ENTRY       equ entry
COPY_PAGES  equ 1
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ NONE
; The entry's first three bytes run once, before any byte is stored: the
; one-block range may cover them.
RANGE_END   equ entry + 3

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

        ld a,$E9                ; A: the border in low halves, blue and yellow by turns per byte
        ld de,$00FF             ; D = 0, E = $FF
        scf                     ; carry 1: the start cycle's bit alone makes the first byte
        jp fi_low

fi_store:                       ; at a falling edge, the byte complete: 56 T more
        ex af,af'               ; 4   than the test path, counted as two passes
        xor d                   ; 4
        ex af,af'               ; 4
        ld (hl),d               ; 7
        inc hl                  ; 6
        xor $07                 ; 7   the other border colour; carry 0
        ld d,$03                ; 7   the marker $02, plus the first pass's carry
        ld e,$01                ; 7   two passes counted
        nop                     ; 4
        nop                     ; 4
        jr fi_low               ; 12

fi_high:
        dec de                  ; 6
        in_f_c                  ; 12  leaves carry alone
high_jp:
        jp pe,fi_high           ; 10: 28 T a pass while high
        jr c,fi_store           ; 7/12  the shift before this cycle pushed the marker out
        sla d                   ; 8   carry: the marker
        ld e,$FF                ; 7
fi_low:
        inc de                  ; 6   the first pass carries into D
        in_f_c                  ; 12
low_jp:
        jp po,fi_low            ; 10: 28 T a pass while low
        out (c),a               ; 12
        bit 5,e                 ; 8   33 passes low: the end mark
        jr nz,fi_end            ; 7
        jp fi_high              ; 10

fi_end:
        ex af,af'
        or a                    ; Z when the XOR of all stored bytes is 0
        ei
exit:
        jp routine_end          ; the PC makes this RET, JP nn, or RET Z / RST 8 / $1A
routine_end:
