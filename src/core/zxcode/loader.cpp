// Loader program layout: loader line, block gathering, call sequences.
#include "zxcode/loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bytes.h"
#include "rutinas_gen.h"
#include "zxcode/zxcode.h"
#include "zxwav/zxwav.h"

namespace vemo {

// clang-format off
const std::array<uint8_t, kSystemVariablesSize> kDefaultSystemVariables = {
    0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x23, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,  // 23552
    0x01, 0x00, 0x06, 0x00, 0x0b, 0x00, 0x01, 0x00, 0x01, 0x00, 0x06, 0x00, 0x10, 0x00, 0x00, 0x00,  // 23568
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 23584
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3c, 0x40, 0x00, 0x00, 0x00, 0x21, 0x50, 0xff, 0x00,  // 23600
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0xcb, 0x5c, 0x00, 0x00, 0xb6,  // 23616
    0x5c, 0xb6, 0x5c, 0xcb, 0x5c, 0x00, 0x00, 0xca, 0x5c, 0xcc, 0x5c, 0xcc, 0x5c, 0x00, 0x00, 0x00,  // 23632
    0x00, 0xce, 0x5c, 0xce, 0x5c, 0xce, 0x5c, 0x00, 0x92, 0x5c, 0x10, 0x02, 0x00, 0x00, 0x00, 0x00,  // 23648
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x58, 0xff, 0x00, 0x00, 0x21,  // 23664
    0x00, 0x5b, 0x05, 0x17, 0x00, 0x40, 0xfc, 0x50, 0x21, 0x18, 0x05, 0x17, 0x01, 0x38, 0x00, 0x38,  // 23680
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 23696
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 23712
    0x00, 0x00, 0x57, 0xff, 0xff, 0xff, 0xf4, 0x09, 0xa8, 0x10, 0x4b, 0xf4, 0x09, 0xc4, 0x15, 0x53,  // 23728
    0x81, 0x0f, 0xc4, 0x15, 0x52, 0xf4, 0x09, 0xc4, 0x15, 0x50, 0x80,                                // 23744
};

// $80 ends the variables, $0D $80 is an empty edit line; then a routine that
// points VARS, E_LINE, K_CUR, WORKSP, STKBOT, STKEND, CH_ADD and NXTLIN at the
// loaded program and makes BASIC jump to its autostart line. Entered at its
// first byte, the three data bytes run harmlessly (ADD A,B; DEC C; ADD A,B).
const std::array<uint8_t, kBasicTailSize> kBasicTail = {
    0x80, 0x0D, 0x80,
    0x21, 0x00, 0x00,        //  3 LD HL,VARS value
    0x22, 0x4B, 0x5C,        //  6 LD (23627),HL  VARS
    0x21, 0x00, 0x00,        //  9 LD HL,E_LINE value
    0x22, 0x59, 0x5C,        // 12 LD (23641),HL  E_LINE
    0x22, 0x5B, 0x5C,        // 15 LD (23643),HL  K_CUR
    0x23, 0x23,              // 18 INC HL x2
    0x22, 0x61, 0x5C,        // 20 LD (23649),HL  WORKSP
    0x22, 0x63, 0x5C,        // 23 LD (23651),HL  STKBOT
    0x22, 0x65, 0x5C,        // 26 LD (23653),HL  STKEND
    0x23,                    // 29 INC HL
    0x22, 0x5D, 0x5C,        // 30 LD (23645),HL  CH_ADD
    0x23,                    // 33 INC HL
    0x22, 0x55, 0x5C,        // 34 LD (23637),HL  NXTLIN
    0x21, 0x00, 0x00,        // 37 LD HL,autostart line
    0x22, 0x42, 0x5C,        // 40 LD (23618),HL  NEWPPC
    0xAF,                    // 43 XOR A
    0x32, 0x44, 0x5C,        // 44 LD (23620),A   NSPPC = 0: jump to NEWPPC
    0xC9,                    // 47 RET
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on
constexpr int kTailVars = 4, kTailELine = 10, kTailLine = 38;
constexpr int kRamtop = 23730, kErrSp = 23613, kChAdd = 23645, kNxtLin = 23637;

CallSnippets PrepareCallSequences(const TemplateImage& routine, LoaderCall call) {
    CallSnippets s;
    const uint16_t entry = routine.callEntry;
    if (call == LoaderCall::Milks) {
        // The routine reads every address from its block: the chain pushes
        // its entry once per block (rutinas/appended/milks_calls.asm).
        namespace mc = rutinas::milks_calls;
        std::vector<uint8_t> code(mc::image.bytes, mc::image.bytes + mc::image.size);
        StoreLE16(&code[mc::chain_entry], entry);
        StoreLE16(&code[mc::stream_entry], entry);
        auto piece = [&](int from, int to) { return std::vector<uint8_t>(code.begin() + from, code.begin() + to); };
        s.Prefix = piece(mc::chain, mc::chain_end);
        s.Slot = piece(mc::slot, mc::slot_end);
        s.Close = piece(mc::close, mc::close_end);
        s.Stream = piece(mc::stream, mc::stream_end);
        return s;
    }
    s.Prefix = {0xE5};  // PUSH HL: the final return address the stub left in HL
    s.Slot = {0x21, 0x00, 0x00, 0xCD, static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8)};
    s.SlotAddress = 1;  // LD HL,first address - 1; CALL entry
    s.Close = {0xC9};
    // clang-format off
    s.Stream = {
        0x21, 0xFF, 0x3F,  // LD HL,$3FFF: the first block loads from $4000
        0x31, 0x00, 0x00,  // LD SP,0
        0xCD, static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8),  // loop: CALL entry
        0x11, 0x40, 0xFF,  // LD DE,$FF40
        0xCD, 0x00, 0x5B,  // CALL $5B00: supplied by the stream itself
        0x21, 0xFF, 0x5A,  // LD HL,$5AFF: every later block loads from $5B00
        0x18, 0xF2,        // JR loop
    };
    // clang-format on
    return s;
}

