// The AudioSink and its pulse generators: headers, sample formats, every wave
// form of both integer generators, the smooth generators' fractional lengths.
// Expected sample values were worked out by hand from the shape formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "testutil.h"
#include "wavutil.h"

using namespace vemo;
using test::PlainSettings;

namespace {

// Runs body on an open sink writing into memory; returns the samples (8-bit mono).
template <typename F>
std::vector<int> Render(const ConversionSettings& s, F body, std::vector<uint8_t>* image = nullptr, bool tzx = false) {
    // The whole output, header included, builds up in this vector; the image handed back through
    // image is copied from it only after Close, so it holds the final header.
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    OutputTarget target = OutputTarget::Memory(wav);
    target.tzx = tzx;
    // Open and Close return 0 on success; EXPECT rather than ASSERT lets the body and the sample
    // decoding still run after a failure.
    EXPECT_EQ(sink.Open(target), 0);
    body(sink);
    EXPECT_EQ(sink.Close(), 0);
    if (image) *image = wav;
    return test::Samples8(wav);
}

}  // namespace

TEST(Sink, SquareCycleInEveryOutputFormat) {
    ConversionSettings s = PlainSettings();
    // 8-bit, both polarities.
    std::vector<uint8_t> wav;
    // With the default polarity the low half comes first: 15 is 128 - 113 and 241 is 128 + 113,
    // the unsigned 8-bit form of the -113/+113 levels.
    Render(s, [](AudioSink& k) { k.EmitCycle(4, 4); }, &wav);
    // Offset 44 skips the WAV header; comparing up to end() also proves no final tone follows
    // these eight samples.
    EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.end()),
              (std::vector<uint8_t>{15, 15, 15, 15, 241, 241, 241, 241}));
    // Polarity -1 swaps the halves, so the high level leads.
    s.Polarity = -1;
    Render(s, [](AudioSink& k) { k.EmitCycle(4, 4); }, &wav);
    EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.end()),
              (std::vector<uint8_t>{241, 241, 241, 241, 15, 15, 15, 15}));

    // 16-bit stereo with the right channel reversed: a positive value is a negative sample.
    s = PlainSettings();
    s.Stereo16 = true;
    s.RightPolarity = -1;
    Render(s, [](AudioSink& k) { k.EmitCycle(4, 4); }, &wav);
    // Eight frames of two 16-bit channels make 8 * 4 bytes, and 96000 bytes of final tone follow
    // them.
    ASSERT_EQ(wav.size(), 44u + 8 * 4 + 96000);  // the final tone is due in stereo
    for (int i = 0; i < 8; ++i) {
        const int16_t left = static_cast<int16_t>(test::U16At(wav, 44 + 4 * i));
        const int16_t right = static_cast<int16_t>(test::U16At(wav, 46 + 4 * i));
        // 28928 is 113 * 256, the 8-bit level scaled to 16 bits; the left channel is positive for
        // the first four frames.
        EXPECT_EQ(left, i < 4 ? 28928 : -28928);
        EXPECT_EQ(right, -left);
    }

    // TZX: one bit per sample, first sample in the top bit.
    s = PlainSettings();
    // In TZX the 71-byte header and one data byte give 72 bytes: the four low samples are 0 bits
    // and the four high ones 1 bits, so 0x0F.
    Render(s, [](AudioSink& k) { k.EmitCycle(4, 4); }, &wav, true);
    ASSERT_EQ(wav.size(), 72u);
    EXPECT_EQ(wav[71], 0x0F);
    // Bytes 68..70 hold the data length little-endian, here 1.
    EXPECT_EQ(wav[68], 1);  // 24-bit data length
    EXPECT_EQ(wav[69], 0);
}

