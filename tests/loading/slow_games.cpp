// The three real game tapes, converted Normal and checked block for block by
// the ROM, then loaded with LOAD "" on the whole machine; prints the CPU time the check takes (a whole tape
// is minutes of Spectrum time, so this is the heaviest use of the emulator). And the two games with a screen
// and code, converted fast as a user converts them, on our whole Spectrum and on Fuse.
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
            EXPECT_NE(whole.message.find("its start is not known"), std::string::npos)
                << game << ": " << whole.message;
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

// Where a game's own loader leaves the stack when it jumps to the game.
struct StackState {
    uint16_t sp = 0, errSp = 0, ramtop = 0;
};

// The game's own tape, loaded with LOAD "" on our machine up to 24000.
StackState OwnLoaderState(const std::string& path) {
    ConversionSettings normal = NormalSettings();
    check::LoaderExpectations own;
    own.startAddress = 24000;
    const check::Outcome ref = check::CheckLoaderSignal(SignalOf(ConvertToMemory(normal, path)), own);
    EXPECT_EQ(ref.exit, check::Exit::kReachedStart) << check::Summary(ref);
    if (ref.memory.size() < 65536) return {};
    return {ref.registers.SP, Word(ref.memory, 23613), Word(ref.memory, 23730)};
}

// SCREEN$ and CODE selected, RANDOMIZE USR 24000 typed, CLEAR as read: the
// conversion must be made as it is (no CLEAR raised, no refusal).
std::vector<uint8_t> ConvertAsAUser(const std::string& path, const LoadCase& c, ZxProgram& prog) {
    Messages msgs;
    EXPECT_EQ(ReadProgram(prog, msgs, path), 0) << msgs.ErrorText;
    EXPECT_EQ(prog.Clear, 23999);
    prog.Blocks[0].Selected = 0;  // the BASIC loader; SCREEN$ and CODE stay
    const ConversionSettings s = CaseSettings(c);
    LoaderRequest req;
    req.BlockScheme = c.scheme;
    req.LoaderClear = static_cast<uint16_t>(prog.Clear);
    req.LoaderUsr = 24000;
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    EXPECT_EQ(ConvertFast(sink, msgs, prog, req, OutputTarget::Memory(wav)), 0)
        << Describe(c) << ": " << msgs.ErrorText;
    return wav;
}

// Our whole Spectrum: the game starts at 24000 with its memory intact and the
// stack where its own loader leaves it.
void ExpectLoadsLikeItsOwnLoader(const std::vector<uint8_t>& wav, const ZxProgram& prog, const LoadCase& c,
                                 const StackState& own) {
    const std::string what = Describe(c);
    check::SignalFormat f;
    f.polarity = c.polarity;
    check::LoaderExpectations ex;
    check::ExpectationsFromProgram(prog, 24000, ex);
    const check::Outcome o = check::CheckLoaderSignal(SignalOf(wav, f), ex);
    EXPECT_TRUE(o.ok) << what << ": " << check::Summary(o);
    if (o.memory.size() < 65536) return;
    EXPECT_EQ(o.registers.SP, own.sp) << what;
    EXPECT_EQ(Word(o.memory, 23613), own.errSp) << what;
    EXPECT_EQ(Word(o.memory, 23730), own.ramtop) << what;
}

