// Output naming and placing, the MP3 encoder's arguments, and the batch
// command over a real folder (with LAME for real).
#include <gtest/gtest.h>

#include <filesystem>

#include "batch.h"
#include "testutil.h"

using namespace vemo;
namespace fs = std::filesystem;

// OutputWavName keeps the input's whole file name, extension included, drops its folder, and
// appends the tag and then ".wav". An empty tag leaves just "game.tzx.wav".
TEST(Outputs, NamesDurationsAndEncoderArguments) {
    EXPECT_EQ(OutputWavName("/x/game.tap", "_SRA_2.75"), "game.tap_SRA_2.75.wav");
    EXPECT_EQ(OutputWavName("game.tzx", ""), "game.tzx.wav");

    struct Tenths { double seconds; const char* text; };
    // FormatTenths truncates to one decimal and does not round: 12.34 gives "12.3" and 123.99
    // gives "123.9", not "124.0". It drops a ".0", so 12.0 gives "12", and 0.05 gives "0".
    for (Tenths t : {Tenths{12.34, "12.3"}, Tenths{12.0, "12"}, Tenths{0.05, "0"}, Tenths{123.99, "123.9"},
                     Tenths{238.4, "238.4"}})
        EXPECT_EQ(FormatTenths(t.seconds), t.text) << t.seconds;
    // The second argument is the decimal separator; 1.25 still truncates, giving "1,2".
    EXPECT_EQ(FormatTenths(1.25, ','), "1,2");

    using V = std::vector<std::string>;
    // The input comes first, then mono, fast and the bitrate. At 24 kbps LAME also resamples to
    // 22.05 kHz, at 32 and 48 to 44.1 kHz, and from 64 kbps up it adds no resample option.
    EXPECT_EQ(LameArguments("/o/a b.wav", 24), (V{"/o/a b.wav", "-m", "m", "-f", "-b", "24", "--resample", "22.05"}));
    EXPECT_EQ(LameArguments("a.wav", 32), (V{"a.wav", "-m", "m", "-f", "-b", "32", "--resample", "44.1"}));
    EXPECT_EQ(LameArguments("a.wav", 48), (V{"a.wav", "-m", "m", "-f", "-b", "48", "--resample", "44.1"}));
    EXPECT_EQ(LameArguments("a.wav", 64), (V{"a.wav", "-m", "m", "-f", "-b", "64"}));
    EXPECT_EQ(LameArguments("a.wav", 256), (V{"a.wav", "-m", "m", "-f", "-b", "256"}));
}

TEST(Outputs, FirstPlacingCopiesThenRenames) {
    test::TempDir dir;
    test::WriteText(dir / "temp.wav", "one");
    std::string error;
    // No out.wav exists yet, so the temporary is copied and stays where it is.
    ASSERT_TRUE(PlaceOutput(dir / "temp.wav", dir / "out.wav", &error)) << error;
    EXPECT_TRUE(fs::exists(dir / "temp.wav"));  // copied: the temporary stays
    test::WriteText(dir / "temp.wav", "two");
    // Now out.wav exists: it is deleted and the temporary is renamed onto it, so temp.wav is gone
    // and out.wav holds "two".
    ASSERT_TRUE(PlaceOutput(dir / "temp.wav", dir / "out.wav", &error)) << error;
    EXPECT_FALSE(fs::exists(dir / "temp.wav"));  // the old output was deleted, the temporary renamed
    const auto bytes = test::ReadFile(dir / "out.wav");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "two");
    // A missing source going to a missing folder must return false and leave text in error.
    EXPECT_FALSE(PlaceOutput(dir / "missing.wav", dir / "nofolder/out.wav", &error));
    EXPECT_FALSE(error.empty());
}

