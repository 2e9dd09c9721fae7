; Milks loader routine for 2.75 and 2.25 samples per bit: the same blocks
; (a six-byte header of address high, address low, whole pages of the
; length, low byte of length - 1, the XOR of those four and the XOR of the
; data, then the data), read by the high half of each cycle alone. Header
; symbol s is a cycle (s + 2, s + 2); a data symbol's high half is s + 2
; samples at 2.75 samples per bit and 2, 3, 4 or 1 sample (symbols 0, 1, 2,
; 3) at 2.25, its low half two samples at both. One table of high-half
; lengths serves both speeds and the header: 1 and 5 samples are symbol 3,
; 2, 3 and 4 samples symbols 0, 1 and 2.
;
; Timing with R: each rising edge restarts R, each falling edge reads it.
; The edge waits are a dispatch on the port byte,
;       IN A,(C) / XOR E / LD L,A / JP (HL)
; 24 T and 5 fetches a pass: B = $FF selects no keyboard row (a held key
; changes nothing), so the port reads $BF (EAR low) or $FF, and E, the wait's
; mask, turns that into one of two addresses in page $FE: the wait's own loop
; or its edge's code. Every path from one port read to the next takes a
; multiple of 8 T, so once the ULA's contention has put a read on its free
; slot every later read stays there, and the one store to memory is placed
; on that slot too: the screen's lines do not change the counts. An inverted
; signal is read with every mask's bit 6 flipped, which swaps what the two
; addresses mean.
;
; A falling edge has the two-sample low half that follows for its work, so
; a byte's work is split: at the falling edge that completes it, the header
; field or the data's count (through IX); at the next falling edge, with the
; next byte's first symbol, the header's XOR, the store and the data's XOR
; (through IY). The waits after a completed byte (LOW_A, HIGH_A) lead to that
; first-symbol edge.
;
; Byte assembly in A' with a marker: RLCA, RLA and AND with the table entry
; ($FC + symbol); a carry of 0 completes the byte. The start cycle alone
; is skipped.
; Registers: the timing set (the caller's alternate registers, saved and given
; back): B = $FF, C = $FE, D = R's restart value, E = the wait's mask, H =
; page $FE; the data set: HL the store address, B the pages left, C the bytes
; left in this page, D the XOR. IX and IY (kept for the caller) the two
; handlers.
; A bad header (fifth byte not the XOR of the four) ends in report R
; whatever the exit is. Exit with Z set when the data's XOR checks.
; Nothing is stored below a block.
; 2.5 and 1.75 samples per bit are not read: their cycles of one sample low
; and one high (146 T at 48000 Hz) leave too little for two edges' waits,
; the restart and the merge, let alone a byte's work, and a run of them (a
; run of $FF bytes) would fall behind the signal.

RUN_ADDRESS equ $FD63
ENTRY       equ entry
COPY_PAGES  equ 2               ; the body and the code appended behind it
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ NONE
STORES_BELOW equ 0

; The masks: a wait for a rising edge loops at $BF ^ mask and takes the edge
; at $FF ^ mask; a wait for a falling edge the other way round. All lie in
; the page's first half; the table fills the second.
HIGH_N      equ $BF             ; falling edge at $00, loop at $40
LOW_N       equ $E7             ; rising edge at $18, loop at $58
LOW_A       equ $D7             ; after a byte: rising edge at $28, loop at $68
HIGH_A      equ $8B             ; after a byte: falling edge at $34, loop at $74
RESTART     equ $80             ; R at each rising edge
; A falling edge reads R = RESTART + FIRST_READING + 5 n, n the wait's passes
; after the first (two fetches to the wait, five a pass, two to read).
FIRST_READING equ 9

        include "opening.inc"

page    equ $FE00 - SHIFT
PAGE    equ page >> 8

entry:
        di
        push ix
        push iy
        ld ix,h_high
        ld iy,d_hsum
        ld d,0                  ; the header's XOR
        exx
        push hl                 ; the caller's alternate registers (BASIC needs HL')
        push de
        push bc
        ld h,PAGE
        ld bc,$FFFE             ; B = $FF: no keyboard row; C = port $FE
        ld de,$100A             ; D = $10: leader shift register; E = $0A: red border
