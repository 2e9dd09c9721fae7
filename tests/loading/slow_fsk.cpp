// Every combination of the FSK options on the emulated Spectrum, and the load
// times of a 40 KB program per code beside the ROM-speed time.
#include <gtest/gtest.h>

#include <cstdio>

#include "fsk_fixtures.h"
#include "loadutil.h"

namespace vemo::test {
namespace {

std::vector<FskCase> Product() {
    std::vector<FskCase> v;
    for (int code : {32, 28, 24, 20, 16, 12, 10})
        for (int rate : {44100, 48000})
            for (int polarity : {1, -1})
                for (int wave : {0, 2})
                    for (bool stereo16 : {false, true})
                        for (bool accelerate : {false, true})
                            for (uint8_t scheme : {uint8_t{1}, uint8_t{2}}) {
                                FskCase c;
                                c.code = code;
                                c.rate = rate;
                                c.polarity = polarity;
                                c.wave = wave;
                                c.stereo16 = stereo16;
                                c.accelerate = accelerate;
                                c.scheme = scheme;
                                c.check = scheme == 2;
                                v.push_back(c);
                            }
    return v;
}

TEST(FskLoadAll, EveryOptionCombinationLoads) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    int failures = 0;
    for (const FskCase& c : Product()) {
        FskProgram p = BasicScreenCode(1500);
        if (c.scheme == 1) {
            // One block: screen and code as a user selects them, the USR
            // typed (the BASIC tail's handover fails there, see the notes).
            p.program.Blocks[0].Selected = 0;
            p.usr = 32768;
        }
        const check::Signal sig = ConvertFsk(p, c);
        // Many blocks: through the BASIC tail and line 10's own CLEAR and USR.
        const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 32768));
        if (!o.ok) ++failures;
        EXPECT_TRUE(o.ok) << Describe(c) << ": " << check::Summary(o);
        FskProgram q = CodeOnly(1024);
        const check::Outcome o2 = check::CheckLoaderSignal(ConvertFsk(q, c), Expect(q, 32768));
        EXPECT_TRUE(o2.ok) << Describe(c) << " code only: " << check::Summary(o2);
    }
    EXPECT_EQ(failures, 0);
}

TEST(FskLoadAll, LoadTimesOf40KbPerCode) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int rate : {44100, 48000}) {
        // ROM speed: a data block of 40960 bytes at the standard timings.
        const double bits = 40962.0 * 8, half = 0.5 * (855 + 1710) * 2;  // average cycle, equal 0s and 1s
        std::printf("%d Hz, 40 KB: ROM speed about %.1f s of data\n", rate,
                    (3223 * 2168.0 + 667 + 735 + bits * half) / 3500000.0);
        for (int code : {32, 28, 24, 20, 16, 12, 10}) {
            FskProgram p = CodeOnly(40960, 24000);
            FskCase c;
            c.code = code;
            c.rate = rate;
            double loader = 0;
            const check::Signal sig = ConvertFsk(p, c, &loader);
            const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 24000));
            EXPECT_TRUE(o.ok) << Describe(c) << ": " << check::Summary(o);
            std::printf("  code %2d: loaded at %.1f s, %.1f s after the loader (%s)\n", code, o.seconds,
                        o.seconds - loader, check::Summary(o).c_str());
        }
    }
}

}  // namespace
}  // namespace vemo::test
