// HEX and SBB readers: the screen picture as hexadecimal text, the code
// container with its SbbMode and its two refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "test_readers_fixtures.h"

namespace vemo::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Lower-case and upper-case digit files must give the same 6144 bytes of bank 5's pattern. The
// picture is one type-'3' block at 16384 with Clear 60000 and Usr 7997; its Data points at bank 5
// itself rather than at a copy.
TEST(HexReader, UpperAndLowerCaseDigitsGiveThePicture) {
    const Bytes want = BankBytes(5);
    for (const char* file : {"screen.hex", "screenlower.hex"}) {
        auto r = ReadPath(Fixture(file));
        ASSERT_EQ(r->code, 0) << file;
        const ZxProgram& p = r->program;
        EXPECT_EQ(p.Clear, 60000) << file;
        EXPECT_EQ(p.Usr, 7997) << file;
        EXPECT_EQ(p.SnapshotKind, 0) << file;
        ASSERT_EQ(p.BlockCount, 1) << file;
        const ZxBlock& b = p.Blocks[0];
        EXPECT_EQ(b.Type, '3');
        EXPECT_EQ(b.Start, 16384);
        EXPECT_EQ(b.Length, 6144);
        EXPECT_EQ(b.Entry, 7997);
        EXPECT_EQ(b.Selected, 1);
        EXPECT_EQ(b.Data, p.Bank(5));
        EXPECT_EQ(std::memcmp(b.Data, want.data(), 6144), 0) << file;
        // The table is closed by a kEndOfTable entry at index BlockCount.
        EXPECT_EQ(p.Blocks[1].Type, kEndOfTable);
        EXPECT_EQ(r->msgs.WarningText + r->msgs.ErrorText, "");
    }
}

// Two characters make one byte, and any character that is not a hex digit counts as 0. For
// example, "1G" gives 10h, " 1" gives 01h and "ff" gives FFh. 12288 characters fill all 6144
// bytes, and "ABc" gives AB, C0 and then zeros.
TEST(HexReader, OtherCharactersAndMissingDigitsCountAsZero) {
    struct {
        const char* what;
        std::string text;
        Bytes first;  // the first bytes of the picture
    } cases[] = {
        {"zeros", std::string(12288, '0'), {0, 0, 0}},
        {"G and a blank", "1G 1ff" + std::string(12282, '0'), {0x10, 0x01, 0xFF}},
        {"short file", "ABc", {0xAB, 0xC0, 0x00}},
    };
    for (const auto& c : cases) {
        auto r = ReadBytes(Bytes(c.text.begin(), c.text.end()), "pic.HEX");
        ASSERT_EQ(r->code, 0) << c.what;
        EXPECT_EQ(Bytes(r->program.Blocks[0].Data, r->program.Blocks[0].Data + 3), c.first) << c.what;
        // In every case the last byte of the picture is 0.
        EXPECT_EQ(r->program.Blocks[0].Data[6143], 0) << c.what;
    }
    // An empty file is no picture at all.
    auto r = ReadBytes({}, "pic.hex");
    // An empty file is a format error (-5) with no block at all.
    EXPECT_EQ(r->code, -5);
    EXPECT_EQ(r->msgs.ErrorText, "error in .hex file format\r\n");
    EXPECT_EQ(r->program.BlockCount, 0);
}

// Little-endian, low byte first.
Bytes Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// The header is 40 bytes: the signature S, B, 1, Z, then 32 zero bytes, CLEAR at offset 36 and USR
// at 38.
Bytes SbbHeader(uint16_t clear, uint16_t usr) { return Cat({{'S', 'B', 1, 'Z'}, Bytes(32, 0), Le16(clear), Le16(usr)}); }
// Each block has a 28-byte header: length at 16, kind at 20, start at 22 and run address at 25.
// Its data follows. So the first block's data starts at 40 + 28 in the file.
Bytes SbbBlock(char kind, uint16_t start, uint16_t run, uint16_t length, uint8_t fill = 0x77) {
    return Cat({Bytes(16, 0), Le16(length), Bytes(2, 0), {static_cast<uint8_t>(kind), 0}, Le16(start), {0}, Le16(run),
                {0}, Bytes(length, fill)});
}

// In code.sbb, header USR 0 is replaced by 32770, yet the block's own Entry stays 0. Block data is
// not copied: Data points into FileBuffer.
TEST(SbbReader, BlocksClearUsrAndSbbMode) {
    auto r = ReadPath(Fixture("code.sbb"));
    ASSERT_EQ(r->code, 0);
    const ZxProgram& p = r->program;
    EXPECT_EQ(p.Clear, 30000);
    EXPECT_EQ(p.Usr, 32770);  // header USR 0: the first block's run address
    EXPECT_TRUE(p.SbbMode);
    ASSERT_EQ(p.BlockCount, 2);
    EXPECT_EQ(p.Blocks[0].Start, 32768);
    EXPECT_EQ(p.Blocks[0].Length, 100);
    EXPECT_EQ(p.Blocks[0].Entry, 0);
    EXPECT_EQ(p.Blocks[0].Data, p.FileBuffer.data() + 40 + 28);
    EXPECT_EQ(p.Blocks[1].Start, 65000);
    EXPECT_EQ(p.Blocks[1].Length, 1000);
    // The second block's bytes follow bank 1's pattern.
    EXPECT_EQ(p.Blocks[1].Data[0], BankByte(1, 0));
    // The name comes from the path that was read.
    EXPECT_EQ(p.NameString(), "code.sbb");
    // The kind-6 block ends above 65340 without a warning.
    EXPECT_EQ(r->msgs.WarningText, "");
}

