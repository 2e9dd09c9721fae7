; Milks loader routine: two bits per cycle, and every block brings its own
; address and length in a six-byte header before its data (address high,
; address low, whole pages of the length, low byte of length - 1, the XOR of
; those four, the XOR of the data), so the routine ignores HL and a chain of
; calls loads blocks wherever their headers say.
;
; The signal: header symbols are cycles (s + 2, s + 2); data symbols are
; cycles whose length, low half and high half together, tells the symbol
; (at 3.5 samples per bit (s + 2, s + 2) again).
; Timing: both edge loops count passes of 32 T in L, so a whole cycle, from
; falling edge to falling edge, counts its length whichever half carries
; the symbol, and only the falling edge has to be caught on time. L starts
; each cycle at B (the count start) and indexes the table at tune_table, whose
; entries are the symbol OR $FC; the PC fills the table per speed, with one
; region for header cycles (counted from the start at tune_start_h) and,
; where the data's lengths differ from the header's, one for data cycles
; (from tune_start_d).
; The count start is also the port's high byte (keyboard rows): the table
; lies in the page's upper half, so it never selects the contended $40..$7F.
; The leader reads with the header's count start too, so a key held down
; changes every read alike (an inverted signal, which the polarity detection
; takes). Where the data's count start differs (the data's lengths differ
; from the header's), a key on a row only one of them selects would still
; change the reads after the header.
; Every path from one port read to the next takes a multiple of 8 T (the
; loops 32 T, a symbol's path 64 T to the loop, a byte's 128 T): once the
; ULA's contention of port $FE has delayed a read into its free slot, every
; later read lands there too, and the store of a byte is placed on a free
; slot as well, so the screen's lines do not change the counts. The byte's
; path is two passes longer, and its count starts two on.
;
; A cycle must outlast the byte's path with the edge's latency: three
; samples do (219 T at 48000 Hz), two do not (146 T), so 2.5 and 1.75
; samples per bit cannot be read. Lengths one sample apart (2.75, 2.25)
; count one pass (32 T) apart at best with the edge's phase moving each
; count by one: no margin here; milks_alt.asm reads those two speeds.
;
; Two register sets: the data set (HL the store address, BC the bytes left,
; D the checksum, IX the handler of the next byte) and the timing set (the
; caller's alternate registers, saved and given back).
; A bad header (fifth byte not the XOR of the four) ends in report R
; whatever the exit is. Exit with Z set when the data's XOR checks.
; Polarity is detected after the sync, so the signal may come inverted.
; Nothing is stored below a block. IX and the alternate registers are kept
; for the caller.

RUN_ADDRESS equ $FEC6
ENTRY       equ entry
COPY_PAGES  equ 1
END_PAGE    equ NONE
TUNE_A      equ tune_start_h    ; count start of header cycles
TUNE_B      equ tune_start_d    ; count start of data cycles
STORES_BELOW equ 0
TABLE_SIZE  equ 40

        include "opening.inc"

entry:
        di
        push ix
        ld ix,h_first           ; the first byte is the start cycle's: dropped
        exx
        push hl                 ; the caller's alternate registers (BASIC needs HL';
        push de                 ; the ROM's printer channel calls with the caller's
        push bc                 ; own registers there)
        ld bc,$C0FE             ; B = the count start of header cycles; C = port $FE
tune_start_h equ $ - 1
        ld de,$100A             ; D = $10: leader shift register; E = $0A: red border
LEADER_BORDER_E equ 1           ; B is no border: the leader reads the rows the loop will

        include "leader.inc"
        include "polarity.inc"

        ld h,tune_table >> 8
        ld c,$FE                ; 7   (time only: where the count start was loaded)
        ld l,b
        ld a,$BF                ; marker: the start cycle alone completes a byte
        jp m_low

; The edge loops: L counts passes of 32 T in both halves. A pass of a
; multiple of 8 T meets the ULA's contention of port $FE at the same point
; of its 8-T pattern every time: once delayed into the free slot, a loop
; runs on undelayed, so the screen's lines do not slow the count down.
m_low:
        inc l                   ; 4
        inc de                  ; 6   (time only)
        in_f_c                  ; 12
low_jp:
        jp po,m_low             ; 10: 32 T a pass while low
