// vemo-cli handed what a careless user or an attacker hands it: outputs that
// are not plain files, the input as its own output, interruptions, folders
// and devices as inputs, empty and foreign files, programs a fast tape cannot
// carry, and names full of terminal control characters.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testutil.h"
#include "tzxbuild.h"
#include "zxwav/zxwav.h"

// Declared here so that Spawn can hand the test's own environment to the child through
// posix_spawn.
extern char** environ;

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// Appended straight after the arguments, so each string starts with a space; nearly every case
// runs once under kNormal and once under kFsk, so each conversion path gets its own test of the
// refusal.
const char kNormal[] = " --set Conversor=0";
const char kFsk[] = " --set Conversor=1 --set MetodoHI=2 --set Muestras=12";

// The exit status and captured output of one run; the tests search out for the CLI's messages, so
// it must hold what the CLI prints for errors, warnings and summaries.
struct CliRun {
    int status;
    std::string out;
};

// vemo-cli in dir, with a profile of its own there.
CliRun Cli(const TempDir& dir, const std::string& args) {
    // The shell first changes into dir, so relative names in args resolve there. Only the folder
    // path is quoted: args is spliced in raw and split by the shell, which is what lets a case
    // pass several words. The appended --ini p.INI keeps each run reading a profile inside dir.
    CliRun r;
    r.status = RunCommand("cd " + ShellQuote(dir.Path().string()) + " && " + VEMO_CLI_PATH + " " + args +
                              " --ini p.INI",
                          &r.out);
    return r;
}

// Joins the parts in the order given; an empty list gives an empty vector.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A two-block tape: a header block (flag 0x00) carrying name, start and length, then a data block
// (flag 0xFF) of length identical bytes.
std::vector<uint8_t> CodeTap(const std::string& name, uint16_t start, uint16_t length) {
    std::vector<uint8_t> code(length, 0xC9);
    return Cat({TapBlock(0x00, HeaderPayload(3, name, length, start, 32768)), TapBlock(0xFF, code)});
}

// A BASIC program's header and data (a line 10 REM), autostart 10.
std::vector<uint8_t> BasicTap() {
    // Six bytes, matching the length of 6 passed to HeaderPayload.
    const std::vector<uint8_t> line = {0x00, 0x0A, 0x02, 0x00, 0xEA, 0x0D};
    return Cat({TapBlock(0x00, HeaderPayload(0, "loader", 6, 10, 6)), TapBlock(0xFF, line)});
}

// Any entry whose name contains ".part" anywhere counts, so a leftover temporary file is caught
// whatever the rest of its name is.
std::vector<std::string> PartFiles(const TempDir& dir) {
    std::vector<std::string> parts;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().filename().string().find(".part") != std::string::npos) parts.push_back(e.path().string());
    return parts;
}

TEST(CliHardening, OutputsThatAreNotPlainFilesOrAreTheInputAreRefused) {
    TempDir dir;
    const std::vector<uint8_t> tape = CodeTap("game", 32768, 100);
    WriteFile(dir / "game.tap", tape);
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The relative target resolves inside dir, so link.wav points at the input, and hard.wav
    // shares its inode; both must be recognised as the input even though their names differ from
    // it.
    fs::create_symlink("game.tap", dir / "link.wav");
    fs::create_hard_link(dir / "game.tap", dir / "hard.wav");
    struct Case {
        const char* output;
        const char* why;
    } cases[] = {
        {"/dev/full", "it is a device"},
        {"fifo", "it is a FIFO"},
        {"folder", "it is a folder"},
        {"game.tap", "it is the input file"},
        {"link.wav", "it is the input file"},
        {"hard.wav", "it is the input file"},
    };
    // Each of the six outputs is tried under both settings, twelve runs, and each must fail with
    // its own reason in the output.
    for (const Case& c : cases) {
        for (const char* settings : {kNormal, kFsk}) {
            const CliRun r = Cli(dir, std::string("convert game.tap -o ") + c.output + settings);
            EXPECT_NE(r.status, 0) << c.output << r.out;
            EXPECT_NE(r.out.find(c.why), std::string::npos) << c.output << ": " << r.out;
        }
    }
    // After all the refusals, the input is byte for byte unchanged, the FIFO, the device and the
    // symlink have not been replaced by regular files, and no temporary file is left behind.
    EXPECT_EQ(ReadFile(dir / "game.tap"), tape);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));
    EXPECT_TRUE(PartFiles(dir).empty());
    // A regular file is replaced, through the temporary file and a rename.
    WriteText(dir / "old.wav", "old");
    // The contrast case: a plain 3-byte file is overwritten and comes out larger than 1000 bytes.
    const CliRun r = Cli(dir, std::string("convert game.tap -o old.wav") + kNormal);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_GT(fs::file_size(dir / "old.wav"), 1000u);
}