TEST(Sink, EveryWaveFormOfBothIntegerGenerators) {
    struct Case {
        int wave;
        std::vector<int> cycle35;  // EmitCycle(3, 5)
        std::vector<int> length7;  // EmitCycleOfLength(7)
    };
    // Each row gives a wave form number with its 3 low + 5 high samples and its 7-sample cycle;
    // most forms split 7 as 3 low then 4 high, but wave 6 gives 1 low then 6 high.
    const Case cases[] = {
        {0, {-113, -113, -113, 113, 113, 113, 113, 113}, {-113, -113, -113, 113, 113, 113, 113}},
        {1, {-113, -105, -97, 113, 105, 97, 89, 81}, {-114, -76, -38, 0, 38, 76, 114}},
        {2, {-85, -117, -43, 27, 92, 119, 107, 57}, {-64, -108, -74, 0, 74, 108, 64}},
        {3, {-37, -37, -37, 22, 22, 22, 22, 22}, {-37, -37, -37, 28, 28, 28, 28}},
        {4, {-65, -65, -65, 50, 50, 50, 50, 50}, {-65, -65, -65, 56, 56, 56, 56}},
        {5, {-45, -70, -32, 16, 44, 54, 47, 23}, {-45, -70, -32, 22, 55, 58, 31}},
        {6, {-113, -113, -113, 113, 113, 113, 113, 113}, {-113, 113, 113, 113, 113, 113, 113}},
    };
    for (const auto& c : cases) {
        ConversionSettings s = PlainSettings();
        s.WaveForm = static_cast<uint8_t>(c.wave);
        EXPECT_EQ(Render(s, [](AudioSink& k) { k.EmitCycle(3, 5); }), c.cycle35) << "wave " << c.wave;
        EXPECT_EQ(Render(s, [](AudioSink& k) { k.EmitCycleOfLength(7); }), c.length7) << "wave " << c.wave;
    }
}

TEST(Sink, LengthsScaleWithTheRateDivisorAndOddCyclesSplitLowFirst) {
    ConversionSettings s = PlainSettings();
    // RateDivisor 2 halves each length, so EmitCycle(8, 8) writes 4 + 4 samples.
    s.RateDivisor = 2;
    EXPECT_EQ(Render(s, [](AudioSink& k) { k.EmitCycle(8, 8); }), (std::vector<int>{-113, -113, -113, -113, 113, 113, 113, 113}));
    s.RateDivisor = 1;
    // An odd length puts the shorter half first: 5 becomes 2 low and 3 high.
    EXPECT_EQ(Render(s, [](AudioSink& k) { k.EmitCycleOfLength(5); }), (std::vector<int>{-113, -113, 113, 113, 113}));
    s.WaveForm = 6;
    // Wave 6 keeps its one-sample low half: 4 becomes 1 low and 3 high.
    EXPECT_EQ(Render(s, [](AudioSink& k) { k.EmitCycleOfLength(4); }), (std::vector<int>{-113, 113, 113, 113}));
    s.WaveForm = 3;
    // Wave 3's levels follow the halves' lengths so their sums cancel: 4 * -28 = -112 against 2 *
    // 56 = 112, as 3 * -37 and 5 * 22 nearly do in the table above.
    EXPECT_EQ(Render(s, [](AudioSink& k) { k.EmitCycle(4, 2); }), (std::vector<int>{-28, -28, -28, -28, 56, 56}));
}

TEST(Sink, SawEndsAreHeldInsideTheSampleRange) {
    // The Saw ramp reaches +/-128 at lengths 22..25; +128 must not wrap to the other extreme.
    ConversionSettings s = PlainSettings();
    s.WaveForm = 1;
    std::vector<uint8_t> wav;
    Render(s, [](AudioSink& k) { k.EmitCycleOfLength(22); }, &wav);
    // -128 maps to byte 0; the +128 end must come out as 255, not wrap to 0.
    EXPECT_EQ(wav[44], 0);
    EXPECT_EQ(wav.back(), 255);
    s.Stereo16 = true;
    s.Final = 0;
    Render(s, [](AudioSink& k) { k.EmitCycleOfLength(23); }, &wav);
    // In 16 bits the ramp's -128 end would be 32768 after scaling and negation, one past the int16
    // range, so it is held at 32767.
    EXPECT_EQ(static_cast<int16_t>(test::U16At(wav, 44)), 32767);   // -(-128*256)
    // Frames are 4 bytes, so the 23rd and last frame of the 23-sample cycle starts at 44 + 22 * 4.
    const size_t lastFrame = 44 + 22 * 4;
    EXPECT_EQ(static_cast<int16_t>(test::U16At(wav, lastFrame)), -32768);
}

