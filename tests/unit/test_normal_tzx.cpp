// Normal conversion of TZX: every block kind of the format, built by
// TzxBuilder, checked by the samples it yields and against tzxlist's reading.
#include <gtest/gtest.h>

#include "testutil.h"
#include "tzxbuild.h"
#include "wavutil.h"

using namespace vemo;
using test::TzxBuilder;

namespace {

struct Outcome {
    int code;
    Messages msgs;
    std::vector<uint8_t> wav;
};

// The TZX walk itself, on a sink as ConvertNormal opens it (44100 Hz). The
// driver refuses a file the reader refuses before any walk (see test_normal.cpp).
Outcome Walk(const TzxBuilder& t) {
    ConversionSettings s = test::PlainSettings();
    AudioSink sink(s);
    Outcome o;
    EXPECT_EQ(sink.Open(OutputTarget::Memory(o.wav)), 0);
    o.code = EncodeTzxNormal(sink, o.msgs, t.Bytes().data(), t.Bytes().size());
    EXPECT_EQ(sink.Close(), 0);
    return o;
}

double Samples(const Outcome& o) { return static_cast<double>(o.wav.size() - 44); }

double PauseSamples(double edge, int ms) {
    int cycles = 0;
    for (int i = 1; i < ms * 44100.0 / 500000.0; ++i) ++cycles;
    return 2 * edge + 500.0 * cycles;
}

const double kClosing = PauseSamples(kOnePulse, 1000);

}  // namespace

TEST(NormalTzx, BlocksWithoutSignalAreSteppedOver) {
    // Every kind that carries no signal, in one file; the walk reads all of it.
    TzxBuilder t;
    t.Text("vemo test").Pause(500).GroupStart("g").GroupEnd().LoopStart(3).LoopEnd()
        .CallSequence({1, 2}).Return().Select({1, 0, 0, 0}).Stop48().SignalLevel(1)
        .Message(2, "hi").ArchiveInfo("title").Hardware().EmulationInfo()
        .CustomInfo("POKEs", {1, 2, 3, 4}).Snapshot({9, 9, 9}).Glue();
    auto o = Walk(t);
    EXPECT_EQ(o.code, 0) << o.msgs.ErrorText;
    EXPECT_EQ(o.msgs.ErrorText, "");
    EXPECT_NEAR(Samples(o), kClosing, 1.0);

    // The independent reader agrees that the fixture is well formed (it does
    // not know the call-sequence, emulation-info and snapshot blocks, so it reads a copy without them).
    TzxBuilder known;
    known.Text("vemo test").Pause(500).GroupStart("g").GroupEnd().LoopStart(3).LoopEnd()
        .Select({1, 0, 0, 0}).Stop48().SignalLevel(1).Message(2, "hi").ArchiveInfo("title").Hardware()
        .CustomInfo("POKEs", {1, 2, 3, 4}).Glue();
    test::TempDir dir;
    test::WriteFile(dir / "all.tzx", known.Bytes());
    std::string listing;
    ASSERT_EQ(test::RunCommand("tzxlist " + test::ShellQuote(dir / "all.tzx"), &listing), 0) << listing;
    size_t blocks = 0;
    for (size_t at = 0; (at = listing.find("Block type", at)) != std::string::npos; ++at) ++blocks;
    EXPECT_EQ(blocks, 13u) << listing;  // it takes the glue block in silently
}

TEST(NormalTzx, SignalBlocksGiveTheirTimings) {
    struct Case {
        const char* what;
        TzxBuilder tzx;
        double samples;  // signal before the closing pause
    };
    const auto body = test::TapBody(0xFF, {0x80, 0x01});
    auto bits = [](const std::vector<uint8_t>& d, double z, double one, int last) {
        double t = 0;
        for (size_t i = 0; i < d.size(); ++i)
            for (int k = 0; k < (i + 1 == d.size() ? last : 8); ++k) t += (d[i] << k) & 0x80 ? 2 * one : 2 * z;
        return t;
    };
    const double k = kTstateToSample;
    std::vector<Case> cases;
    cases.push_back({"standard", TzxBuilder().Standard(1000, body),
                     1610 * 2 * kPilotPulse + kSync1Pulse + kSync2Pulse + bits(body, kZeroPulse, kOnePulse, 8) +
                         PauseSamples(kOnePulse, 1000)});
    cases.push_back({"turbo with an odd pilot count",
                     TzxBuilder().Turbo(2000, 600, 700, 800, 1600, 101, 5, 200, {0xFF, 0xF0}),
                     101 * 2000 * k + 1300 * k + bits({0xFF, 0xF0}, 800 * k, 1600 * k, 5) + 1600 * k +
                         PauseSamples(1600 * k, 200)});
    cases.push_back({"pure tone", TzxBuilder().PureTone(1000, 10), 10 * 1000 * k});
    // An odd count leaves the level reversed: the closing pause first adds a half pulse.
    cases.push_back({"pulse sequence", TzxBuilder().Pulses({500, 600, 700}), 1800 * k + kOnePulse});
    cases.push_back({"pure data without pause", TzxBuilder().PureData(855, 1710, 8, 0, {0x0F}),
                     bits({0x0F}, 855 * k, 1710 * k, 8)});
    cases.push_back({"pure data with pause", TzxBuilder().PureData(855, 1710, 3, 100, {0xA0}),
                     bits({0xA0}, 855 * k, 1710 * k, 3) + PauseSamples(855 * k, 100)});
    cases.push_back({"direct recording", TzxBuilder().Direct(79, 0, 8, {0x0F, 0x0F}), 4 * 4 * 79 * k});
    for (const auto& c : cases) {
        auto o = Walk(c.tzx);
        EXPECT_EQ(o.code, 0) << c.what << ": " << o.msgs.ErrorText;
        EXPECT_NEAR(Samples(o), c.samples + kClosing, 2.0) << c.what;
    }
}

TEST(NormalTzx, OddFlagsPlayOnButFail) {
    auto o = Walk(TzxBuilder().Standard(0, test::TapBody(0x80, {1})).Standard(0, test::TapBody(0xFF, {2})));
    EXPECT_EQ(o.code, -5);
    EXPECT_EQ(o.msgs.ErrorText, "");  // no message, the walk goes on
    EXPECT_GT(Samples(o), 1610 * 2 * kPilotPulse);
}

TEST(NormalTzx, CswAndGeneralizedBlocksWarn) {
    auto o = Walk(TzxBuilder().Csw({1, 2, 3}).Generalized({4, 5}));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.msgs.WarningText, "vemo can't read 0x18 0x19 tzx blocks\r\nvemo can't read 0x18 0x19 tzx blocks\r\n");
}

TEST(NormalTzx, UnknownAndCutBlocksEndTheWalk) {
    const auto good = test::TapBody(0xFF, {1, 2});
    const double first = 1610 * 2 * kPilotPulse + kSync1Pulse + kSync2Pulse + 4 * 8 * 2 * kZeroPulse;
    struct Case { const char* what; std::vector<uint8_t> tail; };
    TzxBuilder cut;
    cut.PureData(855, 1710, 8, 0, std::vector<uint8_t>(300, 1));
    std::vector<uint8_t> cutBytes(cut.Bytes().begin() + 10, cut.Bytes().end() - 200);
    const Case cases[] = {
        {"jump to block", TzxBuilder().Jump(2).Bytes()},
        {"unknown id 0x16", {0x16, 1, 2, 3}},
        {"id above 0x5A", {0x60}},
        {"pure data cut short", cutBytes},
        {"custom info cut short", {0x35, 'a', 'b'}},
        {"csw length past the end", {0x18, 0xFF, 0xFF, 0xFF, 0x7F, 1}},
    };
    for (const auto& c : cases) {
        TzxBuilder t;
        t.Standard(0, good).RawBytes(c.tail.size() > 10 && c.tail[0] == 'Z'
                                         ? std::vector<uint8_t>(c.tail.begin() + 10, c.tail.end())
                                         : c.tail);
        auto o = Walk(t);
        EXPECT_EQ(o.code, -5) << c.what;
        EXPECT_EQ(o.msgs.ErrorText, "error .tzx file format\r\n") << c.what;
        // What came before is kept, followed by the closing pause.
        EXPECT_GE(Samples(o), first + kClosing - 2.0) << c.what;
    }
}
