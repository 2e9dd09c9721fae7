// Snapshot conversion without the emulator: where the plan puts the pieces,
// the 128K relocation, the POKEs, and what the block scheme does not change.
// The loads themselves are proven in tests/loading/test_snapshot.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bytes.h"
#include "restore_gen.h"
#include "zxcode/loader.h"
#include "zxcode/routines.h"
#include "zxcode/snapshot.h"
#include "zxcode/zxcode.h"

namespace vemo {
namespace {

namespace eng = rutinas::restore;
namespace tail = rutinas::page_tail;

// A SNA file: the 27-byte header (SP at 23), banks 5, 2 and the paged one;
// for 128K the PC, port $7FFD, TR-DOS flag and the five other banks.
std::vector<uint8_t> Sna(bool is128, uint8_t port = 0, uint16_t sp = 0x8F00, uint8_t fill = 0x11) {
    std::vector<uint8_t> f(27 + 3 * 16384, fill);
    f[23] = static_cast<uint8_t>(sp);
    f[24] = static_cast<uint8_t>(sp >> 8);
    f[25] = 1;  // IM 1
    f[26] = 2;  // border
    if (!is128) return f;
    f.push_back(0x23);
    f.push_back(0x81);
    f.push_back(port);
    f.push_back(0);
    f.resize(131103, static_cast<uint8_t>(fill + 1));
    return f;
}

ZxProgram Read(const std::vector<uint8_t>& file, const char* name = "x.sna") {
    ZxProgram p;
    Messages msgs;
    EXPECT_EQ(ReadProgramFromBuffer(p, msgs, file, name), 0) << msgs.ErrorText;
    return p;
}

std::vector<const TemplateRow*> BuiltTemplates() {
    std::vector<const TemplateRow*> v;
    for (const TemplateRow& t : kTemplates)
        if (t.image) v.push_back(&t);
    return v;
}

ConversionSettings Settings(int method, int code) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = static_cast<uint8_t>(method);
    s.Muestras = static_cast<uint8_t>(code);
    s.SampleRate = 44100;
    s.Cargador = true;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    return s;
}

TEST(SnapshotPlanTest, FskLeavesTheRoutinesPageToTheEngine) {
    struct Case {
        bool is128;
        uint8_t port;
        uint16_t blockEnd, savedFrom, saveArea, record;
    } cases[] = {
        // The 48K routine at $FF3D: block 0 to $FEFF, page $FF put back from $4800.
        {false, 0x00, 0xFF00, 0xFF00, 0x4800, 0x4900},
        // 128K: relocated to $BF3D, the page loader below it from $BF06.
        {true, 0x10, 0xBF00, 0xBF00, 0x4800, 0x4900},
        // The second screen shown: save area, record and engine in bank 7.
        {true, 0x18, 0xBF00, 0xBF00, 0xC800, 0xC900},
    };
    RoutineBuffer r;
    ASSERT_EQ(PrepareRoutine(r, 2, 12, 44100), 0);
    for (const Case& c : cases) {
        const ZxProgram p = Read(Sna(c.is128, c.port));
        SnapshotPlan plan;
        Messages msgs;
        ASSERT_EQ(PlanSnapshot(plan, p, r.Image(), msgs), 0);
        EXPECT_EQ(plan.blockEnd, c.blockEnd) << int(c.port);
        EXPECT_EQ(plan.savedFrom, c.savedFrom) << int(c.port);
        EXPECT_EQ(plan.saveArea, c.saveArea) << int(c.port);
        EXPECT_EQ(plan.record, c.record) << int(c.port);
        EXPECT_EQ(plan.savedLength, (c.is128 ? 0xC000 : 0x10000) - c.savedFrom);
        EXPECT_EQ(plan.engine, c.record + eng::RECORD_SIZE);
        // The reader's jump targets are the engine this build places.
        EXPECT_EQ(plan.engine, c.is128 ? p.Paging.FinalJump : p.Usr) << int(c.port);
        EXPECT_EQ(plan.engine, RestoreEngineAddress(p));
        // The one gap: save area, record and engine.
        ASSERT_FALSE(plan.gaps.empty());
        EXPECT_EQ(plan.gaps[0].bank, c.port & 8 ? 7 : 5);
        EXPECT_EQ(plan.gaps[0].offset, c.saveArea & 0x3FFF);
        EXPECT_EQ(plan.gaps[0].offset + plan.gaps[0].length, (plan.record & 0x3FFF) + eng::engine_end - eng::record);
    }
}

TEST(SnapshotPlanTest, EveryBuiltTemplateLeavesRoomForTheLoaderAndTheEngine) {
    for (const TemplateRow* row : BuiltTemplates()) {
        RoutineBuffer r;
        ASSERT_EQ(LoadTemplate(r, *row), 0);
        const TemplateImage& t = *row->image;
        for (bool is128 : {false, true}) {
            const ZxProgram p = Read(Sna(is128, 0x10));
            SnapshotPlan plan;
            Messages msgs;
            if (is128 && RefusesA128KSnapshot(t)) {
                // Refused, not converted into a tape that cannot load.
                EXPECT_EQ(PlanSnapshot(plan, p, t, msgs), Code(Result::CannotLoad)) << row->name;
                EXPECT_NE(msgs.ErrorText.find("cannot load a 128K snapshot"), std::string::npos) << msgs.ErrorText;
                continue;
            }
            if (row->id == TemplateId::EscurridoPaged || row->id == TemplateId::MilksPaged) {
                // Their pages and body take the top 3 KB: the range under
                // them is more than the screen can keep while the blocks load.
                EXPECT_EQ(PlanSnapshot(plan, p, t, msgs), Code(Result::SnapshotNoRoom)) << row->name;
                continue;
            }
            ASSERT_EQ(PlanSnapshot(plan, p, t, msgs), 0) << row->name;
            const uint32_t run = is128 ? t.runAddress - 0x4000u : t.runAddress;
            // Block 0 stops below the routine; everything the loader occupies
            // is in the saved range, which ends at the top of the space the
            // routine lives in.
            EXPECT_LE(plan.blockEnd, run) << row->name;
            EXPECT_EQ(plan.savedFrom, plan.blockEnd) << row->name;
            EXPECT_EQ(plan.savedFrom + plan.savedLength, is128 ? 0xC000u : 0x10000u) << row->name;
            EXPECT_EQ(plan.saveArea + plan.savedLength, plan.record) << row->name;
            if (is128) {
                // The page loader (and its stack) between the saved range's
                // start and the routine.
                EXPECT_GE(plan.loaderAt - 2, plan.savedFrom) << row->name;
                EXPECT_LE(plan.loaderAt + tail::LOADER_SIZE, run) << row->name;
            }
        }
    }
}

TEST(SnapshotPlanTest, ARoutinePlacedTooLowIsRefused) {
    // A routine at $6000 would need the saved range $6000..$FFFF in 2 KB of
    // screen below the record.
    RoutineBuffer r;
    ASSERT_EQ(PrepareRoutine(r, 2, 12, 44100), 0);
    TemplateImage low = r.Image();
    low.runAddress = 0x6000;
    const ZxProgram p = Read(Sna(false));
    SnapshotPlan plan;
    Messages msgs;
    EXPECT_EQ(PlanSnapshot(plan, p, low, msgs), Code(Result::SnapshotNoRoom));
    EXPECT_EQ(msgs.ErrorText, "routine too large for a snapshot\r\n");
}

TEST(SnapshotPlanTest, TheShadowFrameRunsFromRamTheFinalSwitchLeavesInPlace) {
    struct Case {
        uint8_t port;     // bit 3 set: the second screen; low bits: the bank paged at $C000
        uint16_t sp;
        uint32_t frameAt;
        int bank;
    } cases[] = {
        {0x18, 0x8F00, 0x8F00 - eng::FRAME_SIZE, 2},   // below SP, bank 2
        {0x18, 0x6000, 0x6000 - eng::FRAME_SIZE, 5},   // below SP, bank 5
        {0x18, 0xC000, 0xC000 - eng::FRAME_SIZE, 2},   // right below the paged bank
        {0x1F, 0xF000, 0xF000 - eng::FRAME_SIZE, 7},   // bank 7 stays paged: below SP in it
        {0x1F, 0xC905, 0x5B00 - eng::FRAME_SIZE, 5},   // ... but not over the engine there
        {0x18, 0xF000, 0x5B00 - eng::FRAME_SIZE, 5},   // bank 0 replaces bank 7: the first screen's end
        {0x18, 0x0000, 0x5B00 - eng::FRAME_SIZE, 5},   // SP 0: the stack's top is $FFFF, bank 0
        {0x18, 0x4005, 0x5B00 - eng::FRAME_SIZE, 5},   // no room below SP
    };
    RoutineBuffer r;
    ASSERT_EQ(PrepareRoutine(r, 2, 12, 44100), 0);
    for (const Case& c : cases) {
        const ZxProgram p = Read(Sna(true, c.port, c.sp));
        SnapshotPlan plan;
        Messages msgs;
        ASSERT_EQ(PlanSnapshot(plan, p, r.Image(), msgs), 0);
        EXPECT_TRUE(plan.shadow);
        EXPECT_EQ(plan.frameAt, c.frameAt) << std::hex << c.sp;
        EXPECT_EQ(plan.frameBank, c.bank) << std::hex << c.sp;
        EXPECT_EQ(plan.gaps.size(), 2u) << std::hex << c.sp;  // the engine's bytes in bank 7, the frame
    }
}

TEST(SnapshotPlanTest, ARetnWhoseReturnAddressTheEngineTakesBecomesAJump) {
    RoutineBuffer r;
    ASSERT_EQ(PrepareRoutine(r, 2, 12, 44100), 0);
    for (uint16_t sp : {uint16_t{0x8F00}, uint16_t{0x48FF}, uint16_t{0x4910}, uint16_t{0x495C}, uint16_t{0x495D}}) {
        std::vector<uint8_t> f = Sna(false, 0, sp);
        f[27 + (sp - 0x4000)] = 0x34;  // the return address on the stack: $1234
        f[27 + (sp - 0x4000) + 1] = 0x12;
        ZxProgram p = Read(f);
        SnapshotPlan plan;
        Messages msgs;
        ASSERT_EQ(PlanSnapshot(plan, p, r.Image(), msgs), 0);
        const bool taken = sp >= 0x4800 - 1 && sp < 0x4900 + eng::engine_end - eng::record;
        EXPECT_EQ(plan.retnAsJump, taken) << std::hex << sp;
        SnapshotMemory mem(p, LoaderRequest{}.PokeTable);
        ArrangeSnapshotMemory(mem, plan, p);
        const uint8_t* record = mem.Bank(5) + (plan.record - 0x4000);
        if (taken) {
            EXPECT_EQ(record[26], 0xC3) << std::hex << sp;  // JP $1234, SP past it
            EXPECT_EQ(record[27] | record[28] << 8, 0x1234) << std::hex << sp;
            EXPECT_EQ(record[24] | record[25] << 8, sp + 2) << std::hex << sp;
        } else {
            EXPECT_EQ(record[26], 0xED) << std::hex << sp;  // RETN reads it at run time
            EXPECT_EQ(record[24] | record[25] << 8, sp) << std::hex << sp;
        }
    }
}

TEST(SnapshotLayoutTest, RIsStoredSoThatItIsTheSnapshotsAtItsPc) {
    RoutineBuffer r;
    ASSERT_EQ(PrepareRoutine(r, 2, 12, 44100), 0);
    struct Case {
        bool is128;
        uint8_t port;
        uint8_t fetches;
    } cases[] = {
        {false, 0, eng::R_FETCHES + 1},  // a 48K SNA ends on RETN, prefixed
        {true, 0x10, eng::R_FETCHES},
        {true, 0x18, eng::R_FETCHES_SHADOW},
    };
    for (const Case& c : cases)
        for (uint8_t rv : {uint8_t{0x05}, uint8_t{0x80}, uint8_t{0xFF}}) {
            std::vector<uint8_t> f = Sna(c.is128, c.port);
            f[20] = rv;
            ZxProgram p = Read(f);
            SnapshotPlan plan;
            Messages msgs;
            ASSERT_EQ(PlanSnapshot(plan, p, r.Image(), msgs), 0);
            EXPECT_EQ(plan.rFetches, c.fetches);
            SnapshotMemory mem(p, LoaderRequest{}.PokeTable);
            ArrangeSnapshotMemory(mem, plan, p);
            const uint8_t stored = mem.Bank(plan.shadow ? 7 : 5)[(plan.record & 0x3FFF) + 18];
            // Bit 7 is kept; the low seven bits count on to the snapshot's.
            EXPECT_EQ(stored & 0x80, rv & 0x80);
            EXPECT_EQ((stored + c.fetches) & 0x7F, rv & 0x7F);
        }
}

TEST(SnapshotLayoutTest, PokesFollowTheSnapshotsMapAndTravelWithTheSavedRange) {
    RoutineBuffer r;
    ASSERT_EQ(PrepareRoutine(r, 2, 12, 44100), 0);
    LoaderRequest req;
    req.PokeTable[0] = {0xFF10, 0xA1};  // in the saved range (48K: bank 0; 128K: the paged bank)
    req.PokeTable[1] = {0xBF20, 0xA2};  // 128K: in the saved range, bank 2
    req.PokeTable[2] = {0x6000, 0xA3};
    req.PokeTable[3] = {0x1000, 0xA4};  // ROM: nowhere
    for (bool is128 : {false, true}) {
        ZxProgram p = Read(Sna(is128, 0x11));
        const std::vector<uint8_t> banksBefore = p.MemoryBanks;
        SnapshotPlan plan;
        Messages msgs;
        ASSERT_EQ(PlanSnapshot(plan, p, r.Image(), msgs), 0);
        SnapshotMemory mem(p, req.PokeTable);
        ArrangeSnapshotMemory(mem, plan, p);
        const int paged = is128 ? 1 : 0;
        EXPECT_EQ(mem.Bank(paged)[0x3F10], 0xA1);
        EXPECT_EQ(mem.Bank(2)[0x3F20], 0xA2);
        EXPECT_EQ(mem.Bank(5)[0x2000], 0xA3);
        EXPECT_EQ(p.MemoryImage()[0x2000], 0xA3);  // block 0 carries it
        if (is128) {
            EXPECT_NE(mem.Bank(7)[0x3F10], 0xA1);
        }
        // The saved range's copy (what the engine puts back) has the POKEs.
        const uint8_t* save = mem.Bank(5) + (plan.saveArea - 0x4000);
        if (is128) {
            EXPECT_EQ(save[0xBF20 - plan.savedFrom], 0xA2);
        } else {
            EXPECT_EQ(save[0xFF10 - plan.savedFrom], 0xA1);
        }
        // The program's banks stay as read: a second conversion starts over.
        EXPECT_EQ(p.MemoryBanks, banksBefore);
    }
}

// The bytes a 128K relocation moves (found by the build, which assembles each
// template at both places) lie in the routine and each holds one of its own
// pages; the stub's jump to the entry is among them; nothing else changes.
// That a moved routine loads is proved by running it (RelocatedRoutine).
TEST(RelocationTest, OnlyTheRoutinesOwnPagesMove) {
    for (const TemplateRow* row : BuiltTemplates()) {
        if (RefusesA128KSnapshot(*row->image)) continue;  // 128K refused: never relocated
        RoutineBuffer r;
        ASSERT_EQ(LoadTemplate(r, *row), 0);
        const TemplateImage& t = r.Image();
        const int firstPage = t.runAddress >> 8;
        // A routine's memory may reach past its last byte up to APPEND_LIMIT's
        // page and the next (Raudo writes its fall entry at $FEFF..$FF01).
        const int end = t.runAddress + t.length - kStubSize - 1;
        const int lastPage = std::max(end, t.Symbol("APPEND_LIMIT").value_or(end) + 2) >> 8;
        bool stubJump = false;
        ASSERT_GT(t.pageByteCount, 0) << row->name;
        for (int i = 0; i < t.pageByteCount; ++i) {
            const int at = t.pageBytes[i];
            ASSERT_LT(at, t.length) << row->name;
            EXPECT_GE(r.RoutineByte(at), firstPage) << row->name << " byte " << at;
            EXPECT_LE(r.RoutineByte(at), lastPage) << row->name << " byte " << at;
            if (at == *t.Symbol("stub_jp_operand") + 1 - *t.Symbol("stub")) stubJump = true;
        }
        EXPECT_TRUE(stubJump) << row->name;
        RoutineBuffer moved = r;
        RelocateRoutine(&moved.RoutineByte(0), t);
        int changed = 0;
        for (int i = 0; i < t.length; ++i) changed += moved.RoutineByte(i) != r.RoutineByte(i);
        EXPECT_EQ(changed, t.pageByteCount) << row->name;
    }
}

// The 128K loader line of a conversion, and the tail inside it.
struct Loader128 {
    ConversionSettings s;
    ZxProgram p;
    LoaderRequest req;
    Messages msgs;
    SnapshotPlan plan;
    std::unique_ptr<LoaderBuilder> b;
    Loader128(const TemplateRow& row, int method, int code, const std::vector<uint8_t>& sna,
              std::array<bool, 7> active)
        : s(Settings(method, code)), p(Read(sna)) {
        b = std::make_unique<LoaderBuilder>(s, p, req, msgs);
        EXPECT_EQ(LoadTemplate(b->Routine, row), 0);
        EXPECT_EQ(PlanSnapshot(plan, p, b->Routine.Image(), msgs), 0);
        b->BuildLoaderLine();
        std::array<int, 7> banks{};
        for (int k = 1; k <= 6; ++k) banks[static_cast<size_t>(k)] = BankOfBlock(p, k);
        RelocateLoaderFor128K(*b, plan, p, banks, active);
    }
    const uint8_t* Tail() { return &b->RoutineLineByte(b->Routine.RoutineLength); }
};

TEST(RelocationTest, TheStubCopiesTheBodyToItsPlaceAndNothingPastBfff) {
    for (const TemplateRow* row : BuiltTemplates()) {
        if (RefusesA128KSnapshot(*row->image)) continue;  // 128K refused
        Loader128 l(*row, 2, 12, Sna(true, 0x10), {true, true, true, true, true, true, true});
        const TemplateImage& t = *row->image;
        auto stubWord = [&](const char* label) {
            const int at = *t.Symbol(label) - *t.Symbol("stub");
            return l.b->RoutineLineByte(at) | l.b->RoutineLineByte(at + 1) << 8;
        };
        const int pages = l.b->RoutineLineByte(*t.Symbol("stub_pages_operand") - *t.Symbol("stub"));
        const int src = stubWord("stub_src_operand"), dest = stubWord("stub_dest_operand");
        const int count = pages * 256 + 0xE5;  // C = $E5 from USR 23781
        const int run = t.runAddress - 0x4000;
        // Routine byte 16 (the body, at 23797) lands at the relocated run address.
        EXPECT_EQ(dest + (23797 - src), run) << row->name;
        EXPECT_GE(count - (23797 - src), l.b->Routine.RoutineLength - 16) << row->name;
        EXPECT_LE(dest + count, 0xC000) << row->name;
        // The stub jumps to the tail, right behind the routine in the REM.
        EXPECT_EQ(stubWord("stub_jp_operand"), 23781 + l.b->Routine.RoutineLength) << row->name;
        // The exit hands BC = $7FFD back to the tail.
        const int exit = l.b->Routine.ExitPos;
        EXPECT_EQ(l.b->RoutineLineByte(exit - 1), 0x01) << row->name;
        EXPECT_EQ(l.b->RoutineLineByte(exit), 0xFD) << row->name;
        EXPECT_EQ(l.b->RoutineLineByte(exit + 1), 0x7F) << row->name;
        EXPECT_EQ(l.b->RoutineLineByte(exit + 2), 0xC9) << row->name;
        EXPECT_EQ(l.b->LineLength(), 22 + l.b->Routine.RoutineLength + tail::TAIL_SIZE) << row->name;
    }
}

TEST(RelocationTest, EachBankIsLoadedOrClearedNeverBoth) {
    RoutineBuffer r;
    ASSERT_EQ(PrepareRoutine(r, 2, 12, 44100), 0);
    // Port $30: bank 0 paged, paging locked. Blocks 1..6 hold banks 7, 1, 3, 4, 6, 0.
    const std::array<bool, 7> active = {true, true, false, true, false, true, true};
    Loader128 l(*r.Loaded, 2, 12, Sna(true, 0x30), active);
    const uint8_t* t = l.Tail();
    auto at = [&](int label) { return t + (label - tail::origin); };
    const int clears[6] = {tail::clear1, tail::clear2, tail::clear3, tail::clear4, tail::clear5, tail::clear6};
    const int loads[6] = {tail::slot1, tail::slot2, tail::slot3, tail::slot4, tail::slot5, tail::slot6};
    const int bankOf[7] = {0, 7, 1, 3, 4, 6, 0};
    for (int k = 1; k <= 6; ++k) {
        const uint8_t* c = at(clears[k - 1]);
        const uint8_t* ld = at(loads[k - 1]);
        // The paging value: the snapshot's without the lock bit, the bank's number.
        EXPECT_EQ(c[1], 0x10 | bankOf[k]) << k;
        EXPECT_EQ(ld[1], 0x10 | bankOf[k]) << k;
        EXPECT_EQ(ld[tail::CALL_AT], active[static_cast<size_t>(k)] ? 0xCD : tail::OP_SKIP) << k;
        EXPECT_EQ(c[tail::CALL_AT], active[static_cast<size_t>(k)] ? tail::OP_SKIP : 0xCD) << k;
    }
    EXPECT_EQ(at(tail::step0)[1], 0x10);
    EXPECT_EQ(*at(tail::final_value), 0x30);  // the final switch locks the paging as the snapshot had it
}

TEST(SnapshotConvertTest, TheBlockSchemeMakesNoDifferenceAndASecondConversionIsTheSame) {
    for (bool is128 : {false, true}) {
        std::vector<uint8_t> first;
        for (const Technique& tech : kTechniques) {
            if (!tech.encode) continue;
            first.clear();
            ZxProgram p = Read(Sna(is128, 0x13));
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, static_cast<int>(tech.method), tech.defaultCode, 44100), 0);
            if (is128 && RefusesA128KSnapshot(routine.Image())) continue;  // refused
            for (uint8_t scheme = kOneBlock; scheme <= kAsOriginal; ++scheme) {
                if (!tech.Allows(scheme)) continue;
                ConversionSettings s = Settings(static_cast<int>(tech.method), tech.defaultCode);
                LoaderRequest req;
                req.BlockScheme = scheme;
                req.LoaderClear = static_cast<uint16_t>(p.Clear);
                req.LoaderUsr = static_cast<uint16_t>(p.Usr);
                std::vector<uint8_t> wav;
                Messages msgs;
                AudioSink sink(s);
                ASSERT_EQ(ConvertFast(sink, msgs, p, req, OutputTarget::Memory(wav)), 0) << msgs.ErrorText;
                if (first.empty())
                    first = wav;
                else
                    EXPECT_EQ(wav, first) << tech.listName << " scheme " << int{scheme};
                // And again with the same settings, from the same program.
                std::vector<uint8_t> again;
                AudioSink sink2(s);
                ASSERT_EQ(ConvertFast(sink2, msgs, p, req, OutputTarget::Memory(again)), 0);
                EXPECT_EQ(again, wav) << tech.listName;
            }
        }
    }
}

}  // namespace
}  // namespace vemo

