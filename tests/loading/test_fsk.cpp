// FSK tapes loaded by the emulated Spectrum: the ROM reads the BASIC loader,
// the routine the FSK blocks. Every code and both rates once, the other
// options rotating; the exits; a flipped bit. The full product is slow_fsk.
#include <gtest/gtest.h>

#include "fsk_fixtures.h"
#include "loadutil.h"

namespace vemo::test {
namespace {

class FskLoad : public ::testing::TestWithParam<FskCase> {};

TEST_P(FskLoad, CodeOnlyJumpsToItsStart) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    FskProgram p = CodeOnly(2048);
    const check::Signal sig = ConvertFsk(p, GetParam());
    const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 32768));
    EXPECT_TRUE(o.ok) << Describe(GetParam()) << ": " << check::Summary(o);
    EXPECT_EQ(o.exit, check::Exit::kReachedStart);
}

TEST_P(FskLoad, InvertedEarStillLoads) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    FskProgram p = CodeOnly(1024);
    FskCase c = GetParam();
    c.polarity = -c.polarity;  // written one way, seen the other
    ConversionSettings s = FskSettings(c);
    const check::Signal sig = ConvertFsk(p, c);
    check::Signal flipped = sig;
    flipped.initialLevel = !flipped.initialLevel;
    const check::Outcome o = check::CheckLoaderSignal(flipped, Expect(p, 32768));
    EXPECT_TRUE(o.ok) << Describe(c) << " inverted: " << check::Summary(o);
}

std::vector<FskCase> Rotation() {
    std::vector<FskCase> v;
    int k = 0;
    for (int code : {32, 28, 24, 20, 16, 12, 10})
        for (int rate : {44100, 48000}) {
            FskCase c;
            c.code = code;
            c.rate = rate;
            c.polarity = k % 2 ? -1 : 1;
            c.wave = (k / 2) % 2 ? 2 : 0;
            c.stereo16 = (k / 3) % 2;
            c.accelerate = (k / 4) % 2;
            c.scheme = static_cast<uint8_t>(1 + k % 2);
            v.push_back(c);
            ++k;
        }
    return v;
}

INSTANTIATE_TEST_SUITE_P(EveryCode, FskLoad, ::testing::ValuesIn(Rotation()),
                         [](const ::testing::TestParamInfo<FskCase>& i) {
                             return "c" + std::to_string(i.param.code) + "_" + std::to_string(i.param.rate) +
                                    "_s" + std::to_string(i.param.scheme);
                         });

// Many blocks: the one-block image brings the editor's system variables,
// over which the BASIC tail's jump does not happen (see the notes).
TEST(FskLoadExits, BasicLoaderScreenAndCodeRunTheBasicLine) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (uint8_t scheme : {uint8_t{2}}) {
        FskProgram p = BasicScreenCode();
        FskCase c;
        c.scheme = scheme;
        c.code = 20;
        const check::Signal sig = ConvertFsk(p, c);
        // The last RET (call sequence, or the one-block exit's jump) enters
        // the BASIC tail, which points BASIC at the program and returns
        // through USR; BASIC then runs line 10, whose own CLEAR and USR take
        // the machine to the code.
        const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 32768));
        EXPECT_TRUE(o.ok) << "scheme " << int{scheme} << ": " << check::Summary(o);
        EXPECT_EQ(o.exit, check::Exit::kReachedStart);
        ASSERT_EQ(o.memory.size(), 65536u);
        auto word = [&](int a) {
            return o.memory[static_cast<size_t>(a)] | o.memory[static_cast<size_t>(a + 1)] << 8;
        };
        const int len = p.program.Blocks[0].Length;
        EXPECT_EQ(word(23621), 10);           // PPC: line 10 runs
        EXPECT_EQ(word(23627), 23755 + len);  // VARS
        EXPECT_EQ(word(23730), 32767);        // RAMTOP: the program's own CLEAR
    }
}

TEST(FskLoadExits, SevenBlocksWithTheCheckingExit) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    FskProgram p = SevenBlocks();
    FskCase c;
    c.scheme = 2;
    c.check = true;
    c.code = 12;
    const check::Signal sig = ConvertFsk(p, c);
    const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 33000 + 1200 * 6));
    EXPECT_TRUE(o.ok) << check::Summary(o);
    EXPECT_EQ(o.blocksLoaded, 7);
}

// Lengthens one cycle in the middle of the last data block by six samples:
// at code 32 a 0 (5 samples) becomes a 1 (11 samples).
check::Signal FlipOneBit(check::Signal sig, int rate) {
    const uint64_t delta = 6ull * 3500000 / static_cast<uint64_t>(rate);
    size_t k = sig.edges.size() * 3 / 4;
    // Find a short cycle: two half-periods of at most 3 samples each.
    const uint64_t shortHalf = 3ull * 3500000 / static_cast<uint64_t>(rate) + 10;
    while (k + 2 < sig.edges.size() &&
           !(sig.edges[k] - sig.edges[k - 1] <= shortHalf && sig.edges[k + 1] - sig.edges[k] <= shortHalf))
        ++k;
    for (size_t j = k; j < sig.edges.size(); ++j) sig.edges[j] += delta;
    sig.end += delta;
    return sig;
}

TEST(FskLoadExits, FlippedBitEndsInTapeLoadingError) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int rate : {44100, 48000}) {
        FskProgram p = CodeOnly(3000);
        FskCase c;
        c.code = 32;
        c.rate = rate;
        c.scheme = 2;
        c.check = true;
        const check::Signal sig = ConvertFsk(p, c);
        const check::Outcome good = check::CheckLoaderSignal(sig, Expect(p, 32768));
        EXPECT_TRUE(good.ok) << check::Summary(good);  // RET Z on the intact block
        const check::Outcome bad = check::CheckLoaderSignal(FlipOneBit(sig, rate), Expect(p, 32768));
        EXPECT_EQ(bad.exit, check::Exit::kErrorReport) << check::Summary(bad);
        EXPECT_EQ(bad.errorCode, 0x1A);
        // Without the check the same damage goes unnoticed.
        c.check = false;
        FskProgram q = CodeOnly(3000);
        const check::Outcome silent =
            check::CheckLoaderSignal(FlipOneBit(ConvertFsk(q, c), rate), Expect(q, 32768));
        EXPECT_EQ(silent.exit, check::Exit::kReachedStart) << check::Summary(silent);
        EXPECT_FALSE(silent.ok);  // one byte differs
    }
}

}  // namespace
}  // namespace vemo::test
