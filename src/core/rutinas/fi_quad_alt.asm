; Fi Quadruple loader routine for 2.5 samples per bit. The four symbols'
; cycles are (1, 3), (3, 1), (2, 4) and (4, 2) samples, low half first: the
; low half alone names the symbol, one sample from its neighbours, and every
; low half of one sample is followed by a long high half. So only the low
; half is timed, and the work of a symbol (merging it, storing a byte) is
; done at the falling edge that starts the next low half: a one-sample low
; half after it is seen at the routine's first look (always the same count),
; longer ones are timed as usual.
;
; The edge wait is a dispatch on the port byte,
;       IN A,(C) / XOR C / LD L,A / JP (HL)
; 24 T, a whole number of the ULA's 8 T contention steps, and every path from
; one port read to the next is a multiple of 8 T too, so once the screen's
; contention has put a read on a free slot every later read stays there.
; B = $FF selects no keyboard row (nor does the leader: a held key changes
; nothing): the port reads $BF (EAR low) or $FF, and
; C, both the port and a mask, turns it into an address in this routine's
; first page: one for "still waiting" (a wait loop), the other for the edge.
; An inverted signal is read with every mask's bit 6 flipped, which swaps
; the two addresses: the routine always times the signal's low half.
;
; Timing: R is set to $FE at each falling edge and read at the rising edge
; ($8D + 5 per pass of the wait, $8F + 5 per pass after a store: see
; TuneFiQuadAlt); the table in the page's upper half turns that reading
; into the mask of the wait for the next falling edge, whose edge address is the class's code: the symbol of a
; low half of 1, 2, 3 or 4 samples, or the end. Readings past the longest
; symbol's low half (or wrapped, the end mark's 8 samples at 44100 Hz) end
; the block at the next falling edge.
; Byte assembly in A' (marker $FE): RLCA, RLA and AND with $FC + symbol; a
; carry of 0 completes the byte, stored through DE (no checksum), on the
; ULA's free slot. IX holds the two masks of the rising-edge waits (after a store, the wait whose
; rising edge moves DE on), flipped for an inverted signal. The start cycle
; is skipped whole: nothing is stored below the block.
; In: HL = first address - 1.

RUN_ADDRESS equ $FE00
ENTRY       equ entry
COPY_PAGES  equ 2             ; the body and what is appended behind it
END_PAGE    equ NONE
TUNE_A      equ NONE
TUNE_B      equ NONE
STORES_BELOW equ 0
INVERTED_IX equ (WAIT_RISE XOR $40) * 256 + (WAIT_RISE_S XOR $40)

; The masks. A wait for a rising edge loops at $BF ^ mask and takes the edge
; at $FF ^ mask; a wait for a falling edge the other way round.
WAIT_RISE   equ $BE             ; loop at $01, edge at $41
WAIT_RISE_S equ $B2             ; after a store: loop at $0D, edge at $4D
CLASS_1     equ $A2             ; edge at $1D, loop at $5D
CLASS_2     equ $9C             ; $23, $63
CLASS_3     equ $96             ; $29, $69
CLASS_4     equ $90             ; $2F, $6F
CLASS_END   equ $8A             ; $35, $75
; The symbol of each class (low half of 1, 2, 3, 4 samples), as AND masks.
SYM_1       equ $FC             ; (1, 3): symbol 0
SYM_2       equ $FE             ; (2, 4): symbol 2
SYM_3       equ $FD             ; (3, 1): symbol 1
SYM_4       equ $FF             ; (4, 2): symbol 3

        include "opening.inc"

page    equ RUN_ADDRESS - SHIFT
PAGE    equ page >> 8

dispatch macro
        in a,(c)                ; 12
        xor c                   ; 4
        ld l,a                  ; 4
        jp (hl)                 ; 4: 24 T and 5 fetches a pass
        endm

place   macro offset
        if $ > page + offset
        .error "the page's code overlaps"
        endif
        ds page + offset - $, $FF
        endm

        place $01
rise_wait:                      ; low, waiting for the rise
        dispatch
        place $0D
