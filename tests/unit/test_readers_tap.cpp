// TAP reader: header/data pairing, the BASIC scan, format errors, the name
// rule and the dispatch of ReadProgram, and the three real game tapes.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_readers_fixtures.h"
#include "zxfiles/readers.h"

namespace vemo::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kClear = 0xFD, kUsr = 0xC0, kRandomize = 0xF9, kVal = 0xB0, kRem = 0xEA, kLoad = 0xEF,
                  kCode = 0xAF, kPrint = 0xF5;

Bytes Txt(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A number as the ROM stores it in a line: its digits, 0Eh, five bytes of its value.
Bytes Num(int n) {
    Bytes b = Txt(std::to_string(n));
    b.insert(b.end(), {0x0E, 0, 0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0});
    return b;
}
// One stored line: number (high byte first), text length, the text and 0Dh.
Bytes Line(uint16_t number, std::initializer_list<Bytes> parts) {
    Bytes text = Cat(parts);
    text.push_back(0x0D);
    return Cat({{static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                 static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8)},
                text});
}
Bytes Quoted(const std::string& s) { return Txt("\"" + s + "\""); }

struct ScanCase {
    const char* what;
    Bytes program;
    int32_t clear, usr;
};

TEST(BasicScan, AcceptsAndMissesAsTheLoaderExpects) {
    const Bytes colon = Txt(":");
    const ScanCase cases[] = {
        {"plain numbers", Line(10, {{kClear}, Num(24999), colon, {kRandomize, kUsr}, Num(25000)}), 24999, 25000},
        {"four digits are not taken", Line(10, {{kClear}, Num(9999)}), 0, 0},
        {"quoted CLEAR committed by ':'", Line(10, {{kClear, kVal}, Quoted("24999"), colon, {kLoad}}), 24999, 0},
        // The commonest loader's last statement: the end of the line commits.
        {"quoted USR at the end of a line is found",
         Line(10, {{kRandomize, kUsr, kVal}, Quoted("32768")}), 0, 32768},
        {"quoted CLEAR at the end of a line is found", Line(10, {{kClear, kVal}, Quoted("24999")}), 24999, 0},
        {"plain USR at the end of a line is found", Line(10, {{kRandomize, kUsr}, Num(32768)}), 0, 32768},
        {"quoted USR before ':' is found",
         Line(10, {{kRandomize, kUsr, kVal}, Quoted("32768"), colon, {kPrint}}), 0, 32768},
        {"CLEAR only as the first keyword", Line(10, {{kPrint, kClear}, Num(24999)}), 0, 0},
        {"CLEAR after ':' is first again", Line(10, {{kPrint}, colon, {kClear}, Num(24999)}), 24999, 0},
        {"USR first in a statement does not count", Line(10, {{kUsr}, Num(32768)}), 0, 0},
        {"REM ends the line", Line(10, {{kRem, kClear}, Num(24999), colon, {kClear}, Num(25999)}), 0, 0},
        {"later lines are scanned", Cat({Line(10, {{kPrint}}), Line(20, {{kClear}, Num(30000)})}), 30000, 0},
        {"the last CLEAR wins",
         Cat({Line(10, {{kClear}, Num(30000)}), Line(20, {{kClear}, Num(31000)})}), 31000, 0},
        {"a line not ending in 0Dh stops the scan",
         Cat({Bytes{0, 10, 3, 0, kClear, '1', 0x0E}, Line(20, {{kClear}, Num(30000)})}), 0, 0},
    };
    for (const ScanCase& c : cases) {
        int32_t clear = -1, usr = -1;
        zxfiles::BasicScan(ByteView(c.program.data(), c.program.size()), clear, usr);
        EXPECT_EQ(clear, c.clear) << c.what;
        EXPECT_EQ(usr, c.usr) << c.what;
    }
}