int CallSnippets::SequenceLength(int blocks) const {
    return static_cast<int>(Prefix.size() + Slot.size() * static_cast<size_t>(std::min(blocks, kMaxCallSlots)) +
                            Close.size());
}

LoaderBuilder::LoaderBuilder(const ConversionSettings& settings, ZxProgram& program, LoaderRequest& request,
                             Messages& msgs)
    : settings_(settings), program_(program), request_(request), msgs_(msgs) {
    if (program_.Image.size() != 65536) program_.Image.assign(65536, 0);
    PrepareRoutine();
}

bool LoaderBuilder::BlockEnds(int index) const {
    return index >= static_cast<int>(program_.Blocks.size()) ||
           (program_.Blocks[static_cast<size_t>(index)].Type & 0x80);
}

void LoaderBuilder::CopyToImage(uint32_t address, const uint8_t* data, uint32_t length) {
    if (!data || address >= 65536) return;
    length = std::min<uint32_t>(length, 65536 - address);
    std::memcpy(program_.Image.data() + address, data, length);
}

void LoaderBuilder::TakeEntry(const ZxBlock& b) {
    if (request_.LoaderUsr != 7997 && b.Entry != 0) request_.LoaderUsr = b.Entry;
}

void LoaderBuilder::PrepareBasicBlock(int index) {
    const ZxBlock& b = program_.Blocks[static_cast<size_t>(index)];
    std::array<uint8_t, kBasicTailSize> tail = kBasicTail;
    StoreLE16(&tail[kTailVars], b.ProgramLength + kProgAddress);
    StoreLE16(&tail[kTailELine], b.Length + kProgAddress + 1u);
    StoreLE16(&tail[kTailLine], b.AutoStart);
    const uint32_t length = std::min<uint32_t>(b.Length, 65536u - kProgAddress - kBasicTailSize);
    CopyToImage(kProgAddress, b.Data, length);
    CopyToImage(kProgAddress + length, tail.data(), kBasicTailSize);
}

