; Milks loader routine for 2.5 and 1.75 samples per bit. The blocks are
; Milks' own: a six-byte header (address high, address low, whole pages of
; the length, low byte of length - 1, the XOR of those four, the XOR of the
; data) in cycles (s + 2, s + 2), then the data, whose cycles are (2, 2),
; (3, 3), (4, 4), (1, 1) at 2.5 samples per bit and (1, 2), (1, 3), (1, 4),
; (1, 1) at 1.75 for symbols 0 to 3. A (1, 1) cycle is 146 T at 48000 Hz and
; a run of $FF bytes is nothing else, so the data's edges do the least work
; they can and the state lives in the page register:
;
; - The waits are IN L,(C) / JP (HL) (16 T, 3 fetches a pass): the port byte
;   ($BF with EAR low, $FF with EAR high; B = $FF reads no keyboard row)
;   picks $xxBF or $xxFF of the page in H, one the wait itself, the other
;   the code of the edge that ends it.
; - A data cycle is timed whole, from falling edge to falling edge: R
;   restarts at each falling edge and is read at the next one. The rising
;   edge between only moves to the page of the falling edge's wait, so it
;   may be seen late without harm (at 2.5 samples per bit the halves are
;   equal, at 1.75 the low half is one sample; the whole cycle tells the
;   symbol at both: 4, 6, 8, 2 and 3, 4, 5, 2 samples).
; - The place of the next symbol in its byte is the page pair: L0..L3 wait
;   for the rise, H0..H3 for the fall. Each H page holds, below its code,
;   the table of its readings: the symbol already shifted to its place. H3
;   completes the byte in D; the next byte's rising edges store it (L1),
;   count it (L2), which ends the block after the last byte, and put it
;   into the XOR (L3). The first byte's L1 writes back the byte below the
;   block, which D and the XOR start with.
;
; Work between two falling edges (falling edge's code + rising edge's, from
; the IN that saw the one to the IN that waits for the next): 95 T (place
; 0), 112 (place 1, the store), 117 (place 2, the count), 115 (place 3, the
; XOR). With the wait's pass (up to 16 T late) and the screen's contention
; on two port reads and the store (up to 6 T each) that fits a (1, 1) cycle
; of 146 T (48000 Hz) at worst just: when the work runs past the next
; falling edge, that edge is seen late, its cycle reads that much long and
; the next one that much short, which the room between the classes takes
; (a (1, 1) cycle reads at least 5 below the next class's limit).
;
; The header is slow and read by plain waits (IN F,(C) / JP cc, 22 T): its
; whole cycles (4 to 10 samples, two apart) timed with R, restarted after
; each falling edge's work. Its last symbol's falling edge is the first
; data cycle's: the reading is kept in A' for the end, R restarts for the
; data and the wait moves to L0.
;
; The pages are built by the entry code, before the leader: the tables from
; the thresholds the tuning writes, then each page's edge code copied to
; both $BF and $FF (the copy at $FF runs on into the next page's first
; bytes, below any reading), then the waits of the direct polarity written
; over the second and third bytes of one of the two copies; an inverted
; signal swaps them at the sync (16 writes, about 5 samples, inside the
; start cycle). The routine's body lies below the pages; a program may reach
; RUN_ADDRESS - 1.
; A bad header (fifth byte not the XOR of the four) ends in report R
; whatever the exit is. Exit with Z set when the data's XOR checks.
; Nothing below a block changes (its first store writes back the byte there).

RUN_ADDRESS equ $F470
ENTRY       equ entry
COPY_PAGES  equ 2               ; the body and the calls behind it
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ NONE
STORES_BELOW equ 0
FIXED_PAGE  equ 1               ; the pages are built at their fixed place
PAGES       equ $F700           ; L0, H0, ..., L3, H3; H3's code runs on into $FF00
APPEND_LIMIT equ PAGES

; R at the restart after a header falling edge's work, per path: the
; reading is K_HDR + 3 (T - W_HDR) / 22 for a cycle whose falling edges two
; INs T apart saw, W_HDR being the work (IN to IN) of the usual path; the
; other paths' restart values make up for their own work (3 a 22 T pass).
S_HDR       equ 8               ; 102 T
S_START     equ S_HDR - 7       ; after the start cycle: 48 T
S_FULL      equ S_HDR + 4       ; a byte complete: 129 T
S_PRE       equ S_HDR + 3       ; the sixth byte's third symbol: 127 T
S_DATA      equ 0               ; R at a data falling edge (XOR A)
; R at the header's last falling edge: its code reaches L0's wait sooner
; than H3's does (58 T, 1 fetch after the restart, against 64 T and 4) and
; its wait's passes are 22 T: 2 puts the first data reading where H3's
; restart would.
S_HAND      equ 2

; A data reading at place p (in page H p), for a cycle whose falling edges
; were seen by INs T T-states apart: K_p + 3 (T - W_p) / 16. K_p counts the
; fetches from the restart (in H p-1) to the IN of L p's wait, L p's code,
; and the IN, JP (HL) and LD A,R that read it; W_p is H p-1's and L p's code
; from IN to IN. The tuning places the thresholds by these.
K_0         equ S_DATA + 15
W_0         equ 95
K_1         equ S_DATA + 18
W_1         equ 112
K_2         equ S_DATA + 19
W_2         equ 117
K_3         equ S_DATA + 20
W_3         equ 115
K_HDR       equ S_HDR + 5
W_HDR       equ 102

        include "opening.inc"

PAGE_L0     equ (PAGES - SHIFT) >> 8
PAGE_H0     equ PAGE_L0 + 1
PAGE_L1     equ PAGE_L0 + 2
PAGE_H1     equ PAGE_L0 + 3
PAGE_L2     equ PAGE_L0 + 4
PAGE_H2     equ PAGE_L0 + 5
PAGE_L3     equ PAGE_L0 + 6
PAGE_H3     equ PAGE_L0 + 7
HTAB        equ PAGE_L0         ; the header's table: L0 below its code
WAIT_BYTES  equ $E968           ; IN L,(C); JP (HL) less its $ED: $68, $E9
RISE_BYTES  equ $2656           ; IM 1; LD H,n less its $ED: $56, $26
FALL_BYTES  equ $6F5F           ; LD A,R; LD L,A less its $ED: $5F, $6F
JP_PO       equ $E2
JP_PE       equ $EA

entry:
        di
        exx
        push hl                 ; the caller's alternate registers (BASIC needs HL')
        push de
        push bc
        ld hl,hdr_buf + 5       ; the header's bytes, stored downwards
        ld e,0                  ; their XOR
        exx
        jp build