TEST(Sink, LongCyclesAreWrittenWhole) {
    ConversionSettings s = PlainSettings();
    // 3000 + 5000 samples must all appear, with exactly 3000 at the low level.
    auto v = Render(s, [](AudioSink& k) { k.EmitCycle(3000, 5000); });
    ASSERT_EQ(v.size(), 8000u);
    EXPECT_EQ(std::count(v.begin(), v.end(), -113), 3000);
    auto smooth = Render(s, [](AudioSink& k) { k.EmitSmoothCycle(20000.0, 20000.0); });
    EXPECT_EQ(smooth.size(), 40000u);
}

TEST(Sink, SmoothCyclesCarryTheirFractionWithoutDrift) {
    ConversionSettings s = PlainSettings();
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    sink.Phase = 0.0;
    // Two halves of 27.3168 make 54.6336 samples: 28 + 27 = 55 are written and Phase keeps 55 -
    // 54.6336 = 0.3664 for the next cycle.
    sink.EmitSmoothCycle(27.3168, 27.3168);
    EXPECT_EQ(sink.DataBytes(), 55u);  // 28 + 27
    EXPECT_NEAR(sink.Phase, 0.3664, 1e-9);
    for (int i = 1; i < 1000; ++i) sink.EmitSmoothCycle(27.3168, 27.3168);
    // After 1000 cycles the count stays within one byte of 1000 * 54.6336, so the carried fraction
    // does not accumulate error.
    EXPECT_NEAR(sink.DataBytes(), 1000 * 54.6336, 1.0);
    sink.Close();
    // Negative lobe first, positive second, peaking near 0.962 x 115.
    auto v = test::Samples8(wav);
    // The first 28 samples are the negative lobe and samples 28..54 the positive one; no sample
    // passes 111.
    EXPECT_LT(*std::min_element(v.begin(), v.begin() + 28), -105);
    EXPECT_GT(*std::max_element(v.begin() + 28, v.begin() + 55), 105);
    EXPECT_LE(*std::max_element(v.begin(), v.end()), 111);
}

TEST(Sink, SmoothHalvesAlternate) {
    ConversionSettings s = PlainSettings();
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    sink.EmitSmoothHalf(10.0);
    // After each half Amplitude holds the sign of the half just written, so successive calls
    // alternate lobes.
    EXPECT_EQ(sink.Amplitude, -115.0);
    sink.EmitSmoothHalf(10.0);
    EXPECT_EQ(sink.Amplitude, 115.0);
    sink.Close();
    auto v = test::Samples8(wav);
    ASSERT_EQ(v.size(), 20u);
    EXPECT_LT(*std::min_element(v.begin(), v.begin() + 10), -90);
    // The second half never dips below zero.
    EXPECT_GE(*std::min_element(v.begin() + 10, v.end()), 0);
}

TEST(Sink, RootSineTable) {
    ConversionSettings s = PlainSettings();
    AudioSink sink(s);
    int table[121];
    // The buffer has room for 121 entries; a length of 8 fills nine of them.
    sink.BuildRootSineCycle(table, 8);
    // The first entry equals the length passed; the positive four values mirror the four negative
    // ones.
    EXPECT_EQ(std::vector<int>(table, table + 9), (std::vector<int>{8, -78, -118, -116, -71, 78, 118, 116, 71}));
}