// Fuse: reaches 24000 with the code's last 64 bytes (loaded last) and the
// same stack.
void ExpectFuseAgrees(const std::string& fuse, const TempDir& dir, const std::vector<uint8_t>& wav,
                      const ZxProgram& prog, const std::string& what, const StackState& own) {
    const std::string wavPath = dir / "game.wav";
    WriteFile(wavPath, wav);
    const ZxBlock& codeBlock = prog.Blocks[2];
    const unsigned last = codeBlock.Start + codeBlock.Length - 64u;
    long sum = 0;
    for (unsigned k = 0; k < 64; ++k) sum += codeBlock.Data[codeBlock.Length - 64 + k];
    std::string log;
    const int status =
        RunCommand("FLC_PRINT='[23613]+256*[23614];[23730]+256*[23731]' FLC_SUM='" + std::to_string(last) +
                       " 64' " + ShellQuote(fuse) + " " + ShellQuote(wavPath) + " 24000 48",
                   &log);
    EXPECT_EQ(status, 0) << what << ": " << log;
    EXPECT_EQ(FuseValue(log, "SP"), own.sp) << what << ": " << log;
    EXPECT_EQ(FuseValue(log, "[23613]+256*[23614]"), own.errSp) << what;
    EXPECT_EQ(FuseValue(log, "[23730]+256*[23731]"), own.ramtop) << what;
    EXPECT_EQ(FuseValue(log, "sum(" + std::to_string(last) + " 64)"), sum) << what << ": " << log;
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
        const StackState own = OwnLoaderState(path);
        ASSERT_EQ(own.ramtop, 23999);
        int turn = 0;
        for (const auto& [method, code] : BuiltSpeeds()) {
            if (method != 2) continue;
            for (uint8_t scheme : {uint8_t{1}, uint8_t{2}}) {
                for (int rate : {44100, 48000}) {
                    for (int polarity : {1, -1}) {
                        LoadCase c;
                        c.method = method;
                        c.code = code;
                        c.rate = rate;
                        c.polarity = polarity;
                        c.scheme = scheme;
                        ZxProgram prog;
                        const std::vector<uint8_t> wav = ConvertAsAUser(path, c, prog);
                        ASSERT_FALSE(wav.empty()) << Describe(c);
                        ExpectLoadsLikeItsOwnLoader(wav, prog, c, own);
                        // Fuse: one rate and polarity per speed and scheme, in turn.
                        if (!haveFuse || (rate == 48000) != (turn % 2 == 1) ||
                            (polarity < 0) != (turn / 2 % 2 == 1))
                            continue;
                        ExpectFuseAgrees(fuse, dir, wav, prog, Describe(c), own);
                        ++fuseRuns;
                    }
                }
                ++turn;
            }
        }
    }
    std::printf("Fuse ran %d of the conversions\n", fuseRuns);
}

// The other built techniques at their default speed (and Shavings Raudo also
// at the first-run 2.75 samples per bit), converted the same way. Their
// routines are longer than FSK's and make the loader line end above the
// game's CLEAR 23999 and its start: the loader empties BASIC's program before
// the load, and the game still starts with the stack where its own loader
// leaves it, in both judges.
TEST(SlowGames, OtherTechniquesAsAUserConvertsLoadLikeTheGamesOwnLoader) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const std::string fuse = std::string(VEMO_SHARED_DIR) + "/tools/fuse-load-check";
    const bool haveFuse = std::filesystem::exists(fuse);
    TempDir dir;
    int turn = 0, loads = 0;
    for (const char* game : {"sami_troid.tap", "nightmare_on_halloween.tap"}) {
        const std::string path = std::string(VEMO_SHARED_DIR) + "/games/" + game;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
        SCOPED_TRACE(game);
        const StackState own = OwnLoaderState(path);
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
                            if (!TechniqueBuilt(method, code, rate) || (polarity < 0 && !LoadsInverted(c)))
                                continue;
                            ZxProgram prog;
                            const std::vector<uint8_t> wav = ConvertAsAUser(path, c, prog);
                            ASSERT_FALSE(wav.empty()) << Describe(c);
                            ExpectLoadsLikeItsOwnLoader(wav, prog, c, own);
                            ++loads;
                            // Fuse: every other case, in turn.
                            if (!haveFuse || turn++ % 2 != 0) continue;
                            ExpectFuseAgrees(fuse, dir, wav, prog, Describe(c), own);
                        }
        }
    }
    std::printf("%d conversions loaded, Fuse ran %d\n", loads, (turn + 1) / 2);
}

}  // namespace
}  // namespace vemo::test