LEADER_NO_ROWS equ 1
        include "leader.inc"
        ; Direct: at the falling edge ending the sync, the start cycle's low
        ; half running. Inverted: at the sync's middle, EAR low for its short
        ; half, then high for the start cycle's low half. The start cycle is
        ; skipped whole (its byte would be dropped), so the masks may be set
        ; while it runs.
        cp $22                  ; 7   carry: direct
        sbc a,a                 ; 4
        cpl                     ; 4
        and $40                 ; 7   0 direct, $40 inverted
        ld l,a                  ; 4
        jr z,pol_set            ; 12
pol_inv:                        ; inverted: the sync's short half may still run
        in_f_c
        jp po,pol_inv
pol_set:
        xor LOW_N               ; 7
        ld (mask_fall_n),a      ; 13
        ld (mask_fall_a),a      ; 13
        ld a,l                  ; 4
        xor LOW_A               ; 7
        ld (mask_full),a        ; 13
        ld e,a                  ; 4   the first header symbol's low half
        ld a,l                  ; 4
        xor HIGH_N              ; 7
        ld (mask_rise_n),a      ; 13
        ld a,l                  ; 4
        xor HIGH_A              ; 7
        ld (mask_rise_a),a      ; 13
        ld a,l                  ; 4
        rrca                    ; 4
        rrca                    ; 4
        rrca                    ; 4   0 or 8
        xor $E2                 ; 7   JP PO direct, JP PE inverted: wait while low
        ld (start_low),a        ; 13
        xor $08                 ; 7
        ld (start_high),a       ; 13
        ld d,RESTART            ; 7
        xor a                   ; 4
        ex af,af'               ; 4   nothing of the start cycle goes into the header's XOR
start_wait_low:
        in_f_c
start_low:
        jp po,start_wait_low
start_wait_high:
        in_f_c
start_high:
        jp pe,start_wait_high
        dispatch                ; the first header symbol's low half

last:                           ; the last byte, in A
        exx
        ld (hl),a
        xor d                   ; zero when the data's XOR checks
        exx
        pop bc                  ; the caller's alternate registers
        pop de
        pop hl
        exx
        pop iy
        pop ix
        or a                    ; Z: the block checks
        ei
exit:
        jp routine_end          ; the PC makes this RET, RET Z; RST 8, or JP nn

m_bad:                          ; the header is damaged: report R, tape loading error
        pop bc
        pop de
        pop hl
        exx
        pop iy
        pop ix
        ei
        rst 8
        db $1A

; ---- page $FE: the waits' loops and edges, then the table.
        place $00
fall_n:                         ; a symbol's falling edge, not the byte's first
        ld a,r                  ; 9   the high half
        ld l,a                  ; 4
        ex af,af'               ; 4   A = the byte so far
        rlca                    ; 4
        rla                     ; 4   carry 0: this symbol completes the byte
        jp nc,full              ; 10
        and (hl)                ; 7   the symbol in
        ex af,af'               ; 4
        ld e,LOW_N              ; 7
mask_fall_n equ $ - 1
        nop                     ; 4
        ld a,0                  ; 7   (time)
        dispatch                ; 64 T from the edge
        place $18
rise_n:
        ld a,d                  ; 4
        ld r,a                  ; 9   time the high half
        ld e,HIGH_N             ; 7
mask_rise_n equ $ - 1
        nop                     ; 4   24 T
        dispatch
        place $28
rise_a:                         ; the same after a completed byte
        ld a,d                  ; 4
        ld r,a                  ; 9
        ld e,HIGH_A             ; 7
mask_rise_a equ $ - 1
        nop                     ; 4
        dispatch
        place $34
fall_a:                         ; the first symbol's falling edge
        ld a,r                  ; 9
        ld l,a                  ; 4
        ld a,(hl)               ; 7   the symbol
        and $FB                 ; 7   with the marker: three more symbols to come
        ex af,af'               ; 4   A = the byte before
        ld e,LOW_N              ; 7
