; Escurrido loader routine for 2.5 samples per bit. Two bits per symbol,
; run-length coded by the encoder: each cycle's high half says how many
; symbols 0 come before the next symbol (one class more than their number),
; and the next cycle's low half says that symbol (classes 1, 2, 3 for
; symbols 1, 2, 3; class 4 for a symbol 0 that ends a run of three).
; High halves are counted in L once per 26 T (INC L). Low halves once per
; 32 T (INC HL and a NOP): a pass of a whole number of the ULA's 8 T
; contention steps, so a stretch of screen time does not lengthen the
; passes (26 T passes there take 32 T, and a long half counted three or
; four low), which keeps the four low-half classes apart.
; At a falling edge the high half's count is compared with two limits
; (tune_h1, tune_h2): none, one or two zeros. The first zero is shifted in
; there; a second one waits for the rising edge, which its own low-half loop
; (esc_low2) reaches, so that no edge works more than about 90 T before
; testing EAR again: a half can be two samples (146 T at 48000 Hz).
; At a rising edge the low half's count indexes the table at esc_table:
; 1, 2, 3, 0 for the four classes, $80 from the end limit on (the end mark's
; long low halves). Every path to a counting loop starts its count about
; where the loop's passes would have brought it, so one table and one pair
; of limits serve every path.
; Byte assembly: A' is shifted left twice per symbol and OR-ed with it; the
; marker (bit 0 of a fresh byte) leaves as carry after four symbols and
; completes the byte, stored through DE. Before then bit 7 is clear, so the
; table's $80 sets it: the end. The three symbols 2 of the start cycles make
; the partial byte stored at first address - 1. No checksum.
; In: HL = first address - 1.

; Placed so that the many-blocks call sequence (PUSH HL, seven calls, RET:
; 44 bytes) fits behind it below $10000.
RUN_ADDRESS equ $FEE1
ENTRY       equ entry
COPY_PAGES  equ 1
END_PAGE    equ NONE
TUNE_A      equ tune_h1         ; first high-half limit
TUNE_B      equ tune_h2         ; second high-half limit
STORES_BELOW equ 1              ; the partial byte
TABLE_SIZE  equ 40              ; counts 0..39: the end mark's second low half counts under 38

        include "opening.inc"

entry:
        di
        ld bc,$01FE             ; B = $01: the keyboard rows the data loop reads; C = port $FE
        ld de,$10EA             ; D = $10: leader shift register; E = $EA: red border
LEADER_BORDER_E equ 1           ; B = $01 has MIC clear: no border

        include "leader.inc"

; Polarity, as the other routines that start at the rising edge ending the
; start cycle's low half (see polarity_rise.inc), with two low-half loops.
        cp $22                  ; 7   carry: direct
        sbc a,a                 ; 4   $FF direct, 0 inverted
        and $08                 ; 7
        xor $E2                 ; 7   $EA direct, $E2 inverted
        ld (high_jp),a          ; 13
        xor $08                 ; 7   $E2 direct, $EA inverted
        ld (low_jp),a           ; 13
        ld (low2_jp),a          ; 13
        ld (pol_jp),a           ; 13
pol_wait_low:
        in_f_c                  ; 12
        jp po,pol_wait_low      ; 10
pol_wait:
        in_f_c                  ; 12  direct: EAR is high, falls through
pol_jp:
        jp po,pol_wait          ; 10  inverted: JP PE, waits while EAR is high

        ; At the rising edge ending the first start cycle's low half.
        ex de,hl                ; DE: the store pointer, first address - 1
        ld h,esc_table >> 8
        ld b,$01                ; the marker, kept for ld a,b; as the port's high
                                ; byte it selects the keyboard rows the leader read
        ld a,$04                ; three symbols complete the partial byte
        ex af,af'
        ld l,0
        jp esc_high

; ---- rising edge: the symbol of the low half
esc_fall0:
        ld l,esc_table & $FF    ; 7
esc_low:
        in_f_c                  ; 12
        inc hl                  ; 6   L: the table's page is never left
        nop                     ; 4
low_jp:
        jp po,esc_low           ; 10: 32 T a pass while low
        ex af,af'               ; 4
        add a,a                 ; 4
        add a,a                 ; 4   carry: the symbol completes the byte
        jp c,esc_rise_store     ; 10
        or (hl)                 ; 7   the symbol, or $80: the end
        jp m,esc_end            ; 10
        ex af,af'               ; 4
        ld l,0                  ; 7
        nop                     ; 4
        jp esc_high             ; 10: 71 T from the test that saw the edge
esc_rise_store:
        or (hl)                 ; 7
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,b                  ; 4   the marker
        ex af,af'               ; 4
        ld l,0                  ; 7
        jp esc_high             ; 10: 77 T

; ---- rising edge after two zeros: the second zero, then the symbol. The
; end mark never comes here (its long low half follows a short high half).
esc_low2:
        in_f_c                  ; 12
        inc hl                  ; 6
        nop                     ; 4
low2_jp:
        jp po,esc_low2          ; 10: 32 T
        ex af,af'               ; 4
        add a,a                 ; 4
        add a,a                 ; 4   carry: the zero completes the byte
        jp c,esc_rise2_store    ; 10
        add a,a                 ; 4
        add a,a                 ; 4   carry: the symbol completes it
        jp c,esc_rise2_last     ; 10
        or (hl)                 ; 7
        ex af,af'               ; 4
        ld l,0                  ; 7
        jp esc_high             ; 10: 72 T
esc_rise2_last:                 ; the longest path: 89 T, a pass more
        or (hl)                 ; 7
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,b                  ; 4
        ex af,af'               ; 4
        ld l,b                  ; 4   1
        jp esc_high             ; 10
esc_rise2_store:
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,(hl)               ; 7   the symbol in a fresh byte
        or $04                  ; 7   behind the marker
        ex af,af'               ; 4
        ld l,0                  ; 7
        jp esc_high             ; 10: 80 T

; ---- a high half, then the falling edge: the zeros it counts
esc_high:
        inc l                   ; 4
        in_f_c                  ; 12
high_jp:
        jp pe,esc_high          ; 10: 26 T a pass while high
        ld a,l                  ; 4   the high half's count
        cp 7                    ; 7
tune_h1 equ $ - 1
        jr c,esc_fall0          ; 12/7  no zero: 33 T to the count start
        cp 13                   ; 7   carry: one zero; else two
tune_h2 equ $ - 1
        ex af,af'               ; 4
        add a,a                 ; 4
        add a,a                 ; 4   carry: the zero completes the byte
        jr c,esc_fall_store     ; 7/12
        ex af,af'               ; 4
        ld l,(esc_table & $FF) + 1 ; 7  70 T: 37 T more
        jp c,esc_low            ; 10
        jp esc_low2             ; 10  77 T
esc_fall_store:
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,b                  ; 4   the marker
        ex af,af'               ; 4
        ld l,(esc_table & $FF) + 2 ; 7  91 T (one zero): 58 T more
        jp c,esc_low            ; 10
        jp esc_low2             ; 10  94 T (two)

esc_end:
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn
esc_table:
tune_table:
        ds TABLE_SIZE, $80      ; filled per speed below the end limit
tune_table_end:
routine_end:
        if ((routine_end - 1) >> 8) - (esc_table >> 8)
        .error "the table must lie in one page"
        endif
        if routine_end + SHIFT > $FFFF - 43
        .error "no room for the call sequence below $10000"
        endif
