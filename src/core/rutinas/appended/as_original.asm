; As-original loading: the tape's own BASIC loader loads the blocks, each of
; its LOAD statements rewritten into an LPRINT that prints one character. The
; printer channel's output routine is pointed at printer_out, which loads the
; next block of an address table with the loader routine and returns into
; BASIC, which goes on with its next statement.
;
; Two pieces, assembled at 0; the loader writes every absolute operand:
;
; printer_out..printer_out_end, then the address table (one word per block
; after the BASIC one: first address - 1), appended behind the routine and
; relocated with it, out of reach of what loads.
;   next_operand   the table's first entry, then moved on by the code itself
;   store_operand  the address of next_operand
;   call_operand   the routine's entry
; The ROM calls a channel's output routine from PRINT-A-2 after EXX, having
; saved HL: the caller's registers wait in the alternate set, which no loader
; routine touches. IX and AF' are kept here for BASIC all the same.
;
; hook..hook_end, appended after the table: it runs once, where it lies in
; the loader line (the stub jumps to it before anything is loaded), points
; the printer channel at printer_out and jumps into the routine to load the
; BASIC block over the loader line; the routine then returns into that
; block's BASIC tail, which points BASIC at the program and returns through
; the USR of the loader line: BASIC runs the program's own first line.
;   hook_out, hook_out_high   printer_out where it was relocated (low, high byte)
;   hook_tail      the BASIC tail (23755 + the block's length)
;   hook_entry     the routine's entry

CHANS   equ 23631
PROG    equ 23755

        org 0
printer_out:
        push ix
        ex af,af'
        push af
        ld hl,0                 ; the table entry of the next block
next_operand equ $ - 2
        ld e,(hl)
        inc hl
        ld d,(hl)
        inc hl
        ld (0),hl               ; the following entry for the next LPRINT
store_operand equ $ - 2
        ex de,hl                ; HL = the block's first address - 1
        call 0
call_operand equ $ - 2
        pop af
        ex af,af'
        pop ix
        ret
printer_out_end:

hook:
        ld ix,(CHANS)
        ld (ix+15),0            ; channel P's output address
hook_out equ $ - 1
        ld (ix+16),0
hook_out_high equ $ - 1
        ld hl,0                 ; the routine returns into the BASIC tail
hook_tail equ $ - 2
        push hl
        ld hl,PROG - 1          ; the BASIC block loads at PROG
        jp 0
hook_entry equ $ - 2
hook_end:
