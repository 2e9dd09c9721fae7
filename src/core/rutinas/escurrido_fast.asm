; Escurrido loader routine for 1.5 samples per bit. A cycle's low half is 1
; to 4 samples (symbols 1, 2, 3, and 0 for the third of three zeros), its
; high half 2 to 4 (no zero, one or two zeros before the next low half's
; symbol). A low half of one sample (73 T at 48000 Hz) leaves no time for
; work at the falling edge, so the falling edge only reads R (the high half
; that ended) and restarts it; all the work is done at the rising edge:
;   the zeros: H - 2 of them, from the high half read at the falling edge,
;   then the symbol of the low half that just ended.
; Waits are IN F,(C) / JP cc (22 T, 3 fetches a pass, no counter): R is the
; timer. B = $FF selects no keyboard row.
;
; The byte being built lives in memory, at HL' (the caller's HL' is kept on
; the stack): a symbol is written there, OR-ed into it or, when zeros have
; completed it, written into the next byte. Zeros are never shifted in: they
; only move the next symbol's place. Which place is the job of eight
; handlers, one per (symbols already in the byte, zeros) case that differ:
;   w0, w1, w2   nothing in the byte yet: write the symbol at place 0, 1, 2
;   o1, o2, o3   OR it in at place 1, 2, 3 (o3: the byte is complete)
;   n0, n1       the zeros completed the byte: the symbol at place 0, 1 of
;                the next one
; Each handler restarts R with the value of the next place's region, so the
; falling edge's reading of the high half falls in that region of the zeros
; table, whose entry is the low byte of the next handler; then it waits for
; the falling edge in its own copy of the high wait. The regions are
; interleaved: R moves by 3 a pass, so only every third entry of a region is
; read. Every handler takes the same time (39 T), so one pair of limits
; serves the four regions. From the IN that sees a rise to the next IN: 122 T
; (a 2-sample high half is 146 T at 48000 Hz, less the 22 T poll); from the
; IN that sees a fall: 61 T. A region holds 12 readings (high halves up to
; about 4.5 samples); a longer one, which no data cycle has, reads past it.
; The rising edge: the low half's count indexes the symbol table (D = its
; page): the symbol for place 3 (bits 1-0), or $80 from the end limit on, and
; in the next entry (never read as a count) the symbol for place 1.
;
; Placement, from $FDBF as Raudo's routine (a CLEAR of 64958 keeps its stack
; below): the entry and start code to $FDFF; page $FE: the zeros regions,
; the handlers (H = $FE throughout) and the edges' code; page $FF: the symbol
; table ($FF00..$FF7F: low halves are timed from LOW_RESTART, bit 7 clear),
; the leader and the polarity detection, then room for the calls behind it.
; In: HL = first address - 1.

RUN_ADDRESS equ $FDBF
ENTRY       equ entry
COPY_PAGES  equ 2               ; the body and the calls behind it, up to $FFFF
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ NONE
STORES_BELOW equ 1              ; the start cycles' partial byte at first address - 1
SYMBOLS     equ $FF00           ; symbol table: low-half readings LOW_FIRST + 3 n
LOW_RESTART equ $00
LOW_FIRST   equ LOW_RESTART + 5 ; the reading after no wait pass (5 fetches)
ZEROS       equ $FE00           ; zeros table page
REGION_SPAN equ 12              ; readings a region holds: its first + 3 n, n < 12
REGION_0    equ $00             ; each region's first reading (the byte in page $FE)
REGION_1    equ $01
REGION_2    equ $02
REGION_3    equ 3 * REGION_SPAN
HIGH_FETCHES equ 6              ; a high half's reading after no wait pass: restart + 6

        include "opening.inc"

SYMBOL_PAGE equ $FF00 & (SYMBOLS - SHIFT)
ZEROS_PAGE  equ (ZEROS - SHIFT) >> 8

; R's restart value for a region: its first reading less the fetches, in R's
; seven bits (bit 7 clear).
region_restart macro region
        ld a,$7F & (region - HIGH_FETCHES)
        endm