mask_fall_a equ $ - 1
        jp (iy)                 ; 8   46 T
        place $40
        dispatch                ; HIGH_N's loop
full:                           ; 35 T from the edge
        and (hl)                ; 7   A = the byte
        ld e,LOW_A              ; 7
mask_full equ $ - 1
        jp (ix)                 ; 8   57 T
d_hsum:                         ; (an edge handler, below) a header byte into the header's XOR
        exx                     ; 4
        xor d                   ; 4
        ld d,a                  ; 4
        exx                     ; 4
        jp $ + 3                ; 10  72 T
        dispatch
        place $58
        dispatch                ; LOW_N's loop
        place $68
        dispatch                ; LOW_A's loop
        place $74
        dispatch                ; HIGH_A's loop
        place $80
tune_table:                     ; filled per speed: symbol OR $FC
        ds 128, $FC
tune_table_end:

; ---- The byte's handlers, entered at 57 T from the edge with the byte in
; A, in the timing set. Each leaves the byte in A' for the next edge's
; handler and takes 96 T (104 at the end of a page) to the next port read.
h_high:
        exx                     ; 4
        ld h,a                  ; 4   address high
        exx                     ; 4
        ld ix,h_low             ; 14
        ld r,a                  ; 9   (time)
        ex af,af'               ; 4
        dispatch
h_low:
        exx
        ld l,a                  ;     address low
        exx
        ld ix,h_pages
        ld r,a
        ex af,af'
        dispatch
h_pages:
        exx
        ld b,a                  ;     pages
        exx
        ld ix,h_lenlo
        ld r,a
        ex af,af'
        dispatch
h_lenlo:
        exx
        ld c,a                  ;     low byte of length - 1
        exx
        ld ix,h_xor
        ld r,a
        ex af,af'
        dispatch
h_xor:
        ld ix,h_sum             ; 14
        ld iy,d_hcheck          ; 14
        ld l,0                  ; 7   (time)
        ex af,af'               ; 4
        dispatch
h_sum:
        ld ix,h_count           ; 14
        ld iy,d_sumset          ; 14
        ld l,0                  ; 7
        ex af,af'               ; 4
        dispatch
h_count:                        ; a data byte: count it
        exx                     ; 4
        dec c                   ; 4
        jp z,h_page             ; 10
        exx                     ; 4
        ld r,a                  ; 9
        nop                     ; 4
        ex af,af'               ; 4
        dispatch
h_page:                         ; 75 T
        dec b                   ; 4
        exx                     ; 4
        jp z,last               ; 10
        ex af,af'               ; 4
        ld l,0                  ; 7   104 T
        dispatch

; ---- The next edge's handlers, entered at 46 T from it with the byte
; before in A, in the timing set.
d_hcheck:                       ; the fifth byte: zero with the four
        exx                     ; 4
        inc c                   ; 4   C = the bytes of the first page
        xor d                   ; 4
        ld d,a                  ; 4
        exx                     ; 4
        jp nz,m_bad             ; 10
        nop                     ; 4   80 T
        dispatch
d_sumset:                       ; the sixth: the data's XOR starts with it
        exx                     ; 4
        ld d,a                  ; 4
        exx                     ; 4
        ld iy,d_store           ; 14  72 T
        dispatch
d_store:                        ; a data byte
        ld l,0                  ; 7   (puts the store on the ULA's free slot)
        nop                     ; 4
        exx                     ; 4
        ld (hl),a               ; 7   (the one access to contended memory)
        inc hl                  ; 6
        xor d                   ; 4
        ld d,a                  ; 4
        exx                     ; 4
        jp $ + 3                ; 10  96 T
        dispatch
routine_end:

        if (tune_table & $FF) - $80
        .error "the table must fill the page's second half"
        endif
        if routine_end > $FFFF - 47
        .error "leave 48 bytes above the routine for the code appended behind it"
        endif
