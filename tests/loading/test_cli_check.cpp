// vemo-cli check from the outside: the line it prints and its exit status.
#include <gtest/gtest.h>

#include "loadutil.h"
#include "snapshot_files.h"

namespace vemo::test {
namespace {

std::string Cli(const std::string& args, int* status) {
    std::string out;
    *status = RunCommand(std::string(VEMO_CLI_PATH) + " check " + args, &out);
    return out;
}

TEST(CliCheck, ConvertsInMemoryAndChecksOrRejectsASignal) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    std::vector<uint8_t> tap = TapBlock(0x00, HeaderPayload(3, "code", 200, 32768, 32768));
    std::vector<uint8_t> code(200);
    for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i * 7);
    Append(tap, TapBlock(0xFF, code));
    const std::string tapPath = dir / "small.tap";
    WriteFile(tapPath, tap);
    const std::string ini = dir / "vemo.INI";
    WriteText(ini, "[Ops]\r\nConversor=0\r\n");

    int status = -1;
    std::string out = Cli(ShellQuote(tapPath) + " --ini " + ShellQuote(ini), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.rfind("OK loaded 2 blocks in ", 0), 0u) << out;
    EXPECT_NE(out.find(" s (emulated 48K)\n"), std::string::npos) << out;
    // The conversion stayed in memory: the folder holds the tape and the profile only.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);

    // A signal written before, inverted 16-bit: checked as the profile says.
    ConversionSettings s = NormalSettings(-1, true);
    const std::string wavPath = dir / "small.wav";
    AudioSink sink(s);
    Messages msgs;
    ASSERT_EQ(ConvertNormal(sink, msgs, tapPath, wavPath), 0);
    out = Cli(ShellQuote(tapPath) + " --set Conversor=0 --set Invertida=1 --signal " + ShellQuote(wavPath),
              &status);
    EXPECT_EQ(status, 0) << out;

