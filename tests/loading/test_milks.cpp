// Milks: every block brings its own address and length, so the routine
// loads it where its header says, whatever HL holds; a header that does not
// check ends in report R; many blocks chain through the entries stacked by
// the loader line.
#include <gtest/gtest.h>

#include "load_matrix.h"
#include "loadutil.h"
#include "routine_run.h"
#include "snapshot_files.h"

namespace vemo::test {
namespace {

constexpr int kMilks = static_cast<int>(Method::Milks);

LoadCase MilksCase(int rate, int code, uint8_t scheme = kManyBlocks, bool check = true) {
    LoadCase c;
    c.method = kMilks;
    c.code = code;
    c.rate = rate;
    c.scheme = scheme;
    c.check = check;
    return c;
}

// The speeds Milks offers and loads (3.5 samples per bit with the main
// routine, 2.75 and 2.25 with MilksAlt, 2.5 and 1.75 with MilksPaged at
// 44100 Hz); the tests skip a rate a speed is not built at.
std::vector<int> MilksCodes() {
    std::vector<int> codes;
    for (const auto& [method, code] : BuiltSpeeds())
        if (method == kMilks) codes.push_back(code);
    return codes;
}

// The routine run straight, entered with HL far from the block: the block
// lands at its header's address (in contended memory and above it), and
// nothing below it changes.
TEST(Milks, LoadsAtItsHeadersAddressWhateverHlHolds) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    static const std::vector<uint8_t> rom = ReadFile(check::kDefaultRom);
    for (int code : MilksCodes())
    for (int rate : {44100, 48000})
        for (uint16_t at : {uint16_t{24000}, uint16_t{40000}}) {
            if (!TechniqueBuilt(kMilks, code, rate)) continue;
            const LoadCase c = MilksCase(rate, code);
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, kMilks, code, rate), 0);
            routine.RoutineByte(routine.ExitPos) = 0xC9;
            const std::vector<uint8_t> data = Pattern(500, at);
            const check::Signal sig = BlockSignal(c, data, at);
            for (uint16_t hl : {uint16_t{0x0000}, uint16_t{0x8000}, static_cast<uint16_t>(at - 1)}) {
                check::Machine m(check::Model::k48, rom);
                const TemplateImage& t = routine.Image();
                m.Load(t.runAddress, routine.Code() + kStubSize, static_cast<size_t>(routine.RoutineLength - kStubSize));
                m.Poke(static_cast<uint16_t>(at - 1), 0xA5);
                m.SetReg(regHL, hl);
                m.Call(t.entry, 0xF000, 0xF100);
                m.AttachSignal(&sig, m.Now());
                ASSERT_EQ(m.Run({0xF100}, m.Now() + sig.end + 2 * check::kClockHz), check::StopReason::kStopAddress)
                    << code << " " << rate << " " << at << " HL " << hl;
                bool intact = true;
                for (size_t i = 0; i < data.size() && intact; ++i)
                    intact = m.Peek(static_cast<uint16_t>(at + i)) == data[i];
                EXPECT_TRUE(intact) << code << " " << rate << " " << at << " HL " << hl;
                EXPECT_EQ(m.Peek(static_cast<uint16_t>(at - 1)), 0xA5);  // nothing stored below
                EXPECT_TRUE(m.Reg(regAF) & 0x40) << "Z: the block checks";
            }
        }
}

// The first edge of the Milks block's sync: the fast leader's 8-sample
// halves, then the sync's 4-sample low half.
size_t SyncEdge(const check::Signal& sig, int rate) {
    const uint64_t sample = 3500000ull / static_cast<uint64_t>(rate);
    auto near = [&](uint64_t d, int samples) { return d + sample / 2 > samples * sample && d < samples * sample + sample / 2; };
    for (size_t k = 10; k + 2 < sig.edges.size(); ++k) {
        bool leader = true;
        for (size_t j = k - 8; j < k && leader; ++j) leader = near(sig.edges[j + 1] - sig.edges[j], 8);
        if (leader && near(sig.edges[k + 1] - sig.edges[k], 4) && near(sig.edges[k + 2] - sig.edges[k + 1], 2))
            return k;
    }
    return 0;
}

// The header's fifth byte (the XOR of the four) damaged: its first cycle two
// samples longer (its symbol one higher) makes the Spectrum report R, tape
// loading error, with the checking exit or without it; the intact tape loads.
TEST(Milks, DamagedHeaderEndsInReportR) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int code : MilksCodes())
    for (int rate : {44100, 48000})
        for (bool checked : {true, false}) {
            if (!TechniqueBuilt(kMilks, code, rate)) continue;
            LoadProgram p = CodeOnly(2048);  // header 80 00 08 FF, XOR 77: first symbol 1
            const LoadCase c = MilksCase(rate, code, kManyBlocks, checked);
            const check::Signal sig = ConvertCase(p, c);
            EXPECT_TRUE(check::CheckLoaderSignal(sig, Expect(p, 32768)).ok);
            const size_t sync = SyncEdge(sig, rate);
            ASSERT_GT(sync, 0u);
            // sync: 2 halves; start cycle: 2; four header bytes: 32; then the
            // fifth byte's first cycle, whose high half ends at edge + 2.
            const size_t high = sync + 2 + 2 + 32 + 1;
            check::Signal bad = sig;
            const uint64_t two = 2ull * 3500000 / static_cast<uint64_t>(rate);
            for (size_t j = high + 1; j < bad.edges.size(); ++j) bad.edges[j] += two;
            bad.end += two;
            const check::Outcome o = check::CheckLoaderSignal(bad, Expect(p, 32768));
            EXPECT_EQ(o.exit, check::Exit::kErrorReport) << code << " " << rate << " " << check::Summary(o);
            EXPECT_EQ(o.errorCode, 0x1A) << code << " " << rate;
        }
}

// Seven blocks chained through the entries the loader line stacks, each
// checked, the last one started.
TEST(Milks, SevenBlocksChainThroughTheStackedEntries) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int code : MilksCodes())
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(kMilks, code, rate)) continue;
            LoadProgram p = SevenBlocks();
            const check::Signal sig = ConvertCase(p, MilksCase(rate, code));
            const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, StartOf(Program::SevenBlocks)));
            EXPECT_TRUE(o.ok) << code << " " << rate << " " << check::Summary(o);
            EXPECT_EQ(o.blocksLoaded, 7) << code << " " << rate;
        }
}

// Snapshots at the speeds MilksAlt reads (the slow matrix takes Milks at its
// default speed): a 48K SNA, and a 128K Z80, whose loader runs the routine
// relocated $4000 lower.
TEST(Milks, SnapshotsLoadAtTheAlternateSpeeds) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int code : MilksCodes()) {
        if (SelectTemplate(kMilks, code, 44100) != TemplateId::MilksAlt) continue;
        for (const char* name : {"sna48.sna", "v3_128k.z80"}) {
            const SnapLoad l = LoadSnapshot(SnapshotFile(name), name, SnapSettings(kMilks, code));
            EXPECT_TRUE(l.outcome.ok) << name << " code " << code << ": " << check::Summary(l.outcome);
            EXPECT_EQ(l.differences, "") << name << " code " << code;
        }
    }
}

}  // namespace
}  // namespace vemo::test
