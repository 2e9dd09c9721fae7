// TZX reader: Standard Speed Data blocks into the model, every other block
// stepped over by its size, the warnings and the format errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "test_readers_fixtures.h"

namespace vemo::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes TzxHeader() { return {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}; }
// A TAP block (length, flag, data, checksum) as a Standard Speed Data block.
Bytes Std(const Bytes& tapBlock) {
    // Sized first and copied: GCC 12 warns (wrongly) of an out-of-bounds
    // write in an insert at the end of a three-byte vector.
    Bytes b(3 + tapBlock.size());
    b[0] = 0x10;
    b[1] = 0xE8;
    b[2] = 0x03;
    std::copy(tapBlock.begin(), tapBlock.end(), b.begin() + 3);
    return b;
}
Bytes Le(uint32_t v, int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}
Bytes CodeHeader() { return Std(TapBlock(0x00, HeaderPayload(3, "code", 10, 30000, 32768))); }
Bytes CodeData() { return Std(TapBlock(0xFF, Bytes(10, 0x5A))); }

struct StepCase {
    uint8_t id;
    Bytes block;        // the whole block, ID first
    bool nonStandard;
};

// Each kind with lengths that differ from their neighbours' fields, so that a
// size taken from the wrong offset or a wrong multiplier loses the data block.
std::vector<StepCase> StepCases() {
    return {
        {0x11, Cat({{0x11}, Bytes(15, 1), Le(5, 3), Bytes(5, 0xEE)}), true},
        {0x12, {0x12, 0x78, 0x08, 0x64, 0x00}, false},
        {0x13, Cat({{0x13, 3}, Bytes(6, 0x21)}), false},
        {0x14, Cat({{0x14}, Bytes(7, 2), Le(4, 3), Bytes(4, 0xEE)}), true},
        {0x15, Cat({{0x15}, Bytes(5, 3), Le(6, 3), Bytes(6, 0xEE)}), false},
        {0x18, Cat({{0x18}, Le(7, 4), Bytes(7, 0xEE)}), true},
        {0x19, Cat({{0x19}, Le(9, 4), Bytes(9, 0xEE)}), true},
        {0x20, {0x20, 0xF4, 0x01}, false},
        {0x21, Cat({{0x21, 4}, Bytes(4, 'g')}), false},
        {0x22, {0x22}, false},
        {0x24, {0x24, 2, 0}, false},
        {0x25, {0x25}, false},
        {0x26, Cat({{0x26}, Le(3, 2), Bytes(6, 0x01)}), false},
        {0x27, {0x27}, false},
        {0x28, Cat({{0x28}, Le(5, 2), Bytes(5, 0x02)}), false},
        {0x2A, Cat({{0x2A}, Le(0, 4)}), false},
        {0x2B, Cat({{0x2B}, Le(1, 4), {1}}), false},
        {0x30, Cat({{0x30, 6}, Bytes(6, 't')}), false},
        {0x31, Cat({{0x31, 5, 7}, Bytes(7, 'm')}), false},
        {0x32, Cat({{0x32}, Le(8, 2), Bytes(8, 'a')}), false},
        {0x33, Cat({{0x33, 2}, Bytes(6, 0)}), false},
        {0x34, Cat({{0x34}, Bytes(8, 0)}), false},
        {0x35, Cat({{0x35}, Bytes(16, 'i'), Le(9, 4), Bytes(9, 0xEE)}), false},
        {0x40, Cat({{0x40, 0}, Le(11, 3), Bytes(11, 0xEE)}), false},
        {0x5A, {0x5A, 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}, false},
    };
}

TEST(TzxReader, StepsOverEveryOtherBlockByItsSize) {
    for (const StepCase& c : StepCases()) {
        // The block sits between a header and its data: stepped over exactly,
        // the pair still meets.
        auto r = ReadBytes(Cat({TzxHeader(), CodeHeader(), c.block, CodeData()}), "x.tzx");
        EXPECT_EQ(r->code, 0) << std::hex << int(c.id) << r->msgs.ErrorText;
        EXPECT_EQ(r->program.BlockCount, 1) << std::hex << int(c.id);
        EXPECT_EQ(r->program.Blocks[0].Data[0], 0x5A) << std::hex << int(c.id);
        EXPECT_EQ(r->msgs.WarningText, c.nonStandard ? "non standard block in tzx\r\n" : "")
            << std::hex << int(c.id);
    }
}