void LoaderBuilder::RankLoadedSymbols() {
    // Statistical optimisation ranks the symbols of what is loaded: the
    // one-block range, or each selected block. Without it the ranking stays
    // 0, 1, 2, 3 and the routine as prepared.
    if (!settings_.Kolmogorov) return;
    SymbolCounts counts{};
    if (Highest > Lowest)
        CountSymbols(counts, program_.Image.data() + Lowest, Highest - Lowest);
    else
        for (int i = 0; i < 10 && !BlockEnds(i); ++i) {
            const ZxBlock& b = program_.Blocks[static_cast<size_t>(i)];
            if (b.Selected && b.Data) CountSymbols(counts, b.Data, b.Length);
        }
    Ranking = RankSymbols(counts);
    vemo::PrepareRoutine(Routine, settings_.Method, settings_.Muestras, settings_.SampleRate, Ranking);
}

int LoaderBuilder::PrepareRoutine() {
    if (vemo::PrepareRoutine(Routine, settings_.Method, settings_.Muestras, settings_.SampleRate) != 0)
        return -1;
    Snippets = PrepareCallSequences(Routine.Image(), TechniqueOf(settings_.Method).call);
    return 0;
}

int LoaderBuilder::GatherBlocks() {
    std::fill(program_.Image.begin(), program_.Image.end(), 0);
    std::memcpy(program_.Image.data() + 23552, kDefaultSystemVariables.data(), kSystemVariablesSize);
    // The defaults describe a machine whose stack sits below $FF57; the
    // loader line's CLEAR moved it below LoaderClear, and BASIC resumed after
    // the load (through a BASIC block's tail) must find it there: RAMTOP and
    // ERR_SP as CLEAR leaves them.
    // While the frame move has not run they are the line's CLEAR's values,
    // which it then moves.
    StoreLE16(program_.Image.data() + kRamtop, LineClear());
    StoreLE16(program_.Image.data() + kErrSp, static_cast<uint16_t>(LineClear() - 3));
    // The system variables above describe BASIC as NEW leaves it: one block
    // loading over PROG brings the bytes that go with them (the end of the
    // variables, an empty edit line), and CH_ADD and NXTLIN point there, so
    // that a program returning from its USR finds BASIC whole. These are
    // also the bytes basic_shrink.asm leaves when it empties BASIC before the
    // load. A BASIC block's own bytes and tail go over them.
    {
        const uint8_t emptied[] = {0x80, 0x0D, 0x80};
        CopyToImage(kProgAddress, emptied, sizeof emptied);
        StoreLE16(program_.Image.data() + kChAdd, kProgAddress + 1u);
        StoreLE16(program_.Image.data() + kNxtLin, kProgAddress);
    }
    Lowest = 65535;
    Highest = 0;
    int count = 0;
    for (int i = 0; i < 10 && !BlockEnds(i); ++i) {
        const ZxBlock& b = program_.Blocks[static_cast<size_t>(i)];
        if (!b.Selected) continue;
        Lowest = std::min<uint32_t>(Lowest, b.Start);
        Highest = std::max<uint32_t>(Highest, static_cast<uint32_t>(b.Start) + b.Length);
        TakeEntry(b);
        if (b.Type == '0') {
            PrepareBasicBlock(i);
            Highest += kBasicTailSize;
        } else {
            CopyToImage(b.Start, b.Data, b.Length);
        }
        ++count;
    }
    const uint16_t rangeEnd = Routine.Image().rangeEnd;
    if (Highest > rangeEnd) {
        Highest = rangeEnd;
        Shortened = true;
    }
    EndPage = Highest == 0 ? 255 : static_cast<uint8_t>(std::min<uint32_t>((Highest - 1) / 256 + 1, 255));
    return count;
}