// BatchFiles matches extensions regardless of case ("a.TZX" counts), skips the folder named f.tap,
// returns names sorted, and never includes .wav.
TEST(Batch, FilesOfTheMaskInNameOrder) {
    test::TempDir dir;
    for (const char* n : {"b.tap", "a.TZX", "c.sna", "d.wav", "e.z80"}) test::WriteText(dir / n, "x");
    fs::create_directory(dir / "f.tap");  // a folder is not a file
    auto names = [](const std::vector<std::string>& paths) {
        std::vector<std::string> v;
        for (const auto& p : paths) v.push_back(fs::path(p).filename().string());
        return v;
    };
    EXPECT_EQ(names(BatchFiles(dir.Path().string(), kNormal)), (std::vector<std::string>{"a.TZX", "b.tap"}));
    // The HiSpeed mask adds snapshots (.sna, .z80) to the Normal tape extensions.
    EXPECT_EQ(names(BatchFiles(dir.Path().string(), kHiSpeed)),
              (std::vector<std::string>{"a.TZX", "b.tap", "c.sna", "e.z80"}));
    EXPECT_EQ(FileMask(kNormal), "*.tap;*.tzx");
}

// Runs the real CLI on three copies of a sample tape and one file that is not a tape, with the
// LAME, mpg123 and soxi programs on the path.
TEST(Batch, CommandConvertsAFolderAndEncodesMp3) {
    test::TempDir dir;
    fs::create_directory(dir / "in");
    fs::create_directory(dir / "out");
    for (const char* n : {"a.tap", "b.tap", "c.tap"})
        fs::copy_file(VEMO_SOURCE_DIR "/samples/stripes.tap", dir / (std::string("in/") + n));
    test::WriteText(dir / "in/d.tap", "not a tape");
    // The profile uses CRLF line ends under an [Ops] section, like the saved profiles.
    test::WriteText(dir / "p.INI", "[Ops]\r\nConversor=0\r\nRatioNOR=24\r\nInfoinFile=0\r\n");
    std::string out;
    const int status = test::RunCommand(std::string(VEMO_CLI_PATH) + " batch " + test::ShellQuote(dir / "in") +
                                            " -o " + test::ShellQuote(dir / "out") + " --ini " +
                                            test::ShellQuote(dir / "p.INI") + " --mp3 --lame lame",
                                        &out);
    // One failed file makes the whole batch exit with status 1, while the good files are still
    // converted.
    EXPECT_EQ(status, 1) << out;  // d.tap failed
    // Report lines are tab-separated columns: the output name, empty columns, the duration in
    // tenths (20.3) and the result.
    EXPECT_NE(out.find("a.tap.wav\t\t\t\t\t20.3\tOK"), std::string::npos) << out;
    EXPECT_NE(out.find("d.tap\t\t\t\t\t\tformat error in .tap file format"), std::string::npos) << out;
    for (const char* n : {"a.tap.wav", "b.tap.wav", "c.tap.wav", "a.tap.mp3", "b.tap.mp3", "c.tap.mp3"})
        EXPECT_TRUE(fs::exists(dir / (std::string("out/") + n))) << n;
    EXPECT_FALSE(fs::exists(dir / "out/d.tap.wav"));
    // The temporary .wzx the conversion works in must not be left in the output folder.
    EXPECT_FALSE(fs::exists(dir / "out/temp.wzx"));

    // The MP3 is audio of the right length: decode it and compare with the WAV.
    std::string secs;
    ASSERT_EQ(test::RunCommand("cd " + test::ShellQuote(dir / "out") +
                                   " && mpg123 -q -w dec.wav a.tap.mp3 && soxi -D dec.wav && soxi -D a.tap.wav",
                               &secs),
              0)
        << secs;
    double decoded = 0, original = 0;
    // soxi runs on the decoded file first, so the first number is the MP3's length and the second
    // is the WAV's.
    ASSERT_EQ(std::sscanf(secs.c_str(), "%lf %lf", &decoded, &original), 2) << secs;
    // MP3 encoding and decoding can add padding, so the two lengths are compared within 0.2
    // seconds.
    EXPECT_NEAR(decoded, original, 0.2);
    EXPECT_GT(original, 20.0);
}
