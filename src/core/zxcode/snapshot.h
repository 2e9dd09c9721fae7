// Snapshot loading: how a 48K or 128K snapshot's RAM is laid out on the tape,
// the restore engine that ends the load on the snapshot's own state, and the
// 128K loader's relocation and page-loading tail.
//
// The loader's first block loads RAM from $4000 up to just below the routine
// (48K: $FEFF for a routine at $FF3D; 128K: $BEFF, the routine relocated into
// page $BF, then each further bank at $C000 under its own paging). The bytes
// above the block (the saved range) travel in screen memory (the save area)
// together with the register record and the restore engine, which puts them
// back last. Those screen bytes (from the save area to the engine's end) are
// the only RAM the load does not restore; a snapshot that shows the second
// screen also leaves the 15-byte frame that makes the final paging switch
// (see PlanSnapshot).
//
//   vemo::SnapshotPlan plan;
//   if (vemo::PlanSnapshot(plan, program, routine.Image(), msgs) != 0) ...;
//   vemo::SnapshotMemory mem(program, request.PokeTable);
//   vemo::ArrangeSnapshotMemory(mem, plan, program);   // engine, record, saved bytes
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "messages.h"
#include "zxcode/zxcode.h"
#include "zxfiles/zxfiles.h"

namespace vemo {

struct TemplateImage;
class LoaderBuilder;

constexpr int kBankBytes = 16384;

// Bytes of one bank that the load leaves different from the snapshot.
struct RestoreGap {
    int bank = 0;
    uint16_t offset = 0;  // in the bank
    uint16_t length = 0;
};

// Where one snapshot's pieces go, from the routine's placement and the
// snapshot's kind, paging and SP.
struct SnapshotPlan {
    bool is128 = false;
    bool shadow = false;          // 128K showing the second screen: engine and save area in bank 7
    uint16_t blockEnd = 0;        // block 0 loads $4000 .. blockEnd - 1
    uint16_t savedFrom = 0;       // the saved range: savedFrom .. $FFFF (48K) or $BFFF (128K)
    uint16_t savedLength = 0;
    uint16_t saveArea = 0;        // where the saved bytes travel: they end at the record
    uint16_t record = 0;          // the register record ($4900, or $C900 in bank 7)
    uint16_t engine = 0;          // the restore engine, right after the record
    uint16_t loaderAt = 0;        // 128K: where the page loader is copied (its stack just below)
    uint32_t frameAt = 0;         // shadow: the frame's address
    int frameBank = -1;           // shadow: the bank the frame is written into
    uint8_t rFetches = 0;         // instruction fetches from LD R,A to the snapshot's PC
    // Where the stub's copy writes: copyLow .. copyHigh - 1.
    uint32_t copyLow = 0, copyHigh = 0;
    // A RETN snapshot whose return address lies in bytes the load does not
    // restore: the conversion reads it and ends on JP instead (SP + 2).
    bool retnAsJump = false;
    uint16_t retnPc = 0;
    std::vector<RestoreGap> gaps; // what the load does not restore
};

// 0, or SnapshotNoRoom with "routine too large for a snapshot" when the routine's
// placement leaves no room for the saved range and the 128K loader, or
// CannotLoad for a 128K snapshot when the template is tied to its page
// (FIXED_PAGE): its routine cannot run relocated.
int PlanSnapshot(SnapshotPlan& plan, const ZxProgram& program, const TemplateImage& routine, Messages& msgs);

// Whether PlanSnapshot refuses a 128K snapshot with this template.
bool RefusesA128KSnapshot(const TemplateImage& routine);

// A working copy of the snapshot's eight RAM banks, with the POKEs applied
// through the snapshot's own memory map ($C000 is the bank paged in). The
// conversion writes the engine and the rest into the copy; the program's
// banks stay as read, so converting again gives the same tape.
struct SnapshotMemory {
    SnapshotMemory(const ZxProgram& program, const std::array<Poke, kMaxPokes + 1>& pokes);
    std::vector<uint8_t> banks;
    uint8_t* Bank(int n) { return banks.data() + static_cast<size_t>(kBankBytes) * static_cast<size_t>(n & 7); }
    // A byte of the address space as the snapshot maps it.
    uint8_t& At(uint32_t address);
    int paged = 0;  // the bank at $C000
};

// Writes the saved range into the save area, the register record (R set so
// that it is the snapshot's at its PC) and the restore engine, and for the
// second screen the frame; then fills the program's Image ($4000 up: banks 5,
// 2, and 0 for 48K or 7 for 128K) from the copy, so that block 0 (and the
// bank-7 block) carry it.
void ArrangeSnapshotMemory(SnapshotMemory& memory, const SnapshotPlan& plan, ZxProgram& program);

// 48K: the routine stays where it runs; its exit becomes JP to the engine
// with the EI removed, and the end page $FF.
void PatchLoaderFor48K(LoaderBuilder& builder, const SnapshotPlan& plan);
// 128K: the routine relocated into page $BF (the banks loaded at $C000
// replace page $FF), its exit LD BC,$7FFD; RET, the stub's copy kept below
// $C000, and the page-loading tail appended. banks[k] is the bank of block k
// (1..6; -1 none); active[k] says whether it is loaded (else it is cleared).
void RelocateLoaderFor128K(LoaderBuilder& builder, const SnapshotPlan& plan, const ZxProgram& program,
                           const std::array<int, 7>& banks, const std::array<bool, 7>& active);

// Moves a routine copy (routine byte 0 first, as in the loader line) down a
// quarter of the address space: the bytes that hold the routine's own pages,
// as the template lists them, lose $40; no other byte changes.
void RelocateRoutine(uint8_t* code, const TemplateImage& t);

// Leader cycles (16 samples each) that cover the time the 128K tail takes to
// clear that many banks before it listens for block 0, with room for
// contention.
int ClearingLeaderCycles(int banks, int sampleRate);

// The bank a 128K snapshot's block k (1..6) holds, or -1.
int BankOfBlock(const ZxProgram& program, int block);

// How the stub copies the routine's body: B (pages) with C = $E5 from USR,
// and where the copy starts. 48K: the template's own copy. 128K: the fewest
// pages that hold the body, never past $BFFF, where the bank paged at $C000
// may be one the tape does not load; a copy that would still pass it starts
// that much lower (bytes that are loaded or put back later).
struct StubCopy {
    int pages = 0;
    uint32_t count = 0;   // bytes copied
    uint32_t dest = 0;    // first byte written
    uint32_t source = 0;  // first byte read (23797 when dest is the run address)
};
StubCopy PlanStubCopy(const TemplateImage& routine, bool is128);
// Bytes the 128K page-loading tail adds to the loader line.
int SnapshotTailSize();

// The address of the restore engine for a snapshot's kind and paging.
uint16_t RestoreEngineAddress(const ZxProgram& program);

}  // namespace vemo