int LoaderBuilder::BuildCallSequence() {
    CallSequence.fill(0);
    std::copy(Snippets.Prefix.begin(), Snippets.Prefix.end(), CallSequence.begin());
    int n = static_cast<int>(Snippets.Prefix.size()), count = 0;
    for (int i = 0; i < 10 && !BlockEnds(i); ++i) {
        ZxBlock& b = program_.Blocks[static_cast<size_t>(i)];
        if (!b.Selected) continue;
        TakeEntry(b);
        // Nothing may load into the relocated routine: a BASIC block also
        // brings its 60-byte tail.
        const uint32_t extra = b.Type == '0' ? kBasicTailSize : 0;
        const uint16_t limit = Routine.Image().BlockLimit();
        if (static_cast<uint32_t>(b.Start) + b.Length + extra > limit) {
            b.Length = b.Start + extra >= limit ? 0 : static_cast<uint16_t>(limit - b.Start - extra);
            Shortened = true;
        }
        if (b.Type == '0') PrepareBasicBlock(i);
        if (count < kMaxCallSlots) {
            std::copy(Snippets.Slot.begin(), Snippets.Slot.end(), CallSequence.begin() + n);
            if (Snippets.SlotAddress)
                StoreLE16(&CallSequence[static_cast<size_t>(n + *Snippets.SlotAddress)],
                          static_cast<uint16_t>(b.Start - 1));
            n += static_cast<int>(Snippets.Slot.size());
        }
        ++count;
    }
    std::copy(Snippets.Close.begin(), Snippets.Close.end(), CallSequence.begin() + n);
    CallSequenceLength = n + static_cast<int>(Snippets.Close.size());
    return count;
}

void LoaderBuilder::BuildLoaderLine() {
    LoaderTape.fill(0);
    StoreLE16(&LoaderTape[0], 19);
    LoaderTape[2] = 0x00;  // flag: header
    LoaderTape[3] = 0x00;  // type: program
    const size_t nameLen = strnlen(program_.Name, 10);
    std::memcpy(&LoaderTape[4], program_.Name, nameLen);
    LoaderTape[23] = 0xFF;  // flag: data
    LineByte(0) = 0;        // line number 0, big-endian
    LineByte(1) = 0;
    RankLoadedSymbols();
    char text[32];
    const int n = std::snprintf(text, sizeof text, "\375\260\"%u\":\371\300\260\"23781\":\352",
                                static_cast<unsigned>(LineClear()));
    std::memcpy(&LineByte(kLineTextOffset), text, static_cast<size_t>(n));
    std::memcpy(&LineByte(kLineRoutineOffset), Routine.Code(), static_cast<size_t>(Routine.RoutineLength));
    lineLength_ = Routine.RoutineLength + 22;
}

void LoaderBuilder::AppendToLine(const uint8_t* code, int length) {
    std::memcpy(&LineByte(kLineTextOffset + lineLength_), code, static_cast<size_t>(length));
    lineLength_ += length;
}

void LoaderBuilder::AppendStreamLoop() {
    AppendToLine(Snippets.Stream.data(), static_cast<int>(Snippets.Stream.size()));
}

void LoaderBuilder::FinishLoaderProgram(AudioSink& sink) {
    LineByte(kLineTextOffset + lineLength_) = 0x0D;
    ++lineLength_;
    StoreLE16(&LineByte(2), static_cast<uint32_t>(lineLength_));
    const int dataLength = lineLength_ + 4;
    StoreLE16(&LoaderTape[14], static_cast<uint32_t>(dataLength));
    StoreLE16(&LoaderTape[16], 0);  // autostart line 0
    StoreLE16(&LoaderTape[18], static_cast<uint32_t>(dataLength));
    StoreLE16(&LoaderTape[21], static_cast<uint32_t>(dataLength + 2));
    if (!settings_.Cargador) return;
    EncodeLoaderBlock(sink, &LoaderTape[2], 19);
    EncodeLoaderBlock(sink, &LoaderTape[23], dataLength + 2);
}

void LoaderBuilder::ApplyPokes() {
    for (const Poke& p : request_.PokeTable) {
        if (p.Address == 0) break;
        program_.Image[p.Address] = p.Value;
    }
}