m_high:
        inc l                   ; 4
        inc de                  ; 6
        in_f_c                  ; 12
high_jp:
        jp pe,m_high            ; 10: 32 T a pass while high
        ld e,(hl)               ; 7   the cycle's symbol, OR $FC
        ld l,b                  ; 4   the next cycle counts from the start
        rlca                    ; 4
        rla                     ; 4   A two places on; carry 0: the byte is complete
        jp nc,m_byte            ; 10
        and e                   ; 4   the symbol in
        ld r,a                  ; 9   (time only)
        jr $ + 2                ; 12
        jp m_low                ; 10: 64 T from the edge's test
m_byte:
        and e                   ; 4   the last symbol in: A is the byte
        exx                     ; 4
        jp (ix)                 ; 8   45 T so far

; Handlers, in the data set with the byte in A. Each one's path back into
; the loop takes 83 T, so a byte's path is 64 T (two passes) longer than a
; symbol's, and the next cycle counts from two on.
h_first:
        ld d,a                  ; 4   the header's XOR: 0 after h_header
        ld ix,h_high            ; 14
        jr h_header             ; 12
h_high:
        ld h,a                  ; 4   address high
        ld ix,h_low             ; 14
        jr h_header             ; 12
h_low:
        ld l,a                  ; 4   address low
        ld ix,h_pages           ; 14
        jr h_header             ; 12
h_pages:
        ld b,a                  ; 4   pages
        ld ix,h_lenlo           ; 14
        jr h_header             ; 12
h_lenlo:
        ld c,a                  ; 4   low byte of length - 1
        ld ix,h_xor             ; 14
        jr h_header             ; 12
h_xor:
        xor d                   ; 4   zero when the fifth byte is the XOR of the four
        jr nz,m_bad             ; 7
        dec b                   ; 4
        inc bc                  ; 6   BC = the length
        ld ix,h_sum             ; 14
        ld d,0                  ; 7   (time only)
        jr h_next               ; 12
h_sum:
        ld d,a                  ; 4   the data's XOR starts the checksum
        ld ix,h_data            ; 14
        jr $ + 2                ; 12  (time only)
        ld r,a                  ; 9
        nop                     ; 4
        exx                     ; 4
        ld b,$C0                ; 7   data cycles count from their own start
tune_start_d equ $ - 1
        ld l,b                  ; 4
        ld a,$FE                ; 7
        inc l                   ; 4
        inc l                   ; 4
        jp m_low                ; 10: 83 T
h_data:
        ld r,a                  ; 9   (puts the store on the ULA's free slot)
        ld (hl),a               ; 7   (the one access to contended memory)
        inc hl                  ; 6
        xor d                   ; 4
        ld d,a                  ; 4   the checksum
        dec bc                  ; 6
        ld a,b                  ; 4
        or c                    ; 4
        jp nz,h_next            ; 10
        ; the last byte: D is the XOR of the data and the header's sum
        ld a,d
        exx
        pop bc                  ; the alternate registers as the caller left them
        pop de
        pop hl
        exx
        pop ix
        or a                    ; Z: the block checks
        ei
exit:
        jp routine_end          ; the PC makes this RET, RET Z; RST 8, or JP nn

m_bad:                          ; the header is damaged: report R, tape loading error
        exx
        pop bc
        pop de
        pop hl
        exx
        pop ix
        ei
        rst 8
        db $1A

h_header:
        xor d                   ; 4
        ld d,a                  ; 4
        jr $ + 2                ; 12  (time only)
        nop                     ; 4
h_next:
        exx                     ; 4
        ld a,$FE                ; 7   the next byte's marker
        inc l                   ; 4
        inc l                   ; 4   the two passes the handler took
        jp m_low                ; 10: 29 T

; One entry per count, filled per speed by the PC: symbol OR $FC.
tune_table:
        ds TABLE_SIZE, $FC
tune_table_end:
routine_end:
        if (tune_table & $FF) < $80
        .error "the table must lie in the page's upper half: its counts are the port's high byte"
        endif
        if ((tune_table + TABLE_SIZE - 1) >> 8) - (tune_table >> 8)
        .error "the table must lie in one page"
        endif
        if routine_end > $FFFF - 47
        .error "leave 48 bytes above the routine for the code appended behind it"
        endif