last:                           ; the count ran out (main set)
        ld a,d                  ; the last byte, stored, into the XOR
        exx
        xor d
        ld d,a                  ; D' = the data's XOR
        exx
        ex af,af'               ; the header's last reading
        ld l,a
        ld h,HTAB
        pop de                  ; D = the sixth byte's first three symbols, marked
        ld a,d
        add a,a
        add a,a
        or (hl)                 ; the sixth byte
        exx
        xor d                   ; zero when the data's XOR checks
        pop bc
        pop de
        pop hl
        exx
        or a                    ; Z: the block checks
        ei
exit:
        jp routine_end          ; the PC makes this RET, RET Z; RST 8, or JP nn

m_bad:                          ; the header is damaged: report R
        pop de
        exx
        pop bc
        pop de
        pop hl
        exx
        ei
        rst 8
        db $1A

; ---- building the pages
build:
        ld de,tune_tables
b_table:
        ld a,(de)               ; the table's page (0: no more)
        inc de
        or a
        jr z,b_code
        ld h,a
        ld l,0
b_run:
        ld a,(de)               ; the run's end
        inc de
        sub l
        ld b,a
        ld a,(de)               ; its entry
        inc de
        jr z,b_ran              ; an empty run
b_fill:
        ld (hl),a
        inc l
        djnz b_fill
b_ran:
        bit 7,l                 ; up to $7F: R's seven bits
        jr z,b_run
        jr b_table

CODE_PAGE   equ PAGE_L0
        include "page_code.inc"

b_waits:                        ; direct polarity: the rises' waits at $BF, the falls' at $FF
        ld hl,WAIT_BYTES
        ld (PAGE_L0 * 256 + $C0),hl
        ld (PAGE_L1 * 256 + $C0),hl
        ld (PAGE_L2 * 256 + $C0),hl
        ld (PAGE_L3 * 256 + $C0),hl
        ld ((PAGE_H0 + 1) * 256),hl
        ld ((PAGE_H1 + 1) * 256),hl
        ld ((PAGE_H2 + 1) * 256),hl
        ld ((PAGE_H3 + 1) * 256),hl
        ld a,JP_PO              ; direct: EAR low reads $BF, odd parity
        ld (sj_low),a
        ld (hj_low),a
        ld (lj_low),a
        ld a,JP_PE
        ld (sj_high),a
        ld (hj_high),a
        ld (lj_high),a

        ld bc,$FFFE             ; B = $FF: no keyboard row; C = port $FE
        ld de,$100A             ; D = $10: leader shift register; E = $0A: red border
