// The options for every built technique and speed on the emulated Spectrum
// (see Product), and the load times of a 40 KB program per speed
// beside the ROM-speed time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "load_matrix.h"
#include "zxcode/template_image.h"
#include "loadutil.h"

namespace vemo::test {
namespace {

// The output options (wave form, 16-bit, accelerated loader) are the sink's
// and the loader block's, the same for every technique: FSK runs their whole
// product, every other technique one combination per case, in turn, so
// that each technique adds its codes, rates, polarities and schemes and not
// eight times as many loads.
std::vector<LoadCase> Product() {
    std::vector<LoadCase> v;
    int turn = 0;
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(method, code, rate)) continue;
            for (int polarity : {1, -1})
                for (uint8_t scheme : Schemes(method)) {
                    const bool all = method == static_cast<int>(Method::Fsk);
                    const int first = all ? 0 : turn % 8, last = all ? 7 : turn % 8;
                    for (int options = first; options <= last; ++options) {
                        LoadCase c;
                        c.method = method;
                        c.code = code;
                        c.rate = rate;
                        c.polarity = polarity;
                        c.wave = options & 1 ? 2 : 0;
                        c.stereo16 = (options & 2) != 0;
                        c.accelerate = (options & 4) != 0;
                        c.scheme = scheme;
                        c.check = scheme == kManyBlocks && TechniqueOf(method).checksum;
                        if (polarity < 0 && !LoadsInverted(c)) continue;
                        if (!all) ++turn;
                        v.push_back(c);
                    }
                }
        }
    return v;
}

TEST(LoadMatrixAll, EveryOptionCombinationLoads) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    int failures = 0;
    for (const LoadCase& c : Product()) {
        LoadProgram p = BasicScreenCode(1500);
        SelectForScheme(p, c.scheme);
        const check::Signal sig = ConvertCase(p, c);
        const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 32768));
        if (!o.ok) ++failures;
        EXPECT_TRUE(o.ok) << Describe(c) << ": " << check::Summary(o);
        LoadProgram q = CodeOnly(1024);
        const check::Outcome o2 = check::CheckLoaderSignal(ConvertCase(q, c), Expect(q, 32768));
        EXPECT_TRUE(o2.ok) << Describe(c) << " code only: " << check::Summary(o2);
    }
    EXPECT_EQ(failures, 0);
}

TEST(LoadMatrixAll, LoadTimesOf40KbPerSpeed) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int rate : {44100, 48000}) {
        // ROM speed: a data block of 40958 bytes at the standard timings.
        const double bits = 40960.0 * 8, half = 0.5 * (855 + 1710) * 2;  // average cycle, equal 0s and 1s
        std::printf("%d Hz, 40 KB: ROM speed about %.1f s of data\n", rate,
                    (3223 * 2168.0 + 667 + 735 + bits * half) / 3500000.0);
        for (const auto& [method, code] : BuiltSpeeds()) {
            if (!TechniqueBuilt(method, code, rate)) continue;
            // 40 KB less two bytes: at 24000 it then ends just below $FDBF,
            // where Shavings Raudo's routine starts; a routine that lives
            // lower (MilksAlt, EscurridoPaged) gets what fits below it, and
            // the time for that length is given with it.
            const TemplateImage& image = *TemplateOf(SelectTemplate(method, code, rate)).image;
            const uint16_t length = static_cast<uint16_t>(std::min(40958, image.rangeEnd - 24000));
            LoadProgram p = CodeOnly(length, 24000);
            LoadCase c;
            c.method = method;
            c.code = code;
            c.rate = rate;
            double loader = 0;
            const check::Signal sig = ConvertCase(p, c, &loader);
            const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 24000));
            EXPECT_TRUE(o.ok) << Describe(c) << ": " << check::Summary(o);
            std::printf("  %s code %2d: loaded at %.1f s, %.1f s after the loader (%s)%s\n", TechniqueOf(method).listName,
                        code, o.seconds, o.seconds - loader, check::Summary(o).c_str(),
                        length < 40958 ? (" of " + std::to_string(length) + " bytes").c_str() : "");
        }
    }
}

// A measurement, not run by default (--gtest_also_run_disabled_tests): for
// every built speed at both rates, the widest error of the playing speed, in
// steps of 0.25 %, at which a 2 KB block still loads, each way.
TEST(LoadMatrixAll, DISABLED_SpeedErrorEachSpeedSurvives) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    auto loads = [](const check::Signal& nominal, int ppm) {
        check::Signal sig = nominal;
        for (uint64_t& e : sig.edges) e = static_cast<uint64_t>(static_cast<double>(e) * 1e6 / (1e6 + ppm));
        sig.end = static_cast<uint64_t>(static_cast<double>(sig.end) * 1e6 / (1e6 + ppm));
        LoadProgram p = CodeOnly(2048);
        return check::CheckLoaderSignal(sig, Expect(p, 32768)).ok;
    };
    for (int rate : {44100, 48000})
        for (const auto& [method, code] : BuiltSpeeds()) {
            if (!TechniqueBuilt(method, code, rate)) continue;
            LoadCase c;
            c.method = method;
            c.code = code;
            c.rate = rate;
            c.accelerate = true;
            LoadProgram p = CodeOnly(2048);
            const check::Signal sig = ConvertCase(p, c);
            ASSERT_TRUE(loads(sig, 0)) << Describe(c);
            int fast = 0, slow = 0;
            while (fast < 100000 && loads(sig, fast + 2500)) fast += 2500;
            while (slow < 100000 && loads(sig, -(slow + 2500))) slow += 2500;
            std::printf("%d Hz %-16s code %2d: loads from %.2f %% slow to %.2f %% fast\n", rate,
                        TechniqueOf(method).listName, code, slow / 1e4, fast / 1e4);
        }
}

}  // namespace
}  // namespace vemo::test
