// zxfiles: the program model every input file is read into, and ReadProgram.
//
// A TAP, TZX, SNA, Z80, HEX or SBB file becomes one ZxProgram: a name, the
// CLEAR and USR addresses the generated loader will use, a table of loadable
// blocks, and for snapshots the machine state to restore. Loader construction
// works only from this model, never from the file. The model owns the file
// buffer; block Data pointers refer into it (or into the memory banks/image)
// and stay valid until the next read.
//
//   vemo::ZxProgram prog;
//   vemo::Messages msgs;
//   int r = vemo::ReadProgram(prog, msgs, "game.tap");
//   if (r == 0)
//       for (int i = 0; i < prog.BlockCount; ++i)
//           std::printf("%c at %u, %u bytes\n", prog.Blocks[i].Type, prog.Blocks[i].Start,
//                       prog.Blocks[i].Length);
//   else std::cerr << msgs.ErrorText << msgs.WarningText;
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "messages.h"

namespace vemo {

constexpr uint8_t kEndOfTable = 0xFF;
constexpr int kMaxBlocks = 31;          // table of 32 entries: 31 blocks and the end entry
constexpr int kLoaderBlockLimit = 7;    // the loader and the main window handle seven
constexpr uint16_t kHighestProgramAddress = 65340;  // $FF3C: the loader routine lives above

struct ZxBlock {
    uint8_t Selected = 0;       // 1 when the block is to be loaded
    uint8_t Type = kEndOfTable; // '0' BASIC, '1' number array, '2' char array, '3' bytes, '5' headerless
    uint16_t Start = 0;         // load address (23755 for programs, 0 for headerless blocks)
    uint16_t Length = 0;        // data bytes, without flag and checksum
    uint16_t AutoStart = 0;     // programs: autostart line, line 0 stored as 0xFFFE
    uint16_t ProgramLength = 0; // programs: length without variables
    uint16_t Entry = 0;         // address the loaded code is run at, or 0
    const uint8_t* Data = nullptr;  // into FileBuffer, MemoryBanks or the memory image
};

// Paging values with which a 128K snapshot's blocks are loaded.
struct PagingSteps {
    struct Step {
        uint8_t Value = 0;   // written to port $7FFD before the block loads
        bool Active = false;
    };
    std::array<Step, 7> Steps{};  // step f loads block f; step 0 is always active
    uint8_t FinalValue = 0;       // paging value after all blocks are loaded
    uint16_t FinalJump = 18717;   // $491D, or $C91D when the shadow screen is shown
};

// Processor state in the order the restore engine pops it (little-endian words):
// 0 HL', 2 DE', 4 BC', 6 AF' (F' first), 8 IY, 10 IX, 12 HL, 14 DE, 16 ModeWord,
// 18 R then I, 20 BC, 22 AF (F first), 24 SP, 26 C3h (JP) or EDh (RETN), 27 PC or 45h 45h.
constexpr int kSnapshotRegistersSize = 29;

struct ZxProgram {
    ZxProgram();

    char Name[11] = {};      // 10 characters and a terminating zero
    int32_t Clear = 0;
    int32_t Usr = 0;
    std::array<ZxBlock, kMaxBlocks + 1> Blocks{};
    int32_t BlockCount = 0;
    int32_t FileSize = 0;
    std::vector<uint8_t> FileBuffer;  // the whole input file
    uint8_t SnapshotKind = 0;         // 0 tape/HEX/SBB, 1 48K snapshot, 2 128K snapshot
    uint8_t Port7FFD = 0;
    std::array<uint8_t, kSnapshotRegistersSize> SnapshotRegisters{};
    bool SbbMode = false;
    std::vector<uint8_t> MemoryBanks;  // 8 x 16384: RAM banks 0..7 of a 128K machine
    PagingSteps Paging;                // 128K snapshots: the paging of each block

    // The 64 KB image of the Spectrum address space that blocks are encoded
    // from (the loader builder's LoadImage). Its part from 16384 up is the
    // snapshot MemoryImage; block 0 of a snapshot refers to it. A snapshot
    // read leaves RAM 4000h-FFFFh there as the snapshot saw it (banks 5, 2 and
    // the one paged at C000h); the bank-7 block of a 128K snapshot refers to
    // its last 16 KB, which loader construction fills with bank 7.
    std::vector<uint8_t> Image;
    uint8_t* MemoryImage() { return Image.data() + 16384; }
    const uint8_t* MemoryImage() const { return Image.data() + 16384; }
    uint8_t* Bank(int n) { return MemoryBanks.data() + 16384 * n; }
    const uint8_t* Bank(int n) const { return MemoryBanks.data() + 16384 * n; }

    std::string NameString() const { return std::string(Name); }
};

// Reads the file and fills the model, replacing everything of the last read.
// Every block's Data then points at no fewer than Length readable bytes. 0 read (warnings may be present);
// Result::CannotOpenInput ("format opening file"; also an SBB file without its
// signature, and a folder); CannotReadInput short read ("error reading file");
// BadFormat an unknown extension (no message) or a reader's format error;
// NoMemory ("not enough memory"), or a file larger than any Spectrum file
// ("file larger than 16 MB").
// An empty path only releases the file buffer (and fails with -1).
int ReadProgram(ZxProgram& program, Messages& msgs, const std::string& path);

// The same read on a file already in memory (tests, fuzzers): fileName picks
// the reader by its extension and gives the fallback program name.
int ReadProgramFromBuffer(ZxProgram& program, Messages& msgs, std::vector<uint8_t> bytes,
                          const std::string& fileName);

// What the main window's "File Info" panel shows of a read model.
//
// One line of the block list, e.g. "3 -Bytes dir: 16384 long: 6912" or
// "0 -Basic auto: 10 long: 1174 vars: 1200" (a program's long is Length - 60).
std::string BlockLine(const ZxBlock& block);

// True when a BASIC block goes on to load from tape by itself: its text has a
// LOAD statement, or its bytes hold a CALL or JP to the ROM's LD-BYTES
// ($0556). Loaded by a fast loader, such a block waits for blocks that the
// new tape does not hold.
bool BasicLoadsMore(const ZxBlock& block);
// How many block lines the panel lists: at most seven, up to the first entry
// whose Type has bit 7 set.
int ListedBlockCount(const ZxProgram& program);
// The snapshot box: caption "Snapshot 48k"/"Snapshot 128k", "PC: $XXXX",
// "SP: $XXXX", "out ($7FFD): $XX". Meaningful when SnapshotKind is not 0.
struct SnapshotLabels {
    std::string Caption, Pc, Sp, Port;
};
SnapshotLabels SnapshotPanel(const ZxProgram& program);
// The message box text: errors if any, else warnings, else "0k".
std::string MemoText(const Messages& msgs);

}  // namespace vemo