TEST(Sink, WavHeaderAndFinalTone) {
    for (bool stereo : {false, true}) {
        ConversionSettings s = PlainSettings();
        s.Final = 1;
        s.Stereo16 = stereo;
        s.SampleRate = 48000;
        std::vector<uint8_t> wav;
        AudioSink sink(s);
        ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
        ASSERT_EQ(sink.Close(), 0);
        // Final 1 at 48000 Hz is half a second of tone: 24000 bytes mono, 96000 in 16-bit stereo
        // at 4 bytes per frame.
        const uint32_t data = stereo ? 96000 : 24000;
        ASSERT_EQ(wav.size(), 44 + data);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        // The RIFF size counts everything after its own field: the 36 header bytes past it plus
        // the data.
        EXPECT_EQ(test::U32At(wav, 4), data + 36);
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(test::U32At(wav, 16), 16u);
        EXPECT_EQ(test::U16At(wav, 20), 1);
        EXPECT_EQ(test::U16At(wav, 22), stereo ? 2 : 1);
        EXPECT_EQ(test::U32At(wav, 24), 48000u);
        // The byte rate is the sample rate times the block size: 48000 * 4 = 192000 in stereo.
        EXPECT_EQ(test::U32At(wav, 28), stereo ? 192000u : 48000u);
        EXPECT_EQ(test::U16At(wav, 32), stereo ? 4 : 1);
        EXPECT_EQ(test::U16At(wav, 34), stereo ? 16 : 8);
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        EXPECT_EQ(test::U32At(wav, 40), data);
        EXPECT_DOUBLE_EQ(sink.OutputDuration, 0.5);
    }
}

TEST(Sink, FinalToneOnlyWhenDue) {
    struct Case { int final; bool stereo; int method; bool tone; };
    // No tone only with Final 0, mono and method 12; Final 1, stereo output or method 13 each
    // bring one.
    const Case cases[] = {{0, false, 12, false}, {1, false, 2, true}, {0, true, 2, true}, {0, false, 13, true}};
    for (const auto& c : cases) {
        ConversionSettings s = PlainSettings();
        s.Final = static_cast<uint8_t>(c.final);
        s.Stereo16 = c.stereo;
        s.Method = static_cast<uint8_t>(c.method);
        std::vector<uint8_t> wav;
        AudioSink sink(s);
        ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
        sink.Close();
        // Any byte past the 44-byte header is tone, since nothing else was emitted.
        EXPECT_EQ(wav.size() > 44, c.tone) << c.final << c.stereo << c.method;
    }
}

TEST(Sink, TzxHeader) {
    struct Case { int rate; int tps; };
    for (Case c : {Case{44100, 79}, Case{48000, 73}}) {
        ConversionSettings s = PlainSettings();
        s.SampleRate = c.rate;
        s.Method = 5;
        s.Muestras = 11;
        std::vector<uint8_t> tzx;
        AudioSink sink(s);
        OutputTarget target = OutputTarget::Memory(tzx);
        target.tzx = true;
        ASSERT_EQ(sink.Open(target), 0);
        // Open alone writes the full 71-byte header: signature, version, a 50-byte text block and
        // the direct recording block's fields up to its 3-byte length.
        ASSERT_EQ(tzx.size(), 71u);
        EXPECT_EQ(std::string(tzx.begin(), tzx.begin() + 7), "ZXTape!");
        EXPECT_EQ(tzx[7], 0x1A);
        EXPECT_EQ(tzx[8], 1);
        EXPECT_EQ(tzx[9], 0x13);
        EXPECT_EQ(tzx[10], 0x30);
        EXPECT_EQ(tzx[11], 50);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tzx[12])), "Block from vemo encoding:05 s/b:11");
        EXPECT_EQ(tzx[62], 0x15);
        // The samples' T-state count depends on the rate: 79 at 44100 Hz, 73 at 48000 Hz.
        EXPECT_EQ(test::U16At(tzx, 63), c.tps);
        EXPECT_EQ(test::U16At(tzx, 65), 100);
        EXPECT_EQ(tzx[67], 8);
        sink.EmitCycle(8, 8);  // two bytes of bits
        sink.EmitCycle(1, 2);  // three samples wait in the accumulator: not written
        ASSERT_EQ(sink.Close(), 0);
        ASSERT_EQ(tzx.size(), 73u);
        EXPECT_EQ(tzx[68], 2);
        // The 16 samples give two whole bytes; the three pending samples of the second cycle never
        // reach the file, so the length is 2 and the total 73.
        EXPECT_EQ(tzx[71], 0x00);  // eight low samples make a byte of their own
        EXPECT_EQ(tzx[72], 0xFF);
        // The duration counts only the 16 samples written.
        EXPECT_DOUBLE_EQ(sink.OutputDuration, 16.0 / c.rate);
    }
}

