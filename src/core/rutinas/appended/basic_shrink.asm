; Empties BASIC's program before the load, so that a program's CLEAR may lie
; below where the loader line ends. The line carries the routine, and a long
; routine makes it end above a game's CLEAR (CLEAR 23999 for a game at
; 24000): BASIC's program, variables, edit line and workspace would then lie
; inside the game once its blocks are in, and the stack moved after the load
; would lie below STKEND. Run only when the loader jumps to the program after
; the load (BASIC does not go on through a loaded BASIC block).
;
; Appended behind everything else the loader line carries, this code runs in
; place in the line once the stub has copied the routine (the line is then
; dead) and before the routine starts. It leaves BASIC as NEW would with
; nothing typed: PROG = VARS (the end marker),
; the edit line ($0D, $80) above it, workspace and calculator stack empty.
; CH_ADD and NXTLIN point at that $0D and that end marker, so a program
; that returns from its USR ends BASIC with "0 OK" instead of reading its
; own code as the rest of a line. PROG and the three bytes from it must not
; lie in a block (the loader makes sure).
;
; Position-independent, assembled at 0: its labels are offsets. Keeps every
; register and flag the stub left (HL through the stack). The loader writes
; shrink_exit: JP to where the stub would have jumped.

VARS    equ 23627
E_LINE  equ 23641
CH_ADD  equ 23645
NXTLIN  equ 23637
WORKSP  equ 23649
STKBOT  equ 23651
STKEND  equ 23653
PROGRAM equ 23755               ; where BASIC's program starts

        org 0
basic_shrink:
        push hl
        ld hl,PROGRAM
        ld (hl),$80             ; the variables' end marker: no program
        ld (VARS),hl
        ld (NXTLIN),hl
        inc hl
        ld (hl),$0D             ; the edit line, empty
        ld (E_LINE),hl
        ld (CH_ADD),hl
        inc hl
        ld (hl),$80
        inc hl
        ld (WORKSP),hl
        ld (STKBOT),hl
        ld (STKEND),hl
        pop hl
shrink_exit:
        jp 0
