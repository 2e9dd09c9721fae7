// The three real game tapes, converted Normal and checked block for block by
// the ROM, then loaded with LOAD "" on the whole machine; prints the CPU time the check takes (a whole tape is minutes of
// Spectrum time, so this is the heaviest use of the emulator). And the two
// games with a screen and code, converted fast as a user converts them, on
// our whole Spectrum and on Fuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "load_matrix.h"
#include "loadutil.h"
#include "zxfiles/zxfiles.h"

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

        // LOAD "" on the whole machine: the game's own BASIC loads the rest
        // and starts it. Its start is known where the BASIC says RANDOMIZE
        // USR (24000 for the two with a screen and code); godkiller2's own
        // machine-code loader reads its headerless blocks and runs the game
        // past the tape's end, using the routine the free ROM keeps in the
        // printer buffer on the way: no crash, no report.
        ZxProgram p;
        Messages msgs;
        ASSERT_EQ(ReadProgram(p, msgs, path), 0) << msgs.ErrorText;
        check::LoaderExpectations programEnd;
        check::ExpectationsFromProgram(p, programEnd);
        const check::Outcome whole = check::CheckNormalLoad(sig, blocks, programEnd, {});
        EXPECT_TRUE(whole.ok) << game << ": " << check::Summary(whole);
        if (p.Usr != 0) {
            EXPECT_EQ(whole.exit, check::Exit::kReachedStart) << game << ": " << whole.message;
            EXPECT_EQ(whole.registers.PC, p.Usr) << game;
        } else {
            EXPECT_EQ(whole.exit, check::Exit::kAllBlocksRead) << game << ": " << whole.message;
            EXPECT_NE(whole.message.find("its start is not known"), std::string::npos) << game << ": " << whole.message;
        }
    }
}


uint16_t Word(const std::vector<uint8_t>& memory, uint16_t a) {
    return static_cast<uint16_t>(memory[a] | memory[a + 1u] << 8);
}

// The value fuse-load-check printed for a name ("SP", "[23730]+256*[23731]"),
// -1 when absent.
long FuseValue(const std::string& log, const std::string& name) {
    size_t at = 0;
    while ((at = log.find(name, at)) != std::string::npos) {
        const bool lineStart = at == 0 || log[at - 1] == '\n';
        at += name.size();
        if (lineStart && at < log.size() && log[at] == ' ') return std::strtol(log.c_str() + at, nullptr, 0);
    }
    return -1;
}