// A BASIC block that goes on loading by itself: a LOAD statement, or machine
// code calling the ROM's LD-BYTES (as a loader hidden in a BASIC block does).
TEST(BasicScan, FindsBlocksThatLoadMore) {
    const Bytes colon = Txt(":");
    constexpr uint8_t kIf = 0xFA, kThen = 0xCB;
    const struct {
        const char* what;
        Bytes program;
        bool loads;
    } cases[] = {
        {"LOAD \"\" CODE", Line(10, {{kLoad}, Quoted(""), {kCode}}), true},
        {"LOAD after ':'", Line(10, {{kClear}, Num(24999), colon, {kLoad}, Quoted("")}), true},
        {"LOAD after THEN", Line(10, {{kIf}, Num(1), {kThen, kLoad}, Quoted("")}), true},
        {"LOAD in quotes", Line(10, {{kPrint}, Quoted("\xEF")}), false},
        {"LOAD after REM", Line(10, {{kRem, kLoad}}), false},
        {"no LOAD", Line(10, {{kRandomize, kUsr}, Num(32768)}), false},
        {"CALL $0556 in the bytes", Bytes{0xCD, 0x56, 0x05, 0x0D}, true},
        {"JP $0556", Bytes{0x00, 0xC3, 0x56, 0x05}, true},
        {"$56 $05 alone", Bytes{0x56, 0x05, 0x00}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zxfiles::BasicLoadsMore(ByteView(c.program.data(), c.program.size())), c.loads) << c.what;
}

TEST(BasicScan, StopsAtALineRunningPastTheProgram) {
    Bytes p = Cat({Line(10, {{kClear}, Num(24999)}), Line(20, {{kRandomize, kUsr}, Num(30000)})});
    int32_t clear, usr;
    // The second line's text is cut: only the first one counts.
    zxfiles::BasicScan(ByteView(p.data(), p.size() - 1), clear, usr);
    EXPECT_EQ(clear, 24999);
    EXPECT_EQ(usr, 0);
}

Bytes Header(uint8_t type, const std::string& name, uint16_t length, uint16_t p1, uint16_t p2 = 32768) {
    return TapBlock(0x00, HeaderPayload(type, name, length, p1, p2));
}
Bytes DataBlock(size_t n, uint8_t fill = 0xA5) { return TapBlock(0xFF, Bytes(n, fill)); }

TEST(TapReader, ProgramAndCodeMadeByZmakebasAndPasmo) {
    auto r = ReadPath(Fixture("progcode.tap"));
    ASSERT_EQ(r->code, 0) << r->msgs.ErrorText;
    const ZxProgram& p = r->program;
    EXPECT_EQ(p.NameString(), "progcode  ");
    EXPECT_EQ(p.Clear, 24999);
    EXPECT_EQ(p.Usr, 25000);
    ASSERT_EQ(p.BlockCount, 2);
    const ZxBlock& prog = p.Blocks[0];
    EXPECT_EQ(prog.Type, '0');
    EXPECT_EQ(prog.Start, 23755);
    EXPECT_EQ(prog.AutoStart, 10);
    EXPECT_EQ(prog.ProgramLength, prog.Length);
    EXPECT_EQ(prog.Entry, prog.Length + 23756);
    EXPECT_EQ(prog.Data, p.FileBuffer.data() + 2 + 19 + 3);  // after the header block and the flag
    const ZxBlock& code = p.Blocks[1];
    EXPECT_EQ(code.Type, '3');
    EXPECT_EQ(code.Start, 25000);
    EXPECT_EQ(code.Length, 6912);
    EXPECT_EQ(code.Entry, 25000);
    EXPECT_EQ(code.Selected, 1);
    EXPECT_EQ(code.Data[0], 0x3E);  // ld a,2
    EXPECT_EQ(p.Blocks[2].Type, kEndOfTable);
    EXPECT_EQ(r->msgs.WarningText, "");
}

TEST(TapReader, QuotedNumbersAreFoundAndGiveTheEntry) {
    auto r = ReadPath(Fixture("valcode.tap"));
    ASSERT_EQ(r->code, 0);
    EXPECT_EQ(r->program.Clear, 24999);
    EXPECT_EQ(r->program.Usr, 25000);
    EXPECT_EQ(r->program.Blocks[1].Entry, 25000);
}

TEST(TapReader, NineBlocksAreKeptWithAWarning) {
    auto r = ReadPath(Fixture("nine.tap"));
    ASSERT_EQ(r->code, 0);
    EXPECT_EQ(r->program.BlockCount, 9);
    EXPECT_EQ(r->msgs.WarningText, "more than 7 seven blocks\r\n");
    EXPECT_EQ(ListedBlockCount(r->program), 7);
    EXPECT_EQ(r->program.Blocks[8].Start, 38000);
}

struct PairingCase {
    const char* what;
    Bytes tap;
    std::string types;  // Type of each block read
    std::string warnings;
};

TEST(TapReader, PairsHeadersWithDataBlocks) {
    const PairingCase cases[] = {
        {"two data blocks after one header", Cat({Header(3, "a", 10, 30000), DataBlock(10), DataBlock(7)}), "35",
         "block without header\r\n"},
        {"a second header replaces the first",
         Cat({Header(3, "first", 10, 30000), Header(0, "second", 5, 10), DataBlock(5)}), "0", ""},
        {"a header at the end does not count", Cat({Header(3, "a", 10, 30000), DataBlock(10), Header(3, "b", 4, 1)}),
         "3", ""},
        {"only headers", Cat({Header(3, "a", 10, 30000), Header(3, "b", 10, 30000)}), "", ""},
        {"data without any header", Cat({DataBlock(3), DataBlock(4)}), "55",
         Lines("block without header\r\n", 2)},
        {"ends at 65340", Cat({Header(3, "a", 1340, 64000), DataBlock(1340)}), "3", ""},
        {"ends above 65340", Cat({Header(3, "a", 1400, 64000), DataBlock(1400)}), "3",
         "block overrides address $ff3c\r\n"},
    };
    for (const PairingCase& c : cases) {
        auto r = ReadBytes(c.tap, "x.tap");
        EXPECT_EQ(r->code, 0) << c.what;
        std::string types;
        for (int i = 0; i < r->program.BlockCount; ++i) types += static_cast<char>(r->program.Blocks[i].Type);
        EXPECT_EQ(types, c.types) << c.what;
        EXPECT_EQ(r->program.Blocks[r->program.BlockCount].Type, kEndOfTable) << c.what;
        EXPECT_EQ(r->msgs.WarningText, c.warnings) << c.what;
    }
}

TEST(TapReader, HeaderFieldsAndHeaderlessBlocks) {
    auto r = ReadBytes(Cat({Header(0, "prog", 20, 0, 18), DataBlock(20), DataBlock(7, 0x11),
                            Header(0, "noauto", 5, 32768, 5), DataBlock(5)}),
                       "x.tap");
    ASSERT_EQ(r->program.BlockCount, 3);
    const ZxBlock* b = r->program.Blocks.data();
    EXPECT_EQ(b[0].AutoStart, 0xFFFE);  // line 0
    EXPECT_EQ(b[0].ProgramLength, 18);
    EXPECT_EQ(b[1].Type, '5');
    EXPECT_EQ(b[1].Selected, 0);
    EXPECT_EQ(b[1].Start, 0);
    EXPECT_EQ(b[1].Length, 7);
    EXPECT_EQ(b[1].Data[0], 0x11);
    EXPECT_EQ(b[2].AutoStart, 32768);  // no autostart line: kept as it is
    EXPECT_EQ(r->program.NameString(), "prog      ");
}

TEST(TapReader, HeaderLengthWinsOverTheDataBlock) {
    // 4 bytes announced, the data block has 10: Length stays 4.
    auto r = ReadBytes(Cat({Header(3, "a", 4, 40000), DataBlock(10)}), "x.tap");
    EXPECT_EQ(r->program.Blocks[0].Length, 4);
}

TEST(TapReader, CodeBlockHoldingUsrRunsThere) {
    Bytes prog = Line(10, {{kRandomize, kUsr}, Num(30010)});
    auto r = ReadBytes(Cat({Header(0, "p", static_cast<uint16_t>(prog.size()), 10), TapBlock(0xFF, prog),
                            Header(3, "low", 10, 30000), DataBlock(10), Header(3, "high", 10, 30010),
                            DataBlock(10)}),
                       "x.tap");
    ASSERT_EQ(r->program.BlockCount, 3);
    EXPECT_EQ(r->program.Usr, 30010);
    EXPECT_EQ(r->program.Blocks[1].Entry, 0);  // 30000..30009 does not hold it
    EXPECT_EQ(r->program.Blocks[2].Entry, 30010);
}

TEST(TapReader, ALaterProgramDecidesClearAndUsr) {
    Bytes first = Line(10, {{kClear}, Num(24999)});
    Bytes second = Line(10, {{kPrint}});
    auto r = ReadBytes(Cat({Header(0, "a", static_cast<uint16_t>(first.size()), 10), TapBlock(0xFF, first),
                            Header(0, "b", static_cast<uint16_t>(second.size()), 10), TapBlock(0xFF, second)}),
                       "x.tap");
    EXPECT_EQ(r->program.BlockCount, 2);
    EXPECT_EQ(r->program.Clear, 0);
}

struct BrokenCase {
    const char* what;
    Bytes tap;
    int blocksKept;
};

TEST(TapReader, BrokenFilesStopWithAFormatErrorKeepingWhatWasRead) {
    const Bytes good = Cat({Header(3, "a", 10, 30000), DataBlock(10)});
    const BrokenCase cases[] = {
        {"flag neither 0 nor FFh", Cat({good, TapBlock(0x55, Bytes(3))}), 1},
        {"length 0", Cat({good, Bytes{0, 0, 0xFF}}), 1},
        {"length past the end", Cat({good, Bytes{100, 0, 0xFF, 1, 2}}), 1},
        {"one stray byte", Cat({good, Bytes{7}}), 1},
        {"header too short", Cat({good, Bytes{5, 0, 0, 3, 'a', 'b', 'c'}}), 1},
        {"data block of a flag only", Cat({good, Bytes{1, 0, 0xFF}}), 1},
        {"header length past the end of the file", Cat({good, Header(3, "b", 5000, 30000), DataBlock(10)}), 1},
    };
    for (const BrokenCase& c : cases) {
        auto r = ReadBytes(c.tap, "x.tap");
        EXPECT_EQ(r->code, -5) << c.what;
        EXPECT_EQ(r->msgs.ErrorText, "format error in .tap file format\r\n") << c.what;
        EXPECT_EQ(r->program.BlockCount, c.blocksKept) << c.what;
        EXPECT_EQ(r->program.Blocks[c.blocksKept].Type, kEndOfTable) << c.what;
        // Every block's data lies inside the file.
        for (int i = 0; i < r->program.BlockCount; ++i) {
            const ZxBlock& b = r->program.Blocks[i];
            EXPECT_LE(b.Data + b.Length, r->program.FileBuffer.data() + r->program.FileBuffer.size()) << c.what;
        }
    }
}

TEST(TapReader, StopsAtThirtyOneBlocks) {
    Bytes tap;
    for (int i = 0; i < 40; ++i) tap = Cat({tap, Header(3, "b", 2, static_cast<uint16_t>(30000 + i)), DataBlock(2)});
    auto r = ReadBytes(tap, "x.tap");
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->program.BlockCount, 31);
    EXPECT_EQ(r->program.Blocks[31].Type, kEndOfTable);
    EXPECT_EQ(r->program.Blocks[30].Start, 30030);
    EXPECT_EQ(r->msgs.WarningText, "more than 7 seven blocks\r\n");
}

