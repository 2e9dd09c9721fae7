; Moves BASIC's machine stack down, after the load, to the RAMTOP the program
; asked for. The loader line runs CLEAR at a loading-time RAMTOP where the
; stack is out of the blocks' way (BASIC refuses a low CLEAR while the loader
; program is in memory); this code then moves the frame BASIC built below it
; (the GOSUB end marker at RAMTOP, the error return ERR_SP points at, the
; statement and USR returns) down by a fixed distance, and sets SP, ERR_SP
; and RAMTOP as CLEAR n and RANDOMIZE USR would have left them: the program
; starts with the stack where its own loader puts it. The frame holds ROM
; return addresses and values, never an address inside itself.
;
; The frame is at most FRAME bytes (24 on the ROMs measured): the loader keeps
; that much room below the program's RAMTOP free of blocks, and the copy takes
; FRAME bytes whatever the frame's length (what lies below SP is free stack).
; CLEAR leaves ERR_SP 3 below RAMTOP and RANDOMIZE USR does not move it.
;
; Appended behind the routine (and the call sequence) and relocated with it;
; a routine placed high leaves little room behind it, so every byte counts.
; Position-independent (no jump inside), assembled at 0: its labels are
; offsets. The loader writes:
;   move_from   the loading-time RAMTOP
;   move_to     the program's RAMTOP
;   move_errsp  the program's RAMTOP - 3
;   move_by     move_to - move_from (negative)
;   move_exit   JP to the program (or to the BASIC tail), or RET
; The distance is more than the frame and what an interrupt pushes below it,
; so old and new frames never overlap and interrupts may stay as the routine
; left them: one pushes below the old frame while it is copied, or below the
; new one after SP has moved.

RAMTOP  equ 23730
ERR_SP  equ 23613
FRAME   equ 32

        org 0
frame_move:
        ld hl,0                 ; HL = the frame's last byte, at RAMTOP
move_from equ $ - 2
        ld de,0                 ; DE = where it goes: the new RAMTOP
move_to equ $ - 2
        ld (RAMTOP),de
        ld bc,FRAME
        lddr
        ld hl,0
move_errsp equ $ - 2
        ld (ERR_SP),hl
        ld hl,0
move_by equ $ - 2
        add hl,sp
        ld sp,hl                ; SP moved with its frame
move_exit:
        jp 0                    ; JP start or RET, written by the loader