rise_wait_s:
        dispatch
        place $1D
        jp fall_1
        place $23
        jp fall_2
        place $29
        jp fall_3
        place $2F
        jp fall_4
        place $35
q_end:                          ; the end mark's long low half
        ei
exit:
        jp routine_end          ; the PC makes this RET or JP nn
        place $41
rise:                           ; 24 T after the read that saw it
        ld a,r                  ; 9   the low half, as R counts it
        ld l,a                  ; 4
        ld a,(hl)               ; 7   the class's mask ^ WAIT_RISE
        xor c                   ; 4   flipped as this wait's mask is
        nop                     ; 4
        ld c,a                  ; 4   = 32 T
        dispatch
        place $4D
rise_s:                         ; the same after a store: R reads two more
        ld a,r                  ; 9
        ld l,a                  ; 4
        ld a,(hl)               ; 7   the class's mask ^ WAIT_RISE_S
        xor c                   ; 4
        ld c,a                  ; 4
        inc de                  ; 6   the next byte's place
        jp rise_s_on            ; 10
rise_s_on:
        nop                     ; 4   = 48 T
        dispatch
        place $5D
        dispatch                ; high, waiting for the fall, per class
        place $63
        dispatch
        place $69
        dispatch
        place $6F
        dispatch
        place $75
        dispatch
        place $80
tune_table:                     ; filled per speed: class mask ^ the wait's
        ds 128, CLASS_END XOR WAIT_RISE
tune_table_end:

; A falling edge: set R to time the low half that starts, then merge the
; symbol of the one before. 64 T from the jump here to the next read; 80 T
; with a store, whose write comes a multiple of 8 T after the port read, on
; the slot the ULA leaves free for it (in the lower 16 KB a write elsewhere
; would wait, by a different amount on each line). That path takes two
; fetches more, so R's readings after it fall on other table entries (see
; TuneFiQuadAlt), with limits of their own.
fall_body macro sym, full
        ld a,$FE                ; 7
        ld r,a                  ; 9   R = $FE, 50 T after the port read
        ex af,af'               ; 4   A = the byte so far; A' = $FE
        rlca                    ; 4
        rla                     ; 4   carry 0: this symbol completes the byte
        jr nc,full              ; 7/12
        and sym                 ; 7
        ex af,af'               ; 4
        db $DD, $4C             ; 8   LD C,IXH: the rising-edge wait
        dispatch
full:
        and sym                 ; 7
        nop                     ; 4
        ld (de),a               ; 7   A' keeps $FE: the next byte's marker
        db $DD, $4D             ; 8   LD C,IXL: the wait that moves DE on
        nop                     ; 4
        dispatch
        endm

fall_1:
        fall_body SYM_1, full_1
fall_2:
        fall_body SYM_2, full_2
fall_3:
        fall_body SYM_3, full_3
fall_4:
        fall_body SYM_4, full_4

entry:
        di
        inc hl                  ; the first address: nothing is stored below
        ld bc,$FFFE             ; B = $FF: no keyboard row, as the data loop reads; C = port
        ld de,$100E             ; D = $10: leader shift register; E = $0E: yellow border
LEADER_NO_ROWS equ 1
        include "leader.inc"
        ; At the falling edge that ended the sync (direct) or at its middle
        ; (inverted); A = the sync's count.
        ex de,hl                ; DE: the store pointer
        cp $22
        ld ix,WAIT_RISE * 256 + WAIT_RISE_S
        ld a,$E2                ; JP PO: wait while low
        jr c,q_direct
q_pol_wait:                     ; inverted: the sync's short half is still low
        in_f_c
        jp po,q_pol_wait
        ld ix,INVERTED_IX
        ld a,$EA                ; JP PE: wait while (the port reads) high
q_direct:
        ld (start_low),a
        xor $08
        ld (start_high),a
        ld h,PAGE
        ex af,af'
        ld a,$FF                ; merged with symbol 2 this makes the marker
        ex af,af'
start_wait_low:                 ; the start cycle, skipped whole
        in_f_c
start_low:
        jp po,start_wait_low
start_wait_high:
        in_f_c
start_high:
        jp pe,start_wait_high
        jp fall_2               ; the first data low half starts
routine_end:
