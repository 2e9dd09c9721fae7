// The three real game tapes, converted Normal and checked block for block by
// the ROM; prints the CPU time the check takes (a whole tape is minutes of
// Spectrum time, so this is the heaviest use of the emulator).
#include <gtest/gtest.h>

#include <ctime>

#include "loadutil.h"

namespace vemo::test {
namespace {

TEST(SlowGames, NormalConversionOfEveryGameLoads) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (const char* game : {"sami_troid.tap", "nightmare_on_halloween.tap", "godkiller2.tap"}) {
        const std::string path = std::string(VEMO_SHARED_DIR) + "/games/" + game;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
        ConversionSettings s = NormalSettings();
        const std::vector<uint8_t> wav = ConvertToMemory(s, path);
        const check::Signal sig = SignalOf(wav, 1);
        const auto blocks = BlocksOf(ReadFile(path), path);
        const std::clock_t c0 = std::clock();
        const check::Outcome o = check::CheckNormalSignal(sig, blocks, {});
        const double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        EXPECT_TRUE(o.ok) << game << ": " << o.message;
        EXPECT_EQ(o.blocksLoaded, static_cast<int>(blocks.size()));
        std::printf("%s: %zu blocks, %.1f s of Spectrum time checked in %.2f s CPU (%.0f M T-states/s)\n",
                    game, blocks.size(), o.seconds, cpu, static_cast<double>(o.tstates) / cpu / 1e6);
        RecordProperty(std::string(game) + "_cpu_seconds", std::to_string(cpu));
    }
}

}  // namespace
}  // namespace vemo::test
