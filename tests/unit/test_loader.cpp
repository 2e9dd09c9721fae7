// Loader program layout: the BASIC loader line, the one-block image, the call
// sequence, POKEs; and the ROM-speed loader read back by audio2tape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "settings/techniques.h"
#include "testutil.h"
#include "zxcode/template_image.h"
#include "zxcode/loader.h"
#include "zxcode/zxcode.h"

namespace vemo {
namespace {

// Settings shared by these tests: Muestras takes the technique code, and the 1/1 multiplier and
// divisor leave the rate unscaled. Cargador is on, and tests that want only the byte layout turn
// it off.
ConversionSettings FskSettings(int code = 16, int rate = 44100) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = 2;
    s.Muestras = static_cast<uint8_t>(code);
    s.SampleRate = rate;
    s.Stereo16 = false;
    s.Cargador = true;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    return s;
}

// Data keeps a pointer into the caller's vector, not a copy, so the vector must outlive every use
// of p. Each call marks block i + 1 as the end of the table and sets BlockCount to i + 1. Blocks
// must therefore be added in index order, each call overwriting the previous end mark. Length is
// cut to 16 bits.
void AddBlock(ZxProgram& p, int i, uint8_t type, uint16_t start, const std::vector<uint8_t>& data,
              uint16_t entry = 0) {
    ZxBlock& b = p.Blocks[static_cast<size_t>(i)];
    b.Selected = 1;
    b.Type = type;
    b.Start = start;
    b.Length = static_cast<uint16_t>(data.size());
    b.Data = data.data();
    b.Entry = entry;
    p.Blocks[static_cast<size_t>(i + 1)].Type = kEndOfTable;
    p.BlockCount = i + 1;
}

TEST(LoaderLine, BytesOfTheLineAndHeader) {
    ConversionSettings s = FskSettings();
    ZxProgram p;
    std::strcpy(p.Name, "Manic");
    LoaderRequest req;
    req.LoaderClear = 24999;
    Messages msgs;
    LoaderBuilder b(s, p, req, msgs);
    b.BuildLoaderLine();
    const int len = b.Routine.RoutineLength;
    // The 22 bytes are the CLEAR ... REM text spelled out below, which comes before the routine.
    EXPECT_EQ(b.LineLength(), len + 22);
    // CLEAR VAL "24999": RANDOMIZE USR VAL "23781": REM
    const std::vector<uint8_t> text = {0xFD, 0xB0, '"', '2', '4', '9', '9', '9', '"', ':', 0xF9,
                                       0xC0, 0xB0, '"', '2', '3', '7', '8', '1', '"', ':', 0xEA};
    // The line text starts at offset 4, after the two line-number bytes and the two length bytes.
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(b.LineByte(4 + static_cast<int>(i)), text[i]) << i;
    // The routine follows the REM token at offset 26 (4 + 22).
    EXPECT_EQ(std::memcmp(&b.LineByte(26), b.Routine.Code(), static_cast<size_t>(len)), 0);
    b.AppendToLine(reinterpret_cast<const uint8_t*>("\xC9"), 1);
    AudioSink sink(s);
    s.Cargador = false;  // layout only
    b.FinishLoaderProgram(sink);
    // lineLen counts the routine, the 22 text bytes, the one appended byte and the 0x0D
    // terminator. dataLen adds the four bytes of line number and length.
    const int lineLen = len + 22 + 1 + 1;
    const int dataLen = lineLen + 4;
    // The header bytes in order are the block length 19 and a zero flag and type. Then come the
    // name "Manic" zero-filled to ten bytes, the data length, an autostart of 0 and the program
    // length, which equals dataLen. Byte 20, the checksum, is not checked here.
    const std::vector<uint8_t> header = {19,
                                         0,
                                         0,
                                         0,
                                         'M',
                                         'a',
                                         'n',
                                         'i',
                                         'c',
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         static_cast<uint8_t>(dataLen),
                                         static_cast<uint8_t>(dataLen >> 8),
                                         0,
                                         0,
                                         static_cast<uint8_t>(dataLen),
                                         static_cast<uint8_t>(dataLen >> 8)};
    for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(b.LoaderTape[i], header[i]) << "header byte " << i;
    // The data block's length counts its flag byte and its checksum as well as the line bytes,
    // hence dataLen + 2. Its flag at offset 23 is 0xFF.
    EXPECT_EQ(b.LoaderTape[21] | b.LoaderTape[22] << 8, dataLen + 2);
    EXPECT_EQ(b.LoaderTape[23], 0xFF);
    EXPECT_EQ(b.LineByte(0), 0);  // line 0, big-endian
    EXPECT_EQ(b.LineByte(1), 0);
    // The length is little-endian, unlike the line number.
    EXPECT_EQ(b.LineByte(2) | b.LineByte(3) << 8, lineLen);
    EXPECT_EQ(b.LineByte(26 + len), 0xC9);
    EXPECT_EQ(b.LineByte(4 + lineLen - 1), 0x0D);
}

TEST(LoaderLine, ShortClearLeavesZerosBeforeTheRoutine) {
    ConversionSettings s = FskSettings();
    ZxProgram p;
    std::strcpy(p.Name, "ABCDEFGHIJ");  // ten characters, no terminator in the header
    LoaderRequest req;
    req.LoaderClear = 999;
    Messages msgs;
    LoaderBuilder b(s, p, req, msgs);
    b.BuildLoaderLine();
    // With a three-digit CLEAR the text is two bytes shorter: the digits sit at 7..9 and the
    // closing quote at 10.
    EXPECT_EQ(b.LineByte(4 + 2 + 1), '9');
    EXPECT_EQ(b.LineByte(4 + 2 + 4), '"');
    EXPECT_EQ(b.LineByte(4 + 19), 0xEA);  // REM two bytes earlier
    // Two zero bytes fill the gap so the routine stays at offset 26, and 23755 + 26 = 23781 still
    // matches the RANDOMIZE USR target.
    EXPECT_EQ(b.LineByte(24), 0);
    EXPECT_EQ(b.LineByte(25), 0);
    EXPECT_EQ(b.LineByte(26), 0x21);  // the stub still starts at 23781
    // All ten characters fill the name field in header bytes 4..13.
    EXPECT_EQ(std::memcmp(&b.LoaderTape[4], "ABCDEFGHIJ", 10), 0);
}

TEST(GatherBlocks, RangeSystemVariablesEntryAndEndPage) {
    ConversionSettings s = FskSettings();
    ZxProgram p;
    std::vector<uint8_t> screen(6912, 0x11), code(1000, 0x22);
    AddBlock(p, 0, '3', 16384, screen);
    AddBlock(p, 1, '3', 32768, code, 32768);
    LoaderRequest req;
    req.LoaderClear = 30000;
    Messages msgs;
    LoaderBuilder b(s, p, req, msgs);
    // The two blocks are copied into p.Image at their Start addresses. Lowest is the lowest Start,
    // and Highest is the exclusive end, 32768 + 1000 = 33768. EndPage rounds that end up to a
    // page: 33767 / 256 = 131, plus 1 gives 132. The code block's entry becomes LoaderUsr.
    EXPECT_EQ(b.GatherBlocks(), 2);
    EXPECT_EQ(b.Lowest, 16384u);
    EXPECT_EQ(b.Highest, 33768u);
    EXPECT_EQ(b.EndPage, (33768 - 1) / 256 + 1);
    EXPECT_EQ(req.LoaderUsr, 32768);
    EXPECT_EQ(p.Image[16384], 0x11);
    EXPECT_EQ(p.Image[32768 + 999], 0x22);
    // The defaults, but RAMTOP and ERR_SP where the loader line's CLEAR left
    // them, and CH_ADD and NXTLIN at the empty BASIC that follows (as NEW
    // leaves it: the variables' end, an empty edit line).
    std::array<uint8_t, kSystemVariablesSize> sysvars = kDefaultSystemVariables;
    // With CLEAR 30000, RAMTOP holds 30000 and ERR_SP holds 29997.
    sysvars[23730 - 23552] = static_cast<uint8_t>(req.LoaderClear);
    sysvars[23731 - 23552] = static_cast<uint8_t>(req.LoaderClear >> 8);
    sysvars[23613 - 23552] = static_cast<uint8_t>(req.LoaderClear - 3);
    sysvars[23614 - 23552] = static_cast<uint8_t>((req.LoaderClear - 3) >> 8);
    sysvars[23645 - 23552] = static_cast<uint8_t>(23756 & 0xFF);
    sysvars[23646 - 23552] = static_cast<uint8_t>(23756 >> 8);
    sysvars[23637 - 23552] = static_cast<uint8_t>(23755 & 0xFF);
    sysvars[23638 - 23552] = static_cast<uint8_t>(23755 >> 8);
    EXPECT_EQ(std::memcmp(&p.Image[23552], sysvars.data(), sysvars.size()), 0);
    // NXTLIN points at this 0x80, and CH_ADD points at the 0x0D that follows it.
    EXPECT_EQ(p.Image[23755], 0x80);
    EXPECT_EQ(p.Image[23756], 0x0D);
    EXPECT_EQ(p.Image[23757], 0x80);
    EXPECT_EQ(p.Image[23758], 0);  // between BASIC and the code

    // 7997 is never replaced by a block's entry.
    req.LoaderUsr = 7997;
    // A second builder reuses the same p and req, with LoaderUsr preset to 7997.
    LoaderBuilder b2(s, p, req, msgs);
    b2.GatherBlocks();
    EXPECT_EQ(req.LoaderUsr, 7997);
}

TEST(GatherBlocks, RangeIsCutAtFF40) {
    ConversionSettings s = FskSettings();
    ZxProgram p;
    std::vector<uint8_t> code(0xFFFF - 0xF000, 0x33);
    AddBlock(p, 0, '3', 0xF000, code);
    LoaderRequest req;
    Messages msgs;
    LoaderBuilder b(s, p, req, msgs);
    b.GatherBlocks();
    // A block from 0xF000 of 0xFFFF - 0xF000 bytes would end at 0xFFFF. Highest is clamped to
    // 0xFF40 and Shortened is set. EndPage becomes (0xFF40 - 1) / 256 + 1 = 0xFF.
    EXPECT_EQ(b.Highest, 0xFF40u);
    EXPECT_EQ(b.EndPage, 0xFF);
    EXPECT_TRUE(b.Shortened);
}

TEST(CallSequence, SlotsBasicTailAndShortening) {
    ConversionSettings s = FskSettings();
    ZxProgram p;
    std::vector<uint8_t> basic(100, 0x0D), code(0xFF50 - 0xF000, 0x44);
    AddBlock(p, 0, '0', 23755, basic, static_cast<uint16_t>(23755 + 100));
    p.Blocks[0].ProgramLength = 90;
    p.Blocks[0].AutoStart = 10;
    AddBlock(p, 1, '3', 0xF000, code);
    LoaderRequest req;
    Messages msgs;
    LoaderBuilder b(s, p, req, msgs);
    // BuildCallSequence returns the count of blocks it loads. Each block takes six bytes of the
    // sequence, and two more bytes wrap them, so two blocks give 14 bytes.
    EXPECT_EQ(b.BuildCallSequence(), 2);
    const std::vector<uint8_t> seq = {0xE5, 0x21, 0xCA, 0x5C, 0xCD, 0x3D, 0xFF,
                                      0x21, 0xFF, 0xEF, 0xCD, 0x3D, 0xFF, 0xC9};
    EXPECT_EQ(b.CallSequenceLength, 6 * 2 + 2);
    for (size_t i = 0; i < seq.size(); ++i) EXPECT_EQ(b.CallSequence[i], seq[i]) << i;
    // Here the code block's Length is cut so that it ends at 0xFF3C, below the 0xFF40 that
    // GatherBlocks clamps to, and Shortened is set.
    EXPECT_EQ(p.Blocks[1].Length, 0xFF3C - 0xF000);
    EXPECT_TRUE(b.Shortened);
    EXPECT_EQ(req.LoaderUsr, 23855);  // the BASIC block's entry: its tail
    // The tail behind the BASIC program.
    const uint8_t* t = &p.Image[23755 + 100];
    EXPECT_EQ(t[0], 0x80);
    EXPECT_EQ(t[1], 0x0D);
    // ProgramLength 90 puts VARS at 23845, while the 100 bytes of the block put E_LINE at 23856.
    EXPECT_EQ(t[4] | t[5] << 8, 23755 + 90);     // VARS
    EXPECT_EQ(t[10] | t[11] << 8, 23756 + 100);  // E_LINE
    // NEWPPC takes the block's AutoStart.
    EXPECT_EQ(t[38] | t[39] << 8, 10);           // NEWPPC
    EXPECT_EQ(t[47], 0xC9);
}

// The stub copies the routine and the code appended behind it to the
// routine's place: every routine that loads many blocks leaves room below
// $10000 for the calls of the most blocks it loads (seven), and code
// that would reach past $FFFF (into the ROM, where it is lost) is refused.
TEST(CallSequence, EveryRoutineLeavesRoomForItsCallsBelowTheTop) {
    // Every offered code is checked at both rates, and combinations that TechniqueBuilt rejects
    // are skipped. The room is top - end, where end subtracts kStubSize from the routine's end at
    // its run address. top is the APPEND_LIMIT symbol when the image has one, capped at 65536.
    // Exactly that many appended bytes fit and one more does not, so the limit is exact.
    // Many-block techniques must also fit 44 bytes.
    for (const Technique& t : kTechniques) {
        const int method = static_cast<int>(t.method);
        for (int i = 0; i < t.offers.count; ++i)
            for (int rate : {44100, 48000}) {
                const int code = t.offers.items[static_cast<size_t>(i)].code;
                if (!TechniqueBuilt(method, code, rate)) continue;
                ConversionSettings s = FskSettings(code, rate);
                s.Method = static_cast<uint8_t>(method);
                ZxProgram p;
                LoaderRequest req;
                Messages msgs;
                LoaderBuilder b(s, p, req, msgs);
                const TemplateImage& image = b.Routine.Image();
                const std::string what = std::string(t.listName) + " code " + std::to_string(code);
                const int end = image.runAddress + b.Routine.RoutineLength - kStubSize;
                const int top = std::min(image.Symbol("APPEND_LIMIT").value_or(65536), 65536);
                if (t.Allows(kManyBlocks)) {
                    EXPECT_TRUE(b.AppendedFits(2 + 6 * 7)) << what;  // PUSH HL, seven calls, RET
                }
                EXPECT_TRUE(b.AppendedFits(top - end)) << what;
                EXPECT_FALSE(b.AppendedFits(top - end + 1)) << what;
            }
    }
}

// ApplyPokes writes entries in table order and stops at the {0, 0} entry. The entry after it
// leaves Image[40002] at 0.
TEST(ApplyPokesTest, WritesUpToTheEndEntry) {
    ConversionSettings s = FskSettings();
    ZxProgram p;
    LoaderRequest req;
    req.PokeTable[0] = {40000, 7};
    req.PokeTable[1] = {40001, 8};
    req.PokeTable[2] = {0, 0};
    req.PokeTable[3] = {40002, 9};  // after the end: not applied
    Messages msgs;
    LoaderBuilder b(s, p, req, msgs);
    b.ApplyPokes();
    EXPECT_EQ(p.Image[40000], 7);
    EXPECT_EQ(p.Image[40001], 8);
    EXPECT_EQ(p.Image[40002], 0);
}

// The loader blocks, encoded at ROM speed, read back by an independent decoder.
TEST(LoaderSignal, Audio2tapeReadsBothLoaderBlocks) {
    // audio2tape's decoder does not follow the accelerated variant's shortened
    // pulses (the ROM does: the emulated loads cover it), so the standard one only.
    for (bool accelerate : {false}) {
        // The test converts a 10-byte code block with the loader. sox adds one second of silence
        // at the start. audio2tape then decodes the audio to TZX, and tapeconv turns that into a
        // TAP.
        for (int rate : {44100, 48000}) {
            ConversionSettings s = FskSettings(16, rate);
            s.Accelerate = accelerate;
            s.WaveForm = 2;
            ZxProgram p;
            std::strcpy(p.Name, "loader");
            std::vector<uint8_t> code(10, 0x55);
            AddBlock(p, 0, '3', 32768, code);
            LoaderRequest req;
            req.LoaderClear = 32767;
            test::TempDir dir;
            Messages msgs;
            AudioSink sink(s);
            ASSERT_EQ(ConvertFast(sink, msgs, p, req, dir / "out.wav"), 0) << msgs.ErrorText;
            ASSERT_EQ(test::RunCommand("sox " + dir / "out.wav" + " " + dir / "pad.wav" + " pad 1 0"), 0);
            std::string out;
            ASSERT_EQ(test::RunCommand("audio2tape " + dir / "pad.wav" + " " + dir / "out.tzx", &out), 0)
                << out;
            ASSERT_EQ(test::RunCommand("tapeconv " + dir / "out.tzx" + " " + dir / "out.tap", &out), 0)
                << out;
            const std::vector<uint8_t> tap = test::ReadFile(dir / "out.tap");
            // Rebuild what the loader tape must be.
            LoaderRequest req2;
            req2.LoaderClear = 32767;
            req2.LoaderUsr = 0;
            ConversionSettings s2 = s;
            s2.Cargador = false;
            // The expected loader tape is rebuilt with Cargador off, which lays out bytes only.
            // The checksums are therefore computed here rather than taken from the builder.
            LoaderBuilder b(s2, p, req2, msgs);
            b.GatherBlocks();
            b.BuildLoaderLine();
            b.SetEndPage(b.EndPage);
            b.SetStubStart(static_cast<uint16_t>(b.Lowest - 1));
            b.SetExitRet();
            AudioSink none(s2);
            b.FinishLoaderProgram(none);
            uint8_t x = 0;
            // The header checksum XORs bytes 2..19, the flag and its 17 header bytes, and is
            // stored at byte 20.
            for (int i = 2; i < 20; ++i) x ^= b.LoaderTape[static_cast<size_t>(i)];
            b.LoaderTape[20] = x;
            x = 0;
            const int dataLen = b.DataLength() + 2;
            // The data checksum XORs the flag at 23 and every line byte, and goes into the block's
            // last byte.
            for (int i = 0; i < dataLen - 1; ++i) x ^= b.LoaderTape[static_cast<size_t>(23 + i)];
            b.LoaderTape[static_cast<size_t>(23 + dataLen - 1)] = x;
            // The fade-out tail decodes as trailing bits; the ROM reads only
            // the length it expects, so compare that much of each block.
            ASSERT_GE(tap.size(), 4u);
            const size_t len1 = tap[0] | tap[1] << 8;
            ASSERT_GE(len1, 19u);
            ASSERT_GE(tap.size(), 2 + len1 + 2);
            // Only the first 19 bytes after the first block's length are compared: the flag, the
            // header and the checksum.
            EXPECT_EQ(std::vector<uint8_t>(tap.begin() + 2, tap.begin() + 21),
                      std::vector<uint8_t>(b.LoaderTape.begin() + 2, b.LoaderTape.begin() + 21));
            const size_t second = 2 + len1;
            const size_t len2 = tap[second] | tap[second + 1] << 8;
            // The second block may decode longer than expected, so only its first dataLen bytes
            // are compared.
            ASSERT_GE(len2, static_cast<size_t>(dataLen));
            ASSERT_GE(tap.size(), second + 2 + len2);
            EXPECT_EQ(std::vector<uint8_t>(tap.begin() + static_cast<long>(second) + 2,
                                           tap.begin() + static_cast<long>(second) + 2 + dataLen),
                      std::vector<uint8_t>(b.LoaderTape.begin() + 23, b.LoaderTape.begin() + 23 + dataLen))
                << "rate " << rate;
            // The loader must take over half a second of audio, and it must end before the output
            // does, because the converted code block follows it.
            EXPECT_GT(sink.LoaderDuration, 0.5);
            EXPECT_LT(sink.LoaderDuration, sink.OutputDuration);
        }
    }
}

}  // namespace
}  // namespace vemo