// SCREEN$ and CODE selected, RANDOMIZE USR 24000 typed, CLEAR as read
// (23999): every FSK speed at both rates, both polarities, both schemes load
// on our whole Spectrum and reach 24000 with memory intact and the stack
// where the game's own loader leaves it (the loader moves it below the
// loader program's floor). Fuse agrees for every speed and scheme (rates and
// polarities taken in turn there, to keep the run short).
TEST(SlowGames, FastConversionsAsAUserMakesThemLoadInBothJudges) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const std::string fuse = std::string(VEMO_SHARED_DIR) + "/tools/fuse-load-check";
    const bool haveFuse = std::filesystem::exists(fuse);
    TempDir dir;
    int fuseRuns = 0;
    for (const char* game : {"sami_troid.tap", "nightmare_on_halloween.tap"}) {
        const std::string path = std::string(VEMO_SHARED_DIR) + "/games/" + game;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
        SCOPED_TRACE(game);
        // The game's own loader on the same machine: where it leaves the stack.
        ConversionSettings normal = NormalSettings();
        check::LoaderExpectations own;
        own.startAddress = 24000;
        const check::Outcome ref = check::CheckLoaderSignal(SignalOf(ConvertToMemory(normal, path)), own);
        ASSERT_EQ(ref.exit, check::Exit::kReachedStart) << check::Summary(ref);
        const uint16_t refSp = ref.registers.SP, refErrSp = Word(ref.memory, 23613), refRamtop = Word(ref.memory, 23730);
        ASSERT_EQ(refRamtop, 23999);

        int turn = 0;
        for (const auto& [method, code] : BuiltSpeeds()) {
            if (method != 2) continue;
            for (uint8_t scheme : {uint8_t{1}, uint8_t{2}}) {
                for (int rate : {44100, 48000}) {
                    for (int polarity : {1, -1}) {
                        ZxProgram prog;
                        Messages msgs;
                        ASSERT_EQ(ReadProgram(prog, msgs, path), 0) << msgs.ErrorText;
                        ASSERT_EQ(prog.Clear, 23999);
                        prog.Blocks[0].Selected = 0;  // the BASIC loader; SCREEN$ and CODE stay
                        LoadCase c;
                        c.method = method;
                        c.code = code;
                        c.rate = rate;
                        c.polarity = polarity;
                        c.scheme = scheme;
                        ConversionSettings s = CaseSettings(c);
                        LoaderRequest req;
                        req.BlockScheme = scheme;
                        req.LoaderClear = static_cast<uint16_t>(prog.Clear);
                        req.LoaderUsr = 24000;
                        std::vector<uint8_t> wav;
                        AudioSink sink(s);
                        const std::string what = Describe(c);
                        ASSERT_EQ(ConvertFast(sink, msgs, prog, req, OutputTarget::Memory(wav)), 0)
                            << what << ": " << msgs.ErrorText;
                        check::SignalFormat f;
                        f.polarity = polarity;
                        check::LoaderExpectations ex;
                        check::ExpectationsFromProgram(prog, req.LoaderUsr, ex);
                        const check::Outcome o = check::CheckLoaderSignal(SignalOf(wav, f), ex);
                        EXPECT_TRUE(o.ok) << what << ": " << check::Summary(o);
                        EXPECT_EQ(o.registers.SP, refSp) << what;
                        EXPECT_EQ(Word(o.memory, 23613), refErrSp) << what;
                        EXPECT_EQ(Word(o.memory, 23730), refRamtop) << what;

                        // Fuse: one rate and polarity per speed and scheme, in turn.
                        if (!haveFuse || (rate == 48000) != (turn % 2 == 1) || (polarity < 0) != (turn / 2 % 2 == 1))
                            continue;
                        const std::string wavPath = dir / "game.wav";
                        WriteFile(wavPath, wav);
                        // The code's last 64 bytes, loaded last.
                        const ZxBlock& codeBlock = prog.Blocks[2];
                        const unsigned last = codeBlock.Start + codeBlock.Length - 64u;
                        long sum = 0;
                        for (unsigned k = 0; k < 64; ++k) sum += codeBlock.Data[codeBlock.Length - 64 + k];
                        std::string log;
                        const int status = RunCommand("FLC_PRINT='[23613]+256*[23614];[23730]+256*[23731]' FLC_SUM='" +
                                                          std::to_string(last) + " 64' " + ShellQuote(fuse) + " " +
                                                          ShellQuote(wavPath) + " 24000 48",
                                                      &log);
                        ++fuseRuns;
                        EXPECT_EQ(status, 0) << what << ": " << log;
                        EXPECT_EQ(FuseValue(log, "SP"), refSp) << what << ": " << log;
                        EXPECT_EQ(FuseValue(log, "[23613]+256*[23614]"), refErrSp) << what;
                        EXPECT_EQ(FuseValue(log, "[23730]+256*[23731]"), refRamtop) << what;
                        EXPECT_EQ(FuseValue(log, "sum(" + std::to_string(last) + " 64)"), sum) << what << ": " << log;
                    }
                }
                ++turn;
            }
        }
    }
    std::printf("Fuse ran %d of the conversions\n", fuseRuns);
}

// The other built techniques at their default speed (and Shavings Raudo also
// at the first-run 2.75 samples per bit), converted as a user does: SCREEN$
// and CODE, USR 24000, CLEAR as read. A routine longer than FSK's makes the
// loader program end too high for the game's CLEAR 23999: the conversion is
// then refused before anything is written and names the lowest CLEAR that
// works, and that CLEAR, typed, loads in both judges with the game intact.
TEST(SlowGames, OtherTechniquesAsAUserConvertsLoadOrSayWhatWorks) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const std::string fuse = std::string(VEMO_SHARED_DIR) + "/tools/fuse-load-check";
    const bool haveFuse = std::filesystem::exists(fuse);
    TempDir dir;
    int turn = 0, loads = 0;
    for (const char* game : {"sami_troid.tap", "nightmare_on_halloween.tap"}) {
        const std::string path = std::string(VEMO_SHARED_DIR) + "/games/" + game;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
        SCOPED_TRACE(game);
        for (const Technique& t : kTechniques) {
            const int method = static_cast<int>(t.method);
            if (!t.encode || t.method == Method::Fsk || method >= kFirstMoreMethod) continue;
            std::vector<int> codes = {t.defaultCode};
            if (t.method == Method::ShavingsRaudo && t.defaultCode != 11) codes.push_back(11);
            for (int code : codes)
                for (uint8_t scheme : Schemes(method))
                    for (int rate : {44100, 48000})
                        for (int polarity : {1, -1}) {
                            LoadCase c;
                            c.method = method;
                            c.code = code;
                            c.rate = rate;
                            c.polarity = polarity;
                            c.scheme = scheme;
                            if (!TechniqueBuilt(method, code, rate) || (polarity < 0 && !LoadsInverted(c))) continue;
                            const std::string what = Describe(c);
                            ZxProgram prog;
                            Messages msgs;
                            ASSERT_EQ(ReadProgram(prog, msgs, path), 0) << msgs.ErrorText;
                            prog.Blocks[0].Selected = 0;  // the BASIC loader; SCREEN$ and CODE stay
                            const ConversionSettings s = CaseSettings(c);
                            LoaderRequest req;
                            req.BlockScheme = scheme;
                            req.LoaderClear = static_cast<uint16_t>(prog.Clear);
                            req.LoaderUsr = 24000;
                            std::vector<uint8_t> wav;
                            AudioSink sink(s);
                            int r = ConvertFast(sink, msgs, prog, req, OutputTarget::Memory(wav));
                            if (r == Code(Result::ClearTooLow)) {
                                EXPECT_TRUE(wav.empty()) << what;
                                const size_t at = msgs.ErrorText.find("the lowest is ");
                                ASSERT_NE(at, std::string::npos) << what << ": " << msgs.ErrorText;
                                req.LoaderClear = static_cast<uint16_t>(std::stoul(msgs.ErrorText.substr(at + 14)));
                                AudioSink again(s);
                                r = ConvertFast(again, msgs, prog, req, OutputTarget::Memory(wav));
                            }
                            ASSERT_EQ(r, 0) << what << ": " << msgs.ErrorText;
                            check::SignalFormat f;
                            f.polarity = polarity;
                            check::LoaderExpectations ex;
                            check::ExpectationsFromProgram(prog, req.LoaderUsr, ex);
                            const check::Outcome o = check::CheckLoaderSignal(SignalOf(wav, f), ex);
                            EXPECT_TRUE(o.ok) << what << " CLEAR " << req.LoaderClear << ": " << check::Summary(o);
                            EXPECT_EQ(Word(o.memory, 23730), req.LoaderClear) << what;
                            ++loads;
                            // Fuse: every other case, in turn.
                            if (!haveFuse || turn++ % 2 != 0) continue;
                            const std::string wavPath = dir / "game.wav";
                            WriteFile(wavPath, wav);
                            const ZxBlock& codeBlock = prog.Blocks[2];
                            const unsigned last = codeBlock.Start + codeBlock.Length - 64u;
                            long sum = 0;
                            for (unsigned k = 0; k < 64; ++k) sum += codeBlock.Data[codeBlock.Length - 64 + k];
                            std::string log;
                            const int status = RunCommand("FLC_SUM='" + std::to_string(last) + " 64' " +
                                                              ShellQuote(fuse) + " " + ShellQuote(wavPath) +
                                                              " 24000 48",
                                                          &log);
                            EXPECT_EQ(status, 0) << what << ": " << log;
                            EXPECT_EQ(FuseValue(log, "sum(" + std::to_string(last) + " 64)"), sum) << what << ": " << log;
                        }
        }
    }
    std::printf("%d conversions loaded, Fuse ran %d\n", loads, (turn + 1) / 2);
}

}  // namespace
}  // namespace vemo::test