// Starts vemo-cli with default signal handling, as a shell starts it.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return pid;
}

TEST(CliHardening, AnInterruptedConversionLeavesNoPartialFile) {
    TempDir dir;
    // An hour of pure tone: long enough to be stopped while it writes.
    TzxBuilder t;
    for (int i = 0; i < 100; ++i) t.PureTone(2000, 65535);
    WriteFile(dir / "long.tzx", t.Bytes());
    WriteText(dir / "p.INI", "[Ops]\r\nConversor=0\r\n");
    for (int sig : {SIGINT, SIGTERM}) {
        const pid_t pid =
            Spawn({VEMO_CLI_PATH, "convert", dir / "long.tzx", "--ini", dir / "p.INI", "-o", dir / "long.wav"});
        ASSERT_GT(pid, 0);
        bool writing = false;
        // Polls up to 2000 times with 5 ms pauses until some temporary file passes 100000 bytes,
        // so the signal arrives while the output is being written rather than before it starts.
        for (int i = 0; i < 2000 && !writing; ++i) {
            for (const std::string& p : PartFiles(dir)) writing = writing || fs::file_size(p) > 100000;
            if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(writing) << "the temporary file never grew";
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The process must end by the very signal sent, not by a normal exit, so the CLI has to
        // clean up and still die of that signal.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        // The streamed message is evaluated only when the expectation fails, so front() is called
        // only on a non-empty list.
        EXPECT_TRUE(PartFiles(dir).empty()) << PartFiles(dir).front();
        // Neither the temporary file nor the final output may exist; the second pass starts from
        // the same clean folder.
        EXPECT_FALSE(fs::exists(dir / "long.wav"));
    }
}

TEST(CliHardening, FoldersAndDevicesAsInputsAreNamedNotCrashedOn) {
    TempDir dir;
    WriteFile(dir / "game.tap", CodeTap("game", 32768, 100));
    // A folder whose name ends in .tap, so the extension check passes and only the folder check
    // can refuse it.
    fs::create_directory(dir / "dir.tap");
    struct Case {
        std::string args;
        const char* why;
    } cases[] = {
        {std::string("convert dir.tap") + kNormal, "dir.tap: is a folder"},
        {std::string("convert dir.tap") + kFsk, "dir.tap: is a folder"},
        {std::string("convert /dev/zero") + kNormal, "is a device"},
        {std::string("check dir.tap") + kNormal, "dir.tap: is a folder"},
        {std::string("check dir.tap") + kFsk, "dir.tap: is a folder"},
        {"info dir.tap", "is a folder"},
        {std::string("check game.tap --rom dir.tap") + kNormal, "dir.tap: is a folder"},
        {std::string("check game.tap --signal dir.tap") + kNormal, "dir.tap: is a folder"},
        {std::string("check game.tap --signal /dev/zero") + kFsk, "/dev/zero: is a device"},
        {std::string("check game.tap --rom /dev/zero") + kNormal, "/dev/zero: is a device"},
    };
    // Each case must fail with a status from 1 to 5, name the path and its kind, and print no OK
    // anywhere.
    for (const Case& c : cases) {
        const CliRun r = Cli(dir, c.args);
        EXPECT_GE(r.status, 1) << c.args << ": " << r.out;
        EXPECT_LE(r.status, 5) << c.args << ": " << r.out;  // a failure, not an abort
        EXPECT_NE(r.out.find(c.why), std::string::npos) << c.args << ": " << r.out;
        EXPECT_EQ(r.out.find("OK"), std::string::npos) << c.args << ": " << r.out;
    }
}

TEST(CliHardening, OversizedInputsAreRefusedBeforeTheyAreRead) {
    TempDir dir;
    WriteFile(dir / "game.tap", CodeTap("game", 32768, 100));
    // Sparse files: past each limit without taking the space.
    fs::resize_file(dir / "game.tap", fs::file_size(dir / "game.tap"));
    // An empty file stretched to one byte past 16 MiB, and a WAV stretched to one byte past 1 GiB;
    // the messages expected show the size is refused before the contents are read.
    WriteText(dir / "huge.tap", "");
    fs::resize_file(dir / "huge.tap", (16u << 20) + 1);
    WriteText(dir / "huge.wav", "RIFF");
    fs::resize_file(dir / "huge.wav", (1ull << 30) + 1);
    for (const std::string& args : {std::string("convert huge.tap") + kNormal, std::string("convert huge.tap") + kFsk,
                                    std::string("info huge.tap")}) {
        const CliRun r = Cli(dir, args);
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.out.find("larger than 16 MB"), std::string::npos) << args << ": " << r.out;
    }
    // The too-large file here is the signal to compare against, not the tape.
    const CliRun r = Cli(dir, std::string("check game.tap --signal huge.wav") + kNormal);
    EXPECT_EQ(r.status, 2) << r.out;  // a signal that cannot be read cannot be checked
    EXPECT_NE(r.out.find("larger than 1 GB"), std::string::npos) << r.out;
}

