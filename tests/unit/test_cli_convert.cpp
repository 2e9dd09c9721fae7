// vemo-cli convert and settings, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>

#include "testutil.h"
#include "wavutil.h"

using namespace vemo;
namespace fs = std::filesystem;

namespace {

// The arguments are pasted in as they are, so callers quote any path with spaces through
// test::ShellQuote.
std::string Cli(const std::string& args) { return std::string(VEMO_CLI_PATH) + " " + args; }

struct CliRun {
    int status;
    std::string out;
};

// The command runs with the temporary folder as its working directory, so relative names like
// game.tap and p.INI resolve there.
CliRun InDir(const test::TempDir& dir, const std::string& args) {
    CliRun r;
    r.status = test::RunCommand("cd " + test::ShellQuote(dir.Path().string()) + " && " + Cli(args), &r.out);
    return r;
}

// The names are sorted, so comparisons against an expected list do not depend on directory order.
std::vector<std::string> Files(const test::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(CliConvert, DefaultOutputNamesFollowTheProfile) {
    test::TempDir dir;
    // A tape of a single data block (flag $FF) with three bytes.
    test::WriteFile(dir / "game.tap", test::TapBlock(0xFF, {1, 2, 3}));
    struct Case { const char* profile; const char* extra; const char* name; };
    const Case cases[] = {
        {"[Ops]\r\nConversor=0\r\n", "", "game.tap.wav"},                  // Normal has no tag
        {"[Ops]\r\nConversor=0\r\nInfoinFile=0\r\n", "--tzx", "game.tap.tzx"},
    };
    // Both cases share the folder; each rewrites p.INI and adds its own output beside game.tap.
    for (const auto& c : cases) {
        test::WriteText(dir / "p.INI", c.profile);
        CliRun r = InDir(dir, std::string("convert game.tap --ini p.INI ") + c.extra);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(fs::exists(dir / c.name)) << r.out;
        EXPECT_NE(r.out.find(c.name), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" s"), std::string::npos) << r.out;  // the duration
    }
    const auto tzx = test::ReadFile(dir / "game.tap.tzx");
    // A TZX file begins with the "ZXTape!" signature.
    ASSERT_GT(tzx.size(), 71u);
    EXPECT_EQ(std::string(tzx.begin(), tzx.begin() + 7), "ZXTape!");
}

TEST(CliConvert, SetKeysOverrideTheProfile) {
    test::TempDir dir;
    test::WriteFile(dir / "game.tap", test::TapBlock(0xFF, {1}));
    test::WriteText(dir / "p.INI", "[Ops]\r\nConversor=1\r\nInvertida=0\r\n");
    // Each --set is applied after the profile is read, so Conversor=0 and Invertida=1 win over the
    // file's values.
    CliRun r = InDir(dir, "convert game.tap --ini p.INI --set Conversor=0 --set Invertida=1 --set Final=0 -o out.wav");
    ASSERT_EQ(r.status, 0) << r.out;
    auto v = test::Samples8(test::ReadFile(dir / "out.wav"));
    // Reversed polarity: the first pilot half is positive.
    EXPECT_GT(*std::max_element(v.begin(), v.begin() + 27), 100);
}

TEST(CliConvert, FailuresLeaveNoOutputAndAClearMessage) {
    test::TempDir dir;
    // A block whose flag byte is $42 makes this tape fail with a format error.
    test::WriteFile(dir / "bad.tap", test::TapBlock(0x42, {1, 2}));
    test::WriteText(dir / "p.INI", "[Ops]\r\nConversor=0\r\n");
    struct Case { const char* args; int status; const char* message; };
    // The exit status names the failure: 5 for a bad tape, 1 for a missing input, 4 for an output
    // that cannot be created, and 2 for a wrong command line or setting.
    const Case cases[] = {
        {"convert bad.tap --ini p.INI -o out.wav", 5, "format error in .tap file format"},
        {"convert missing.tap --ini p.INI -o out.wav", 1, "missing.tap: No such file or directory"},
        {"convert bad.tap --ini p.INI -o nofolder/out.wav", 4, "cannot create nofolder/out.wav.part"},
        {"convert bad.tap --ini p.INI --set Nonsense=1", 2, "unknown settings key"},
        {"convert --ini p.INI", 2, "want one INPUT"},
    };
    for (const auto& c : cases) {
        CliRun r = InDir(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find('\r'), std::string::npos) << c.args << ": a terminal gets plain lines";
        // No case may leave out.wav or out.wav.part behind. p.INI is only read, so it is the only
        // other file.
        EXPECT_EQ(Files(dir), (std::vector<std::string>{"bad.tap", "p.INI"})) << c.args;
    }
}

TEST(CliConvert, RefusesEditsAndSettingsItCannotTakeAsGiven) {
    // The window would read each of these as something else (a wrapped CLEAR,
    // a skipped POKE, a default speed); the command line says so and stops.
    test::TempDir dir;
    // A header block (flag $00) followed by a three-byte data block (flag $FF).
    std::vector<uint8_t> tap = test::TapBlock(0x00, test::HeaderPayload(3, "game", 3, 32768, 0));
    const std::vector<uint8_t> data = test::TapBlock(0xFF, {1, 2, 3});
    tap.insert(tap.end(), data.begin(), data.end());
    test::WriteFile(dir / "game.tap", tap);
    struct Case { const char* args; const char* message; };
    // A POKE wants a value of 0..255 and an address other than 0. --usr and --clear refuse
    // anything outside 0..65535 or followed by junk, and "ELEVENCHARS" is one character over the
    // name's limit.
    const Case cases[] = {
        {"--poke abc", "--poke wants ADDR=VALUE"},
        {"--poke 30000=300", "--poke wants ADDR=VALUE"},
        {"--poke 0=1", "--poke wants ADDR=VALUE"},
        {"--usr -1", "--usr wants an address 0..65535"},
        {"--usr 25000x", "--usr wants an address 0..65535"},
        {"--clear 99999", "--clear wants an address 0..65535"},
        {"--name ELEVENCHARS", "--name wants at most 10 characters"},
        {"--set Muestras=999", "Muestras=999: wants a samples-per-bit code"},
        {"--set MetodoHI=42", "MetodoHI=42: wants a HiSpeed technique 0..12"},
        {"--set Frecuencia=12345", "Frecuencia=12345: wants 44100 or 48000"},
        {"--set Conversor=abc", "Conversor=abc: wants 0 Normal"},
        {"--set Invertida=2", "Invertida=2: wants 0 or 1"},
    };
    for (const auto& c : cases) {
        CliRun r = InDir(dir, std::string("convert game.tap --ini p.INI -o out.wav ") + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find('\r'), std::string::npos) << c.args;
        // p.INI is never created, so a missing profile is not itself an error, and no output is
        // started before the arguments are checked.
        EXPECT_EQ(Files(dir), (std::vector<std::string>{"game.tap"})) << c.args;
    }
    // What the window reads the same way is taken: hexadecimal, blanks, a USR of 0.
    CliRun ok = InDir(dir, "convert game.tap --ini p.INI -o out.wav --set Conversor=1 --set MetodoHI=2 "
                           "--set Muestras=12 --clear ' $61A7' --usr 0 --poke 0x8000=255 --name Game");
    EXPECT_EQ(ok.status, 0) << ok.out;
}

TEST(CliSettings, ReportsProfileValuesItReadsByTheProfilesRules) {
    test::TempDir dir;
    test::WriteText(dir / "p.INI", "[Ops]\r\nMuestras=999\r\nMetodoHI=42\r\nInvertida=7\r\nFrecuencia=48000\r\n");
    // settings reports profile values it cannot use but still exits with 0.
    CliRun r = InDir(dir, "settings --ini p.INI");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("profile Muestras=999: wants a samples-per-bit code"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("profile MetodoHI=42: wants"), std::string::npos) << r.out;
    // Invertida=7 and Frecuencia=48000 raise no report: a profile boolean takes any integer, and
    // 48000 is an allowed rate.
    EXPECT_EQ(r.out.find("Invertida"), std::string::npos) << r.out;  // any integer is a profile boolean
    EXPECT_EQ(r.out.find("Frecuencia"), std::string::npos) << r.out;
    // The profile's rules still apply: the defaults.
    EXPECT_NE(r.out.find("Muestras: 11"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Method: 5 Shavings Raudo"), std::string::npos) << r.out;
}

TEST(CliSettings, PrintsTheSummaryAndSavesAProfile) {
    test::TempDir dir;
    // The profile does not exist yet; --save writes the settings given by --set into it.
    CliRun r = InDir(dir, "settings --ini p.INI --set MetodoHI=2 --set Muestras=12 --save");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("FileNameTag: _FSK_3.00"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Settings: 44100Hz W2 P+ F1 S0 A0 L1 C1 B2"), std::string::npos) << r.out;
    // Reading the saved profile back gives method 2, which shows that --save kept the --set value.
    r = InDir(dir, "settings --ini p.INI");
    EXPECT_NE(r.out.find("Method: 2 FSK"), std::string::npos) << r.out;
    const auto bytes = test::ReadFile(dir / "p.INI");
    const std::string saved(bytes.begin(), bytes.end());
    // Saved keys are written one per line with CRLF ends.
    EXPECT_NE(saved.find("MetodoHI=2\r\n"), std::string::npos);

    // Help for the whole tool and for each command exits with 0 and prints a usage line.
    for (const char* help : {"--help", "convert --help", "settings --help"}) {
        CliRun h = InDir(dir, help);
        EXPECT_EQ(h.status, 0) << help;
        EXPECT_NE(h.out.find("usage:"), std::string::npos) << help;
    }
}