namespace vemo {
namespace {

// The snapshot sets its own stack, so the loader line's CLEAR only has to let
// the line run and keep BASIC's stack off the routine's copy: one the line
// cannot run, or whose stack the copy would overwrite, goes right below the
// copy; any other stays as the user left it.
TEST(SnapshotConvertTest, AClearTheLineCannotUseGoesRightBelowTheRoutinesCopy) {
    for (const Technique& tech : kTechniques) {
        if (!tech.encode) continue;
        const int method = static_cast<int>(tech.method);
        for (bool is128 : {false, true}) {
            const ZxProgram read = Read(Sna(is128, 0x10));
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, method, tech.defaultCode, 44100), 0);
            if (is128 && RefusesA128KSnapshot(routine.Image())) continue;  // refused
            SnapshotPlan plan;
            Messages msgs;
            ASSERT_EQ(PlanSnapshot(plan, read, routine.Image(), msgs), 0);
            const uint16_t below = static_cast<uint16_t>(plan.copyLow - 1);
            const struct {
                uint32_t clear;
                uint16_t lineClear;
                std::string warning;
            } cases[] = {
                {23800, below, "CLEAR 23800 raised to " + std::to_string(below) + ": the loader needs it\r\n"},
                {plan.copyLow + 70, below,
                 "CLEAR " + std::to_string(plan.copyLow + 70) + " moved to " + std::to_string(below) +
                     ": its stack is where the loader routine goes\r\n"},
                {plan.copyLow + 1, below,
                 "CLEAR " + std::to_string(plan.copyLow + 1) + " moved to " + std::to_string(below) +
                     ": its stack is where the loader routine goes\r\n"},
                {plan.copyLow, static_cast<uint16_t>(plan.copyLow), ""},
                {30000, 30000, ""},
            };
            for (const auto& c : cases) {
                if (c.clear > 0xFFFF) continue;
                ZxProgram p = read;
                LoaderRequest req;
                req.LoaderClear = static_cast<uint16_t>(c.clear);
                std::vector<uint8_t> wav;
                AudioSink sink(Settings(method, tech.defaultCode));
                ASSERT_EQ(ConvertFast(sink, msgs, p, req, OutputTarget::Memory(wav)), 0) << msgs.ErrorText;
                EXPECT_EQ(req.LoaderClear, c.lineClear) << tech.listName << " " << is128 << " " << c.clear;
                EXPECT_EQ(msgs.WarningText, c.warning) << tech.listName << " " << is128;
            }
        }
    }
}

}  // namespace
}  // namespace vemo