entry:                          ; $FDBF
        di
        push hl                 ; first address - 1
        exx
        ex (sp),hl              ; HL' = the store pointer; the caller's HL' kept (BASIC needs it back)
        exx
        ld h,ZEROS_PAGE         ; the zeros page, H's for the whole load
        ld bc,$FFFE             ; B = $FF: no keyboard row; C = port $FE
        ld de,$100E             ; D = $10: leader shift register; E = $0E: yellow border
        jp entry_leader

esc_end:                        ; early in the body: the header keeps the exit's position in a byte
        exx
        pop hl                  ; the caller's HL'
        exx
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn

        ; At the rise ending the start cycle's low half: the start symbols go
        ; at place 1 of the byte below the block; the high half is timed as
        ; after a handler (the same time from the edge to the wait).
start_wait:
        in_f_c                  ; 12
start_jp:
        jp po,start_wait        ; 10
        ex (sp),hl              ; 19
        ex (sp),hl              ; 19
        jr $ + 2                ; 12
        jr $ + 2                ; 12
        jr $ + 2                ; 12
        ld a,FIRST_RESTART      ; 7
        ld r,a                  ; 9
        jp w0_wait              ; 10  the wait starts 110 T after the edge's IN, as after a handler

        if $ > $FE00 - SHIFT
        .error "the entry code overruns page $FE"
        endif
        ds $FE00 - SHIFT - $, $FF
; ---- page $FE: the zeros regions, then the handlers. Each handler is 39 T
; from its first instruction to its restart's LD A (the padding says so).
tune_zeros:                     ; filled per speed
        ds 2 * 3 * REGION_SPAN, $FF
tune_zeros_end:

w0:                             ; place 0 of a fresh byte
        rrca                    ; 4
        rrca                    ; 4
        exx                     ; 4
        ld (hl),a               ; 7
        exx                     ; 4
        jr $ + 2                ; 12
        nop                     ; 4   (39)
        region_restart REGION_1
        ld r,a                  ; 9
w0_wait:
        in_f_c                  ; 12
w0_jp:  jp pe,w0_wait           ; 10
        jp fall

w1:                             ; place 1 of a fresh byte
        inc e                   ; 4
        ld a,(de)               ; 7   the symbol for place 1
        exx                     ; 4
        ld (hl),a               ; 7
        exx                     ; 4
        inc hl                  ; 6   (H stays $FE: L < $FF)
        ld e,0                  ; 7   (39)
        region_restart REGION_2
        ld r,a
w1_wait:
        in_f_c
w1_jp:  jp pe,w1_wait
        jp fall

w2:                             ; place 2 of a fresh byte
        rlca                    ; 4
        rlca                    ; 4
        exx                     ; 4
        ld (hl),a               ; 7
        exx                     ; 4
        jr $ + 2                ; 12
        nop                     ; 4   (39)
        region_restart REGION_3
        ld r,a
w2_wait:
        in_f_c
w2_jp:  jp pe,w2_wait
        jp fall

o1:                             ; OR in at place 1
        inc e                   ; 4
        ld a,(de)               ; 7
        exx                     ; 4
        or (hl)                 ; 7
        ld (hl),a               ; 7
        exx                     ; 4
        inc hl                  ; 6   (39)
        region_restart REGION_2
        ld r,a
o1_wait:
        in_f_c
o1_jp:  jp pe,o1_wait
        jp fall

o2:                             ; OR in at place 2
        rlca                    ; 4
        rlca                    ; 4
        exx                     ; 4
        or (hl)                 ; 7
        ld (hl),a               ; 7
        exx                     ; 4
        ld a,i                  ; 9   (39)
        region_restart REGION_3
        ld r,a
o2_wait:
        in_f_c
o2_jp:  jp pe,o2_wait
        jp fall

