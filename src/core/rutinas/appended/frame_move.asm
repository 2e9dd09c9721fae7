; Moves BASIC's machine stack down, after the load, to the RAMTOP the program
; asked for. The loader line runs CLEAR at a loading-time RAMTOP where the
; stack is out of the blocks' way (BASIC refuses a low CLEAR while the loader
; program is in memory); this code then moves the whole frame BASIC built
; below it, SP up to RAMTOP inclusive (the GOSUB end marker, the error return
; ERR_SP points at, the statement and USR returns), down by a fixed distance,
; and moves SP, ERR_SP and RAMTOP by the same distance: the program starts
; with the stack where CLEAR n and RANDOMIZE USR would have left it. The frame
; holds ROM return addresses and values, never an address inside itself.
;
; Appended behind the routine (and the call sequence) and relocated with it.
; Position-independent (no jump inside), assembled at 0: its labels are
; offsets. The loader writes:
;   move_top   the loading-time RAMTOP + 1
;   move_from  the loading-time RAMTOP
;   move_to    the program's RAMTOP
;   move_by    move_to - move_from (negative)
;   move_exit  JP to the program (or to the BASIC tail), or RET
; The distance is more than the frame and what an interrupt pushes below it,
; so old and new frames never overlap and interrupts may stay as the routine
; left them: one pushes below the old frame while it is copied, or below the
; new one after SP has moved.

RAMTOP  equ 23730
ERR_SP  equ 23613

        org 0
frame_move:
        ld hl,0
move_top equ $ - 2
        or a
        sbc hl,sp
        ld b,h
        ld c,l                  ; BC = the frame's length, SP to RAMTOP inclusive
        ld hl,0                 ; HL = its last byte
move_from equ $ - 2
        ld de,0                 ; DE = where that byte goes: the new RAMTOP
move_to equ $ - 2
        ld (RAMTOP),de
        lddr
        inc de
        ex de,hl
        ld sp,hl                ; SP moved with its frame
        ld hl,(ERR_SP)
        ld de,0
move_by equ $ - 2
        add hl,de
        ld (ERR_SP),hl
move_exit:
        jp 0                    ; JP start or RET, written by the loader
