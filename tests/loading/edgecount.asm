; Counts the level changes of EAR (bit 6 of port $FE) seen by `passes`
; reads spaced exactly 82 T-states apart, and stores the count at `count`.
; The test predicts the count from the edge list and the T-state of every
; read, which proves that the emulated port read sees the signal at the
; T-state the instruction timing says.
;
; Assembled twice (pasmo -E ORIGIN=...): at 32768 for direct runs and at
; 23781 to sit in a loader line's REM. Read times from `entry`, with IN A,(n)
; sampling 10 T-states into the instruction (M1 4, operand 3, then the port
; is read at the fourth T-state of the I/O cycle), on a machine without
; contention:
;   baseline read:  entry + 44
;   read k:         entry + 66 + 82 k     (k = 0 .. passes - 1)
; The exit is three bytes the test patches: RET, JP nn, RST 8 + code, or a
; JR $ that never ends.

        org ORIGIN

entry:  di                  ;  4 T
        ld hl,0             ; 10 T  count
        ld bc,(passes)      ; 20 T
        in a,($fe)          ; 11 T  baseline read at +10: entry + 44
        and $40             ;  7 T
        ld d,a              ;  4 T  D = last level seen
loop:   in a,($fe)          ; 11 T  read at +10: entry + 66 + 82 k
        and $40             ;  7 T
        ld e,a              ;  4 T
        xor d               ;  4 T  $40 when the level changed
        ld d,e              ;  4 T
        rlca                ;  4 T
        rlca                ;  4 T  A = 1 when it changed, else 0
        add a,l             ;  4 T  HL += A without a branch, so every
        ld l,a              ;  4 T  pass takes the same time
        adc a,h             ;  4 T
        sub l               ;  4 T
        ld h,a              ;  4 T
        dec bc              ;  6 T
        ld a,b              ;  4 T
        or c                ;  4 T
        jp nz,loop          ; 10 T: 82 T a pass
        ld (count),hl       ; 16 T
exit:   ret                 ; patched by the test
        nop
        nop

passes: dw 1000
count:  dw 0

; One read with IN A,(C), the form the loaders use (ED prefix, then the
; I/O cycle): the read lands 11 T-states into the instruction, probe + 21.
probe:  ld bc,$00fe         ; 10 T
        in a,(c)            ; 12 T  read at +11
        ld (level),a        ; 13 T
        ret

; Pages RAM bank A at $C000 of a 128K through port $7FFD.
page:   ld bc,$7ffd
        out (c),a
        ret

; Sleeps with interrupts on: every frame interrupt runs the ROM's IM 1
; handler, which counts FRAMES.
sleep:  ei
sleep1: halt
        jr sleep1

level:  db 0