// One hand-built file and what the reader must make of it: return code, block count, USR, SbbMode
// and the exact warning text.
struct SbbCase {
    const char* what;
    Bytes file;
    int code;
    int blocks;
    int32_t usr;
    bool sbbMode;
    std::string warnings;
};

TEST(SbbReader, Cases) {
    // 65340 is $ff3c. A block at 65000 with 400 bytes ends at 65400. Kind '3' warns about it,
    // while kind '7' does not warn and turns SbbMode on. A header with USR 0 takes the first
    // non-zero run address, 33001 here. After a whole block, 20 bytes are too few for the next
    // 28-byte header, so reading ends. A block whose data is one byte short is dropped.
    const SbbCase cases[] = {
        {"USR from the first block whose run address is not 0",
         Cat({SbbHeader(30000, 0), SbbBlock('3', 32768, 0, 4), SbbBlock('3', 33000, 33001, 4),
              SbbBlock('3', 34000, 34001, 4)}),
         0, 3, 33001, false, ""},
        {"header USR kept", Cat({SbbHeader(30000, 40000), SbbBlock('3', 32768, 32768, 4)}), 0, 1, 40000, false, ""},
        {"kind 3 above 65340", Cat({SbbHeader(30000, 1), SbbBlock('3', 65000, 0, 400)}), 0, 1, 1, false,
         "block overrides address $ff3c\r\n"},
        {"kind 7 above 65340", Cat({SbbHeader(30000, 1), SbbBlock('7', 65000, 0, 400)}), 0, 1, 1, true, ""},
        {"second byte not B", Cat({{'S', 'X', 1, 'Z'}, Bytes(40, 0)}), -1, 0, 0, false, "not sb file\r\n"},
        {"fourth byte not Z", Cat({{'S', 'B', 1, 'Q'}, Bytes(40, 0)}), -1, 0, 0, false, "non zx data\r\n"},
        {"too short for a signature", {'S'}, -1, 0, 0, false, "not sb file\r\n"},
        {"a block running past the end ends the reading",
         Cat({SbbHeader(30000, 1), SbbBlock('3', 32768, 0, 4), Bytes(20, 0), {}}), 0, 1, 1, false, ""},
        {"a block whose data runs past the end",
         [] {
             // A second block that is one byte short of its 50 data bytes.
             Bytes b = Cat({SbbHeader(30000, 1), SbbBlock('3', 32768, 0, 4), SbbBlock('3', 40000, 0, 50)});
             b.resize(b.size() - 1);
             return b;
         }(),
         0, 1, 1, false, ""},
        {"header only", SbbHeader(30000, 1), 0, 0, 1, false, ""},
    };
    for (const SbbCase& c : cases) {
        auto r = ReadBytes(c.file, "x.sbb");
        EXPECT_EQ(r->code, c.code) << c.what;
        EXPECT_EQ(r->program.BlockCount, c.blocks) << c.what;
        // Blocks[BlockCount] is the end marker even when no block was read, as with the refusals
        // and the header-only file.
        EXPECT_EQ(r->program.Blocks[c.blocks].Type, kEndOfTable) << c.what;
        EXPECT_EQ(r->program.Usr, c.usr) << c.what;
        EXPECT_EQ(r->program.SbbMode, c.sbbMode) << c.what;
        EXPECT_EQ(r->msgs.WarningText, c.warnings) << c.what;
        // A bad signature gives -1 but only a warning, and ErrorText stays empty.
        EXPECT_EQ(r->msgs.ErrorText, "") << c.what;  // even the refusals are warnings
    }
}

// Nine blocks are all kept, with a single warning. With 40 more, reading stops at 31 blocks and
// the end marker goes at index 31.
TEST(SbbReader, ManyBlocksWarnAndStopAtThirtyOne) {
    Bytes file = SbbHeader(30000, 1);
    for (int i = 0; i < 9; ++i) file = Cat({file, SbbBlock('3', static_cast<uint16_t>(30000 + i), 0, 1)});
    auto r = ReadBytes(file, "x.sbb");
    EXPECT_EQ(r->program.BlockCount, 9);
    EXPECT_EQ(r->msgs.WarningText, "more than 7 seven blocks\r\n");
    for (int i = 0; i < 40; ++i) file = Cat({file, SbbBlock('3', 30000, 0, 1)});
    r = ReadBytes(file, "x.sbb");
    EXPECT_EQ(r->program.BlockCount, 31);
    EXPECT_EQ(r->program.Blocks[31].Type, kEndOfTable);
}

}  // namespace
}  // namespace vemo::test