TEST(ReadProgram, NameFromTheFirstHeaderElseTheFileName) {
    TempDir dir;
    WriteFile(dir / "whatever.tap", Cat({Header(3, "FirstName!", 2, 30000), DataBlock(2),
                                         Header(3, "Second", 2, 30000), DataBlock(2)}));
    WriteFile(dir / "a.tap", DataBlock(4));
    WriteFile(dir / "longfilename.tap", DataBlock(4));
    EXPECT_EQ(ReadPath(dir / "whatever.tap")->program.NameString(), "FirstName!");
    EXPECT_EQ(ReadPath(dir / "a.tap")->program.NameString(), "a.tap");
    EXPECT_EQ(ReadPath(dir / "longfilename.tap")->program.NameString(), "longfilena");
}

TEST(ReadProgram, DispatchesOnTheExtensionWhateverItsCase) {
    TempDir dir;
    const Bytes tzx = ReadFile(Fixture("allkinds.tzx"));
    WriteFile(dir / "game.TZX", tzx);
    WriteFile(dir / "game.tzx.bak", tzx);
    WriteFile(dir / "noext", tzx);
    auto upper = ReadPath(dir / "game.TZX");
    EXPECT_EQ(upper->code, 0);
    EXPECT_EQ(upper->program.BlockCount, 2);
    for (const char* name : {"game.tzx.bak", "noext"}) {
        auto r = ReadPath(dir / name);
        EXPECT_EQ(r->code, -5) << name;
        EXPECT_EQ(r->msgs.ErrorText, "") << name;
        EXPECT_EQ(r->msgs.WarningText, "") << name;
        EXPECT_EQ(r->program.BlockCount, 0) << name;
    }
}

