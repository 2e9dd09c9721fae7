; How the loader line calls the Milks routine for many blocks, which reads
; each block's address and length from the block itself. Assembled at 0 and
; position-independent; the loader writes the routine's entry at every
; *_entry operand.
;
; The chain: chain..chain_end, then one slot (PUSH HL) per block, then
; close. The stub leaves the final return address in HL; the stack then
; holds it under one copy of the entry per block: the closing RET enters
; the routine, every block's exit RET enters it again, and the last one
; returns to the final address.
;
; The stream loop (stream..stream_end), for an SBB stream: blocks load
; forever; after each one the loop calls $5B00, code the stream brings
; itself, with DE = $FF40.

        org 0
chain:
        push hl                 ; the final return address
        ld hl,0
chain_entry equ $ - 2
chain_end:
slot:
        push hl                 ; one entry per block
slot_end:
close:
        ret
close_end:

stream:
        ld sp,0
stream_loop:
        call 0
stream_entry equ $ - 2
        ld de,$FF40
        call $5B00
        jr stream_loop
stream_end:
