; Fi Quadruple loader routine for 2.75 samples per bit and below. Each
; symbol is one cycle, low half first. The low half is timed after every
; falling edge: its length (1 to 4 samples) names the symbol, or names two
; symbols whose high halves differ (at 2.5 samples per bit none does; at
; 2.75, 2.25, 2 and 1.75 one length does), or, past the longest, the end.
; Only for that shared length is the high half timed too, by a falling-edge
; wait of its own ("the ambiguous class"), whose edge reads R and merges the
; symbol a table gives for the reading. The work of a symbol (merging it,
; storing a byte) is done at the falling edge that starts the next low half:
; a one-sample low half after it is seen at the routine's first look (always
; the same count), longer ones are timed as usual.
;
; The edge wait is a dispatch on the port byte,
;       IN A,(C) / XOR E / LD L,A / JP (HL)
; 24 T, a whole number of the ULA's 8 T contention steps, and every path from
; one port read to the next is a multiple of 8 T too, so once the screen's
; contention has put a read on a free slot every later read stays there.
; The port is always $FFFE: B = $FF selects no keyboard row (nor does the
; leader: a held key changes nothing), and C = $FE keeps A1 set, so the
; 128K's sound chip, which answers reads with A15 = A14 = 1 and A1 = 0,
; stays out of them. The port reads $BF (EAR low) or $FF, and the mask in E
; turns that into an address in this routine's first page: one for "still
; waiting" (a wait loop), the other for the edge.
; An inverted signal is read with every mask's bit 6 flipped, which swaps
; the two addresses: the routine always times the signal's low half.
;
; Timing with R, one table for every reading (the page's upper half):
; - R is set at each falling edge and read at the rising edge: the low half.
;   A falling edge that merges a symbol and one that stores a byte (the
;   ambiguous class's as a class's: the same timing) put their readings on
;   entries of their own, BASE_MERGE / BASE_STORE + 5 n (n the wait's
;   passes; R - $80), each the mask of the class's falling-edge wait (^ the
;   rising-edge wait's mask).
; - R is set again at each rising edge and read by the ambiguous class's
;   falling edge: the high half, BASE_HIGH + 5 n, each entry the AND mask of
;   the symbol that high half names.
; Every reading steps by 5 fetches a pass, so each kind's entries are a run
; of the cycle 0, 5, 10, ... (mod 128) that visits every entry once; the
; bases below put the three runs apart round that cycle (see FillFiQuadAlt).
; The symbols of the other classes are patched into their falling edges' AND
; instructions per speed.
; Byte assembly in A' (marker $FE): RLCA, RLA and AND with $FC + symbol; a
; carry of 0 completes the byte, stored through HL' and moved on at once (no
; checksum; the caller's HL' is kept on the stack, BASIC needs it back), on
; the ULA's free slot. D holds the rising-edge wait's mask, flipped for an
; inverted signal. The start cycle is skipped whole: nothing is stored below
; the block. The end class leaves at the wait's first look.
; In: HL = first address - 1.

RUN_ADDRESS equ $FE00
ENTRY       equ entry
COPY_PAGES  equ 2             ; the body and what is appended behind it
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ NONE
STORES_BELOW equ 0

; The masks. A wait for a rising edge loops at $BF ^ mask and takes the edge
; at $FF ^ mask; a wait for a falling edge the other way round. Every
; address is odd.
CLASS_AMB   equ $BE             ; edge at $01, loop at $41
WAIT_RISE   equ $A8             ; loop at $17, edge at $57
CLASS_A     equ $92             ; edge at $2D, loop at $6D
CLASS_B     equ $CC             ; edge at $73, loop at $33
CLASS_C     equ $86             ; edge at $39, loop at $79
CLASS_END   equ $C2             ; leaves at $3D (the signal is high after a rise)
; R's presets and where each kind of reading starts (R - $80 at n = 0):
; every falling edge (a class's or the ambiguous class's) sets $FE (the
; byte's marker too) 26 T after the jump to it, then 8 fetches to the wait
; (11 with a store), 5 a pass, 2 to read.
FALL_R      equ $FE
BASE_MERGE  equ 13
BASE_STORE  equ 16
; A rising edge sets RISE_R, then 1 fetch to the wait, 5 a pass, 2 to read.
BASE_HIGH   equ 17
RISE_R      equ $80 + BASE_HIGH - 8

        include "opening.inc"

page    equ RUN_ADDRESS - SHIFT
PAGE    equ page >> 8

; The ambiguous class's falling edge: the same 64 T to the next read as a
; class's falling edge reached through its JP (88 T with a store, whose
; write comes at the same moment as theirs), R set at the same moment and
; the same fetches after it: its readings share their runs.
        place $01
amb_fall:
        ld a,r                  ; 9   the high half, as R counts it
        ld l,a                  ; 4
        ld a,c                  ; 4
        ld r,a                  ; 9   R = C's $FE, 26 T after the jump here
        ex af,af'               ; 4   A = the byte so far; A' = $FE
        rlca                    ; 4
        rla                     ; 4   carry 0: this symbol completes the byte
        jr nc,amb_full          ; 7/12
        and (hl)                ; 7   the symbol the high half names
        ex af,af'               ; 4
        ld e,d                  ; 4   the rising-edge wait
        nop                     ; 4   = 64 T
        dispatch
        place $17
rise_wait:                      ; low, waiting for the rise
        dispatch
        place $1C
q_end:                          ; after the end mark's long low half
        exx
        pop hl                  ; the caller's HL'
        exx
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn
        place $2D
        jp fall_a
        place $33
        dispatch                ; high, waiting for the fall: class B
        place $39
        jp fall_c
        place $3D
        jp q_end
        place $41
        dispatch                ; the ambiguous class
amb_full:
        and (hl)                ; 7
        exx                     ; 4
        ld (hl),a               ; 7   A' keeps $FE: the next byte's marker
        inc hl                  ; 6
        exx                     ; 4
        dec hl                  ; 6   (time; L, a reading of R, never borrows)
        ld e,d                  ; 4   = 88 T
        dispatch
        place $57
rise:                           ; 24 T after the read that saw it
        ld a,r                  ; 9   the low half, as R counts it
        ld l,a                  ; 4
        ld a,(hl)               ; 7   the class's mask ^ WAIT_RISE
        xor e                   ; 4   flipped as this wait's mask is
        ld e,a                  ; 4
        ld a,RISE_R             ; 7
        ld r,a                  ; 9   time the high half
        nop                     ; 4   = 48 T
        dispatch
        place $6D
        dispatch                ; class A
        place $73
        jp fall_b
        place $79
        dispatch                ; class C
        place $80
tune_table:                     ; filled per speed
        ds 128, CLASS_END XOR WAIT_RISE
tune_table_end:

; A falling edge: set R to time the low half that starts, then merge the
; symbol of the one before. 64 T from the jump here to the next read; 88 T
; with a store, whose write comes a multiple of 8 T after the port read, on
; the slot the ULA leaves free for it (in the lower 16 KB a write elsewhere
; would wait, by a different amount on each line). That path takes three
; fetches more, so R's readings after it fall on other table entries, with
; limits of their own. The AND masks are the class's symbol, patched per
; speed (tune_sym_a, tune_sym_a_full, ...: the operands).
fall_body macro sym, sym_full, full, tail
        ld a,FALL_R             ; 7
        ld r,a                  ; 9   R = $FE, 50 T after the port read
        ex af,af'               ; 4   A = the byte so far; A' = $FE
        rlca                    ; 4
        rla                     ; 4   carry 0: this symbol completes the byte
        jr nc,full              ; 7/12
sym     equ $ + 1
        and $FC                 ; 7
        ex af,af'               ; 4
tail:
        ld e,d                  ; 4   the rising-edge wait
        nop                     ; 4
        dispatch
full:
sym_full equ $ + 1
        and $FC                 ; 7
        exx                     ; 4
        ld (hl),a               ; 7   A' keeps $FE: the next byte's marker
        inc hl                  ; 6
        exx                     ; 4
        dec hl                  ; 6   (time; L, this edge's address, never borrows)
        ld e,d                  ; 4   the rising-edge wait
        dispatch
        endm

fall_a:
        fall_body tune_sym_a, tune_sym_a_full, full_a, tail_a
fall_b:
        fall_body tune_sym_b, tune_sym_b_full, full_b, tail_b
fall_c:
        fall_body tune_sym_c, tune_sym_c_full, full_c, tail_c

; The start cycle's falling edge: as a merge, with A' = the marker.
start_fall:
        ld a,FALL_R             ; 7
        ld r,a                  ; 9
        ex af,af'               ; 4   A' = $FE
        nop                     ; 4
        nop                     ; 4
        nop                     ; 4
        nop                     ; 4
        jp tail_a               ; 10  = a merge's 46 T and 6 of its fetches to the tail

entry:
        di
        inc hl                  ; the first address: nothing is stored below
        push hl
        exx
        ex (sp),hl              ; HL' = the store pointer; the caller's HL' kept (BASIC needs it back)
        exx
        ld bc,$FFFE             ; B = $FF: no keyboard row, as the data loop reads; C = port
        ld de,$100E             ; D = $10: leader shift register; E = $0E: yellow border
LEADER_NO_ROWS equ 1
        include "leader.inc"
        ; At the falling edge that ended the sync (direct) or at its middle
        ; (inverted); A = the sync's count.
        cp $22
        ld d,WAIT_RISE          ; D: the rising-edge wait's mask for the whole load
        ld a,$E2                ; JP PO: wait while low
        jr c,q_direct
q_pol_wait:                     ; inverted: the sync's short half is still low
        in_f_c
        jp po,q_pol_wait
        ld d,WAIT_RISE XOR $40
        ld a,$EA                ; JP PE: wait while (the port reads) high
q_direct:
        ld (start_low),a
        xor $08
        ld (start_high),a
        ld h,PAGE
start_wait_low:                 ; the start cycle, skipped whole
        in_f_c
start_low:
        jp po,start_wait_low
start_wait_high:
        in_f_c
start_high:
        jp pe,start_wait_high
        jp start_fall           ; the first data low half starts
routine_end:
