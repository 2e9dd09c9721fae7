// Normal conversion: ROM timings of TAP blocks, every TZX block kind, and the
// failure paths with their exact messages and codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "testutil.h"
#include "wavutil.h"

using namespace vemo;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Outcome {
    int code;
    Messages msgs;
    Bytes wav;
    double duration;
};

Outcome Convert(const Bytes& tape, const std::string& name, ConversionSettings s = test::PlainSettings()) {
    test::TempDir dir;
    test::WriteFile(dir / name, tape);
    Outcome o;
    AudioSink sink(s);
    o.code = ConvertNormal(sink, o.msgs, dir / name, OutputTarget::Memory(o.wav));
    o.duration = sink.OutputDuration;
    return o;
}

// Samples written by the smooth generators for a sequence of cycle lengths:
// each cycle is its two halves, the fractions carried from one to the next.
double PauseSamples(int ms) {
    int cycles = 0;
    for (int i = 1; i < ms * 44100.0 / 500000.0; ++i) ++cycles;
    return 2 * kOnePulse + 500.0 * cycles;
}

double BitSamples(const Bytes& block) {
    double total = 0;
    for (uint8_t b : block)
        for (int k = 0; k < 8; ++k) total += (b << k) & 0x80 ? 2 * kOnePulse : 2 * kZeroPulse;
    return total;
}

}  // namespace

TEST(NormalTap, HeaderAndDataBlocksHaveRomTimings) {
    const Bytes header = test::TapBlock(0x00, test::HeaderPayload(3, "code", 4, 32768, 32768));
    const Bytes data = test::TapBlock(0xFF, {1, 2, 3, 0xFF});
    auto o = Convert(Cat({header, data}), "t.tap");
    ASSERT_EQ(o.code, 0) << o.msgs.ErrorText;
    const double expected = 4032 * 2 * kPilotPulse + (kSync1Pulse + kSync2Pulse) +
                            BitSamples(Bytes(header.begin() + 2, header.end())) + PauseSamples(1000) +
                            1610 * 2 * kPilotPulse + (kSync1Pulse + kSync2Pulse) +
                            BitSamples(Bytes(data.begin() + 2, data.end())) + PauseSamples(1000);
    EXPECT_NEAR(static_cast<double>(o.wav.size() - 44), expected, 1.0);
    EXPECT_EQ(o.wav.size() - 44, test::U32At(o.wav, 40));
    // The pilot is 27.3168-sample pulses: zero crossings up every 54.63 samples.
    auto v = test::Samples8(o.wav);
    int ups = 0;
    for (size_t i = 1; i < 4032 * 54; ++i) ups += v[i - 1] < 0 && v[i] >= 0;
    EXPECT_NEAR(ups, 4032 * 54 / (2 * kPilotPulse), 2);
}

// A tape without a block, or a file that is no tape, would give a silent
// file that looks converted: refused before anything is written.
TEST(NormalTap, EmptyTapesAndOtherFilesAreRefused) {
    ConversionSettings s = test::PlainSettings();
    s.Final = 1;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty.tap", {}, "no blocks in the tape: nothing to convert\r\n"},
        {"empty.tzx", {}, "error in .tzx file format: no ZXTape! signature\r\n"},
        {"text.tzx", {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20, 0x30, 1, 'x'},
         "no blocks in the tape: nothing to convert\r\n"},
        {"a.zxp", test::TapBlock(0xFF, {0xAA}), "Normal conversion reads .tap and .tzx files only\r\n"},
        {"a.sna", Bytes(49179, 0), "Normal conversion reads .tap and .tzx files only\r\n"},
    };
    for (const Case& c : cases) {
        auto o = Convert(c.bytes, c.name, s);
        EXPECT_EQ(o.code, -5) << c.name;
        EXPECT_EQ(o.msgs.ErrorText, c.message) << c.name;
        EXPECT_TRUE(o.wav.empty()) << c.name;
    }
}

TEST(NormalTap, WalkIsChosenByTheExtension) {
    const Bytes tap = test::TapBlock(0xFF, {0xAA});
    for (const char* name : {"a.tap", "a.TAP"}) EXPECT_EQ(Convert(tap, name).code, 0) << name;
    // The same bytes as a TZX lack its signature.
    auto tzx = Convert(tap, "a.tzx");
    EXPECT_EQ(tzx.code, -5);
    EXPECT_EQ(tzx.msgs.ErrorText, "error in .tzx file format: no ZXTape! signature\r\n");
}

