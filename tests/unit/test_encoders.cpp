// Signal of the fast data encoders and of the ROM-speed loader blocks, read
// back as run lengths from an 8-bit square-wave WAV written to memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "settings/techniques.h"
#include "testutil.h"
#include "zxwav/zxwav.h"

namespace vemo {
namespace {

ConversionSettings SquareSettings(int rate, int code) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = 2;
    s.Muestras = static_cast<uint8_t>(code);
    s.SampleRate = rate;
    s.WaveForm = 0;
    s.Stereo16 = false;
    s.Final = 0;
    s.Polarity = 1;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    return s;
}

// (low, high) lengths of every cycle in an 8-bit mono WAV image.
std::vector<std::pair<int, int>> Cycles(const std::vector<uint8_t>& wav) {
    std::vector<std::pair<int, int>> out;
    size_t i = 44;
    while (i < wav.size()) {
        int lo = 0, hi = 0;
        while (i < wav.size() && wav[i] < 128) ++lo, ++i;
        while (i < wav.size() && wav[i] >= 128) ++hi, ++i;
        out.emplace_back(lo, hi);
    }
    return out;
}

std::vector<std::pair<int, int>> Encode(ConversionSettings& s, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    EXPECT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    EXPECT_EQ(EncodeDataBlock(sink, EncodingFor(s), data.data(), 0x8000, static_cast<uint16_t>(data.size())),
              0);
    sink.Close();
    return Cycles(wav);
}

using Cyc = std::pair<int, int>;

TEST(FskEncoder, BlockOfZeroAndFFAtCode12) {
    ConversionSettings s = SquareSettings(44100, 12);
    const auto c = Encode(s, {0x00, 0xFF});
    std::vector<Cyc> expected(305, Cyc{8, 8});
    expected.push_back({8, 8});                              // the last leader cycle
    expected.push_back({4, 2});                              // sync
    expected.push_back({4, 2});                              // start cycle
    for (int i = 0; i < 8; ++i) expected.push_back({2, 2});  // checksum FF: 1 bits, cycle 4
    for (int i = 0; i < 8; ++i) expected.push_back({1, 1});  // 00: cycle 2
    for (int i = 0; i < 8; ++i) expected.push_back({2, 2});  // FF
    for (int n : {8, 16, 24, 32, 40, 32}) expected.push_back({n / 2, n - n / 2});
    EXPECT_EQ(c, expected);
}

TEST(FskEncoder, CycleLengthsPerCode) {
    struct Case {
        int code, zero, one;
    } cases[] = {{10, 2, 3}, {12, 2, 4},  {16, 3, 5},  {20, 4, 6},
                 {24, 4, 8}, {28, 4, 10}, {32, 5, 11}, {14, 2, 4}};
    for (const Case& k : cases) {
        ConversionSettings s = SquareSettings(48000, k.code);
        const auto c = Encode(s, {0x80});  // checksum 80, then 80: 1 then seven 0 bits, twice
        ASSERT_GT(c.size(), 308u + 16);
        for (int rep = 0; rep < 2; ++rep) {
            const size_t base = 308 + 8 * static_cast<size_t>(rep);
            EXPECT_EQ(c[base].first + c[base].second, k.one) << "code " << k.code;
            EXPECT_EQ(c[base].first, k.one / 2);
            for (size_t j = 1; j < 8; ++j)
                EXPECT_EQ(c[base + j].first + c[base + j].second, k.zero) << "code " << k.code;
        }
    }
}

TEST(FskEncoder, SbbModeLengthensTheLeaderAndSawLeaderIsSquare) {
    ConversionSettings s = SquareSettings(44100, 16);
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    BlockEncoding enc = EncodingFor(s);
    enc.sbbMode = true;
    const uint8_t data[1] = {0x55};
    EncodeDataBlock(sink, enc, data, 0x4000, 1);
    sink.Close();
    const auto c = Cycles(wav);
    int leader = 0;
    while (c[static_cast<size_t>(leader)] == Cyc{8, 8}) ++leader;
    EXPECT_EQ(leader, 1306);

    // Saw: the leader and sync are square, the data cycles keep the saw shape.
    s.WaveForm = 1;
    std::vector<uint8_t> saw;
    AudioSink sink2(s);
    ASSERT_EQ(sink2.Open(OutputTarget::Memory(saw)), 0);
    EncodeDataBlock(sink2, EncodingFor(s), data, 0x4000, 1);
    sink2.Close();
    EXPECT_EQ(saw[44], 128 - 113);               // square low level
    EXPECT_EQ(saw[44 + 8], 128 + 113);           // square high level
    EXPECT_EQ(s.WaveForm, 1);                    // restored
    const size_t data0 = 44 + 306 * 16 + 6 + 6;  // leader, sync, start cycle
    bool notSquare = false;
    for (size_t i = data0; i < data0 + 16; ++i) notSquare |= saw[i] != 15 && saw[i] != 241;
    EXPECT_TRUE(notSquare);
}

TEST(FskEncoder, UnbuiltTechniqueWritesNothing) {
    ConversionSettings s = SquareSettings(44100, 12);
    int unbuilt = -1;
    for (int m = kHiSpeedMethodCount - 1; m >= 0; --m)
        if (!TechniqueOf(m).encode) unbuilt = m;
    if (unbuilt < 0) GTEST_SKIP() << "every technique is built";
    s.Method = static_cast<uint8_t>(unbuilt);
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    const uint8_t d[1] = {1};
    EXPECT_EQ(EncodeDataBlock(sink, EncodingFor(s), d, 0x8000, 1), Code(Result::TechniqueNotBuilt));
    EXPECT_EQ(sink.DataBytes(), 0u);
    sink.Close();
}

// The data cycles after the leader and sync (306 cycles of 8 + 8, then 4 + 2).
std::vector<Cyc> DataCycles(int method, int code, int rate, const std::vector<uint8_t>& data) {
    ConversionSettings s = SquareSettings(rate, code);
    s.Method = static_cast<uint8_t>(method);
    auto c = Encode(s, data);
    EXPECT_GE(c.size(), 307u);
    c.erase(c.begin(), c.begin() + 307);
    return c;
}

// ROM: the high pulse carries the bit; at 2.5 samples per bit the low half is
// one sample throughout, at other codes whole cycles of 2 and 4 samples.
TEST(RomEncoder, CyclesPerCode) {
    struct Case {
        int code;
        std::vector<Cyc> start;
        Cyc zero, one;
    } cases[] = {
        {10, {{2, 2}, {2, 2}, {1, 2}}, {1, 1}, {1, 2}},
        {12, {{2, 2}, {2, 2}, {2, 2}}, {1, 1}, {2, 2}},
        {14, {{2, 2}, {2, 2}, {2, 2}}, {1, 1}, {2, 2}},  // not offered: read as 12
    };
    for (const Case& k : cases)
        for (int rate : {44100, 48000}) {
            std::vector<Cyc> expected = k.start;
            for (int b = 7; b >= 0; --b) expected.push_back(((0xA5 >> b) & 1) ? k.one : k.zero);
            for (int n : {8, 8, 16}) expected.push_back({n / 2, n - n / 2});
            EXPECT_EQ(DataCycles(0, k.code, rate, {0xA5}), expected) << "code " << k.code << " " << rate;
        }
}

// Fi: every bit a cycle of the same length; a 1 has the longer half first.
TEST(FiEncoder, CyclesPerCode) {
    struct Case {
        int code, p, q;
    } cases[] = {{12, 2, 1}, {16, 3, 1}, {20, 3, 2}, {24, 4, 2}, {28, 5, 2}, {32, 5, 3}, {14, 4, 2}};
    for (const Case& k : cases) {
        std::vector<Cyc> expected = {{2, 3}};  // start cycle
        for (uint8_t byte : {uint8_t{0x5A ^ 0xC3}, uint8_t{0x5A}, uint8_t{0xC3}})  // checksum first
            for (int b = 7; b >= 0; --b) expected.push_back(((byte >> b) & 1) ? Cyc{k.p, k.q} : Cyc{k.q, k.p});
        for (int n : {12, 14, 16, 20, 24, 32, 40}) expected.push_back({n / 2, n - n / 2});
        EXPECT_EQ(DataCycles(8, k.code, 48000, {0x5A, 0xC3}), expected) << "code " << k.code;
    }
}

// Fi Quadruple: a cycle per two bits from the byte's top, 0 = (a, b), 1 = (b, a),
// 2 = (c, d), 3 = (d, c); a start cycle the routine skips, no checksum.
TEST(FiQuadEncoder, CyclesPerCode) {
    struct Case {
        int code, a, b, c, d;
    } cases[] = {{14, 2, 4, 3, 5}, {12, 2, 3, 3, 4}};
    for (const Case& k : cases) {
        const Cyc s0{k.a, k.b}, s1{k.b, k.a}, s2{k.c, k.d}, s3{k.d, k.c};
        // $1B: symbols 0 1 2 3; $E4: 3 2 1 0.
        const std::vector<Cyc> expected = {{3, 2}, s0, s1, s2, s3, s3, s2, s1, s0, {4, 4}, {8, 8}, {12, 12}};
        EXPECT_EQ(DataCycles(9, k.code, 44100, {0x1B, 0xE4}), expected) << "code " << k.code;
    }
}

// Milks: the start cycle, the six-byte header (a block at $8000 of one byte:
// 80 00 01 00 81, then the data's XOR, the byte itself) in cycles (s+2, s+2),
// the data in the code's cycles, and the end: the last cycle once more, then
// cycles 8 and 16.
TEST(MilksEncoder, HeaderThenDataCycles) {
    const std::vector<Cyc> s = {{2, 2}, {3, 3}, {4, 4}, {5, 5}};  // header symbols 0..3
    const std::vector<Cyc> header = {s[2], s[0], s[0], s[0], s[0], s[0], s[0], s[0], s[0], s[0], s[0], s[1],
                                     s[0], s[0], s[0], s[0], s[2], s[0], s[0], s[1], s[0], s[1], s[2], s[3]};
    std::vector<Cyc> expected = {{3, 3}};
    expected.insert(expected.end(), header.begin(), header.end());
    // $1B: symbols 0 1 2 3, at 3.5 samples per bit the header's cycles.
    expected.insert(expected.end(), {s[0], s[1], s[2], s[3], s[3], {4, 4}, {8, 8}});
    EXPECT_EQ(DataCycles(1, 14, 44100, {0x1B}), expected);
    const MilksHeader h = MilksHeaderOf(std::vector<uint8_t>{0x1B}.data(), 0x8000, 1);
    EXPECT_EQ(h.bytes, (std::array<uint8_t, 6>{0x80, 0x00, 0x01, 0x00, 0x81, 0x1B}));
}

// Whole pages rounded up and the low byte of length - 1: 256 bytes are one
// page ending at $FF, 257 two pages ending at $00.
TEST(MilksEncoder, HeaderLengthFields) {
    const std::vector<uint8_t> data(300, 0x5A);
    struct Case {
        uint16_t address, length;
        uint8_t pages, last;
    } cases[] = {{0x4000, 256, 1, 0xFF}, {0x5DC0, 257, 2, 0x00}, {0xC000, 300, 2, 0x2B}};
    for (const Case& c : cases) {
        const MilksHeader h = MilksHeaderOf(data.data(), c.address, c.length);
        EXPECT_EQ(h.bytes[0], c.address >> 8);
        EXPECT_EQ(h.bytes[1], c.address & 0xFF);
        EXPECT_EQ(h.bytes[2], c.pages) << c.length;
        EXPECT_EQ(h.bytes[3], c.last) << c.length;
        EXPECT_EQ(h.bytes[4], h.bytes[0] ^ h.bytes[1] ^ h.bytes[2] ^ h.bytes[3]);
        EXPECT_EQ(h.bytes[5], XorChecksum(data.data(), c.length));
    }
}

// The data cycles of each code's symbols 0..3 (the high half carries the
// symbol; at 1.75, 2.25 and 2.5 samples per bit its shortest length is 3).
TEST(MilksEncoder, DataCyclesPerCode) {
    struct Case {
        int code;
        std::array<Cyc, 4> cyc;
    } cases[] = {{7, {{{1, 2}, {1, 3}, {1, 4}, {1, 1}}}},
                 {9, {{{2, 2}, {2, 3}, {2, 4}, {2, 1}}}},
                 {10, {{{2, 2}, {3, 3}, {4, 4}, {1, 1}}}},
                 {11, {{{2, 2}, {2, 3}, {2, 4}, {2, 5}}}},
                 {14, {{{2, 2}, {3, 3}, {4, 4}, {5, 5}}}}};
    for (const Case& k : cases) {
        const std::vector<Cyc> c = DataCycles(1, k.code, 48000, {0x1B});
        ASSERT_EQ(c.size(), 1u + 24 + 4 + 3);
        EXPECT_EQ(std::vector<Cyc>(c.begin() + 25, c.begin() + 29),
                  std::vector<Cyc>(k.cyc.begin(), k.cyc.end()))
            << "code " << k.code;
    }
}

TEST(XorChecksumTest, XorOfTheBytes) {
    const uint8_t d[] = {0x12, 0x34, 0x56, 0xFF};
    EXPECT_EQ(XorChecksum(d, 4), 0x12 ^ 0x34 ^ 0x56 ^ 0xFF);
    EXPECT_EQ(XorChecksum(d, 0), 0);
}

// ---- ROM-speed loader blocks ----

TEST(LoaderBlock, AcceleratedCycleLengthsAndChecksum) {
    struct Case {
        int rate, divisor, pilot, one, zero;
    } cases[] = {{44100, 1, 48, 36, 16}, {48000, 1, 52, 40, 16}, {44100, 2, 24, 18, 8}};
    for (const Case& k : cases) {
        ConversionSettings s = SquareSettings(k.rate, 12);
        s.RateDivisor = k.divisor;
        s.Accelerate = true;
        s.WaveForm = 1;  // the user's Saw does not shape accelerated loader blocks
        std::vector<uint8_t> wav;
        AudioSink sink(s);
        ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
        uint8_t block[3] = {0xFF, 0x80, 0x00};  // flag, payload, checksum slot (wrong on purpose)
        EncodeLoaderBlock(sink, block, 3);
        EXPECT_EQ(block[2], 0xFF ^ 0x80);
        EXPECT_GT(sink.LoaderDuration, 0.0);
        sink.Close();
        EXPECT_EQ(s.WaveForm, 1);
        const auto c = Cycles(wav);
        ASSERT_EQ(c.size(), 1255u + 1 + 24 + 25);
        EXPECT_EQ(c[0].first + c[0].second, k.pilot);
        EXPECT_EQ(c[1256].first + c[1256].second, k.one);           // flag FF: first bit 1
        EXPECT_EQ(c[1256 + 9].first + c[1256 + 9].second, k.zero);  // 80: second bit 0
        EXPECT_EQ(wav[44], 128 - 113);                              // square, not saw
    }
}

TEST(LoaderBlock, StandardHeaderBlockFadesInAndOut) {
    ConversionSettings s = SquareSettings(44100, 12);
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    std::vector<uint8_t> block(19, 0x41);
    block[0] = 0x00;
    EncodeLoaderBlock(sink, block.data(), 19);
    sink.Close();
    size_t ones = 0;
    for (uint8_t b : block) ones += static_cast<size_t>(__builtin_popcount(b));
    const size_t bits = 19 * 8;
    EXPECT_EQ(wav.size() - 44, 2499u * 55 + 18 + ones * 43 + (bits - ones) * 22 + 16 * 22);
    auto flat = [&](size_t cycle) {
        for (size_t i = 0; i < 55; ++i)
            if (wav[44 + cycle * 55 + i] != 128) return false;
        return true;
    };
    EXPECT_TRUE(flat(0) && flat(1) && flat(2));  // amplitudes 0, 0, 0
    EXPECT_FALSE(flat(3));                       // amplitude 1
    auto peak = [&](size_t from, size_t n) {
        int p = 0;
        for (size_t i = from; i < from + n; ++i) p = std::max(p, std::abs(wav[44 + i] - 128));
        return p;
    };
    EXPECT_LT(peak(10 * 55, 55), peak(100 * 55, 55));
    EXPECT_GE(peak(100 * 55, 55), 118);  // full amplitude after the fade-in
    const size_t end = wav.size() - 44;
    EXPECT_LT(peak(end - 22, 22), 50);  // the last tail cycle has faded
}

}  // namespace
}  // namespace vemo
