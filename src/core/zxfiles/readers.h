// The six readers behind ReadProgram, and the pieces they share. Internal to
// zxfiles; tests and fuzzers include it to reach a reader or the BASIC scan
// directly.
//
//   vemo::ZxProgram prog;  vemo::Messages msgs;
//   prog.FileBuffer = bytes;
//   int r = vemo::zxfiles::ReadTap(prog, msgs);
//
// Every reader looks at FileBuffer through a ByteView and leaves each block's
// Data pointing at no fewer than Length readable bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes.h"
#include "messages.h"
#include "zxfiles/zxfiles.h"

namespace vemo::zxfiles {

constexpr uint16_t kBasicStart = 23755;  // $5CCB, PROG: where a BASIC program loads
constexpr int32_t kRestoreEngine = 18717;  // $491D, the snapshot restore engine
constexpr size_t kBankSize = 16384;


int ReadTap(ZxProgram& program, Messages& msgs);
int ReadTzx(ZxProgram& program, Messages& msgs);
int ReadSna(ZxProgram& program, Messages& msgs);
int ReadZ80(ZxProgram& program, Messages& msgs);
int ReadHex(ZxProgram& program, Messages& msgs);
int ReadSbb(ZxProgram& program, Messages& msgs);

// Looks for the CLEAR and RANDOMIZE USR addresses in a BASIC program's text.
// Only five-digit numbers count; a plain number is committed by its 0Eh marker,
// a quoted one by a following ':' or the end of the line. Both results start at 0.
void BasicScan(ByteView program, int32_t& clear, int32_t& usr);
// A LOAD statement in the text, or a CALL/JP $0556 among the bytes.
bool BasicLoadsMore(ByteView program);

// Header and data pairing shared by the TAP and TZX readers. Entry i of the
// table is the one being filled; a header fills it without advancing, a data
// block completes it and advances.
class TapePairing {
public:
    TapePairing(ZxProgram& program, Messages& msgs, uint16_t programEntryBase);
    // The table is full: the reader stops before the next block.
    bool Full() const { return index_ >= kMaxBlocks; }
    // header points at the 17 header bytes (type first).
    void Header(ByteView file, size_t header);
    // A data block whose bytes (after the flag) start at data and number
    // blockLength without the checksum. False when the waiting header's
    // length runs past the end of the file: nothing is completed then.
    bool Data(ByteView file, size_t data, uint16_t blockLength);
    // Makes entry i the end mark, sets BlockCount and warns above seven.
    void Finish();

private:
    ZxProgram& program_;
    Messages& msgs_;
    uint16_t entryBase_;
    int index_ = 0;
};

// Expands one memory block of a .z80 file (its run-length code: ED ED n v is
// n copies of v) into dest, reading at most length bytes from offset and never
// past the file. A length of FFFFh is a page stored as 16384 plain bytes.
// Returns the number of bytes written.
size_t DecompressPage(uint8_t* dest, size_t destSize, ByteView file, size_t offset, size_t length);
// The run-length code alone, without the FFFFh rule (version 1 memory).
size_t ExpandRle(uint8_t* dest, size_t destSize, ByteView file, size_t offset, size_t length);

// First byte of the ModeWord: the restore engine reads interrupt mode 0 from
// F's zero flag (40h) and mode 2 from its carry (01h); mode 1 sets neither.
inline uint8_t ModeByte(uint8_t interruptMode) {
    return interruptMode == 0 ? 0x40 : interruptMode == 2 ? 0x01 : 0x00;
}

// Shared by the snapshot readers: Clear, Usr, block 0 over MemoryImage, the
// end mark, BlockCount 1; memory cleared so that nothing of an earlier file
// shows through a short one.
void StartSnapshot(ZxProgram& program, int32_t clear);
// 128K: blocks 1..6 and the paging values they load under.
void Start128K(ZxProgram& program);
// Block number (1..6) of a bank of a 128K snapshot; banks are numbered in the
// order they are given. -1 for banks 5 and 2, which travel in block 0.
class BankNumbering {
public:
    explicit BankNumbering(uint8_t port7ffd) : paged_(port7ffd & 7) {}
    int BlockOf(int bank);

private:
    int paged_;
    int next_ = 2;
    int assigned_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
// Makes block n the given bank; selected banks get an active paging step.
void SetBankBlock(ZxProgram& program, int block, int bank, bool selected);
// Copies RAM 4000h-FFFFh (banks 5, 2 and the paged one) into MemoryImage.
void AssembleMemoryImage(ZxProgram& program);
// Copies up to one bank from the file; stops at the end of the buffer.
void CopyBank(uint8_t* dest, ByteView file, size_t offset);

}  // namespace vemo::zxfiles