TEST(ReadProgram, UnreadableFilesGiveMinusOneAndAnEmptyModel) {
    TempDir dir;
    ZxProgram p;
    Messages m;
    ASSERT_EQ(ReadProgram(p, m, Fixture("progcode.tap")), 0);
    ASSERT_FALSE(p.FileBuffer.empty());
    for (const std::string& path : {dir / "missing.tap", std::string(), dir.Path().string()}) {
        EXPECT_EQ(ReadProgram(p, m, path), -1) << path;
        EXPECT_EQ(m.ErrorText, "format opening file\r\n") << path;
        EXPECT_EQ(p.Blocks[0].Type, kEndOfTable) << path;
        EXPECT_EQ(p.BlockCount, 0) << path;
        EXPECT_EQ(p.NameString(), "") << path;  // the name rule does not run
        EXPECT_TRUE(p.FileBuffer.empty()) << path;  // the buffer of the last read is released
        EXPECT_EQ(p.Clear, 0) << path;
    }
}

TEST(ReadProgram, ClearAboveTheLoaderIsAWarning) {
    Bytes prog = Line(10, {{kClear}, Num(65368)});
    auto r = ReadBytes(Cat({Header(0, "p", static_cast<uint16_t>(prog.size()), 10), TapBlock(0xFF, prog)}), "x.tap");
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->program.Clear, 65368);
    EXPECT_EQ(r->msgs.WarningText, "CLEAR overirdes $ff3c\r\n");
}

