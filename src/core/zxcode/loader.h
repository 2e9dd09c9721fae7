// Loader program layout: the one-line BASIC loader (a TAP header block and data
// block in LoaderTape) that carries the tuned routine in a REM, the code
// appended behind the routine per block scheme, and the 64 KB image the data
// blocks are encoded from (the program's Image).
//
//   vemo::LoaderBuilder b(settings, program, request, msgs);  // prepares the tuned routine
//   if (!b.RoutineReady()) ...             // the technique's template is not built
//   int count = b.GatherBlocks();          // one-block scheme
//   b.BuildLoaderLine();                   // header fields, routine, CLEAR statement
//   b.SetStubStart(b.Lowest - 1);  b.SetExitJump(request.LoaderUsr);
//   b.FinishLoaderProgram(sink);           // ROM-speed header and data blocks
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <utility>
#include <vector>

#include "messages.h"
#include "settings/settings.h"
#include "zxcode/routines.h"
#include "zxfiles/zxfiles.h"

namespace vemo {

struct LoaderRequest;
class AudioSink;

// Where the loader line's CLEAR puts BASIC's stack while the blocks load.
// A program's CLEAR that the line can run is run as it is. A lower one (the
// loader program is longer than the program's own) is run at a free place
// instead: above the floor, in memory no block loads into and below the
// routine; after the last block the frame BASIC built there moves down so
// that RAMTOP, ERR_SP and SP end where the program's CLEAR puts them
// (rutinas/appended/frame_move.asm). Where no such place exists the CLEAR is
// refused with the lowest that works.
struct ClearPlan {
    uint16_t lineClear = 0;  // the CLEAR the loader line runs
    bool move = false;       // the stack frame moves to the program's CLEAR after the load
    bool shrink = false;     // BASIC's program is emptied before the load (the loader line ends above the CLEAR)
    uint32_t lowest = 0;     // non-zero: refused; the lowest CLEAR that works, or kNoClearWorks
};
constexpr uint32_t kNoClearWorks = 0x10000;

constexpr uint16_t kProgAddress = 23755;     // PROG: where the loader line (and a BASIC block) loads
constexpr uint16_t kRoutineAddress = 23781;  // routine byte 0, the USR address of the loader line
constexpr uint16_t kNoUsrReturn = 8019;      // where a call sequence returns without a USR address
constexpr int kBasicTailSize = 60;
constexpr int kSystemVariablesSize = 203;
constexpr int kLineTextOffset = 4;      // line offset of the text
constexpr int kLineRoutineOffset = 26;  // line offset of routine byte 0
constexpr int kLineTextClear = 300;     // text bytes cleared before the CLEAR statement
constexpr int kShrinkRoom = 48;  // the code that empties BASIC before the load (twice: with padding)
constexpr int kLoaderTapeSize = 24 + 4 + 22 + kRoutineBufferSize + 64 + 2 + 64 + 2 * kShrinkRoom;
constexpr int kCallSequenceSize = 64;
constexpr int kMaxCallSlots = 8;
// The loader line runs CLEAR VAL "n" before anything else, and BASIC refuses
// an n that does not lie far enough above the loader program's end (VARS)
// for the work space and calculator stack that evaluating VAL "n" leaves
// there: the Sinclair 48K ROM stops with report M (RAMTOP no good) below
// about VARS + 69 (VARS 23937: CLEAR 24003 refused, 24006 accepted), OpenSE
// BASIC with report 4 (Out of memory) below about VARS + 162 (VARS 23923:
// 24080 refused, 24090 accepted). The line's CLEAR keeps this far above VARS
// so that it runs on either.
constexpr int kClearAboveVars = 192;
// Free room kept below a loading-time CLEAR: BASIC's frame (about 24 bytes),
// the routine's calls, an interrupt's pushes.
constexpr int kLoadingStackRoom = 128;
// When the stack moves after the load, the program's CLEAR must leave its
// frame (24 bytes on OpenSE BASIC; 32 allowed) above the loader program. When
// BASIC goes on after the load (no USR, or a BASIC block's tail), also the
// work space it uses (18 bytes at USR, the value it stacks on return) and an
// interrupt's pushes: 64.
constexpr int kMovedFrameAboveVars = 32;
constexpr int kMovedFrameAboveWorkSpace = 64;

// The defaults a 48K machine has after start-up (PROG = 23755), placed at 23552
// by the one-block scheme when its range covers the system variables.
extern const std::array<uint8_t, kSystemVariablesSize> kDefaultSystemVariables;
// Bytes appended behind a BASIC program so the Spectrum's pointers fit it.
extern const std::array<uint8_t, kBasicTailSize> kBasicTail;

// Code snippets appended behind the routine, calling the entry of the
// template in use the way its technique's row says (LoaderCall): the call
// sequence of the many-blocks scheme is Prefix, one Slot per block, Close;
// the stream loop replaces it for an SBB stream.
struct CallSnippets {
    std::vector<uint8_t> Prefix;      // PUSH HL (the final return address), and what the call needs
    std::vector<uint8_t> Slot;        // one per block
    std::optional<int> SlotAddress;   // where a slot takes its block's first address - 1, if it does
    std::vector<uint8_t> Close;       // RET
    std::vector<uint8_t> Stream;      // the endless stream loop
    // Bytes of a call sequence for that many blocks (slots for eight at most).
    int SequenceLength(int blocks) const;
};
CallSnippets PrepareCallSequences(const TemplateImage& routine, LoaderCall call);

class LoaderBuilder {
public:
    LoaderBuilder(const ConversionSettings& settings, ZxProgram& program, LoaderRequest& request, Messages& msgs);