TEST(CliHardening, EmptyAndForeignFilesAreRefusedWithTheReadersMessage) {
    TempDir dir;
    // Thirteen bytes that do not begin with the TZX signature.
    const std::vector<uint8_t> tapeWithoutSignature = Cat({std::vector<uint8_t>(10, 0), {0x20, 0x10, 0x00}});
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* settings;
        const char* why;
    } cases[] = {
        {"empty.tap", {}, kNormal, "no blocks in the tape"},
        {"empty.tap", {}, kFsk, "no blocks selected"},
        {"empty.tzx", {}, kNormal, "no ZXTape! signature"},
        {"empty.tzx", {}, kFsk, "no ZXTape! signature"},
        {"foreign.tzx", tapeWithoutSignature, kNormal, "no ZXTape! signature"},
        {"described.tzx", TzxBuilder().Text("nothing else").Bytes(), kNormal, "no blocks in the tape"},
        {"empty.sna", {}, kNormal, "Normal conversion reads .tap and .tzx files only"},
        {"empty.sna", {}, kFsk, "error in .sna file format"},
        {"empty.z80", {}, kFsk, "error in .z80 file format"},
        {"empty.hex", {}, kFsk, "error in .hex file format"},
        {"empty.sbb", {}, kFsk, "not sb file"},
        {"game.csw", {1, 2, 3}, kFsk, "the extension is none of"},
    };
    // Every case writes to the same out.wav, and each must leave it absent, so a refused
    // conversion creates no output at all.
    for (const Case& c : cases) {
        WriteFile(dir / c.file, c.bytes);
        const CliRun r = Cli(dir, std::string("convert ") + c.file + " -o out.wav" + c.settings);
        EXPECT_NE(r.status, 0) << c.file << c.settings;
        EXPECT_NE(r.out.find(c.why), std::string::npos) << c.file << c.settings << ": " << r.out;
        EXPECT_FALSE(fs::exists(dir / "out.wav")) << c.file << c.settings;
    }
    // The load check does not call an empty tape loaded: it cannot check it.
    const CliRun r = Cli(dir, std::string("check empty.tap") + kNormal);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("CANNOT CHECK"), std::string::npos) << r.out;
}

// info and both conversion paths must reject each broken file with one and the same message.
TEST(CliHardening, InfoAndConvertGiveOneVerdict) {
    TempDir dir;
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"one.tap", {0x01, 0x00, 0xFF}, "format error in .tap file format"},
        {"short-header.tap", TapBlock(0x00, {3, 'a', 'b'}), "format error in .tap file format"},
        {"short-data.tzx", TzxBuilder().Standard(1000, {0xFF}).Bytes(), "error in .tzx file format"},
        {"cut-pause.tzx", Cat({TzxBuilder().Standard(1000, {0xFF, 1, 1}).Bytes(), {0x20, 0x00}}),
         "error in .tzx file format"},
        {"foreign.tzx", std::vector<uint8_t>(40, 0x10), "no ZXTape! signature"},
    };
    for (const Case& c : cases) {
        WriteFile(dir / c.file, c.bytes);
        const CliRun info = Cli(dir, std::string("info ") + c.file);
        EXPECT_NE(info.status, 0) << c.file << ": " << info.out;
        EXPECT_NE(info.out.find(c.why), std::string::npos) << c.file << ": " << info.out;
        for (const char* settings : {kNormal, kFsk}) {
            const CliRun conv = Cli(dir, std::string("convert ") + c.file + " -o out.wav" + settings);
            EXPECT_NE(conv.status, 0) << c.file << settings << ": " << conv.out;
            EXPECT_NE(conv.out.find(c.why), std::string::npos) << c.file << settings << ": " << conv.out;
        }
    }
    // A good tape: both say so.
    WriteFile(dir / "good.tzx", TzxBuilder().Standard(1000, {0xFF, 1, 1}).Pause(0).Bytes());
    EXPECT_EQ(Cli(dir, "info good.tzx").status, 0);
    EXPECT_EQ(Cli(dir, std::string("convert good.tzx -o out.wav") + kNormal).status, 0);
}

