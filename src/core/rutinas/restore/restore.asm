; Snapshot restore engine. The loader jumps here once the whole RAM is in
; place; the engine puts back the bytes that the loader itself occupied,
; restores every register, the interrupt mode and state and the border, and
; ends on the snapshot's own program counter.
;
; Memory while it runs (the PC writes all of it into the tape's first block):
;   save area     the saved range's bytes, ending right at the record
;   record        the 29-byte register record, popped in its stored order:
;                 HL' DE' BC' AF' IY IX HL DE, the mode word, R and I, BC, AF;
;                 SP at +24; at +26 the final instruction: JP pc, or RETN
;                 (ED 45 45) when the program counter is on the stack
;   engine        this code, right after the record
; All of it is screen memory (bank 5 at $4800, or bank 7 at $C800 while the
; second screen is shown): those bytes of the picture are not restored.
;
; Assembled at $4900; it runs at $4900 or $C900 unchanged: its only absolute
; operands are the ones the PC writes (save_*, rec_sp, final_copy) and the
; shadow-screen ending.

RECORD_SIZE equ 29

        org $4900
origin:
record:
        ds RECORD_SIZE
rec_final equ record + 26

engine:
        ld de,0                 ; first address of the saved range
save_home equ $ - 2
        ld hl,0                 ; the save area
save_area equ $ - 2
        ld bc,0                 ; bytes in the saved range
save_length equ $ - 2
        ldir                    ; HL now points at the record
        ld sp,hl
        pop hl
        pop de
        pop bc
        pop af
        exx
        ex af,af'
        pop iy
        pop ix
        pop hl
        pop de
        pop af                  ; the mode word: F bit 6 (Z) IM 0, bit 0 (C) IM 2;
                                ; A bit 7 interrupts enabled, bits 0-2 the border
        im 0
        jr z,mode_set
        im 1
        jr nc,mode_set
        im 2
mode_set:
        out ($FE),a             ; border; MIC and speaker bits clear
        rla                     ; carry: interrupts were enabled
        pop bc                  ; C = R, B = I
        ld a,b
        ld i,a
        ld a,c
        ld r,a                  ; R counts from here (see R_FETCHES)
after_r:                        ; the shadow-screen ending replaces the code from here
        pop bc
        jr nc,keep_di
        pop af
        ld sp,(record + 24)
rec_sp equ $ - 2
        ei
final_copy:                     ; the record's final instruction, copied here by the PC:
        jp 0                    ; after EI no interrupt is taken before the snapshot's PC
keep_di:
        pop af
        ld sp,(record + 24)
rec_sp_di equ $ - 2
        jr rec_final
engine_end:

; Instruction fetches from the one after LD R,A to the snapshot's PC with a
; final JP, on either path (POP BC, JR, POP AF, LD SP,(nn) (2), EI or JR, JP):
; the PC stores R less this, so that R is the snapshot's at its PC. A final
; RETN fetches one more (it is prefixed).
R_FETCHES equ 7

; The shadow-screen ending, written over the engine from after_r when the
; snapshot shows the second screen (bank 7, where the engine then runs). The
; last paging switch pages bank 7 out from under the engine, so it runs from a
; frame outside bank 7: A = the snapshot's port $7FFD value, BC = $7FFD, SP
; at the frame's AF word.
shadow_ending:
        ld a,0
shadow_port equ $ - 1
        ld bc,$7FFD
        ld sp,0                 ; the frame's AF word
shadow_sp equ $ - 2
        jp 0                    ; the frame
shadow_frame equ $ - 2
shadow_ending_end:
        if shadow_ending_end - shadow_ending > engine_end - after_r
        .error "the shadow-screen ending must fit over the engine's"
        endif

; The frame: 15 bytes placed where the same RAM is paged before and after the
; switch (normally just below the snapshot's SP).
frame:
        out (c),a               ; the snapshot's paging: bank 7 leaves $C000
        ld bc,0
frame_bc equ $ - 2
        pop af                  ; from frame_af
        ld sp,0
frame_sp equ $ - 2
frame_ei:
        ei                      ; or DI: as the snapshot's interrupts were
frame_final:
        jp 0                    ; or RET when the program counter is on the stack
frame_af:
        dw 0
frame_end:
FRAME_SIZE equ frame_end - frame

; Fetches from after LD R,A to the PC through the frame: LD A,n, LD BC,nn,
; LD SP,nn, JP, OUT (C),A (2), LD BC,nn, POP AF, LD SP,nn, EI or DI, JP or RET.
R_FETCHES_SHADOW equ 11

; Opcodes the PC writes.
OP_EI   equ $FB
OP_DI   equ $F3
OP_RET  equ $C9
