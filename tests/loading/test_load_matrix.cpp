// The load matrix on the emulated Spectrum: the ROM reads the BASIC loader,
// the routine the data blocks. One row per built technique, speed and rate
// (from the technique table), the other dimensions rotating: polarity,
// scheme, program, wave form, 16-bit output, accelerated loader, the checking
// exit. Then the exits of one technique in detail. The full product of the
// options is slow_load_matrix.
#include <gtest/gtest.h>

#include "load_matrix.h"
#include "loadutil.h"

namespace vemo::test {
namespace {

std::vector<LoadCase> Matrix() {
    std::vector<LoadCase> v;
    int k = 0;
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            LoadCase c;
            c.method = method;
            c.code = code;
            c.rate = rate;
            const std::vector<uint8_t> schemes = Schemes(method);
            c.scheme = schemes[static_cast<size_t>(k) % schemes.size()];
            c.program = kPrograms[k % 3];
            c.polarity = k % 4 >= 2 && LoadsInverted(c) ? -1 : 1;
            c.wave = (k / 2) % 2 ? 2 : 0;
            c.stereo16 = (k / 3) % 2;
            c.accelerate = (k / 4) % 2;
            c.check = c.scheme == kManyBlocks && TechniqueOf(method).checksum;
            v.push_back(c);
            ++k;
        }
    return v;
}

class LoadMatrix : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadMatrix, LoadsAndStartsTheProgram) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const LoadCase& c = GetParam();
    LoadProgram p = Make(c.program, c.scheme);
    const check::Signal sig = ConvertCase(p, c);
    const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, StartOf(c.program)));
    EXPECT_TRUE(o.ok) << Describe(c) << ": " << check::Summary(o);
    EXPECT_EQ(o.exit, check::Exit::kReachedStart) << check::Summary(o);
}

TEST_P(LoadMatrix, InvertedEarStillLoads) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    LoadCase c = GetParam();
    if (!LoadsInverted(c)) GTEST_SKIP() << "this routine reads one polarity only";
    c.program = Program::CodeOnly;
    LoadProgram p = Make(c.program, c.scheme);
    c.polarity = -c.polarity;  // written one way, seen the other
    check::Signal flipped = ConvertCase(p, c);
    flipped.initialLevel = !flipped.initialLevel;
    const check::Outcome o = check::CheckLoaderSignal(flipped, Expect(p, StartOf(c.program)));
    EXPECT_TRUE(o.ok) << Describe(c) << " inverted: " << check::Summary(o);
}

INSTANTIATE_TEST_SUITE_P(BuiltTechniques, LoadMatrix, ::testing::ValuesIn(Matrix()),
                         [](const ::testing::TestParamInfo<LoadCase>& i) { return CaseName(i.param); });

// Many blocks: the one-block image brings the editor's system variables,
// over which the BASIC tail's handover does not happen (see SelectForScheme).
TEST(FskLoadExits, BasicLoaderScreenAndCodeRunTheBasicLine) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    LoadProgram p = BasicScreenCode();
    LoadCase c;
    c.scheme = kManyBlocks;
    c.code = 20;
    const check::Signal sig = ConvertCase(p, c);
    // The last RET of the call sequence enters the BASIC tail, which points
    // BASIC at the program and returns through USR; BASIC then runs line 10,
    // whose own CLEAR and USR take the machine to the code.
    const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 32768));
    EXPECT_TRUE(o.ok) << check::Summary(o);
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

TEST(FskLoadExits, SevenBlocksWithTheCheckingExit) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    LoadProgram p = SevenBlocks();
    LoadCase c;
    c.scheme = 2;
    c.check = true;
    c.code = 12;
    const check::Signal sig = ConvertCase(p, c);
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
        LoadProgram p = CodeOnly(3000);
        LoadCase c;
        c.code = 32;
        c.rate = rate;
        c.scheme = 2;
        c.check = true;
        const check::Signal sig = ConvertCase(p, c);
        const check::Outcome good = check::CheckLoaderSignal(sig, Expect(p, 32768));
        EXPECT_TRUE(good.ok) << check::Summary(good);  // RET Z on the intact block
        const check::Outcome bad = check::CheckLoaderSignal(FlipOneBit(sig, rate), Expect(p, 32768));
        EXPECT_EQ(bad.exit, check::Exit::kErrorReport) << check::Summary(bad);
        EXPECT_EQ(bad.errorCode, 0x1A);
        // Without the check the same damage goes unnoticed.
        c.check = false;
        LoadProgram q = CodeOnly(3000);
        const check::Outcome silent =
            check::CheckLoaderSignal(FlipOneBit(ConvertCase(q, c), rate), Expect(q, 32768));
        EXPECT_EQ(silent.exit, check::Exit::kReachedStart) << check::Summary(silent);
        EXPECT_FALSE(silent.ok);  // one byte differs
    }
}

}  // namespace
}  // namespace vemo::test