void LoaderBuilder::SetStubStart(uint16_t v) { StoreLE16(&RoutineLineByte(kStubStartOperand), v); }
void LoaderBuilder::SetStubJump(uint16_t v) { StoreLE16(&RoutineLineByte(kStubJumpOperand), v); }
void LoaderBuilder::SetEndPage(uint8_t page) {
    if (Routine.EndPagePos) RoutineLineByte(*Routine.EndPagePos) = page;
}
void LoaderBuilder::SetExitRet() { RoutineLineByte(Routine.ExitPos) = 0xC9; }
void LoaderBuilder::SetExitJump(uint16_t address) {
    RoutineLineByte(Routine.ExitPos) = 0xC3;
    StoreLE16(&RoutineLineByte(Routine.ExitPos + 1), address);
}
void LoaderBuilder::SetExitChecked() {
    RoutineLineByte(Routine.ExitPos) = 0xC8;      // RET Z
    RoutineLineByte(Routine.ExitPos + 1) = 0xCF;  // RST 8
    RoutineLineByte(Routine.ExitPos + 2) = 0x1A;  // error R, tape loading error
}
void LoaderBuilder::RemoveExitEi() { RoutineLineByte(Routine.ExitPos - 1) = 0x40; }

uint32_t LoaderBuilder::ProgramEnd(int appendedLength) const {
    // Line number and length, the 22 bytes of statements, the routine, what
    // follows it, the closing $0D: the program ends at VARS.
    return kProgAddress + 4u + 22u + static_cast<uint32_t>(Routine.RoutineLength) +
           static_cast<uint32_t>(appendedLength) + 1u;
}

uint16_t LoaderBuilder::LineClear() const { return Planned ? Plan.lineClear : request_.LoaderClear; }

std::vector<std::pair<uint32_t, uint32_t>> LoaderBuilder::CoveredRanges(bool dataOnly) const {
    // Each block in the many-blocks scheme (a BASIC block with its tail), the
    // range from the lowest start to the highest end in one block, with what
    // the routine stores below a block.
    std::vector<std::pair<uint32_t, uint32_t>> covered;
    uint32_t low = 65536, high = 0;
    for (int i = 0; i < 10 && !BlockEnds(i); ++i) {
        const ZxBlock& b = program_.Blocks[static_cast<size_t>(i)];
        if (!b.Selected) continue;
        const uint32_t first = b.Type == '0' ? kProgAddress : b.Start;
        const uint32_t end = first + b.Length + (b.Type == '0' ? kBasicTailSize : 0);
        // The routine also stores a few bytes below the first address.
        const uint32_t below = dataOnly ? 0u : static_cast<uint32_t>(Routine.Image().storesBelow);
        const uint32_t start = first > below ? first - below : 0;
        covered.emplace_back(start, end);
        low = std::min(low, start);
        high = std::max(high, end);
    }
    if (!dataOnly && request_.BlockScheme == kOneBlock && high > low) covered.assign(1, {low, high});
    return covered;
}

uint32_t LoaderBuilder::FreeStackTop(uint32_t lowest, bool highest, uint32_t room, bool dataOnly) const {
    const auto covered = CoveredRanges(dataOnly);
    const uint32_t limit = Routine.Image().runAddress - 1u;
    // Stepping below (or above) every block in the way of the stack room.
    uint32_t top = highest ? limit : lowest;
    for (bool moved = true; moved && top >= lowest && top <= limit;) {
        moved = false;
        for (const auto& [start, end] : covered)
            if (start <= top && end + room > top + 1) {
                if (highest && start == 0) return 0;
                top = highest ? start - 1 : end + room - 1;
                moved = true;
                break;
            }
    }
    return top >= lowest && top <= limit ? top : 0;
}

