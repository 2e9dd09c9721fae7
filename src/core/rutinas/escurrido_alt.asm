; Escurrido loader routine for 2.5 and 2.25 samples per bit. Two bits per
; symbol, run-length coded by the encoder: each cycle's high half says how
; many symbols 0 come before the next symbol (one class more than their
; number), and the next cycle's low half says that symbol (classes 1, 2, 3
; for symbols 1, 2, 3; class 4 for a symbol 0 that ends a run of three).
; So at a falling edge the routine shifts in the zeros the high half counts,
; and at the rising edge after it the symbol of the low half.
; Both halves are counted in L, once per 26 T (INC L). The high half's count
; is compared with two limits (routine bytes tune_h1 and tune_h2); the low
; half's count indexes the table at $FF00 + L, counted from tune_low_start:
; entries 1, 2, 3, 0 for the four classes, $80 from the end limit on.
; The work at an edge is not counted: each path starts its count where a
; pass would have brought it (the store of a byte at a falling edge is left
; out: the low half's classes are six passes apart), so a low half of T
; T-states counts about (T - 70) / 26 and a high half (T - 60) / 26.
; Byte assembly: A' is shifted left twice per symbol and OR-ed with it; the
; marker (bit 0 of a fresh byte, $01) leaves as carry after four symbols and
; completes the byte, stored through DE. Before then bit 7 is clear, so the
; table's $80 sets it: the end. The three symbols 2 of the start cycles make
; the partial byte stored at first address - 1. No checksum.
; In: HL = first address - 1.

RUN_ADDRESS equ $FF3D
ENTRY       equ entry
COPY_PAGES  equ 1
END_PAGE    equ NONE
TUNE_A      equ tune_h1         ; first high-half limit
TUNE_B      equ tune_h2         ; second high-half limit
; The entry code before the leader runs once, before any byte is stored.
RANGE_END   equ entry + 3
TABLE_SIZE  equ 40              ; counts 0..39; the end mark's low half counts under 36

        include "opening.inc"

entry:
        di
        push hl                 ; first address - 1: the store pointer
        ld bc,$0EFE             ; B = $0E: yellow border; C = port $FE
        ld de,$10EA             ; D = $10: leader shift register; E = $EA: red border

        include "leader.inc"
        include "polarity_rise.inc"

        ; At the rising edge ending the first start cycle's low half.
        pop de                  ; the store pointer
        ld b,$FF                ; no keyboard row: the port byte is $FF or $BF
        ld h,esc_table >> 8
        ld a,$04                ; the marker: three symbols complete the partial byte
        ex af,af'
        ld l,0                  ; the first high half reads the shortest class
        jr esc_high

; ---- rising edge: the symbol of the low half
esc_low:
        inc l                   ; 4
        in_f_c                  ; 12
low_jp:
        jp po,esc_low           ; 10: 26 T a pass while low
        ex af,af'               ; 4
        add a,a                 ; 4
        add a,a                 ; 4   carry: the marker is out, the byte complete
        jr c,esc_rise_store     ; 7/12
        or (hl)                 ; 7   the symbol, or $80: the end
        jp m,esc_end            ; 10
        ex af,af'               ; 4
        ld l,0                  ; 7:  47 T
esc_high:
        inc l                   ; 4
        in_f_c                  ; 12
high_jp:
        jp pe,esc_high          ; 10: 26 T a pass while high

; ---- falling edge: the zeros of the high half
        ld a,l                  ; 4   the high half's count
        cp 12                   ; 7
tune_h2 equ $ - 1
        jr nc,esc_two           ; 7/12
        cp 6                    ; 7
tune_h1 equ $ - 1
        jr nc,esc_one           ; 7/12
        ld l,esc_table & $FF    ; 7   the low half's count
        jr esc_low              ; 12: 51 T

esc_two:                        ; 23 T
        ld l,(esc_table & $FF) + 1 ; 7 a pass more: the longer path
        ex af,af'               ; 4
        add a,a                 ; 4
        add a,a                 ; 4
        call c,esc_store        ; 10 (47 when it stores)
        jr esc_zero             ; 12
esc_one:                        ; 37 T
        ld l,(esc_table & $FF) + 1 ; 7
        ex af,af'               ; 4
esc_zero:
        add a,a                 ; 4
        add a,a                 ; 4
        call c,esc_store        ; 10 (47)
        ex af,af'               ; 4
        jr esc_low              ; 12: 82 T (one zero), 100 T (two)

esc_store:                      ; a zero completed the byte
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,$01                ; 7   the marker
        ret                     ; 10

esc_rise_store:                 ; 23 T
        or (hl)                 ; 7
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,$01                ; 7
        ex af,af'               ; 4
        ld l,1                  ; 7   a pass longer than the other path
        jp esc_high             ; 10: 71 T

esc_end:
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn
esc_table:
tune_table:
        ds TABLE_SIZE, $80      ; filled per speed below the end limit
routine_end:
        if (esc_table >> 8) - $FF
        .error "the table must lie in page $FF"
        endif
        if routine_end < esc_table
        .error "the routine must end by $FFFF"
        endif