TEST(TzxReader, ABlockRunningPastTheEndIsAFormatError) {
    for (const StepCase& c : StepCases()) {
        if (c.block.size() == 1) continue;  // cut, it is simply gone
        Bytes cut = Cat({TzxHeader(), CodeHeader(), CodeData(), c.block});
        cut.pop_back();
        auto r = ReadBytes(cut, "x.tzx");
        EXPECT_EQ(r->code, -5) << std::hex << int(c.id);
        EXPECT_EQ(r->msgs.ErrorText, "error in .tzx file format\r\n") << std::hex << int(c.id);
        EXPECT_EQ(r->program.BlockCount, 1) << std::hex << int(c.id);  // what was read stays
    }
}

TEST(TzxReader, UnknownBlocksStopTheReading) {
    for (uint8_t id : {0x16, 0x17, 0x23, 0x00, 0x4B, 0xFF}) {
        auto r = ReadBytes(Cat({TzxHeader(), CodeHeader(), CodeData(), {id, 0, 0, 0, 0}, CodeHeader(), CodeData()}),
                           "x.tzx");
        EXPECT_EQ(r->code, -5) << std::hex << int(id);
        EXPECT_EQ(r->msgs.ErrorText, "error in .tzx file format\r\n") << std::hex << int(id);
        EXPECT_EQ(r->program.BlockCount, 1) << std::hex << int(id);
    }
}

TEST(TzxReader, SameTableAsTheTapExceptAProgramsEntry) {
    auto tap = ReadPath(Fixture("progcode.tap"));
    for (const char* name : {"allkinds.tzx", "listable.tzx"}) {
        auto tzx = ReadPath(Fixture(name));
        ASSERT_EQ(tzx->code, 0) << name << tzx->msgs.ErrorText;
        ASSERT_EQ(tzx->program.BlockCount, tap->program.BlockCount) << name;
        EXPECT_EQ(tzx->program.NameString(), tap->program.NameString()) << name;
        EXPECT_EQ(tzx->program.Clear, tap->program.Clear) << name;
        EXPECT_EQ(tzx->program.Usr, tap->program.Usr) << name;
        for (int i = 0; i < tap->program.BlockCount; ++i) {
            const ZxBlock& a = tap->program.Blocks[i];
            const ZxBlock& b = tzx->program.Blocks[i];
            EXPECT_EQ(b.Type, a.Type) << name << i;
            EXPECT_EQ(b.Start, a.Start) << name << i;
            EXPECT_EQ(b.Length, a.Length) << name << i;
            EXPECT_EQ(b.Entry, a.Type == '0' ? a.Entry - 1 : a.Entry) << name << i;
            EXPECT_TRUE(std::equal(a.Data, a.Data + a.Length, b.Data)) << name << i;
        }
    }
    // allkinds.tzx holds turbo, pure data, CSW and generalized data blocks.
    EXPECT_EQ(ReadPath(Fixture("allkinds.tzx"))->msgs.WarningText, Lines("non standard block in tzx\r\n", 4));
}

TEST(TzxReader, TzxlistAgreesOnTheBlocks) {
    // libspectrum walks listable.tzx with its own sizes: if ours were off,
    // tzxlist would fail or list other blocks than we read.
    std::string out;
    ASSERT_EQ(RunCommand("tzxlist " + ShellQuote(Fixture("listable.tzx")), &out), 0) << out;
    std::regex kind("Block type 0x([0-9a-f]{2})");
    int total = 0, standard = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), kind); it != std::sregex_iterator(); ++it) {
        ++total;
        if ((*it)[1] == "10") ++standard;
    }
    EXPECT_GE(total, 20);
    EXPECT_EQ(standard, 4);
    auto r = ReadPath(Fixture("listable.tzx"));
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->program.BlockCount * 2, standard);
}

