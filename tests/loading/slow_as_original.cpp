// The two games whose own BASIC loads a screen and code, converted as
// original the way a user does it: every block selected, nothing typed. The
// ROM loads our loader line, the hook the game's BASIC with its LOADs
// rewritten, and the game's BASIC then loads the rest through the printer
// channel and starts the game: on our whole Spectrum and on Fuse, with the
// game's memory intact and the stack where the game's own loader leaves it.
#include <gtest/gtest.h>

#include "game_judges.h"
#include "zxfiles/zxfiles.h"

namespace vemo::test {
namespace {

TEST(SlowAsOriginal, GamesLoadThroughTheirOwnBasicInBothJudges) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const std::string fuse = std::string(VEMO_SHARED_DIR) + "/tools/fuse-load-check";
    const bool haveFuse = std::filesystem::exists(fuse);
    TempDir dir;
    // The first-run technique (Shavings Raudo at 2.75 samples per bit), FSK
    // at its default speed, and Milks, whose blocks bring their own
    // addresses; rates and polarities in turn.
    constexpr int kMilks = static_cast<int>(Method::Milks);
    int turn = 0;
    for (const char* game : {"sami_troid.tap", "nightmare_on_halloween.tap"}) {
        const std::string path = std::string(VEMO_SHARED_DIR) + "/games/" + game;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
        SCOPED_TRACE(game);
        const StackState own = OwnLoaderState(path);
        ASSERT_EQ(own.ramtop, 23999);
        const bool first = game[0] == 's';
        const LoadCase techniques[] = {
            {static_cast<int>(Method::ShavingsRaudo), 11, 44100, 1},
            {static_cast<int>(Method::Fsk), TechniqueOf(Method::Fsk).defaultCode, 48000, -1},
            {kMilks, TechniqueOf(Method::Milks).defaultCode, first ? 44100 : 48000, first ? 1 : -1},
        };
        for (LoadCase c : techniques) {
            c.scheme = kAsOriginal;
            c.wave = TechniqueOf(c.method).defaultWaveForm;
            const std::string what = Describe(c);
            ConversionSettings s = CaseSettings(c);
            s.Bloques = kAsOriginal;
            ZxProgram prog;
            Messages msgs;
            ASSERT_EQ(ReadProgram(prog, msgs, path), 0) << msgs.ErrorText;
            LoaderRequest req;
            ApplyUserEdits(EditsFromProgram(prog), prog, req, s);  // every block, nothing typed
            ASSERT_EQ(req.BlockScheme, kAsOriginal);
            std::vector<uint8_t> wav;
            AudioSink sink(s);
            ASSERT_EQ(ConvertFast(sink, msgs, prog, req, OutputTarget::Memory(wav)), 0)
                << what << ": " << msgs.ErrorText;
            EXPECT_EQ(msgs.WarningText, "") << what;
            check::SignalFormat f;
            f.polarity = c.polarity;
            check::LoaderExpectations ex;
            check::ExpectationsFromRequest(prog, req, ex);
            const check::Outcome o = check::CheckLoaderSignal(SignalOf(wav, f), ex);
            EXPECT_TRUE(o.ok) << what << ": " << check::Summary(o);
            EXPECT_EQ(o.exit, check::Exit::kReachedStart) << what;
            EXPECT_EQ(o.registers.SP, own.sp) << what;
            EXPECT_EQ(Word(o.memory, 23613), own.errSp) << what;
            EXPECT_EQ(Word(o.memory, 23730), own.ramtop) << what;
            // The code, and the screen the game's BASIC loads last but one.
            for (int b : {1, 2}) {
                const ZxBlock& blk = prog.Blocks[static_cast<size_t>(b)];
                EXPECT_TRUE(std::equal(blk.Data, blk.Data + blk.Length, o.memory.begin() + blk.Start))
                    << what << " block " << b;
            }
            std::printf("%s %s: %s\n", game, what.c_str(), check::Summary(o).c_str());

            // Fuse: Milks, and one of the others per game, in turn.
            if (!haveFuse || (c.method != kMilks && turn++ % 2 != (first ? 0 : 1))) continue;
            ExpectFuseAgrees(fuse, dir, wav, prog, what, own);
        }
    }
}

}  // namespace
}  // namespace vemo::test
