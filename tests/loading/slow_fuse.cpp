// Our whole-Spectrum check against Fuse (../shared/tools/fuse-load-check,
// the Fuse emulator with contention and the same free ROM) on the very same
// signals: each row is written once as a TZX direct recording, which both
// play at its own T-states, and both must say the same: the start reached,
// the same ROM report, or no start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "load_matrix.h"
#include "loadutil.h"

namespace vemo::test {
namespace {

const std::string kFuse = std::string(VEMO_SHARED_DIR) + "/tools/fuse-load-check";

// The signal as a TZX file: one direct-recording block holding the signal's
// samples at rate, played at floor(3500000 / rate) T-states a sample as a
// tape emulator plays a WAV (79 at 44100 Hz), bit 1 for EAR high.
void WriteDirectRecording(const check::Signal& sig, int rate, const std::string& path) {
    const uint64_t tps = 3500000 / static_cast<uint64_t>(rate);
    std::vector<uint8_t> bits;
    const uint64_t samples = sig.end * static_cast<uint64_t>(rate) / 3500000;
    for (uint64_t i = 0; i < samples; ++i) {
        // The middle of sample i, where no edge of a sample-aligned signal lies.
        const uint64_t t = (2 * i + 1) * 3500000 / (2 * static_cast<uint64_t>(rate));
        if (i % 8 == 0) bits.push_back(0);
        if (sig.LevelAt(t)) bits.back() |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    std::vector<uint8_t> tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20, 0x15,
                                static_cast<uint8_t>(tps), static_cast<uint8_t>(tps >> 8), 0, 0,
                                static_cast<uint8_t>(samples % 8 == 0 ? 8 : samples % 8)};
    const size_t n = bits.size();
    tzx.push_back(static_cast<uint8_t>(n));
    tzx.push_back(static_cast<uint8_t>(n >> 8));
    tzx.push_back(static_cast<uint8_t>(n >> 16));
    tzx.insert(tzx.end(), bits.begin(), bits.end());
    WriteFile(path, tzx);
}

// Lengthens one short cycle three quarters into the signal by six samples:
// at code 32 a 0 becomes a 1.
check::Signal FlipOneBit(check::Signal sig, int rate) {
    const uint64_t delta = 6ull * 3500000 / static_cast<uint64_t>(rate);
    const uint64_t shortHalf = 3ull * 3500000 / static_cast<uint64_t>(rate) + 10;
    size_t k = sig.edges.size() * 3 / 4;
    while (k + 2 < sig.edges.size() &&
           !(sig.edges[k] - sig.edges[k - 1] <= shortHalf && sig.edges[k + 1] - sig.edges[k] <= shortHalf))
        ++k;
    for (size_t j = k; j < sig.edges.size(); ++j) sig.edges[j] += delta;
    sig.end += delta;
    return sig;
}

// What a run ended in, comparably: the start reached (-1), a report by its
// RST 8 byte ($FF for 0 OK), or neither (-2: a crash, a hang, a time limit).
int Ours(const check::Outcome& o) {
    if (o.exit == check::Exit::kReachedStart) return o.ok ? -1 : -3;
    if (o.exit == check::Exit::kErrorReport || (o.exit == check::Exit::kReturnedToBasic && o.errorCode == 0xFF))
        return o.errorCode;
    return -2;
}

int Fuses(const std::string& path, uint16_t start, std::string& log) {
    const int status = RunCommand(ShellQuote(kFuse) + " " + ShellQuote(path) + " " + std::to_string(start) + " 48", &log);
    if (status == 0) return -1;
    if (status == 3) {
        const size_t at = log.rfind("ERR_NR");
        if (at == std::string::npos) return -4;
        const unsigned long errNr = std::strtoul(log.c_str() + log.find_first_not_of(' ', at + 6), nullptr, 0);
        return errNr == 0xFF ? 0xFF : static_cast<int>(errNr & 0x7F);
    }
    return status == 2 ? -2 : -4;
}

TEST(SlowFuse, OurSpectrumAndFuseAgreeOnEveryRow) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!std::filesystem::exists(kFuse)) GTEST_SKIP() << "no " << kFuse << " (../shared)";
    struct Row {
        const char* what;
        uint16_t clear;
        size_t bytes;
        uint16_t at;
        LoadCase settings;
        int32_t start;
        bool flip, invert;
        int expected;  // as Ours() gives it
    };
    LoadCase many;
    many.scheme = 2;
    many.code = 20;
    LoadCase checked = many;
    checked.code = 32;
    checked.check = true;
    LoadCase fast48 = many;
    fast48.code = 12;
    fast48.rate = 48000;
    const Row rows[] = {
        {"good tape, many blocks", 32767, 2048, 32768, many, 32768, false, false, -1},
        {"good tape, 48000 Hz, code 12", 32767, 2048, 32768, fast48, 32768, false, false, -1},
        // Below what the loader line runs: run higher, the stack moved after.
        {"CLEAR below the loader's floor", 24000, 2048, 32768, many, 32768, false, false, -1},
        // The routine returns through the stack below CLEAR, loaded over.
        {"stack inside a loaded block", 26000, 4096, 24000, many, 24000, false, false, -2},
        {"a flipped bit, checking exit", 32767, 3000, 32768, checked, 32768, true, false, 0x1A},
        {"inverted EAR", 32767, 2048, 32768, many, 32768, false, true, -1},
    };
    TempDir dir;
    int n = 0;
    for (const Row& r : rows) {
        LoadProgram program = CodeOnly(r.bytes, r.at);  // not copied: its blocks point into it
        program.clear = r.clear;
        check::Signal sig = ConvertCase(program, r.settings);
        if (r.flip) sig = FlipOneBit(sig, r.settings.rate);
        if (r.invert) sig.initialLevel = !sig.initialLevel;
        const std::string path = dir / ("row" + std::to_string(n++) + ".tzx");
        WriteDirectRecording(sig, r.settings.rate, path);
        check::Signal played;
        Messages msgs;
        ASSERT_EQ(check::ReadSignalFile(played, msgs, path, check::SignalFormat{}), 0) << msgs.ErrorText;
        const check::Outcome o = check::CheckLoaderSignal(played, Expect(program, r.start));
        std::string log;
        const int fuse = Fuses(path, static_cast<uint16_t>(r.start), log);
        EXPECT_EQ(Ours(o), r.expected) << r.what << ": " << check::Summary(o);
        EXPECT_EQ(fuse, r.expected) << r.what << ": " << log;
        std::printf("%-32s ours: %s | fuse: %d\n", r.what, check::Summary(o).c_str(), fuse);
    }
}

