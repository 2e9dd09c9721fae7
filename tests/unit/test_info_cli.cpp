// vemo-cli info and the panel texts it shares with the desktop program.
#include <gtest/gtest.h>

#include "test_readers_fixtures.h"

namespace vemo::test {
namespace {

// Info runs the built vemo-cli with "info" and the given argument text appended after a space. The
// argument text is pasted into one command string, so callers pass each path through ShellQuote.
// It returns the exit status and leaves the captured output in *out.
int Info(const std::string& args, std::string* out) {
    return RunCommand(std::string(VEMO_CLI_PATH) + " info " + args, out);
}

// For a type '0' block, BlockLine prints auto as AutoStart, long as Length minus 60 and vars as
// ProgramLength. For example 1234 - 60 = 1174; with Length 20 the result is -40, a negative number
// rather than a wrapped one. AutoStart 0xFFFE prints unsigned as 65534. Types '3' and '5' both
// give the Bytes form, with dir as Start and long as Length, up to 65535.
TEST(PanelText, BlockLines) {
    ZxBlock prog;
    prog.Type = '0';
    prog.AutoStart = 10;
    prog.Length = 1234;
    prog.ProgramLength = 1200;
    EXPECT_EQ(BlockLine(prog), "0 -Basic auto: 10 long: 1174 vars: 1200");
    prog.Length = 20;
    prog.AutoStart = 0xFFFE;
    EXPECT_EQ(BlockLine(prog), "0 -Basic auto: 65534 long: -40 vars: 1200");
    ZxBlock code;
    code.Type = '3';
    code.Start = 16384;
    code.Length = 6912;
    EXPECT_EQ(BlockLine(code), "3 -Bytes dir: 16384 long: 6912");
    code.Type = '5';
    code.Start = 0;
    code.Length = 65535;
    EXPECT_EQ(BlockLine(code), "5 -Bytes dir: 0 long: 65535");
}

// Nine '3' blocks list only seven. With block 2 marked, the count is 2 (blocks 0 and 1). With
// kEndOfTable at block 0, nothing is listed.
TEST(PanelText, ListedBlocksStopAtSevenOrAtTheEndMark) {
    ZxProgram p;
    for (int i = 0; i < 9; ++i) p.Blocks[i].Type = '3';
    EXPECT_EQ(ListedBlockCount(p), 7);
    p.Blocks[2].Type = 0x80;  // any type with bit 7 set ends the list
    EXPECT_EQ(ListedBlockCount(p), 2);
    p.Blocks[0].Type = kEndOfTable;
    EXPECT_EQ(ListedBlockCount(p), 0);
}

// An empty Messages gives "0k". A warning replaces it, and a later error hides the warning. Each
// text comes back as stored, with its CRLF.
TEST(PanelText, MemoShowsErrorsBeforeWarnings) {
    Messages m;
    EXPECT_EQ(MemoText(m), "0k");
    m.Warning("block without header\r\n");
    EXPECT_EQ(MemoText(m), "block without header\r\n");
    m.Error("error in .tzx file format\r\n");
    EXPECT_EQ(MemoText(m), "error in .tzx file format\r\n");
}

// The name line shows the ten-character padded name ("progcode" plus two spaces). Each listed
// block line starts with "[x]" because the block is selected, and the memo text closes the panel.
TEST(InfoCommand, PrintsThePanelOfATape) {
    std::string out;
    ASSERT_EQ(Info(ShellQuote(Fixture("progcode.tap")), &out), 0) << out;
    auto r = ReadPath(Fixture("progcode.tap"));
    // The BASIC block's length is read back from the fixture so the expected text follows its real
    // size. Here vars equals that length and long is 60 less.
    const int progLength = r->program.Blocks[0].Length;
    EXPECT_EQ(out, "Program: progcode  \n"
                   "CLEAR: 24999\n"
                   "RANDOMIZE USR: 25000\n"
                   "Blocks:\n"
                   "[x] 0 -Basic auto: 10 long: " + std::to_string(progLength - 60) +
                       " vars: " + std::to_string(progLength) + "\n"
                   "[x] 3 -Bytes dir: 25000 long: 6912\n"
                   "0k\n");
}

TEST(InfoCommand, PrintsSnapshotsWarningsAndSevenLinesAtMost) {
    struct {
        const char* file;
        std::vector<std::string> lines;  // each must appear, in this order
        // This is the number of lines that begin with '['. nine.tap has nine blocks but shows
        // seven, and recording.tzx shows none, with empty CLEAR and RANDOMIZE USR values.
        int blockLines;
    } cases[] = {
        {"sna128.sna",
         {"Program: sna128.sna", "Snapshot 128k", "PC: $8123", "SP: $FF40", "out ($7FFD): $10",
          "[x] 3 -Bytes dir: 16384 long: 49152", "[x] 3 -Bytes dir: 49152 long: 16384", "0k"},
         7},
        {"v3_128k.z80", {"Snapshot 128k", "out ($7FFD): $11", "[ ] 3 -Bytes dir: 49152 long: 16384"}, 7},
        {"sna48.sna", {"CLEAR: 48568", "RANDOMIZE USR: 18717", "Snapshot 48k", "PC: $4545"}, 1},
        {"nine.tap", {"CLEAR: 29999", "[x] 3 -Bytes dir: 36000 long: 500", "more than 7 seven blocks"}, 7},
        {"allkinds.tzx", {"non standard block in tzx\nnon standard block in tzx\nnon standard"}, 2},
        {"recording.tzx", {"Program: recording.", "CLEAR:\nRANDOMIZE USR:\n", "Blocks:\n0k\n"}, 0},
        {"screen.hex", {"CLEAR: 60000", "RANDOMIZE USR: 7997", "[x] 3 -Bytes dir: 16384 long: 6144"}, 1},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_EQ(Info(ShellQuote(Fixture(c.file)), &out), 0) << c.file << out;
        // Each search starts after the previous match, so the fragments must appear in the listed
        // order without overlapping. A missing fragment leaves at unchanged, so the later
        // fragments are still checked.
        size_t at = 0;
        for (const std::string& line : c.lines) {
            const size_t found = out.find(line, at);
            EXPECT_NE(found, std::string::npos) << c.file << ": " << line << "\n" << out;
            if (found != std::string::npos) at = found + line.size();
        }
        int blockLines = 0;
        // Only a '[' right after a newline is counted, so brackets inside a line are ignored. The
        // first output line starts with "Program:", so no block line can come first.
        for (size_t p = out.find("\n["); p != std::string::npos; p = out.find("\n[", p + 1)) ++blockLines;
        EXPECT_EQ(blockLines, c.blockLines) << c.file << "\n" << out;
        // The message texts hold CRLF, as MemoText returns them, but the printed output must carry
        // no '\r' at all. The allkinds fragment shows the warnings separated by plain "\n".
        EXPECT_EQ(out.find('\r'), std::string::npos) << c.file;
        const std::string name = c.file;
        const bool snapshot = name.find(".sna") != std::string::npos || name.find(".z80") != std::string::npos;
        EXPECT_EQ(out.find("Snapshot") != std::string::npos, snapshot) << c.file;
    }
}

// Each failure must give its status and its message, and no "Blocks:" line, meaning no panel is
// printed. A missing file and a bad .sbb give status 1; a bad .tap and an unknown extension give
// 5.
TEST(InfoCommand, FailuresExitWithTheCodeAndTheMessage) {
    TempDir dir;
    WriteFile(dir / "bad.sbb", {'S', 'X', 0, 'Z'});
    WriteFile(dir / "bad.tap", {3, 0, 0x42, 1, 2});
    WriteFile(dir / "thing.txt", {1, 2, 3});
    struct {
        std::string path;
        int status;
        const char* message;
    } cases[] = {
        {dir / "missing.tap", 1, "missing.tap: No such file or directory"},
        {dir / "bad.sbb", 1, "not sb file"},
        {dir / "bad.tap", 5, "format error in .tap file format"},
        {dir / "thing.txt", 5, "the extension is none of .tap .tzx .sna .z80 .hex .sbb"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Info(ShellQuote(c.path), &out), c.status) << c.path << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.path << out;
        EXPECT_EQ(out.find("Blocks:"), std::string::npos) << c.path;
    }
    std::string out;
    // Running info with no argument at all exits with 2.
    EXPECT_EQ(Info("", &out), 2);
}

TEST(InfoCommand, JsonCarriesTheModelWithCrcsOfTheData) {
    std::string out;
    ASSERT_EQ(Info(ShellQuote(Fixture("nine.tap")) + " --json", &out), 0) << out;
    TempDir dir;
    // The JSON is saved to a file so that Python can parse it independently. The script computes
    // CRCs only for 0xFF-flagged blocks, skipping the flag and the last checksum byte, so all nine
    // listed blocks must be data blocks. Block 8 lies beyond the seven shown in the text panel,
    // yet it is still present and selected. WarningText keeps its CRLF here, unlike the text
    // output.
    WriteText(dir / "info.json", out);
    // Python's json and zlib check what we wrote: keys, values and the CRC-32
    // of every data block, taken from the TAP file itself.
    const std::string script = R"PY(
import json, sys, zlib
info = json.load(open(sys.argv[1]))
tap = open(sys.argv[2], 'rb').read()
crcs, pos = [], 0
while pos < len(tap):
    n = tap[pos] | tap[pos + 1] << 8
    block = tap[pos + 2:pos + 2 + n]
    if block[0] == 0xFF:
        crcs.append('%08x' % zlib.crc32(block[1:-1]))
    pos += 2 + n
assert info['Result'] == 0, info
assert info['Name'] == 'nine      ', info['Name']
assert info['Clear'] == 29999 and info['Usr'] == 30000
assert info['BlockCount'] == 9 == len(info['Blocks'])
assert [b['Crc32'] for b in info['Blocks']] == crcs, ([b['Crc32'] for b in info['Blocks']], crcs)
assert info['Blocks'][0]['Type'] == '0' and info['Blocks'][0]['AutoStart'] == 10
assert info['Blocks'][8]['Start'] == 38000 and info['Blocks'][8]['Selected'] == 1
for key in ('SnapshotKind', 'Port7FFD', 'SnapshotRegisters', 'PagingSteps', 'SbbMode', 'ErrorText'):
    assert key in info, key
assert info['WarningText'] == 'more than 7 seven blocks\r\n'
print('json ok')
)PY";
    WriteText(dir / "check.py", script);
    std::string check;
    // The check passes only if the script exits with 0. A failed assert prints its values into
    // check, which is shown together with the JSON.
    EXPECT_EQ(RunCommand("python3 " + ShellQuote(dir / "check.py") + " " + ShellQuote(dir / "info.json") + " " +
                             ShellQuote(Fixture("nine.tap")),
                         &check),
              0)
        << check << out;
}

// The snapshot's register list must hold 29 bytes, with bytes 27 and 28 read little-endian. The
// fourth of the seven paging steps is inactive, matching the one unselected block, which the text
// panel shows as "[ ]". The last step carries the same value as Port7FFD.
TEST(InfoCommand, JsonOfA128KSnapshotHasItsPagingAndRegisters) {
    std::string out;
    ASSERT_EQ(Info(ShellQuote(Fixture("v3_128k.z80")) + " --json", &out), 0) << out;
    TempDir dir;
    WriteText(dir / "info.json", out);
    const std::string script = R"PY(
import json, sys
info = json.load(open(sys.argv[1]))
assert info['SnapshotKind'] == 2 and info['Port7FFD'] == 0x11
regs = info['SnapshotRegisters']
assert len(regs) == 29 and regs[26] == 0xC3 and regs[27] | regs[28] << 8 == 0x8123, regs
steps = info['PagingSteps']['Steps']
assert [s['Active'] for s in steps] == [True, True, True, False, True, True, True], steps
assert steps[6]['Value'] == 0x11 and steps[1]['Value'] == 0x17, steps
assert [b['Selected'] for b in info['Blocks']] == [1, 1, 1, 0, 1, 1, 1]
)PY";
    WriteText(dir / "check.py", script);
    std::string check;
    EXPECT_EQ(RunCommand("python3 " + ShellQuote(dir / "check.py") + " " + ShellQuote(dir / "info.json"), &check), 0)
        << check << out;
}

}  // namespace
}  // namespace vemo::test