    // Loads and tunes the technique's template for the speed (the
    // constructor does it); everything after it reads the routine's placement
    // and entry. 0, or -1 when the template is not built.
    int PrepareRoutine();
    bool RoutineReady() const { return Routine.Loaded != nullptr; }
    // One-block scheme: fills the image, returns the number of blocks.
    int GatherBlocks();
    void PrepareBasicBlock(int index);
    // Many-blocks scheme: the call sequence, BASIC blocks and block lengths.
    // Returns the number of blocks.
    int BuildCallSequence();
    // The header fields and the line with the prepared routine (ranked first).
    void BuildLoaderLine();
    // With statistical optimisation on: Ranking from the symbols of what is
    // loaded, and the routine tuned for it again.
    void RankLoadedSymbols();
    // Appends code behind the routine (call sequence, stream loop).
    void AppendToLine(const uint8_t* code, int length);
    void AppendCallSequence() { AppendToLine(CallSequence.data(), CallSequenceLength); }
    void AppendStreamLoop();
    // Closes the line and header, and (with Cargador) encodes both blocks.
    void FinishLoaderProgram(AudioSink& sink);
    void ApplyPokes();

    // Patches inside the routine, by routine byte.
    void SetStubStart(uint16_t value);
    void SetStubJump(uint16_t value);
    void SetEndPage(uint8_t page);        // where the routine has an end-page operand
    void SetExitRet();                   // RET
    void SetExitJump(uint16_t address);  // JP address
    void SetExitChecked();               // RET Z; RST 8; $1A (tape loading error)
    void RemoveExitEi();                 // LD B,B in place of the EI
    // Address where code appended behind the routine runs.
    uint16_t AppendedAddress() const;

