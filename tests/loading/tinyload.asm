; A minimal fast loader, to prove the loader check end to end: it reads
; `length` bytes to `dest` from the EAR signal and leaves through `exit`
; (patched by the test: RET, or JP to the loaded code).
;
; Signal: at least 150 short leader halves, one long sync half, then one
; cycle a bit, measured from the sync's end in whole cycles (two edges, so
; either polarity reads the same), most significant first: short (2 x 500 T) is 0, long (2 x 1500 T) 1.
; A cycle is timed in passes of the 38 T-state edge loop: about 26 for a
; short cycle, 79 for a long one; THRESH splits them. The code runs in
; contended RAM at 23781: while the ULA draws the screen a pass takes up to
; about 70 T (a long cycle then some 43 passes), and the work between the
; last edge of a byte and the next edge loop some 350 T: longer than a half.

THRESH  equ 36

        org ORIGIN

entry:  di
        in a,($fe)
        and $40
        ld c,a              ; C = the level last seen
lead0:  ld d,0              ; short halves in a row
lead:   ld b,0
        call edge           ; one half
        ld a,b
        cp THRESH
        jr nc,sync
        inc d
        jr nz,lead
        dec d               ; hold at 255
        jr lead
sync:   ld a,d
        cp 150
        jr c,lead0          ; a long half without leader before it is no sync

        ld ix,(dest)
        ld de,(length)
getbyte: ld l,1             ; marker: leaves into carry after eight shifts
getbit: call cycle
        ld a,b
        cp THRESH           ; carry when short
        ccf                 ; carry = the bit
        rl l
        jr nc,getbit
        ld (ix+0),l
        inc ix
        dec de
        ld a,d
        or e
        jr nz,getbyte
exit:   ret                 ; patched by the test
        nop
        nop

; B = passes of the edge loop until two edges have passed.
cycle:  ld b,0
        call edge
edge:   inc b               ;  4 T
        in a,($fe)          ; 11 T
        and $40             ;  7 T
        cp c                ;  4 T
        jr z,edge           ; 12 T: 38 T a pass
        ld c,a
        ret

dest:   dw 32768
length: dw 16