TEST(NormalTap, BadBlocksStopWithTheFormatError) {
    const Bytes good = test::TapBlock(0xFF, {1, 2, 3});
    Bytes pastEnd = test::TapBlock(0xFF, Bytes(100, 7));
    pastEnd.resize(50);  // the stated length runs past the end of the file
    struct Case { const char* what; Bytes tape; };
    const Case cases[] = {
        {"flag 0x80", Cat({good, test::TapBlock(0x80, {1})})},
        {"length past the end", Cat({good, pastEnd})},
        {"empty block", Cat({good, Bytes{0, 0}})},
        {"one stray byte", Cat({good, Bytes{5}})},
    };
    for (const auto& c : cases) {
        // The walk: the blocks before stay in a valid WAV.
        ConversionSettings s = test::PlainSettings();
        AudioSink sink(s);
        Outcome o;
        ASSERT_EQ(sink.Open(OutputTarget::Memory(o.wav)), 0);
        o.code = EncodeTapNormal(sink, o.msgs, c.tape.data(), c.tape.size());
        ASSERT_EQ(sink.Close(), 0);
        EXPECT_EQ(o.code, -5) << c.what;
        EXPECT_EQ(o.msgs.ErrorText, "error .tap file format\r\n") << c.what;
        const double first = 1610 * 2 * kPilotPulse + kSync1Pulse + kSync2Pulse +
                             BitSamples(Bytes(good.begin() + 2, good.end())) + PauseSamples(1000);
        EXPECT_NEAR(static_cast<double>(test::U32At(o.wav, 40)), first, 1.0) << c.what;
        // The conversion: the reader refuses the file first, with its message, and nothing is written.
        auto refused = Convert(c.tape, "bad.tap");
        EXPECT_EQ(refused.code, -5) << c.what;
        EXPECT_EQ(refused.msgs.ErrorText, "format error in .tap file format\r\n") << c.what;
        EXPECT_TRUE(refused.wav.empty()) << c.what;
    }
}

TEST(NormalTap, InputAndOutputFailures) {
    ConversionSettings s = test::PlainSettings();
    s.SampleRate = 48000;
    AudioSink sink(s);
    Messages msgs;
    EXPECT_EQ(ConvertNormal(sink, msgs, "/nonexistent/x.tap", "/tmp/unused.wav"), -1);
    EXPECT_EQ(msgs.ErrorText, "error opening input file\r\n");

    test::TempDir dir;
    test::WriteFile(dir / "ok.tap", test::TapBlock(0xFF, {1}));
    EXPECT_EQ(ConvertNormal(sink, msgs, dir / "ok.tap", dir / "missing/out.wav"), -4);
    EXPECT_EQ(msgs.ErrorText, "error opening output file\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(s.SampleRate, 48000);  // the user's rate is back after a failure

    EXPECT_EQ(ConvertNormal(sink, msgs, dir / "ok.tap", dir / "out.wav"), 0);
    EXPECT_EQ(s.SampleRate, 48000);
    EXPECT_EQ(test::U32At(test::ReadFile(dir / "out.wav"), 24), 44100u);
}

TEST(NormalTap, HalvedRateIsNotAppliedToRomTiming) {
    ConversionSettings s = test::PlainSettings();
    s.RateDivisor = 2;
    auto o = Convert(test::TapBlock(0xFF, {1}), "d.tap", s);
    ASSERT_EQ(o.code, 0);
    EXPECT_EQ(test::U32At(o.wav, 24), 44100u);  // header rate matches the pulse lengths
    EXPECT_EQ(s.RateDivisor, 2);
}

TEST(StandardTiming, ToneAndPauseLevels) {
    ConversionSettings s = test::PlainSettings();
    Bytes wav;
    AudioSink sink(s);
    ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    EmitTone(sink, 10.0, 5);  // one half pulse, two cycles
    EXPECT_EQ(sink.DataBytes(), 50u);
    EXPECT_LT(sink.Amplitude, 0);
    EmitPause(sink, 10.0, 0);  // nothing at all, the level stays reversed
    EXPECT_EQ(sink.DataBytes(), 50u);
    EXPECT_LT(sink.Amplitude, 0);
    EmitPause(sink, 10.0, 1000);  // a half pulse first puts the level back
    EXPECT_GT(sink.Amplitude, 0);
    EXPECT_NEAR(sink.DataBytes(), 50 + 10 + 20 + 88 * 500, 1.0);
    sink.Close();
    // The pause settles at amplitude 1: sample values -1..1, not silence and not loud.
    auto v = test::Samples8(wav);
    for (size_t i = v.size() - 500; i < v.size(); ++i) EXPECT_LE(std::abs(v[i]), 1);
}

TEST(StandardTiming, DirectRecordingKeepsEdges) {
    ConversionSettings s = test::PlainSettings();
    Bytes wav;
    AudioSink sink(s);
    ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    const uint8_t bits[] = {0x0F, 0x0F};  // 0000 1111 0000 1111
    EmitDirectRecording(sink, 79, bits, 2);
    EXPECT_NEAR(sink.DataBytes(), 4 * 4 * 79 * 0.0126, 1.0);  // two cycles of 3.9816 + 3.9816
    const uint8_t flat[] = {0xFF, 0xFF};
    const uint32_t before = sink.DataBytes();
    EmitDirectRecording(sink, 79, flat, 2);  // only first-level samples: no cycle
    EXPECT_EQ(sink.DataBytes(), before);
    sink.Close();
}