    uint8_t& LineByte(int offset) { return LoaderTape[static_cast<size_t>(24 + offset)]; }
    uint8_t& RoutineLineByte(int r) { return LineByte(kLineRoutineOffset + r); }
    int LineLength() const { return lineLength_; }
    int DataLength() const { return lineLength_ + 4; }
    // The end of the loader program (VARS) when appendedLength bytes (call
    // sequence, stream loop, frame move) follow the routine: known before
    // the line is built, since its length does not depend on the CLEAR value.
    uint32_t ProgramEnd(int appendedLength) const;
    // The lowest CLEAR the loader line runs on any ROM with that much appended.
    uint32_t LowestClear(int appendedLength) const { return ProgramEnd(appendedLength) + kClearAboveVars; }
    // Decides the line's CLEAR for the scheme (the blocks selected, the user's
    // CLEAR) with appendedLength bytes behind the routine before any frame
    // move; kept in Plan for the line and the image.
    const ClearPlan& PlanClear(int appendedLength);
    // True when the routine with appendedLength bytes behind it (call
    // sequence or stream loop, and a frame move) lies wholly below $10000,
    // within what the stub copies and below the template's APPEND_LIMIT:
    // past $FFFF the copy writes into the ROM and the code is not there.
    bool AppendedFits(int appendedLength) const;
    // Appends the frame move (after the call sequence, if any); its exit
    // jumps to exitTo, or returns when it is 0. Returns where it runs.
    uint16_t AppendFrameMove(uint16_t exitTo);
    // Appends, when the plan says so, the code that empties BASIC's program
    // before the load; the stub jumps to it, and it goes on to where the stub
    // jumped so far. Call after everything else is appended.
    void AppendBasicShrink();

    // As-original loading (rutinas/appended/as_original.asm): the printer
    // channel's output routine with its table of blocks (firstAddresses,
    // each block's first address, in the order the BASIC's LOADs take them),
    // relocated behind the routine, then the hook that loads the BASIC
    // block, whose tail lies at basicTail. Returns the hook's address: it
    // runs where it lies in the loader line.
    uint16_t AppendAsOriginal(const std::vector<uint16_t>& firstAddresses, uint16_t basicTail);
    // Bytes AppendAsOriginal appends for that many blocks after the BASIC one.
    static int AsOriginalLength(int blocks);
    // Whether the output routine and a table of that many blocks fit where
    // the stub relocates them, below what the routine keeps above its end.
    bool AsOriginalFits(int blocks) const;
    // The loader line's CLEAR with as-original loading: the program's own
    // BASIC sets its CLEAR when it runs, so the line only needs one it can
    // run whose stack no block loads over: the user's when it is such a
    // CLEAR, else the highest such place below the routine (Plan.lowest is
    // kNoClearWorks when there is none).
    const ClearPlan& PlanAsOriginalClear(int appendedLength);
    // Address where the next appended byte runs.
    uint16_t NextAppendedAddress() const { return Routine.AddressOf(lineLength_ - 22); }
    uint16_t LineClear() const;
    bool BlockEnds(int index) const;  // end marker (or the table's end) at index

    RoutineBuffer Routine;
    SymbolRanking Ranking;  // the Shavings Delta symbol order (0, 1, 2, 3 unless ranked)
    std::array<uint8_t, kLoaderTapeSize> LoaderTape{};
    std::array<uint8_t, kCallSequenceSize> CallSequence{};
    int CallSequenceLength = 0;
    CallSnippets Snippets;
    uint32_t Lowest = 65535, Highest = 0;
    uint8_t EndPage = 255;
    bool Shortened = false;  // a block or the range was cut below the routine
    ClearPlan Plan;
    bool Planned = false;

private:
    void CopyToImage(uint32_t address, const uint8_t* data, uint32_t length);
    void TakeEntry(const ZxBlock& b);
    // What the selected blocks load over, as [start, end) ranges; with
    // dataOnly, each block's own bytes (what is left of the load at its end).
    std::vector<std::pair<uint32_t, uint32_t>> CoveredRanges(bool dataOnly = false) const;
    // The highest (or lowest) top of a stack room of room bytes, at or above
    // lowest, that no selected block loads into (CoveredRanges(dataOnly))
    // and that stays below the routine; 0 when there is none.
    uint32_t FreeStackTop(uint32_t lowest, bool highest, uint32_t room = kLoadingStackRoom,
                          bool dataOnly = false) const;

    const ConversionSettings& settings_;
    ZxProgram& program_;
    LoaderRequest& request_;
    Messages& msgs_;
    int lineLength_ = 0;
};

}  // namespace vemo
