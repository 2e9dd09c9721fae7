// An independent decoder reads our Normal signal back: fuse-emulator-utils'
// audio2tape turns the WAV into a TZX, tapeconv that into a TAP, and every
// block must come back byte for byte.
//
// Two facts about the decoder shape the steps: it needs a second of silence
// before the first pilot to lock on (we pad with sox), and it mixes the two
// channels of a stereo file, so for 16-bit stereo we hand it the left channel,
// which is what the EAR cable carries.
#include <gtest/gtest.h>

#include "testutil.h"
#include "wavutil.h"

using namespace vemo;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> TapBlocks(const Bytes& tap) {
    std::vector<Bytes> blocks;
    size_t o = 0;
    while (o + 2 <= tap.size()) {
        const size_t len = tap[o] | tap[o + 1] << 8;
        if (o + 2 + len > tap.size()) break;
        blocks.emplace_back(tap.begin() + static_cast<long>(o) + 2, tap.begin() + static_cast<long>(o + 2 + len));
        o += 2 + len;
    }
    return blocks;
}

// Converts, decodes, and returns the blocks the decoder found.
std::vector<Bytes> RoundTrip(const std::string& tapPath, ConversionSettings s, std::string* log) {
    test::TempDir dir;
    AudioSink sink(s);
    Messages msgs;
    const std::string wav = dir / "out.wav";
    EXPECT_EQ(ConvertNormal(sink, msgs, tapPath, wav), 0) << msgs.ErrorText;
    const std::string q = test::ShellQuote(dir.Path().string());
    const std::string remix = s.Stereo16 ? " remix 1" : "";
    const std::string cmd = "cd " + q + " && sox out.wav padded.wav" + remix + " pad 1 0 && audio2tape padded.wav back.tzx" +
                            " && tapeconv back.tzx back.tap";
    const int rc = test::RunCommand(cmd, log);
    EXPECT_EQ(rc, 0) << *log;
    return TapBlocks(test::ReadFile(dir / "back.tap"));
}

Bytes SyntheticTape() {
    Bytes data(2048);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    Bytes tap = test::TapBlock(0x00, test::HeaderPayload(3, "oracle", 2048, 40000, 32768));
    Bytes body = test::TapBlock(0xFF, data);
    tap.insert(tap.end(), body.begin(), body.end());
    return tap;
}

}  // namespace

TEST(NormalOracle, DecoderReadsEveryBlockBack) {
    test::TempDir dir;
    test::WriteFile(dir / "synthetic.tap", SyntheticTape());
    struct Case {
        const char* what;
        bool stereo;
        int polarity;
        int right;
        int final;
    };
    const Case cases[] = {
        {"8-bit", false, 1, 1, 0},
        {"8-bit reversed polarity, final tone", false, -1, 1, 1},
        {"16-bit stereo, right channel reversed", true, 1, -1, 1},
        {"16-bit stereo reversed polarity", true, -1, 1, 1},
    };
    const std::string tapes[] = {VEMO_SOURCE_DIR "/samples/stripes.tap", dir / "synthetic.tap"};
    for (const std::string& tap : tapes) {
        const auto expected = TapBlocks(test::ReadFile(tap));
        ASSERT_FALSE(expected.empty());
        for (const auto& c : cases) {
            ConversionSettings s = test::PlainSettings();
            s.Stereo16 = c.stereo;
            s.Polarity = c.polarity;
            s.RightPolarity = c.right;
            s.Final = static_cast<uint8_t>(c.final);
            std::string log;
            auto got = RoundTrip(tap, s, &log);
            // The final tone may be taken for one more block at the end; nothing else may differ.
            ASSERT_GE(got.size(), expected.size()) << c.what << " " << tap << "\n" << log;
            EXPECT_LE(got.size(), expected.size() + (c.final || c.stereo ? 1 : 0)) << c.what;
            for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << c.what << " block " << i;
        }
    }
}

TEST(NormalOracle, RealGameComesBack) {
    const std::string game = VEMO_SHARED_DIR "/games/nightmare_on_halloween.tap";
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "no " << game;
    std::string log;
    auto got = RoundTrip(game, test::PlainSettings(), &log);
    EXPECT_EQ(got, TapBlocks(test::ReadFile(game))) << log;
}