TEST(Sink, UncreatableFileFailsToOpen) {
    ConversionSettings s = PlainSettings();
    AudioSink sink(s);
    EXPECT_EQ(sink.Open("/nonexistent/folder/out.wav"), Code(Result::CannotOpenOutput));
    // A failed Open leaves the sink closed.
    EXPECT_FALSE(sink.IsOpen());
}

TEST(Sink, AFullDiskIsNotReportedAsSuccess) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ConversionSettings s = PlainSettings();
    AudioSink sink(s);
    ASSERT_EQ(sink.Open("/dev/full"), 0);  // buffered: the failure shows on the way
    // 20000 cycles of 16 samples push enough data past the buffer for the write errors to surface
    // before or at Close.
    for (int i = 0; i < 20000; ++i) sink.EmitCycle(8, 8);
    EXPECT_NE(sink.Close(), 0);
}

// A signal longer than any tape stops at the limit and Close says so: the
// header then states exactly what was written, nothing wrapped.
TEST(Sink, ASignalPastItsLimitIsCutAndReported) {
    struct Case {
        bool tzx, stereo;
        uint64_t limit;  // data bytes
    };
    // A low rate keeps the limit of two hours small enough to reach here.
    const Case cases[] = {
        {false, false, 1000ull * kMaxSignalSeconds},
        {false, true, 4000ull * kMaxSignalSeconds},
        {true, false, 125ull * kMaxSignalSeconds},
    };
    for (const Case& c : cases) {
        ConversionSettings s = PlainSettings();
        s.SampleRate = 1000;
        s.Stereo16 = c.stereo;
        std::vector<uint8_t> file;
        AudioSink sink(s);
        OutputTarget target = OutputTarget::Memory(file);
        target.tzx = c.tzx;
        ASSERT_EQ(sink.Open(target), 0);
        // Each 500 + 500 cycle is one second at 1000 Hz, so in every case this works out to
        // kMaxSignalSeconds + 10 cycles, ten seconds past the limit.
        const uint64_t cycles = c.limit / (c.stereo ? 4 : 1) / 1000 * (c.tzx ? 8 : 1) + 10;
        for (uint64_t i = 0; i < cycles; ++i) sink.EmitCycle(500, 500);
        EXPECT_EQ(sink.Close(), Code(Result::OutputTooLong)) << c.tzx << c.stereo;
        ASSERT_NE(sink.Overflow(), nullptr);
        EXPECT_STREQ(sink.Overflow(), "signal longer than 2 hours");
        EXPECT_LE(sink.DataBytes(), c.limit);
        // The cut falls within the last 1000 (stereo 4000) bytes under the limit.
        EXPECT_GT(sink.DataBytes(), c.limit - 1000 * (c.stereo ? 4 : 1));
        if (c.tzx) {
            EXPECT_EQ(file.size(), 71 + sink.DataBytes());
            // The TZX header's 24-bit length is patched to the bytes actually kept.
            EXPECT_EQ(file[68] | file[69] << 8 | file[70] << 16, static_cast<int>(sink.DataBytes()));
        } else {
            EXPECT_EQ(file.size(), 44 + sink.DataBytes());
            EXPECT_EQ(test::U32At(file, 40), sink.DataBytes());
            // Both WAV size fields state the truncated data.
            EXPECT_EQ(test::U32At(file, 4), sink.DataBytes() + 36);
        }
        // The next file starts afresh.
        ASSERT_EQ(sink.Open(OutputTarget::Memory(file)), 0);
        sink.EmitCycle(4, 4);
        EXPECT_EQ(sink.Close(), 0);
        EXPECT_EQ(sink.Overflow(), nullptr);
    }
}