const ClearPlan& LoaderBuilder::PlanClear(int appendedLength) {
    Plan = ClearPlan{};
    Plan.lineClear = request_.LoaderClear;
    Planned = true;
    const uint32_t user = request_.LoaderClear;
    const uint32_t floor = LowestClear(appendedLength);
    // Without the loader on the tape nothing runs the line here.
    if (!settings_.Cargador || user >= floor) return Plan;
    if (program_.SbbMode) {
        // The stream sets its own stack and never returns: any CLEAR the line
        // runs will do.
        if (floor > 0xFFFF) {
            Plan.lowest = floor;
        } else {
            Plan.lineClear = static_cast<uint16_t>(floor);
        }
        return Plan;
    }
    const AppendedImage& move = rutinas::frame_move::image;
    const TemplateImage& t = Routine.Image();
    // The stub relocates the body and everything appended: all of it must
    // fit in what it copies and below the top of memory.
    const int relocated = Routine.RoutineLength - kStubSize + appendedLength + move.size;
    // A template whose routine uses memory above its end (APPEND_LIMIT) keeps
    // appended code below that.
    const int limit = t.Symbol("APPEND_LIMIT").value_or(65536);
    const bool fits = relocated <= t.CopiedBytes() && t.runAddress + relocated <= limit;
    // Where the frame goes must lie above the program BASIC has then: the
    // loader line, or a loaded BASIC block and its tail.
    uint32_t basicEnd = ProgramEnd(appendedLength + move.size);
    uint16_t usr = request_.LoaderUsr;
    bool basicGoesOn = false;
    for (int i = 0; i < 10 && !BlockEnds(i); ++i) {
        const ZxBlock& b = program_.Blocks[static_cast<size_t>(i)];
        if (!b.Selected) continue;
        if (usr != 7997 && b.Entry != 0) usr = b.Entry;
        if (b.Type == '0') {
            basicGoesOn = true;
            basicEnd = std::max<uint32_t>(basicEnd, kProgAddress + b.Length + kBasicTailSize);
        }
    }
    basicGoesOn = basicGoesOn || usr == 0;
    const uint32_t frameRoom = basicGoesOn ? kMovedFrameAboveWorkSpace : kMovedFrameAboveVars;
    struct Attempt {
        uint32_t top = 0, lowestMoved = 0;
        bool frameOnBlocks = false;
        bool Works(uint32_t clear) const {
            return top != 0 && lowestMoved != 0 && clear >= lowestMoved && !frameOnBlocks;
        }
    };
    const auto attempt = [&](uint32_t programEnd, int lineExtra) {
        Attempt a;
        // The frame also lands clear of every block's bytes: moved after
        // the load, it would overwrite the program's (a CLEAR just above a
        // game's start). The lowest CLEAR that works then lies above the
        // blocks.
        a.lowestMoved = FreeStackTop(programEnd + frameRoom, false, frameRoom, true);
        a.frameOnBlocks = FreeStackTop(user, false, frameRoom, true) != user;
        // The loading-time stack also stays clear of the frame's new place
        // by more than the frame and an interrupt's pushes (the move relies
        // on it).
        a.top = fits ? FreeStackTop(std::max(LowestClear(appendedLength + move.size + lineExtra),
                                             user + kLoadingStackRoom),
                                    true)
                     : 0;
        return a;
    };
    Attempt a = attempt(basicEnd, 0);
    // A program the loader jumps to needs nothing of BASIC's: when the line
    // itself ends above the program's CLEAR, BASIC's program is emptied
    // before the load (basic_shrink.asm), down to PROG and the three bytes
    // NEW leaves there, which no block may load over.
    if (!a.Works(user) && !basicGoesOn) {
        const AppendedImage& shrink = rutinas::basic_shrink::image;
        const uint32_t emptied = kProgAddress + 3u;
        // One block loads the image's bytes there, which say the same
        // (GatherBlocks); a block's own bytes, or bytes the routine stores
        // below a block, would not.
        bool clear = true;
        for (bool dataOnly : {true, false})
            if (dataOnly || request_.BlockScheme != kOneBlock)
                for (const auto& [start, end] : CoveredRanges(dataOnly))
                    if (start < emptied && end > kProgAddress) clear = false;
        // It runs in place in the line (after the stub's copy, before the
        // routine), padded past the program's start if it would lie on it.
        const bool shrinkFits = shrink.size <= kShrinkRoom;
        const Attempt s = attempt(emptied, 2 * shrink.size);
        if (clear && shrinkFits &&
            (s.Works(user) || (s.top != 0 && s.lowestMoved != 0 && s.lowestMoved < a.lowestMoved))) {
            a = s;
            Plan.shrink = s.Works(user);
        }
    }
    if (!a.Works(user)) {
        // The lowest CLEAR the frame can move to (above the user's when the
        // user's lands on a block); at or above the floor the line runs it
        // itself, and then, as without a move, the lowest whose stack no
        // block loads over; none at all when the blocks leave no such room.
        uint32_t lowest = a.lowestMoved != 0 && user >= a.lowestMoved
                              ? FreeStackTop(user, false, frameRoom, true)
                              : a.lowestMoved;
        if (lowest == 0 || lowest >= floor) lowest = FreeStackTop(std::max(lowest, floor), false);
        Plan.lowest = a.top != 0 ? lowest : FreeStackTop(floor, false);
        if (Plan.lowest == 0) Plan.lowest = kNoClearWorks;
        return Plan;
    }
    Plan.lineClear = static_cast<uint16_t>(a.top);
    Plan.move = true;
    return Plan;
}

