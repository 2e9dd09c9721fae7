; Page-loading tail of a 128K snapshot's loader, appended behind the loader
; routine in the BASIC loader line. The routine has been relocated into page
; $BF (its exit made LD BC,$7FFD; RET), because the banks it loads at $C000
; replace page $FF. The stub jumps to `tail` where it lies in the REM.
;
; In the REM the tail copies its loader part to LOADER (the PC moves it to
; suit the routine, always inside the range the restore engine puts back) and
; puts the stack just below it; it clears every bank that is not loaded (a
; bank the snapshot holds as all zeros): the machine's own bytes there (the
; BASIC stack and UDGs of the bank paged at $C000, a 128K editor's workspace
; in bank 7, a RAM disk) are not the snapshot's. From LOADER it then loads
; block 0 from $4000 and each bank at $C000 with port $7FFD switched to it,
; sets the snapshot's paging and jumps to the restore engine.
;
; The parts that run in the REM have only absolute operands or relative
; jumps, so they run wherever the line puts them. The loader part is
; assembled at LOADER; the PC writes every operand that points into a part
; (tail_dest, tail_go, the CALLs) for where that part really is.

LOADER  equ $BF06
PREFIX  equ 53                  ; bytes before the loader part

        org LOADER - PREFIX
origin:
tail:
        di
        ld de,0                 ; the loader part's address in the REM
tail_src equ $ - 2
        ld hl,LOADER
tail_dest equ $ - 2
        ld sp,hl                ; the stack: just below the loader part
        ex de,hl
        ld bc,loader_end - loader
        ldir
        ld bc,$7FFD
; One clearing slot per bank block 1..6: the bank's paging, then the clear.
; A loaded bank's slot has its CALL opcode made LD DE,nn ($11): the three
; bytes do nothing.
clear1:
        ld a,0
        call clear_page
clear2:
        ld a,0
        call clear_page
clear3:
        ld a,0
        call clear_page
clear4:
        ld a,0
        call clear_page
clear5:
        ld a,0
        call clear_page
clear6:
        ld a,0
        call clear_page
        ld hl,$3FFF             ; block 0 loads from $4000
        jp LOADER
tail_go equ $ - 2
loader:
        if loader - LOADER
        .error "PREFIX must be the prefix's size"
        endif
step0:
        ld a,0                  ; the paging of block 0
        call load_first
; One loading slot per bank block 1..6, like the clearing slots.
slot1:
        ld a,0
        call load_page
slot2:
        ld a,0
        call load_page
slot3:
        ld a,0
        call load_page
slot4:
        ld a,0
        call load_page
slot5:
        ld a,0
        call load_page
slot6:
        ld a,0
        call load_page
        ld a,0                  ; the snapshot's paging
final_value equ $ - 1
        out (c),a
        jp 0                    ; the restore engine
engine_jp equ $ - 2
load_page:
        ld hl,0                 ; the routine's end-page operand (0: load up to
page_zero equ $ - 2             ; $FFFF), or a byte of this loader already run
        ld (hl),0
        ld hl,$BFFF             ; a bank loads from $C000
load_first:
        out (c),a               ; BC = $7FFD: the tail's, then the routine's exit's
        jp 0                    ; the relocated routine's entry
entry_jp equ $ - 2
loader_end:

; Runs in the REM, after the loader part. In: A = the paging, BC = $7FFD.
; 16383 LDIR steps of 21 T: about 0.1 s a bank (more in a contended one),
; which the PC adds to the first block's leader for every bank cleared.
clear_page:
        out (c),a
        ld hl,$C000
        ld de,$C001
        ld (hl),l
        ld bc,$3FFF
        ldir
        ld bc,$7FFD
        ret
tail_end:
CLEAR_STEPS equ $3FFF           ; LDIR steps (pasmo's values are 16-bit: C++ multiplies)
CLEAR_STEP_T equ 21

SLOT_SIZE   equ slot2 - slot1
CALL_AT     equ 2               ; the CALL's offset in step 0 and in a slot
OP_SKIP     equ $11             ; LD DE,nn: a slot that does nothing
LOADER_SIZE equ loader_end - loader
TAIL_SIZE   equ tail_end - tail