TEST(TzxReader, TapeconvMadeTzxReadsLikeItsTap) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(RunCommand("tapeconv " + ShellQuote(Fixture("nine.tap")) + " " + ShellQuote(dir / "nine.tzx"), &out), 0)
        << out;
    auto tap = ReadPath(Fixture("nine.tap"));
    auto tzx = ReadPath(dir / "nine.tzx");
    ASSERT_EQ(tzx->code, 0) << tzx->msgs.ErrorText;
    EXPECT_EQ(tzx->program.BlockCount, 9);
    EXPECT_EQ(tzx->program.Blocks[8].Start, tap->program.Blocks[8].Start);
    EXPECT_EQ(tzx->program.Blocks[0].Entry, tap->program.Blocks[0].Entry - 1);
    EXPECT_EQ(tzx->msgs.WarningText, "more than 7 seven blocks\r\n");
}

TEST(TzxReader, ATextAndDirectRecordingHoldNoBlocks) {
    auto r = ReadPath(Fixture("recording.tzx"));
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->program.BlockCount, 0);
    EXPECT_EQ(r->msgs.ErrorText + r->msgs.WarningText, "");
    EXPECT_EQ(r->program.NameString(), "recording.");
}

TEST(TzxReader, StandardBlocksWithOtherFlagsArePassedOverSilently) {
    auto r = ReadBytes(Cat({TzxHeader(), CodeHeader(), Std(TapBlock(0x55, Bytes(4))), {0x10, 0, 0, 0, 0}, CodeData()}),
                       "x.tzx");
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->program.BlockCount, 1);
    EXPECT_EQ(r->msgs.WarningText, "");
}

TEST(TzxReader, HeaderlessAndShortStandardBlocks) {
    auto ok = ReadBytes(Cat({TzxHeader(), CodeData()}), "x.tzx");
    EXPECT_EQ(ok->program.Blocks[0].Type, '5');
    EXPECT_EQ(ok->program.Blocks[0].Length, 10);
    EXPECT_EQ(ok->msgs.WarningText, "block without header\r\n");
    // A header too short for its 17 bytes, a data block of a flag alone, a
    // header whose length runs past the file: format errors, nothing read past.
    const Bytes broken[] = {
        Cat({TzxHeader(), {0x10, 0, 0, 5, 0, 0x00, 3, 'a', 'b', 'c'}}),
        Cat({TzxHeader(), {0x10, 0, 0, 1, 0, 0xFF}}),
        Cat({TzxHeader(), Std(TapBlock(0x00, HeaderPayload(3, "big", 9000, 30000, 0))), CodeData()}),
    };
    for (const Bytes& b : broken) {
        auto r = ReadBytes(b, "x.tzx");
        EXPECT_EQ(r->code, -5);
        EXPECT_EQ(r->msgs.ErrorText, "error in .tzx file format\r\n");
        EXPECT_EQ(r->program.BlockCount, 0);
    }
}

TEST(TzxReader, FilesWithoutTheSignatureAreRefusedABareHeaderHoldsNoBlocks) {
    Bytes foreign = TzxHeader();
    foreign[7] = 0x1B;  // not the 1Ah after "ZXTape!"
    for (const Bytes& b : {Bytes{}, Bytes{'Z', 'X'}, foreign, Cat({Bytes(10, 0x10), TzxHeader()})}) {
        auto r = ReadBytes(b, "x.tzx");
        EXPECT_EQ(r->code, -5) << b.size();
        EXPECT_EQ(r->msgs.ErrorText, "error in .tzx file format: no ZXTape! signature\r\n");
        EXPECT_EQ(r->program.BlockCount, 0);
    }
    auto r = ReadBytes(TzxHeader(), "x.tzx");
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->program.BlockCount, 0);
}

}  // namespace
}  // namespace vemo::test
