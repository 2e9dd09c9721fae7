; stripes: vemo's sample program. Prints a greeting through the ROM's
; print routine, then draws moving stripes in the border until a key is
; pressed, and returns to BASIC.
        org 32768
start:  ld a,2
        call 0x1601             ; CHAN-OPEN: stream 2, the upper screen
        ld hl,message
print:  ld a,(hl)
        or a
        jr z,stripes
        rst 0x10                ; PRINT-A
        inc hl
        jr print
stripes:
        ld b,0
next:   ld a,b
        and 7
        out (0xfe),a            ; border colour
        ld c,40
wait:   dec c
        jr nz,wait
        djnz next
        xor a
        in a,(0xfe)             ; any key pressed?
        cpl
        and 0x1f
        jr z,stripes
        ret
message:
        db 22,10,6,"Loaded by vemo!",13,13
        db "  Press a key to stop",0
        ; a table that gives the tape some body (and shows every byte value)
table:
        defs 256, 0