TEST(ReadProgram, MessagesOfALongReadAreAllKept) {
    Bytes tap;
    for (int i = 0; i < 25; ++i) tap = Cat({tap, DataBlock(3)});
    auto r = ReadBytes(tap, "x.tap");
    // 25 lines are far beyond a 255-character text: none is cut.
    EXPECT_EQ(r->msgs.WarningText, Lines("block without header\r\n", 25) + "more than 7 seven blocks\r\n");
}

struct GameCase {
    const char* file;
    const char* name;
    int32_t clear;
    std::vector<std::pair<char, std::pair<uint16_t, uint16_t>>> blocks;  // type, start, length
    std::string warnings;
};

TEST(TapReader, RealGameTapes) {
    const GameCase games[] = {
        {"sami_troid.tap", "SAMI_TROID", 23999, {{'0', {23755, 66}}, {'3', {16384, 6912}}, {'3', {24000, 33478}}}, ""},
        {"nightmare_on_halloween.tap", "NIGHTMARE ", 23999,
         {{'0', {23755, 66}}, {'3', {16384, 6912}}, {'3', {24000, 29162}}}, ""},
        {"godkiller2.tap", "GODKILLER2", 0,
         {{'0', {23755, 107}}, {'5', {0, 6912}}, {'5', {0, 3597}}, {'5', {0, 6513}}, {'5', {0, 29913}}},
         Lines("block without header\r\n", 4)},
    };
    const std::string folder = std::string(VEMO_SHARED_DIR) + "/games/";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no " << folder << " (the shared game tapes)";
    for (const GameCase& g : games) {
        auto r = ReadPath(folder + g.file);
        ASSERT_EQ(r->code, 0) << g.file << r->msgs.ErrorText;
        const ZxProgram& p = r->program;
        EXPECT_EQ(p.NameString(), g.name) << g.file;
        // Their loaders end in RANDOMIZE USR VAL "24000" (godkiller2's runs
        // machine code through a hidden number).
        EXPECT_EQ(p.Clear, g.clear) << g.file;
        EXPECT_EQ(p.Usr, g.clear != 0 ? 24000 : 0) << g.file;
        ASSERT_EQ(p.BlockCount, static_cast<int>(g.blocks.size())) << g.file;
        for (size_t i = 0; i < g.blocks.size(); ++i) {
            EXPECT_EQ(p.Blocks[i].Type, g.blocks[i].first) << g.file << " block " << i;
            EXPECT_EQ(p.Blocks[i].Start, g.blocks[i].second.first) << g.file << " block " << i;
            EXPECT_EQ(p.Blocks[i].Length, g.blocks[i].second.second) << g.file << " block " << i;
        }
        EXPECT_EQ(p.Blocks[0].AutoStart, 10) << g.file;
        EXPECT_EQ(r->msgs.WarningText, g.warnings) << g.file;
    }
}

}  // namespace
}  // namespace vemo::test
