// The main window's edits taken into the model and the loader request.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zxcode/zxcode.h"

namespace vemo {
namespace {

TEST(ParseToolkitIntegerTest, DecimalAndHexForms) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"24999", true, 24999},    {"  24999", true, 24999}, {"-5", true, -5},
        {"+7", true, 7},           {"$FF3C", true, 0xFF3C},  {"$ff3c", true, 0xFF3C},
        {"0x8000", true, 0x8000},  {"0X10", true, 16},       {"", false, 0},
        {"$", false, 0},           {"12a", false, 0},        {"0x", false, 0},
        {"abc", false, 0},         {"24999 ", false, 0},     {"1e3", false, 0},
        {"99999999999", false, 0},
    };
    // The value is compared only for accepted texts. Leading spaces and a sign are allowed,
    // trailing characters and exponents are not, $ and 0x or 0X mean hex, and an all-digit text
    // too large for the parser's range is refused.
    for (const Case& c : cases) {
        long long v = 0;
        EXPECT_EQ(ParseToolkitInteger(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// Nine blocks of mixed types, all selected, each 16 bytes at 30000 + 100 * index, all pointing at
// one shared buffer, which must live as long as program; Blocks[9] carries the end marker.
struct Fixture {
    ZxProgram program;
    std::vector<uint8_t> data = std::vector<uint8_t>(16, 0);
    Fixture() {
        const uint8_t types[] = {'0', '3', '1', '5', '3', '3', '3', '3', '3'};
        for (int i = 0; i < 9; ++i) {
            ZxBlock& b = program.Blocks[static_cast<size_t>(i)];
            b.Type = types[i];
            b.Selected = 1;
            b.Start = static_cast<uint16_t>(30000 + 100 * i);
            b.Length = 16;
            b.Data = data.data();
        }
        program.Blocks[9].Type = kEndOfTable;
        program.BlockCount = 9;
        std::strcpy(program.Name, "game");
        program.Clear = 24999;
        program.Usr = 32768;
    }
};

// Only seven check boxes are made for nine blocks, and a Clear of 0 shows as an empty text.
TEST(EditsFromProgramTest, ShowsNameClearUsrAndAtMostSevenBlocks) {
    Fixture f;
    f.program.Blocks[1].Selected = 0;
    const UserEdits e = EditsFromProgram(f.program);
    EXPECT_EQ(e.name, "game");
    EXPECT_EQ(e.clearText, "24999");
    EXPECT_EQ(e.usrText, "32768");
    ASSERT_EQ(e.checked.size(), 7u);
    EXPECT_TRUE(e.checked[0]);
    EXPECT_FALSE(e.checked[1]);
    f.program.Clear = 0;
    EXPECT_EQ(EditsFromProgram(f.program).clearText, "");
}

TEST(ApplyUserEditsTest, NameClearUsrAndSelection) {
    Fixture f;
    UserEdits e = EditsFromProgram(f.program);
    e.name = "a much longer name";
    e.clearText = "not a number";
    e.usrText = "70000";  // low 16 bits: 4464
    e.checked = {true, true, true, true, false, true, true};
    LoaderRequest req;
    ConversionSettings s;
    s.Method = static_cast<uint8_t>(Method::Milks);  // loads as the original does
    s.Bloques = kAsOriginal;
    EXPECT_EQ(ApplyUserEdits(e, f.program, req, s), 0);
    // The name is cut to its first ten characters.
    EXPECT_STREQ(f.program.Name, "a much lon");
    // CLEAR text that does not parse does not keep the program's 24999; LoaderClear comes out as
    // 64958.
    EXPECT_EQ(req.LoaderClear, 64958);
    EXPECT_EQ(req.LoaderUsr, 70000 & 0xFFFF);
    const uint8_t selected[] = {1, 1, 0, 0, 0, 1, 1};  // arrays and headerless blocks stay out
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.program.Blocks[static_cast<size_t>(i)].Selected, selected[i]) << i;
    // ApplyUserEdits writes the end marker after the seven listed blocks, dropping the eighth and
    // ninth.
    EXPECT_EQ(f.program.Blocks[7].Type, kEndOfTable);  // blocks after the listed lines are left out
    EXPECT_EQ(req.BlockScheme, kAsOriginal);           // a BASIC block is selected
    // makePokes is off, so the table starts with the zero address that ends it.
    EXPECT_EQ(req.PokeTable[0].Address, 0);

    // Applied again to the same program and request, so the earlier results are overwritten.
    e.checked[0] = false;  // no BASIC block: as-original becomes many blocks
    e.clearText = "$5FFF";
    e.usrText = "";
    ApplyUserEdits(e, f.program, req, s);
    EXPECT_EQ(req.BlockScheme, kManyBlocks);
    EXPECT_EQ(req.LoaderClear, 0x5FFF);
    EXPECT_EQ(req.LoaderUsr, 0);
}

TEST(ApplyUserEditsTest, PokeRows) {
    Fixture f;
    UserEdits e = EditsFromProgram(f.program);
    e.makePokes = true;
    // Refused rows are skipped: address 70000, value 256, the text "x" and value -1; the three
    // valid rows are packed into table slots 0 to 2, and a zero address ends the table.
    e.pokeRows = {{"40000", "1"}, {"$9C41", "0x02"}, {"70000", "1"},  {"40002", "256"},
                  {"x", "1"},     {"40003", "-1"},   {"40004", "255"}};
    LoaderRequest req;
    ConversionSettings s;
    EXPECT_EQ(ApplyUserEdits(e, f.program, req, s), 0);
    EXPECT_EQ(req.PokeTable[0].Address, 40000);
    EXPECT_EQ(req.PokeTable[0].Value, 1);
    EXPECT_EQ(req.PokeTable[1].Address, 0x9C41);
    EXPECT_EQ(req.PokeTable[1].Value, 2);
    EXPECT_EQ(req.PokeTable[2].Address, 40004);
    EXPECT_EQ(req.PokeTable[2].Value, 255);
    EXPECT_EQ(req.PokeTable[3].Address, 0);

    e.pokeRows.clear();
    // 23 rows against a table that keeps 20 (slots 0 to 19): the three extra rows each produce one
    // message, and slot 20 stays as the end marker.
    for (int i = 0; i < 23; ++i) e.pokeRows.push_back({std::to_string(50000 + i), "9"});
    EXPECT_EQ(ApplyUserEdits(e, f.program, req, s), 3);  // three "Too many pokes"
    EXPECT_EQ(req.PokeTable[19].Address, 50019);
    EXPECT_EQ(req.PokeTable[20].Address, 0);

    e.makePokes = false;  // unchecked: an empty table
    ApplyUserEdits(e, f.program, req, s);
    EXPECT_EQ(req.PokeTable[0].Address, 0);
}

}  // namespace
}  // namespace vemo