bool LoaderBuilder::AppendedFits(int appendedLength) const {
    const TemplateImage& t = Routine.Image();
    const int relocated = Routine.RoutineLength - kStubSize + appendedLength;
    const int limit = std::min(t.Symbol("APPEND_LIMIT").value_or(65536), 65536);
    return relocated <= t.CopiedBytes() && t.runAddress + relocated <= limit;
}

uint16_t LoaderBuilder::AppendFrameMove(uint16_t exitTo) {
    namespace fm = rutinas::frame_move;
    static_assert(fm::FRAME == kMovedFrameAboveVars, "the frame move copies the room kept below RAMTOP");
    const uint16_t at = NextAppendedAddress();
    const AppendedImage& image = fm::image;
    std::vector<uint8_t> code(image.bytes, image.bytes + image.size);
    const uint16_t from = Plan.lineClear, to = request_.LoaderClear;
    StoreLE16(&code[fm::move_from], from);
    StoreLE16(&code[fm::move_to], to);
    StoreLE16(&code[fm::move_errsp], static_cast<uint16_t>(to - 3u));
    StoreLE16(&code[fm::move_by], static_cast<uint16_t>(to - from));
    if (exitTo == 0) {
        code[fm::move_exit] = 0xC9;  // RET
    } else {
        code[fm::move_exit] = 0xC3;  // JP exitTo
        StoreLE16(&code[fm::move_exit + 1], exitTo);
    }
    AppendToLine(code.data(), image.size);
    return at;
}

void LoaderBuilder::AppendBasicShrink() {
    if (!Plan.shrink) return;
    namespace bs = rutinas::basic_shrink;
    // It runs in place in the line, where nothing else is needed once the
    // stub has copied the routine, and goes on to where the stub jumped so
    // far. Code lying on the program's start would look, to anything that
    // watches for the program's start, as if the program had started before
    // its load: padding moves it past the start.
    uint16_t at = static_cast<uint16_t>(kProgAddress + kLineTextOffset + lineLength_);
    const uint32_t start = request_.LoaderUsr;
    if (start >= at && start < at + static_cast<uint32_t>(bs::image.size)) {
        const std::vector<uint8_t> padding(start + 1u - at, 0);
        AppendToLine(padding.data(), static_cast<int>(padding.size()));
        at = static_cast<uint16_t>(start + 1u);
    }
    const uint16_t next =
        static_cast<uint16_t>(RoutineLineByte(kStubJumpOperand) | RoutineLineByte(kStubJumpOperand + 1) << 8);
    std::vector<uint8_t> code(bs::image.bytes, bs::image.bytes + bs::image.size);
    StoreLE16(&code[bs::shrink_exit + 1], next);
    AppendToLine(code.data(), bs::image.size);
    SetStubJump(at);
}

uint16_t LoaderBuilder::AppendedAddress() const { return Routine.AddressOf(Routine.RoutineLength); }

}  // namespace vemo