    // The same signal against a tape whose code differs at byte 50.
    std::vector<uint8_t> other = tap;
    other[21 + 2 + 1 + 50] ^= 0x80;
    other.back() ^= 0x80;
    const std::string otherPath = dir / "other.tap";
    WriteFile(otherPath, other);
    out = Cli(ShellQuote(otherPath) + " --set Conversor=0 --signal " + ShellQuote(wavPath), &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_EQ(out,
              "FAIL block 1 (flag $FF, 200 bytes): byte 50 differs at " + out.substr(out.find(" at ") + 4))
        << out;

    // What cannot be checked: no such signal, a signal of another format, an
    // input that cannot be read or converted, a tape the ROM alone cannot
    // read; and usage errors.
    out = Cli(ShellQuote(tapPath) + " --set Conversor=0 --signal " + ShellQuote(dir / "none.wav"), &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_EQ(out.rfind("CANNOT CHECK cannot open ", 0), 0u) << out;
    WriteText(dir / "notes.wav", "not a recording");
    out = Cli(ShellQuote(tapPath) + " --set Conversor=0 --signal " + ShellQuote(dir / "notes.wav"), &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_EQ(out.rfind("CANNOT CHECK ", 0), 0u) << out;
    out = Cli(ShellQuote(dir / "missing.tap") + " --set Conversor=1 --set MetodoHI=2", &status);
    EXPECT_EQ(status, 2) << out;
    out = Cli(ShellQuote(dir / "missing.tap") + " --set Conversor=0 --signal " + ShellQuote(wavPath), &status);
    EXPECT_EQ(status, 2) << out;
    WriteText(dir / "broken.tap", "\x05");
    out = Cli(ShellQuote(dir / "broken.tap") + " --set Conversor=1 --set MetodoHI=2", &status);
    EXPECT_EQ(status, 2) << out;
    std::vector<uint8_t> tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20, 0x12, 0x78, 0x08, 0x10, 0x00};
    WriteFile(dir / "tone.tzx", tzx);
    out = Cli(ShellQuote(dir / "tone.tzx") + " --set Conversor=0", &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_EQ(out.rfind("CANNOT CHECK TZX block 0x12", 0), 0u) << out;
    out = Cli("--machine 64 " + ShellQuote(tapPath), &status);
    EXPECT_EQ(status, 2) << out;
    out = Cli("", &status);
    EXPECT_EQ(status, 2) << out;
}

TEST(CliCheck, TakesTheEditsAsConvertDoes) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    // Code whose first byte is a JR to itself: the routine's jump to USR spins there.
    std::vector<uint8_t> tap = TapBlock(0x00, HeaderPayload(3, "code", 300, 32768, 32768));
    std::vector<uint8_t> code(300, 0x5A);
    code[0] = 0x18;
    code[1] = 0xFE;
    Append(tap, TapBlock(0xFF, code));
    const std::string tapPath = dir / "code.tap";
    WriteFile(tapPath, tap);
    const std::string fast = " --ini " + ShellQuote(dir / "none.INI") +
                             " --set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=2 ";
    struct Case { const char* edits; int status; const char* line; };
    const Case cases[] = {
        // Hexadecimal as the window reads it; the POKE lands in the expected memory too.
        {"--usr 0x8000 --poke 0x8010=7 --blocks 0", 0, "OK loaded 1 blocks"},
        {"--usr 32768 --poke 32784=7", 0, "OK loaded 1 blocks"},
        // What the window would read as something else is refused, as by convert.
        {"--poke 32784=300", 2, "--poke wants ADDR=VALUE"},
        {"--usr 32768x", 2, "--usr wants an address"},
        {"--blocks 3", 2, "CANNOT CHECK conversion: no block 3"},
    };
    for (const Case& c : cases) {
        int status = -1;
        const std::string out = Cli(ShellQuote(tapPath) + fast + c.edits, &status);
        EXPECT_EQ(status, c.status) << c.edits << "\n" << out;
        EXPECT_NE(out.find(c.line), std::string::npos) << c.edits << "\n" << out;
    }
}

// A snapshot's conversion must reach the snapshot's PC with its registers and
// RAM (on the 128K for a 128K snapshot); a signal of a snapshot that differs
// in one register or one byte, or a POKE the signal lacks, does not pass.
TEST(CliCheck, ASnapshotStartsWithItsOwnStateAndRam) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const std::string fast = " --ini " + ShellQuote(dir / "none.INI") +
                             " --set Conversor=1 --set MetodoHI=5 --set Muestras=11 ";
    auto write = [&](const std::string& name, const SnapState& st) {
        WriteFile(dir / name, WriteSnapState(st, std::filesystem::path(name).extension().string()));
        return ShellQuote(dir / name);
    };
    const SnapState s48 = PatternState(false, 4);
    SnapState otherIx = s48, otherByte = s48;
    otherIx.regs.IX ^= 0x0100;
    otherByte.Bank(2)[0x1234] ^= 0x01;
    const std::string z48 = write("s48.z80", s48), ix = write("ix.z80", otherIx), byte = write("byte.z80", otherByte);
    const std::string z128 = write("s128.z80", PatternState(true, 5));
    int status = -1;
    std::string out = Cli(z48 + fast, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("(emulated 48K)"), std::string::npos) << out;
    out = Cli(z128 + fast, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("(emulated 128K)"), std::string::npos) << out;

    std::string conv;
    ASSERT_EQ(RunCommand(std::string(VEMO_CLI_PATH) + " convert " + z48 + " -o " + ShellQuote(dir / "s48.wav") + fast,
                         &conv),
              0)
        << conv;
    const std::string signal = " --signal " + ShellQuote(dir / "s48.wav");
    struct Case { std::string input, edits, line; };
    const Case cases[] = {
        {z48, "", "OK loaded"},
        {ix, "", "FAIL reached the start address 37155, but IX is $3456, not $3556"},
        {byte, "", "FAIL bank 2 differs at offset $1234"},
        {z48, "--poke 40000=7", "FAIL bank 2 differs at offset $1C40"},
    };
    for (const Case& c : cases) {
        out = Cli(c.input + fast + signal + " " + c.edits, &status);
        EXPECT_EQ(status, c.line.rfind("OK", 0) == 0 ? 0 : 1) << c.line << "\n" << out;
        EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
    }
}

}  // namespace
}  // namespace vemo::test