namespace vemo {
namespace {

TEST(Messages, StoredLinesEndInCrLfOnceAndReadBackPlain) {
    Messages m;
    m.Error(text::kOpeningInput);
    // A text that already ends in CRLF is stored without a second line end.
    m.Error("already ended\r\n");  // an older caller's text gets no second line end
    m.Warning(text::kBlockOverrides);
    // WarningOnce drops a text already stored, even one stored by Warning, so kBlockOverrides
    // appears once.
    m.WarningOnce(text::kBlockOverrides);
    m.WarningOnce(text::kMoreThanSeven);
    EXPECT_EQ(m.ErrorText, "error opening input file\r\nalready ended\r\n");
    EXPECT_EQ(m.WarningText, "block overrides address $ff3c\r\nmore than 7 seven blocks\r\n");
    // Lines splits on CRLF without keeping it; a text with no line end gives one line, and an
    // empty text gives none.
    EXPECT_EQ(Lines(m.ErrorText), (std::vector<std::string>{"error opening input file", "already ended"}));
    EXPECT_EQ(Lines("0k"), std::vector<std::string>{"0k"});
    EXPECT_TRUE(Lines("").empty());
    EXPECT_EQ(ExitStatus(Code(Result::TooManyBlocks)), 10);
}

}  // namespace
}  // namespace vemo