// Fuse loads the fastest and the slowest offered code of every built
// technique at both rates, direct and, where the routine reads both,
// inverted, as our check does.
TEST(SlowFuse, FastestAndSlowestCodeOfEveryTechnique) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!std::filesystem::exists(kFuse)) GTEST_SKIP() << "no " << kFuse << " (../shared)";
    std::vector<std::pair<int, int>> ends;  // method, code
    for (const auto& [method, code] : BuiltSpeeds()) {
        if (!ends.empty() && ends.back().first == method) continue;
        int lo = code, hi = code;
        for (const auto& [m, c] : BuiltSpeeds())
            if (m == method) lo = std::min(lo, c), hi = std::max(hi, c);
        ends.emplace_back(method, hi);
        if (lo != hi) ends.emplace_back(method, lo);
    }
    TempDir dir;
    int n = 0;
    for (const auto& [method, code] : ends)
        for (int rate : {44100, 48000})
            for (bool invert : {false, true}) {
                LoadCase c;
                c.method = method;
                c.code = code;
                c.rate = rate;
                c.scheme = TechniqueOf(method).Allows(kManyBlocks) ? kManyBlocks : kOneBlock;
                c.check = c.scheme == kManyBlocks && TechniqueOf(method).checksum;
                if (invert && !LoadsInverted(c)) continue;
                LoadProgram program = CodeOnly(2048, 32768);
                check::Signal sig = ConvertCase(program, c);
                if (invert) sig.initialLevel = !sig.initialLevel;
                const std::string path = dir / ("end" + std::to_string(n++) + ".tzx");
                WriteDirectRecording(sig, rate, path);
                check::Signal played;
                Messages msgs;
                ASSERT_EQ(check::ReadSignalFile(played, msgs, path, check::SignalFormat{}), 0) << msgs.ErrorText;
                const check::Outcome o = check::CheckLoaderSignal(played, Expect(program, 32768));
                std::string log;
                const int fuse = Fuses(path, 32768, log);
                EXPECT_EQ(Ours(o), -1) << Describe(c) << (invert ? " inverted" : "") << ": " << check::Summary(o);
                EXPECT_EQ(fuse, -1) << Describe(c) << (invert ? " inverted" : "") << ": " << log;
                std::printf("%-48s%s ours: %s | fuse: %d\n", Describe(c).c_str(), invert ? " inverted" : "",
                            check::Summary(o).c_str(), fuse);
            }
}

}  // namespace
}  // namespace vemo::test
