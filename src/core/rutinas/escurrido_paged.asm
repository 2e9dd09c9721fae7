; Escurrido loader routine for 1.33 samples per bit. A cycle's low half is 1
; to 4 samples (symbols 1, 2, 3, and 0 for the third of three zeros), its
; high half 1 to 3 (no zero, one or two zeros before the next low half's
; symbol). A (1, 1) cycle is 146 T at 48000 Hz, so each edge does the least
; work it can, and the state lives in the page register:
;
; - The waits are IN L,(C) / JP (HL) (16 T, 3 fetches a pass): the port byte
;   ($BF with EAR low, $FF with EAR high; B = $FF reads no keyboard row)
;   picks $xxBF or $xxFF of the page in H. One of the two holds the wait
;   itself, the other the code of the edge that ends it.
; - R restarts at each rising edge only. The falling edge reads it (the high
;   half, hence the zeros) and looks up, in the page of the place the next
;   symbol goes to (F_A for places 0, 1, 2, F_B for 3), the page of the
;   rising edge's code: Q0..Q5, one per position q = place + zeros (q 4 and
;   5 are places 0 and 1 of the next byte). R goes on counting through the
;   falling edge, so the rising edge reads the whole cycle from rise to rise
;   (high half + low half), which the late reading of a short high half
;   (seen after the rising edge's work) does not disturb.
; - The rising edge looks its reading up in its own page: the symbol already
;   at its place in the byte (or $80, the end, in Q1). Each region of a Q
;   page (the places the cycle started at, one a lane of every third byte,
;   as R moves by 3 a pass) knows its zeros, so the table holds the low half
;   net of the high half. The byte is built in E and stored through HL'.
;
; The end mark's 6-sample low half is looked for in Q1 only: a block is
; whole bytes, so the symbol 3 its first cycle carries goes at place 0 and
; the long low half comes at place 1 with no zero.
;
; Work from the IN that sees an edge to the next IN: falling edge 36 T;
; rising edge 63 (q 0), 81 (q 1: the end test), 67 (q 2), 91 (q 3: store),
; 92 T (q 4, 5: store, and the symbol to the next byte). A (1, 1) cycle
; takes at most 128 T of it.
;
; The pages are built by the entry code, before the leader: the tables from
; runs of equal entries the tuning writes (tune_runs), each page's edge code
; copied to both $BF and $FF (the copy at $FF runs on into the next page's
; first bytes, which no table entry uses), then the waits of the direct
; polarity written over the second and third bytes of one of the two
; copies; an inverted signal swaps them at the sync (16 writes, about 5
; samples: the load then starts at the second start cycle, place 2, where a
; direct one starts at the first, place 1). The routine's own body
; lies below the pages; a program may reach RUN_ADDRESS - 1.
; In: HL = first address - 1.

RUN_ADDRESS equ $F480
ENTRY       equ entry
COPY_PAGES  equ 2               ; the body and the calls behind it
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ NONE
STORES_BELOW equ 1              ; the start cycles' byte at first address - 1
FIXED_PAGE  equ 1               ; the pages are built at their fixed place
PAGES       equ $F700           ; F_A, F_B, Q0..Q5; Q5's code runs on into $FF00
APPEND_LIMIT equ PAGES
TUNE_RUNS_SIZE equ 176         ; room for the runs (173 bytes at either rate)

; R's restart value at a rising edge, per place of the next symbol. Their
; lanes (the reading less its fetches, modulo 3) keep apart the regions that
; share a page: places 0, 1, 2 in F_A; in a Q page, the places a q can come
; from (0 and 3 never share one).
S_0         equ 1
S_1         equ 4
S_2         equ 2
S_3         equ 2

        include "opening.inc"

PAGE_FA     equ (PAGES - SHIFT) >> 8
PAGE_FB     equ PAGE_FA + 1
PAGE_Q0     equ PAGE_FA + 2
PAGE_Q1     equ PAGE_FA + 3
PAGE_Q2     equ PAGE_FA + 4
PAGE_Q3     equ PAGE_FA + 5
PAGE_Q4     equ PAGE_FA + 6
PAGE_Q5     equ PAGE_FA + 7
WAIT_BYTES  equ $E968           ; IN L,(C); JP (HL) less its $ED: $68, $E9
EDGE_BYTES  equ $6F5F           ; LD A,R; LD L,A less its $ED: $5F, $6F

entry:
        di
        push hl                 ; first address - 1
        exx
        ex (sp),hl              ; HL' = the store pointer; the caller's HL' kept (BASIC needs it back)
        exx
        jp build

esc_end:                        ; early in the body: the header keeps the exit's position in a byte
        exx
        pop hl                  ; the caller's HL'
        exx
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn

; ---- building the pages
build:
        ld hl,tune_runs
b_region:
        ld d,(hl)               ; the region's page (0: no more)
        inc hl
        inc d
        dec d
        jr z,b_code
        ld e,(hl)               ; its first entry
        inc hl
b_run:
        ld b,(hl)               ; entries in the run (0: the region's end)
        inc hl
        inc b
        dec b
        jr z,b_region
        ld a,(hl)               ; their value
        inc hl
b_fill:
        ld (de),a
        inc e
        inc e
        inc e
        djnz b_fill
        jr b_run

CODE_PAGE   equ PAGE_FA
        include "page_code.inc"

b_waits:                        ; direct polarity: the high waits at $FF, the low waits at $BF
        ld hl,WAIT_BYTES
        ld ((PAGE_FA + 1) * 256),hl
        ld ((PAGE_FB + 1) * 256),hl
        ld (PAGE_Q0 * 256 + $C0),hl
        ld (PAGE_Q1 * 256 + $C0),hl
        ld (PAGE_Q2 * 256 + $C0),hl
        ld (PAGE_Q3 * 256 + $C0),hl
        ld (PAGE_Q4 * 256 + $C0),hl
        ld (PAGE_Q5 * 256 + $C0),hl

        ld bc,$FFFE             ; B = $FF: no keyboard row; C = port $FE
        ld de,$100E             ; D = $10: leader shift register; E = $0E: yellow border
LEADER_NO_ROWS equ 1
        include "leader.inc"

        ; Direct: at the falling edge ending the sync, the start cycle's low
        ; half running. Inverted: at the sync's middle, EAR low for its short
        ; half, then high for the start cycle's low half.
        cp $22                  ; carry: direct
        jr c,start_wait
        ld hl,EDGE_BYTES        ; inverted: the edges where the waits were, and back
        ld ((PAGE_FA + 1) * 256),hl
        ld ((PAGE_FB + 1) * 256),hl
        ld (PAGE_Q0 * 256 + $C0),hl
        ld (PAGE_Q1 * 256 + $C0),hl
        ld (PAGE_Q2 * 256 + $C0),hl
        ld (PAGE_Q3 * 256 + $C0),hl
        ld (PAGE_Q4 * 256 + $C0),hl
        ld (PAGE_Q5 * 256 + $C0),hl
        ld hl,WAIT_BYTES
        ld (PAGE_FA * 256 + $C0),hl
        ld (PAGE_FB * 256 + $C0),hl
        ld ((PAGE_Q0 + 1) * 256),hl
        ld ((PAGE_Q1 + 1) * 256),hl
        ld ((PAGE_Q2 + 1) * 256),hl
        ld ((PAGE_Q3 + 1) * 256),hl
        ld ((PAGE_Q4 + 1) * 256),hl
        ld ((PAGE_Q5 + 1) * 256),hl
        ; That took about 5 samples from the sync's middle: the start
        ; cycle's low half (EAR high) may have ended. Its high half (EAR low)
        ; is waited for in either case, then the second start cycle's low
        ; half, whose end starts the load at place 2.
inv_low:
        in_f_c
        jp pe,inv_low
inv_high:
        in_f_c
        jp po,inv_high
inv_wait:
        in_f_c                  ; 12
        jp pe,inv_wait          ; 10
        ld e,0                  ; 7   the byte being built
        ld a,S_2                ; 7
        ld r,a                  ; 9   restart as Q1's code does (45 T after the IN)
        ld a,(hl)               ; 7   then its 6 fetches in 36 T to the next IN
        or a                    ; 4
        jp $ + 3                ; 10
        nop                     ; 4
        nop                     ; 4
        ld h,PAGE_FA            ; 7
        in l,(c)                ; 12
        jp (hl)                 ; 4

        ; Direct: the rise ending the start cycle's low half: the start
        ; symbols go at places 1, 2, 3 of the byte below the block. R
        ; restarts as Q0's code restarts it (45 T after the IN, then 3
        ; fetches in 18 T to the next IN): the next symbol goes at place 1.
start_wait:
        in_f_c                  ; 12
        jp po,start_wait        ; 10
        ld e,0                  ; 7   the byte being built
        ld a,S_1                ; 7
        ld r,a                  ; 9
        ld a,(hl)               ; 7
        nop                     ; 4
        ld h,PAGE_FA            ; 7
        in l,(c)                ; 12
        jp (hl)                 ; 4

; ---- the edges' code, copied into the pages. T-states from the restart of
; R to the next IN, and fetches, are what the tuning's times assume.
blob_f:                         ; falling edge (F_A, F_B)
        ld a,r                  ; 9   the high half's reading
        ld l,a                  ; 4
        ld h,(hl)               ; 7   the rising edge's page: q = place + zeros
        in l,(c)                ; 12
        jp (hl)                 ; 4
blob_f_end:

blob_q0:                        ; place 0 of a fresh byte; next: place 1
        ld a,r                  ; 9   rise to rise
        ld l,a                  ; 4
        ld a,S_1                ; 7
        ld r,a                  ; 9
        ld a,(hl)               ; 7   the symbol at its place
        ld e,a                  ; 4
        ld h,PAGE_FA            ; 7   (18 T, 3 fetches)
        in l,(c)
        jp (hl)
blob_q0_end:

blob_q1:                        ; place 1; next: place 2. The end shows here.
        ld a,r
        ld l,a
        ld a,S_2
        ld r,a
        ld a,(hl)               ; 7
        or a                    ; 4
        jp m,esc_end            ; 10
        or e                    ; 4
        ld e,a                  ; 4
        ld h,PAGE_FA            ; 7   (36 T, 6 fetches)
        in l,(c)
        jp (hl)
blob_q1_end:

blob_q2:                        ; place 2; next: place 3
        ld a,r
        ld l,a
        ld a,S_3
        ld r,a
        ld a,(hl)               ; 7
        or e                    ; 4
        ld e,a                  ; 4
        ld h,PAGE_FB            ; 7   (22 T, 4 fetches)
        in l,(c)
        jp (hl)
blob_q2_end:

blob_q3:                        ; place 3: the byte is complete; next: place 0
        ld a,r
        ld l,a
        ld a,S_0
        ld r,a
        ld a,(hl)               ; 7
        or e                    ; 4
        exx                     ; 4
        ld (hl),a               ; 7
        inc hl                  ; 6
        exx                     ; 4
        ld e,0                  ; 7
        ld h,PAGE_FA            ; 7   (46 T, 8 fetches)
        in l,(c)
        jp (hl)
blob_q3_end:

blob_q4:                        ; zeros completed the byte: place 0 of the next; next: place 1
        ld a,r
        ld l,a
        ld a,S_1
        ld r,a
        ld a,(hl)               ; 7
        ld d,a                  ; 4
        ld a,e                  ; 4
        exx                     ; 4
        ld (hl),a               ; 7
        inc hl                  ; 6
        exx                     ; 4
        ld e,d                  ; 4
        ld h,PAGE_FA            ; 7   (47 T, 9 fetches)
        in l,(c)
        jp (hl)
blob_q4_end:

blob_q5:                        ; zeros completed the byte: place 1 of the next; next: place 2
        ld a,r
        ld l,a
        ld a,S_2
        ld r,a
        ld a,(hl)
        ld d,a
        ld a,e
        exx
        ld (hl),a
        inc hl
        exx
        ld e,d
        ld h,PAGE_FA            ; (47 T, 9 fetches)
        in l,(c)
        jp (hl)
blob_q5_end:

blob_list:                      ; per page from F_A: length, address
        db blob_f_end - blob_f
        dw blob_f
        db blob_f_end - blob_f
        dw blob_f
        db blob_q0_end - blob_q0
        dw blob_q0
        db blob_q1_end - blob_q1
        dw blob_q1
        db blob_q2_end - blob_q2
        dw blob_q2
        db blob_q3_end - blob_q3
        dw blob_q3
        db blob_q4_end - blob_q4
        dw blob_q4
        db blob_q5_end - blob_q5
        dw blob_q5
        db 0

; Per region: its page, its first entry, runs of (count, value), 0; then 0.
tune_runs:                      ; filled per speed
        ds TUNE_RUNS_SIZE, 0
tune_runs_end:
routine_end:

; The first byte of each page that the previous page's code at $FF leaves
; free (no spill into F_A).
SPILL_FB    equ blob_f_end - blob_f - 1
SPILL_Q0    equ blob_f_end - blob_f - 1
SPILL_Q1    equ blob_q0_end - blob_q0 - 1
SPILL_Q2    equ blob_q1_end - blob_q1 - 1
SPILL_Q3    equ blob_q2_end - blob_q2 - 1
SPILL_Q4    equ blob_q3_end - blob_q3 - 1
SPILL_Q5    equ blob_q4_end - blob_q4 - 1

        if entry - (RUN_ADDRESS - SHIFT)
        .error "the routine must start at its entry"
        endif
        if routine_end + SHIFT > PAGES - 43
        .error "no room for the call sequence below the pages"
        endif