o3:                             ; OR in at place 3: the byte is complete
        exx                     ; 4
        or (hl)                 ; 7
        ld (hl),a               ; 7
        inc hl                  ; 6
        exx                     ; 4
        nop                     ; 4
        ld e,0                  ; 7   (39)
        region_restart REGION_0
        ld r,a
o3_wait:
        in_f_c
o3_jp:  jp pe,o3_wait
        jp fall

n0:                             ; the zeros completed the byte: place 0 of the next
        rrca                    ; 4
        rrca                    ; 4
        exx                     ; 4
        inc hl                  ; 6
        ld (hl),a               ; 7
        exx                     ; 4
        jp $ + 3                ; 10  (39)
        region_restart REGION_1
        ld r,a
n0_wait:
        in_f_c
n0_jp:  jp pe,n0_wait
        jp fall

n1:                             ; the zeros completed the byte: place 1 of the next
        inc e                   ; 4
        ld a,(de)               ; 7
        exx                     ; 4
        inc hl                  ; 6
        ld (hl),a               ; 7
        exx                     ; 4
        ld e,0                  ; 7   (39)
        region_restart REGION_2
        ld r,a
n1_wait:
        in_f_c
n1_jp:  jp pe,n1_wait
        jp fall
handlers_end:

; ---- the edges
fall:
        ld a,r                  ; 9   the high half's reading
        ld l,a                  ; 4   its zeros-table entry
        ld a,LOW_RESTART        ; 7
        ld r,a                  ; 9   the low half is timed from here
low_wait:
        in_f_c                  ; 12
low_jp: jp po,low_wait          ; 10
rise:
        ld a,r                  ; 9   the low half's reading
        ld e,a                  ; 4
        ld a,(de)               ; 7   the symbol for place 3, or $80: the end
        or a                    ; 4
        jp m,esc_end            ; 10
        ld l,(hl)               ; 7   the handler of the zeros and the place
        jp (hl)                 ; 4


        if $ > $FF00 - SHIFT
        .error "the edges' code overruns the symbol table"
        endif
        ds $FF00 - SHIFT - $, $FF
tune_symbols:                   ; filled per speed
        ds 128, $80
tune_symbols_end:

entry_leader:
LEADER_NO_ROWS equ 1
        include "leader.inc"

        ; Direct: at the falling edge ending the sync, the start cycle's low
        ; half running. Inverted: at the sync's middle, EAR low for its short
        ; half, then high for the start cycle's low half.
        cp $22                  ; carry: direct
        ld a,$EA                ; JP PE: the high waits wait while EAR is high
        jr c,pol_set
        ld a,$E2                ; JP PO: inverted, "high" is EAR low
pol_set:
        ld (w0_jp),a
        ld (w1_jp),a
        ld (w2_jp),a
        ld (o1_jp),a
        ld (o2_jp),a
        ld (o3_jp),a
        ld (n0_jp),a
        ld (n1_jp),a
        xor $08                 ; $EA <-> $E2: the low waits
        ld (low_jp),a
        ld (start_jp),a
        ld de,SYMBOL_PAGE
        cp $E2
        jp z,start_wait         ; direct: in the start cycle's low half
pol_inv:                        ; inverted: the sync's short half may still run
        in_f_c
        jp po,pol_inv
        jp start_wait
routine_end:

; One fetch fewer than a handler's restart: the JP's.
FIRST_RESTART equ (REGION_1 - HIGH_FETCHES - 1) & $7F

        if entry - (RUN_ADDRESS - SHIFT)
        .error "the routine must start at its entry"
        endif
        if tune_zeros & $FF
        .error "the zeros regions must start a page"
        endif
        if tune_symbols - (SYMBOLS - SHIFT)
        .error "the symbol table must be at SYMBOLS"
        endif
        if ((handlers_end - 1) >> 8) - ZEROS_PAGE
        .error "the handlers must lie in the zeros page"
        endif
        if routine_end + SHIFT > $FFFF - 43
        .error "no room for the call sequence below $10000"
        endif