LEADER_NO_ROWS equ 1
        include "leader.inc"

        ; Direct: at the falling edge ending the sync, the start cycle's low
        ; half running. Inverted: at the sync's middle, EAR low for its short
        ; half (2 samples), then high for the start cycle's low half. The swap
        ; takes about 5 samples: it ends in the start cycle, whose rise and
        ; fall are then waited for in either case.
        cp $22                  ; carry: direct
        jr c,start
        ld hl,RISE_BYTES        ; inverted: the code where the waits were, and back
        ld (PAGE_L0 * 256 + $C0),hl
        ld (PAGE_L1 * 256 + $C0),hl
        ld (PAGE_L2 * 256 + $C0),hl
        ld (PAGE_L3 * 256 + $C0),hl
        ld hl,FALL_BYTES
        ld ((PAGE_H0 + 1) * 256),hl
        ld ((PAGE_H1 + 1) * 256),hl
        ld ((PAGE_H2 + 1) * 256),hl
        ld ((PAGE_H3 + 1) * 256),hl
        ld hl,WAIT_BYTES
        ld (PAGE_H0 * 256),hl   ; (L0's copy at $FF runs on into H0)
        ld (PAGE_H1 * 256),hl
        ld (PAGE_H2 * 256),hl
        ld (PAGE_H3 * 256),hl
        ld (PAGE_H0 * 256 + $C0),hl
        ld (PAGE_H1 * 256 + $C0),hl
        ld (PAGE_H2 * 256 + $C0),hl
        ld (PAGE_H3 * 256 + $C0),hl
        ld a,JP_PE
        ld (sj_low),a
        ld (hj_low),a
        ld (lj_low),a
        ld a,JP_PO
        ld (sj_high),a
        ld (hj_high),a
        ld (lj_high),a
start:
        ld h,HTAB
        ld de,$0100 + 23        ; D: the byte, marked; E: symbols before the last
sw_low:
        in_f_c
sj_low:
        jp po,sw_low            ; the start cycle's low half
sw_high:
        in_f_c                  ; 12
sj_high:
        jp pe,sw_high           ; 10  and its high half
        ld a,S_START            ; 7
        jp h_restart            ; 10  48 T

; ---- the header: each cycle timed whole, from the restart at the end of
; the work of the falling edge that began it to the next falling edge.
hw_fall:
        ld a,r                  ; 9   the whole cycle
        ld l,a                  ; 4
        dec e                   ; 4
        jr z,h_prelast          ; 7
        ld a,d                  ; 4
        add a,a                 ; 4
        add a,a                 ; 4   carry: the marker out, the byte complete
        jr c,h_full             ; 7
        or (hl)                 ; 7
        ld d,a                  ; 4
        ld a,S_HDR              ; 7
        jp h_restart            ; 10  102 T

h_full:                         ; 70 T from the IN
        or (hl)                 ; 7   the byte
        ld d,1                  ; 7
        exx                     ; 4
        ld (hl),a               ; 7
        dec hl                  ; 6
        xor e                   ; 4
        ld e,a                  ; 4
        exx                     ; 4
        ld a,S_FULL             ; 7
h_restart:
        ld r,a                  ; 9   129 T
hw_low:
        in_f_c                  ; 12
hj_low:
        jp po,hw_low            ; 10
hw_high:
        in_f_c                  ; 12
hj_high:
        jp pe,hw_high           ; 10
        jp hw_fall              ; 10

h_prelast:                      ; the sixth byte's third symbol
        ld a,d                  ; 4
        add a,a                 ; 4
        add a,a                 ; 4
        or (hl)                 ; 7
        ld d,a                  ; 4
        push de                 ; 11  kept for the end
        exx                     ; 4
        ld a,e                  ; 4   the first five bytes' XOR
        or a                    ; 4
        exx                     ; 4
        jp nz,m_bad             ; 10
        ld a,S_PRE              ; 7
        ld r,a                  ; 9   127 T
lw_low:
        in_f_c
lj_low:
        jp po,lw_low
        exx                     ; 4
        ld hl,(hdr_buf + 4)     ; 16  the address
        dec hl                  ; 6   the first store writes back the byte below it
        ld a,(hl)               ; 7
        ld d,a                  ; 4   D' = that byte: the data's XOR starts with it
        ld bc,(hdr_buf + 2)     ; 20  B: pages; C: the low byte of length - 1
        inc c                   ; 4   C: the first page's bytes (0: 256)
        jr nz,$ + 3             ; 12
        inc b                   ; (256: one byte more than a page's count takes it to B)
        inc c                   ; 4   and one count more: the first byte's place 2 counts none
        exx                     ; 4
        ld d,a                  ; 4   D: the byte the first store writes
                                ;     89 T and 12 fetches: as four passes of the wait
lw_high:
        in_f_c                  ; 12
lj_high:
        jp pe,lw_high           ; 10
        ld a,r                  ; 9   the last symbol's cycle
        ex af,af'               ; 4
        ld a,S_HAND             ; 7
        ld r,a                  ; 9
        ld h,PAGE_L0            ; 7   58 T
        in l,(c)
        jp (hl)

d_page:                         ; from L2: a page of the count done
        exx                     ; 4
        dec b                   ; 4
        exx                     ; 4
        jp z,last               ; 10
        in l,(c)
        jp (hl)

; A falling edge's code at places 1 and 2: the whole cycle read, R
; restarted, the symbol merged into the byte, then the wait for the rise of
; the next place (page `next`).
fall_merge macro next
        ld a,r                  ; 9   the whole cycle
        ld l,a                  ; 4
        xor a                   ; 4   S_DATA
        ld r,a                  ; 9
        ld a,(hl)               ; 7
        or e                    ; 4
        ld e,a                  ; 4
        ld h,next               ; 7   64 T; 4 fetches
        in l,(c)
        jp (hl)
        endm

; ---- the edges' code, copied into the pages. Each starts with an $ED
; instruction whose next two bytes the waits replace.
blob_l0:                        ; rise; then place 0
        im 1                    ; 8
        ld h,PAGE_H0            ; 7   31 T IN to IN, 3 fetches
        in l,(c)
        jp (hl)
blob_l0_end:

blob_l1:                        ; rise; then place 1: the byte before stored
        im 1                    ; 8
        ld h,PAGE_H1            ; 7
        ld a,d                  ; 4
        exx                     ; 4
        ld (hl),a               ; 7
        inc hl                  ; 6
        exx                     ; 4   56 T, 8 fetches
        in l,(c)
        jp (hl)
blob_l1_end:

blob_l2:                        ; rise; then place 2: the byte before counted
        im 1                    ; 8
        ld h,PAGE_H2            ; 7
        exx                     ; 4
        dec c                   ; 4
        exx                     ; 4
        jp z,d_page             ; 10  53 T, 7 fetches
        in l,(c)
        jp (hl)
blob_l2_end:

blob_l3:                        ; rise; then place 3: the byte before into the XOR
        im 1                    ; 8
        ld h,PAGE_H3            ; 7
        ld a,d                  ; 4
        exx                     ; 4
        xor d                   ; 4
        ld d,a                  ; 4
        exx                     ; 4   51 T, 8 fetches
        in l,(c)
        jp (hl)
blob_l3_end:

blob_h0:                        ; fall: the symbol at place 0 of a fresh byte
        ld a,r                  ; 9   the whole cycle
        ld l,a                  ; 4
        xor a                   ; 4   S_DATA
        ld r,a                  ; 9
        ld e,(hl)               ; 7
        ld h,PAGE_L1            ; 7   56 T; 2 fetches after the restart
        in l,(c)
        jp (hl)
blob_h0_end:

blob_h1:                        ; place 1
        fall_merge PAGE_L2
blob_h1_end:

blob_h2:                        ; place 2
        fall_merge PAGE_L3
blob_h2_end:

blob_h3:                        ; place 3: the byte is complete
        ld a,r
        ld l,a
        xor a
        ld r,a
        ld a,(hl)               ; 7
        or e                    ; 4
        ld d,a                  ; 4   for L1's store and L3's XOR
        ld h,PAGE_L0            ; 7   64 T; 4 fetches
        in l,(c)
        jp (hl)
blob_h3_end:

blob_list:                      ; per page from L0: length, address
        db blob_l0_end - blob_l0
        dw blob_l0
        db blob_h0_end - blob_h0
        dw blob_h0
        db blob_l1_end - blob_l1
        dw blob_l1
        db blob_h1_end - blob_h1
        dw blob_h1
        db blob_l2_end - blob_l2
        dw blob_l2
        db blob_h2_end - blob_h2
        dw blob_h2
        db blob_l3_end - blob_l3
        dw blob_l3
        db blob_h3_end - blob_h3
        dw blob_h3
        db 0

; Per table: its page, then four runs (the end of each, filled per speed
; but the last, and the entry of its class).
tune_tables:
        db HTAB, 0, 0, 0, 1, 0, 2, $80, 3       ; header: cycles of 4, 6, 8, 10 samples
        db PAGE_H0, 0, $C0, 0, $00, 0, $40, $80, $80    ; data: the shortest cycle is symbol 3
        db PAGE_H1, 0, $30, 0, $00, 0, $10, $80, $20
        db PAGE_H2, 0, $0C, 0, $00, 0, $04, $80, $08
        db PAGE_H3, 0, $03, 0, $00, 0, $01, $80, $02
tune_tables_end:
        db 0
hdr_buf:
        ds 6, 0
routine_end:

; The last byte of each H page that the L page before it leaves to its own
; copy at $FF: no reading may come this low.
SPILL       equ blob_l2_end - blob_l2 - 1

        if entry - (RUN_ADDRESS - SHIFT)
        .error "the routine must start at its entry"
        endif
        if routine_end + SHIFT > PAGES - 43
        .error "no room for the call sequence below the pages"
        endif
        if exit - entry > 255
        .error "the exit must lie in the routine's first 256 bytes"
        endif
