; A minimal fast loader, to prove the loader check end to end: it reads
; `length` bytes to `dest` from the EAR signal and leaves through `exit`
; (patched by the test: RET, or JP to the loaded code).
;
; Signal, measured in whole cycles (two edges, so either polarity reads the
; same): at least 32 short leader cycles, one long sync cycle, then one cycle
; a bit, most significant first: short (2 x 200 T) is 0, long (2 x 500 T) 1.
; A cycle is timed in passes of the 38 T-state edge loop: about 10 for a
; short cycle, 26 for a long one; THRESH splits them.

THRESH  equ 18

        org ORIGIN

entry:  di
        in a,($fe)
        and $40
        ld c,a              ; C = the level last seen
lead0:  ld d,0              ; short cycles in a row
lead:   call cycle
        ld a,b
        cp THRESH
        jr nc,sync
        inc d
        jr nz,lead
        dec d               ; hold at 255
        jr lead
sync:   ld a,d
        cp 32
        jr c,lead0          ; a long cycle without leader before it is no sync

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