// A missing input, a file as input, a file as output folder and a missing output folder all exit 2
// with "is not a folder".
TEST(CliHardening, BatchOfAMissingFolderOrOfAFileIsAnError) {
    TempDir dir;
    WriteFile(dir / "game.tap", CodeTap("game", 32768, 100));
    for (const char* args : {"batch missing", "batch game.tap", "batch . -o game.tap", "batch . -o missing"}) {
        const CliRun r = Cli(dir, args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.out;
        EXPECT_NE(r.out.find("is not a folder"), std::string::npos) << args << ": " << r.out;
    }
}

// What a fast tape cannot carry: refused by convert, and the check agrees.
TEST(CliHardening, FastTapesThatCouldNotLoadAreFailures) {
    TempDir dir;
    std::vector<uint8_t> nine = BasicTap();
    // A BASIC program followed by eight two-block code programs at 30000, 31000 and so on up to
    // 37000, 500 bytes each, so their data never overlap.
    for (int k = 0; k < 8; ++k) nine = Cat({nine, CodeTap("part", static_cast<uint16_t>(30000 + 1000 * k), 500)});
    // After the BASIC program come two data blocks with no header before them.
    const std::vector<uint8_t> headerless =
        Cat({BasicTap(), TapBlock(0xFF, std::vector<uint8_t>(6912, 1)), TapBlock(0xFF, std::vector<uint8_t>(900, 2))});
    // Hand-made .sbb: a four-byte signature padded to 36 bytes, the CLEAR and USR words in
    // little-endian order, then a 28-byte block header and its 5 bytes of payload.
    std::vector<uint8_t> sbb = {'S', 'B', 0, 'Z'};
    sbb.resize(36, 0);
    sbb.insert(sbb.end(), {0xFF, 0x7F, 100, 0});  // CLEAR 32767, USR 100
    std::vector<uint8_t> head(28, 0);
    head[16] = 5;     // 5 bytes
    head[20] = '3';   // an ordinary block
    head[22] = 100;   // at address 100, in the ROM
    sbb = Cat({sbb, head, {0x3E, 2, 0xD3, 0xFE, 0xC9}});
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* why;
    } cases[] = {
        {"headerless.tap", headerless, "blocks without header"},
        {"nine.tap", nine, "more than 7 seven blocks"},
        {"high.tap", CodeTap("high", 65000, 1000), "block overrides address $ff3c"},
        {"rom.sbb", sbb, "block loads below 16384, into the ROM"},
        {"rom.tap", CodeTap("low", 100, 100), "block loads below 16384, into the ROM"},
    };
    // good.wav comes from a normal conversion and serves below as a foreign signal for check.
    WriteFile(dir / "good.tap", CodeTap("good", 32768, 100));
    ASSERT_EQ(Cli(dir, std::string("convert good.tap -o good.wav") + kNormal).status, 0);
    for (const Case& c : cases) {
        WriteFile(dir / c.file, c.bytes);
        // Each case is run under both Bloques values on top of kFsk.
        for (const char* scheme : {" --set Bloques=1", " --set Bloques=2"}) {
            const std::string settings = std::string(kFsk) + scheme;
            const CliRun conv = Cli(dir, std::string("convert ") + c.file + " -o out.wav" + settings);
            EXPECT_NE(conv.status, 0) << c.file << scheme << ": " << conv.out;
            EXPECT_NE(conv.out.find(c.why), std::string::npos) << c.file << scheme << ": " << conv.out;
            EXPECT_FALSE(fs::exists(dir / "out.wav")) << c.file;
            // Converted in memory and checked, or checked against another signal: never OK.
            for (const char* signal : {"", " --signal good.wav"}) {
                const CliRun check = Cli(dir, std::string("check ") + c.file + signal + settings);
                EXPECT_EQ(check.status, 1) << c.file << signal << ": " << check.out;
                EXPECT_NE(check.out.find("FAIL"), std::string::npos) << c.file << signal << ": " << check.out;
                EXPECT_NE(check.out.find(c.why), std::string::npos) << c.file << signal << ": " << check.out;
            }
        }
    }
    // Seven of the nine blocks, chosen: converts.
    const CliRun r = Cli(dir, std::string("convert nine.tap -o out.wav --blocks 0,1,2,3,4,5,6") + kFsk);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST(CliHardening, ControlCharactersInNamesArePrintedEscaped) {
    TempDir dir;
    // ESC [ 3 1 m, BEL, a newline and a tab: the ten characters of the name.
    const std::string name = "\x1B[31mA\x07\nB\t";
    WriteFile(dir / "evil.tap", CodeTap(name, 32768, 100));
    WriteFile(dir / "plain.tap", CodeTap("plain", 32768, 100));
    const CliRun info = Cli(dir, "info evil.tap");
    EXPECT_EQ(info.status, 0) << info.out;
    // The escapes are \x with two uppercase hex digits, newline and tab included; printable
    // characters stay as they are, and the real line end follows at once.
    EXPECT_NE(info.out.find("Program: \\x1B[31mA\\x07\\x0AB\\x09\n"), std::string::npos) << info.out;
    fs::create_directory(dir / "out");
    // A batch over dir converts both evil.tap and plain.tap into out.
    const CliRun rows = Cli(dir, std::string("batch . -o out") + kFsk);
    // Neither ESC nor BEL may reach the terminal raw, from info or from batch.
    for (char c : {'\x1B', '\x07'}) {
        EXPECT_EQ(info.out.find(c), std::string::npos) << int(c) << info.out;
        EXPECT_EQ(rows.out.find(c), std::string::npos) << int(c) << rows.out;
    }
    // One row per file, plus the settings line and the summary on stderr.
    EXPECT_EQ(std::count(rows.out.begin(), rows.out.end(), '\n'), 4) << rows.out;
    // The name sits between tabs, and its own tab is escaped, so it cannot shift the row's
    // columns.
    EXPECT_NE(rows.out.find("\t\\x1B[31mA\\x07\\x0AB\\x09\t"), std::string::npos) << rows.out;
}

TEST(CliHardening, EachFailureNamesItsCause) {
    TempDir dir;
    WriteFile(dir / "game.tap", CodeTap("game", 32768, 100));
    // A .csw extension, which no conversion path accepts.
    WriteText(dir / "x.csw", "CSW");
    std::string out;
    // Run directly, with no change of folder and no --ini; the output must start with "vemo-cli "
    // and contain a digit.
    EXPECT_EQ(RunCommand(std::string(VEMO_CLI_PATH) + " --version", &out), 0);
    EXPECT_EQ(out.rfind("vemo-cli ", 0), 0u) << out;
    EXPECT_NE(out.find_first_of("0123456789"), std::string::npos) << out;
    struct Case {
        std::string args;
        int status;
        const char* why;
    } cases[] = {
        {"convert game.tap --frobnicate", 2, "unknown option '--frobnicate'"},
        {"check game.tap -x", 2, "unknown option '-x'"},
        {"convert a.tap b.tap", 2, "want one INPUT file, got 2"},
        {"info x.csw", 5, "the extension is none of .tap .tzx .sna .z80 .hex .sbb"},
        {"info missing.tap", 1, "No such file"},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find(c.why), std::string::npos) << c.args << ": " << r.out;
    }
    // A technique not built yet is named, with what can be used instead.
    int missing = -1;
    // Picks the lowest method number from 0 to 12 whose technique has no encoder; if every one has
    // an encoder, the test is skipped.
    for (int m = 0; m < 13 && missing < 0; ++m)
        if (TechniqueOf(m).encode == nullptr) missing = m;
    if (missing < 0) GTEST_SKIP() << "every HiSpeed technique is built";
    // The message names the technique by its listName and points to Normal conversion instead.
    const CliRun r = Cli(dir, "convert game.tap -o out.wav --set Conversor=1 --set MetodoHI=" + std::to_string(missing));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find(std::string("technique ") + TechniqueOf(missing).listName),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("available: Normal (Conversor=0)"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
}

}  // namespace
}  // namespace vemo::test
