// ConvertFast on tape programs: the loader it writes (read back by audio2tape),
// the exits per scheme, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "rutinas_gen.h"
#include "settings/techniques.h"
#include "testutil.h"
#include "zxcode/loader.h"
#include "zxcode/template_image.h"
#include "zxcode/zxcode.h"

namespace vemo {
namespace {

ConversionSettings Settings(uint8_t scheme, bool check = false) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = 2;
    s.Muestras = 16;
    s.SampleRate = 44100;
    s.Stereo16 = false;
    s.Cargador = true;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    s.Bloques = scheme;
    s.CheckLoadErrors = check;
    return s;
}

// The request a conversion with these settings starts from.
LoaderRequest Request(const ConversionSettings& s) {
    LoaderRequest req;
    req.BlockScheme = DeriveBlockScheme(s);
    return req;
}

struct Program {
    ZxProgram p;
    std::vector<std::vector<uint8_t>> data;
    explicit Program(int blocks, uint16_t entry = 0) {
        std::strcpy(p.Name, "fast");
        data.resize(static_cast<size_t>(blocks));
        for (int i = 0; i < blocks; ++i) {
            data[static_cast<size_t>(i)].assign(100, static_cast<uint8_t>(i + 1));
            ZxBlock& b = p.Blocks[static_cast<size_t>(i)];
            b.Selected = 1;
            b.Type = '3';
            b.Start = static_cast<uint16_t>(32768 + 256 * i);
            b.Length = 100;
            b.Data = data[static_cast<size_t>(i)].data();
            b.Entry = i == blocks - 1 ? entry : 0;
        }
        p.Blocks[static_cast<size_t>(blocks)].Type = kEndOfTable;
        p.BlockCount = blocks;
    }
};

// The loader's data block (flag, BASIC line, checksum) as audio2tape reads it.
std::vector<uint8_t> LoaderData(const test::TempDir& dir, const std::string& wav) {
    std::string out;
    EXPECT_EQ(test::RunCommand("sox " + wav + " " + dir / "pad.wav" + " pad 1 0", &out), 0) << out;
    EXPECT_EQ(test::RunCommand("audio2tape " + dir / "pad.wav" + " " + dir / "l.tzx", &out), 0) << out;
    EXPECT_EQ(test::RunCommand("tapeconv " + dir / "l.tzx" + " " + dir / "l.tap", &out), 0) << out;
    const std::vector<uint8_t> tap = test::ReadFile(dir / "l.tap");
    if (tap.size() < 23) return {};
    const size_t second = 2 + (tap[0] | tap[1] << 8);
    if (tap.size() < second + 2) return {};
    const size_t len = tap[second] | tap[second + 1] << 8;
    if (tap.size() < second + 2 + len) return {};
    return std::vector<uint8_t>(tap.begin() + static_cast<long>(second) + 2,
                                tap.begin() + static_cast<long>(second + 2 + len));
}

// Converts into a WAV in a temporary folder and reads the loader's data block
// back; empty, with the failure recorded, when the conversion fails.
std::vector<uint8_t> ConvertedLoader(ConversionSettings& s, ZxProgram& p, LoaderRequest& req) {
    test::TempDir dir;
    Messages msgs;
    AudioSink sink(s);
    const int r = ConvertFast(sink, msgs, p, req, dir / "o.wav");
    EXPECT_EQ(r, 0) << msgs.ErrorText;
    if (r != 0) return {};
    return LoaderData(dir, dir / "o.wav");
}

// Routine byte r of the loader line inside the loader data block (flag first).
uint8_t R(const std::vector<uint8_t>& d, int r) {
    return d.at(static_cast<size_t>(1 + kLineRoutineOffset + r));
}
uint16_t R16(const std::vector<uint8_t>& d, int r) {
    return static_cast<uint16_t>(R(d, r) | R(d, r + 1) << 8);
}

RoutineBuffer Prepared(const ConversionSettings& s) {
    RoutineBuffer b;
    PrepareRoutine(b, s.Method, s.Muestras, s.SampleRate);
    return b;
}

TEST(ConvertFastTest, ManyBlocksCallSequenceAndCheckedExit) {
    for (bool check : {true, false}) {
        for (uint16_t usr : {uint16_t{0}, uint16_t{33000}}) {
            ConversionSettings s = Settings(2, check);
            Program prog(3);
            LoaderRequest req = Request(s);
            req.LoaderClear = 32000;
            req.LoaderUsr = usr;
            const std::vector<uint8_t> d = ConvertedLoader(s, prog.p, req);
            ASSERT_FALSE(d.empty());
            const RoutineBuffer rb = Prepared(s);
            const int x = rb.ExitPos;
            if (check) {
                EXPECT_EQ(R(d, x), 0xC8);      // RET Z
                EXPECT_EQ(R(d, x + 1), 0xCF);  // RST 8
                EXPECT_EQ(R(d, x + 2), 0x1A);  // error R
            } else {
                EXPECT_EQ(R(d, x), 0xC9);
            }
            EXPECT_EQ(R(d, x - 1), 0xFB);  // interrupts back on
            EXPECT_EQ(R16(d, kStubStartOperand), usr ? usr : 8019);
            EXPECT_EQ(R16(d, kStubJumpOperand), rb.AddressOf(rb.RoutineLength));
            // PUSH HL, three slots, RET, then the line's end.
            const int n = rb.RoutineLength;
            EXPECT_EQ(R(d, n), 0xE5);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(R(d, n + 1 + 6 * i), 0x21);
                EXPECT_EQ(R16(d, n + 2 + 6 * i), 32767 + 256 * i);
                EXPECT_EQ(R(d, n + 4 + 6 * i), 0xCD);
                EXPECT_EQ(R16(d, n + 5 + 6 * i), 0xFF3D);
            }
            EXPECT_EQ(R(d, n + 19), 0xC9);
            EXPECT_EQ(R(d, n + 20), 0x0D);
        }
    }
}

TEST(ConvertFastTest, StreamLoopForSbbMode) {
    ConversionSettings s = Settings(2, true);
    Program prog(1);
    prog.p.SbbMode = true;
    LoaderRequest req = Request(s);
    req.LoaderClear = 24999;
    const std::vector<uint8_t> d = ConvertedLoader(s, prog.p, req);
    ASSERT_FALSE(d.empty());
    const RoutineBuffer rb = Prepared(s);
    EXPECT_EQ(R(d, rb.ExitPos - 1), 0x40);  // interrupts stay off
    EXPECT_EQ(R(d, rb.ExitPos), 0xC9);      // no error check in a stream
    const int n = rb.RoutineLength;
    const std::vector<uint8_t> loop = {0x21, 0xFF, 0x3F, 0x31, 0x00, 0x00, 0xCD, 0x3D, 0xFF, 0x11,
                                       0x40, 0xFF, 0xCD, 0x00, 0x5B, 0x21, 0xFF, 0x5A, 0x18, 0xF2};
    for (size_t i = 0; i < loop.size(); ++i) EXPECT_EQ(R(d, n + static_cast<int>(i)), loop[i]) << i;
    EXPECT_EQ(R(d, n + 20), 0x0D);
    // JR $F2 from the loop's end lands on the CALL.
    EXPECT_EQ(20 + static_cast<int8_t>(0xF2), 6);
}

// Milks reads each block's address from the block: many blocks push its
// entry once per block under the final return address (the closing RET and
// each block's exit RET enter it again); a stream calls it forever.
TEST(ConvertFastTest, MilksChainAndStreamLoop) {
    for (bool sbb : {false, true}) {
        ConversionSettings s = Settings(2, true);
        s.Method = static_cast<uint8_t>(Method::Milks);
        s.Muestras = 14;
        Program prog(3);
        prog.p.SbbMode = sbb;
        LoaderRequest req = Request(s);
        req.LoaderClear = 32000;
        const std::vector<uint8_t> d = ConvertedLoader(s, prog.p, req);
        ASSERT_FALSE(d.empty());
        const RoutineBuffer rb = Prepared(s);
        const int n = rb.RoutineLength;
        const uint16_t entry = rb.Image().entry;
        const uint8_t lo = static_cast<uint8_t>(entry), hi = static_cast<uint8_t>(entry >> 8);
        const std::vector<uint8_t> chain = {0xE5, 0x21, lo, hi, 0xE5, 0xE5, 0xE5, 0xC9};
        // LD SP,0; loop: CALL entry; LD DE,$FF40; CALL $5B00; JR loop.
        const std::vector<uint8_t> stream = {0x31, 0x00, 0x00, 0xCD, lo,   hi,   0x11,
                                             0x40, 0xFF, 0xCD, 0x00, 0x5B, 0x18, 0xF5};
        const std::vector<uint8_t>& appended = sbb ? stream : chain;
        for (size_t i = 0; i < appended.size(); ++i) EXPECT_EQ(R(d, n + static_cast<int>(i)), appended[i]) << i;
        EXPECT_EQ(R(d, n + static_cast<int>(appended.size())), 0x0D);
        EXPECT_EQ(R16(d, kStubJumpOperand), rb.AddressOf(n));
        EXPECT_EQ(R(d, rb.ExitPos), sbb ? 0xC9 : 0xC8);  // a stream never checks
    }
    // JR $F5 from the stream's end lands on the CALL.
    EXPECT_EQ(14 + static_cast<int8_t>(0xF5), 3);
}

TEST(ConvertFastTest, OneBlockJumpsToUsrAndIgnoresTheCheck) {
    ConversionSettings s = Settings(1, true);
    Program prog(2, 33000);
    LoaderRequest req = Request(s);
    req.LoaderClear = 32000;
    const std::vector<uint8_t> d = ConvertedLoader(s, prog.p, req);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(req.LoaderUsr, 33000);  // taken from the block's entry
    const RoutineBuffer rb = Prepared(s);
    EXPECT_EQ(R(d, rb.ExitPos), 0xC3);
    EXPECT_EQ(R16(d, rb.ExitPos + 1), 33000);
    EXPECT_EQ(R16(d, kStubStartOperand), 32767);
    EXPECT_EQ(R16(d, kStubJumpOperand), 0xFF3D);
    EXPECT_EQ(R(d, rb.RoutineLength), 0x0D);  // nothing appended
}

TEST(ConvertFastTest, WithoutLoaderTheFileStartsWithTheDataLeader) {
    ConversionSettings s = Settings(2);
    s.Cargador = false;
    Program prog(2);
    LoaderRequest req = Request(s);
    std::vector<uint8_t> wav;
    Messages msgs;
    AudioSink sink(s);
    ASSERT_EQ(ConvertFast(sink, msgs, prog.p, req, OutputTarget::Memory(wav)), 0);
    EXPECT_EQ(sink.LoaderDuration, 0.0);
    // 306 square cycles of 8 + 8 samples, then the sync's 4 low samples.
    for (size_t c = 0; c < 306; ++c) {
        ASSERT_EQ(wav[44 + 16 * c], 128 - 113) << c;
        ASSERT_EQ(wav[44 + 16 * c + 8], 128 + 113) << c;
    }
    EXPECT_EQ(wav[44 + 16 * 306 + 3], 128 - 113);
    EXPECT_EQ(wav[44 + 16 * 306 + 4], 128 + 113);
}

TEST(ConvertFastTest, RefusalsWriteNothing) {
    struct Case {
        int blocks;
        uint8_t scheme;
        int method;
        uint8_t snapshot;
        const char* message;
    } cases[] = {
        {8, 2, 2, 0, "more than 7 seven blocks\r\n"},
        {0, 1, 2, 0, "no blocks selected\r\n"},
        {0, 2, 2, 0, "no blocks selected\r\n"},
        {1, 1, 4, 0, "technique Shavings Delta at 4.00 samples per bit is not available yet; available: Normal"},
        {1, 1, 4, 1, "technique Shavings Delta at 4.00 samples per bit is not available yet; available: Normal"},
        // A code the technique does not offer, as a stored setting may hold it.
        {1, 1, 1, 0, "technique Milks at 4.00 samples per bit is not available yet; available: Normal"},
    };
    for (const Case& c : cases) {
        ConversionSettings s = Settings(c.scheme);
        s.Method = static_cast<uint8_t>(c.method);
        Program prog(c.blocks);
        prog.p.SnapshotKind = c.snapshot;
        LoaderRequest req = Request(s);
        test::TempDir dir;
        Messages msgs;
        AudioSink sink(s);
        if (c.method != 2 && TechniqueBuilt(c.method, s.Muestras, s.SampleRate)) continue;  // built since
        EXPECT_LT(ConvertFast(sink, msgs, prog.p, req, dir / "o.wav"), 0);
        EXPECT_EQ(msgs.ErrorText.substr(0, std::strlen(c.message)), c.message);
        EXPECT_FALSE(std::filesystem::exists(dir / "o.wav")) << c.message;
    }
    // Eight blocks are fine in one block.
    ConversionSettings s = Settings(1);
    Program prog(8);
    LoaderRequest req = Request(s);
    std::vector<uint8_t> wav;
    Messages msgs;
    AudioSink sink(s);
    EXPECT_EQ(ConvertFast(sink, msgs, prog.p, req, OutputTarget::Memory(wav)), 0);
}

TEST(ConvertFastTest, OneBlockOverTheStackIsWarned) {
    for (uint16_t clear : {uint16_t{33000}, uint16_t{64958}}) {
        ConversionSettings s = Settings(1);
        Program prog(3);  // 32768 .. 33380
        LoaderRequest req = Request(s);
        req.LoaderClear = clear;
        std::vector<uint8_t> wav;
        Messages msgs;
        AudioSink sink(s);
        EXPECT_EQ(ConvertFast(sink, msgs, prog.p, req, OutputTarget::Memory(wav)), 0);
        EXPECT_EQ(msgs.WarningText, clear == 33000 ? "stack below CLEAR is inside the loaded block\r\n" : "");
    }
}

TEST(ConvertFastTest, UnopenableOutput) {
    ConversionSettings s = Settings(1);
    Program prog(1);
    LoaderRequest req = Request(s);
    Messages msgs;
    AudioSink sink(s);
    EXPECT_LT(ConvertFast(sink, msgs, prog.p, req, "/nonexistent-folder/x/o.wav"), 0);
    EXPECT_EQ(msgs.ErrorText, "error opening output file\r\n");
}

// The loader line's CLEAR VAL "n" needs n well above the loader program's
// end. A program's lower CLEAR is run at a free place (no block loads into
// its stack room, below the routine) and the stack moved to it after the
// load; where there is no such place, or the frame would not fit above the
// loader, the CLEAR is refused before anything is written, with the lowest
// that works.
TEST(ConvertFastTest, ClearBelowWhatTheLoaderLineRunsIsMovedOrRefused) {
    const ConversionSettings fsk = Settings(2);
    const TemplateImage& image = *TemplateOf(SelectTemplate(fsk.Method, fsk.Muestras, fsk.SampleRate)).image;
    const uint32_t top = image.runAddress - 1u;  // just below the routine
    const int move = rutinas::frame_move::image.size;
    struct Case {
        const char* what;
        uint8_t scheme;
        std::vector<std::pair<uint16_t, uint16_t>> blocks;  // start, length
        uint16_t clear, usr;
        uint32_t lineClear;  // 0: refused
        bool moved;
        bool noRoom;  // refused for want of a place (else: for want of room above the loader)
        bool aboveBlocks = false;  // the lowest that works lies above the blocks
        bool shrink = false;       // BASIC's program is emptied before the load
        uint32_t lowest = 0;       // refused: the lowest named, when not from the formulas below
    };
    const Case cases[] = {
        {"high enough: as it is", 2, {{32768, 2000}}, 30000, 32768, 30000, false, false},
        {"low: run below the routine", 2, {{16384, 6912}, {24000, 30000}}, 23999, 24000, top, true, false},
        {"low, one block", 1, {{16384, 6912}, {24000, 30000}}, 23999, 24000, top, true, false},
        // Below the second block: the two bytes the routine stores below it.
        {"blocks up to the routine: the hole between them", 2, {{24000, 16000}, {40200, 25140}}, 23999, 24000,
         40197, true, false},
        {"a hole too small for the stack", 2, {{24000, 16000}, {40100, 25240}}, 23999, 24000, 0, false, true},
        {"one block covers the hole", 1, {{24000, 16000}, {40200, 25140}}, 23999, 24000, 0, false, true},
        // A program started by its USR needs nothing of BASIC: emptied, BASIC
        // ends at PROG + 3 and the frame fits 32 bytes above that.
        {"below the loader program: BASIC emptied", 2, {{24000, 30000}}, 23900, 24000, top, true, false, false, true},
        {"one block, below the loader program", 1, {{24000, 30000}}, 23900, 24000, top, true, false, false, true},
        {"below even an empty BASIC", 2, {{24000, 30000}}, 23789, 24000, 0, false, false, false, false, 23790},
        // A block loading over PROG leaves nothing to empty BASIC into.
        {"a block over PROG", 2, {{23755, 100}, {24000, 30000}}, 23900, 24000, 0, false, false},
        {"no USR: BASIC goes on and needs more room", 2, {{24100, 30000}}, 23999, 0, 0, false, false},
        // Moved there after the load, the frame would overwrite the block's
        // first bytes: the lowest CLEAR that works is above the block.
        {"the frame would land on the block", 2, {{24000, 30000}}, 23999, 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionSettings s = Settings(c.scheme);
        Program prog(static_cast<int>(c.blocks.size()));
        std::vector<std::vector<uint8_t>> bytes;
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            bytes.emplace_back(c.blocks[i].second, static_cast<uint8_t>(i + 1));
            ZxBlock& b = prog.p.Blocks[i];
            b.Start = c.blocks[i].first;
            b.Length = c.blocks[i].second;
            b.Data = bytes.back().data();
        }
        LoaderRequest req = Request(s);
        req.LoaderClear = c.clear;
        req.LoaderUsr = c.usr;
        Messages msgs;
        LoaderBuilder probe(s, prog.p, req, msgs);
        const int appended = c.scheme == 1 ? 0 : 2 + 6 * static_cast<int>(c.blocks.size());
        const ClearPlan plan = probe.PlanClear(appended);
        EXPECT_EQ(plan.move, c.moved);
        EXPECT_EQ(plan.shrink, c.shrink);
        std::vector<uint8_t> wav;
        AudioSink sink(s);
        const int r = ConvertFast(sink, msgs, prog.p, req, OutputTarget::Memory(wav));
        if (c.lineClear != 0) {
            EXPECT_EQ(plan.lowest, 0u);
            EXPECT_EQ(plan.lineClear, c.lineClear);
            EXPECT_EQ(r, 0) << msgs.ErrorText;
            EXPECT_EQ(msgs.WarningText.find("CLEAR"), std::string::npos) << msgs.WarningText;
            EXPECT_EQ(msgs.WarningText.find("stack"), std::string::npos) << msgs.WarningText;
            continue;
        }
        EXPECT_EQ(r, Code(Result::ClearTooLow));
        EXPECT_TRUE(wav.empty());
        if (c.noRoom) {
            EXPECT_EQ(plan.lowest, kNoClearWorks);
            EXPECT_EQ(msgs.ErrorText, "CLEAR " + std::to_string(c.clear) +
                                          " too low for the loader, and the blocks leave no room for its stack\r\n");
            continue;
        }
        // The program ends at VARS: line header, statements, routine, what
        // follows it (with the frame move), $0D.
        const uint32_t vars = 23755u + 4 + 22 + static_cast<uint32_t>(probe.Routine.RoutineLength) + 1;
        const uint32_t lowest = c.lowest != 0    ? c.lowest
                                : c.aboveBlocks ? c.blocks.back().first + c.blocks.back().second + 127u
                                                : vars + appended + move + (c.usr ? 32 : 64);
        EXPECT_EQ(plan.lowest, lowest);
        EXPECT_EQ(msgs.ErrorText, "CLEAR " + std::to_string(c.clear) + " too low for the loader: the lowest is " +
                                      std::to_string(lowest) + "\r\n");
    }
}

// A block cut below the routine would load a program without its top bytes:
// refused, as a block loading into the ROM is, before anything is written.
// Up to the routine's limits (from its template) blocks convert whole.
TEST(ConvertFastTest, BlocksTheLoaderCannotPutInPlaceAreRefused) {
    const ConversionSettings fsk = Settings(1);
    const TemplateImage& image = *TemplateOf(SelectTemplate(fsk.Method, fsk.Muestras, fsk.SampleRate)).image;
    const uint32_t blockLimit = image.BlockLimit(), rangeEnd = image.rangeEnd;
    const char* kCut = "block overrides address $ff3c\r\n";
    const char* kRom = "block loads below 16384, into the ROM\r\n";
    struct Case {
        uint8_t scheme;
        uint32_t start, end;
        int result;
        const char* message;
    } cases[] = {
        {2, 0xFE00, blockLimit + 0xC3, Code(Result::CannotLoad), kCut},
        {2, 0xFE00, blockLimit + 1, Code(Result::CannotLoad), kCut},
        {2, 0xFE00, blockLimit, 0, ""},
        {1, 0xFE00, rangeEnd + 1, Code(Result::CannotLoad), kCut},
        {1, 0xFE00, rangeEnd, 0, ""},
        {1, 0x3FFF, 0x40FF, Code(Result::CannotLoad), kRom},
        {2, 100, 105, Code(Result::CannotLoad), kRom},
        {1, 0x4000, 0x4100, 0, ""},
    };
    std::vector<uint8_t> big(0x200, 0x77);
    for (const Case& c : cases) {
        ConversionSettings s = Settings(c.scheme);
        Program prog(1);
        prog.p.Blocks[0].Start = static_cast<uint16_t>(c.start);
        prog.p.Blocks[0].Length = static_cast<uint16_t>(c.end - c.start);
        prog.p.Blocks[0].Data = big.data();
        LoaderRequest req = Request(s);
        req.LoaderClear = 64958;  // the window's default
        std::vector<uint8_t> wav;
        Messages msgs;
        AudioSink sink(s);
        EXPECT_EQ(ConvertFast(sink, msgs, prog.p, req, OutputTarget::Memory(wav)), c.result) << c.start << "-" << c.end;
        EXPECT_EQ(msgs.ErrorText, c.message) << c.start << "-" << c.end;
        EXPECT_EQ(wav.empty(), c.result != 0) << c.start << "-" << c.end;
        EXPECT_EQ(prog.p.Blocks[0].Length, c.end - c.start);  // never cut
    }
}

// A BASIC loader alone, while the code stays behind, is no conversion.
TEST(ConvertFastTest, ABasicLoaderWithoutTheProgramsCodeIsRefused) {
    ConversionSettings s = Settings(2);
    std::vector<uint8_t> basic(20, 0x0D), code(100, 1);
    struct Case {
        uint8_t leftOutType;  // the block not selected
        const char* message;
    } cases[] = {
        {'5', "the program's code is in blocks without header, which fast conversion does not carry "
              "(Normal conversion does)\r\n"},
        {'3', "no code block selected\r\n"},
    };
    for (const Case& c : cases) {
        Program prog(2);
        prog.p.Blocks[0] = ZxBlock{1, '0', 23755, 20, 10, 20, 23775, basic.data()};
        prog.p.Blocks[1] = ZxBlock{0, c.leftOutType, 0, 100, 0, 0, 0, code.data()};
        LoaderRequest req = Request(s);
        std::vector<uint8_t> wav;
        Messages msgs;
        AudioSink sink(s);
        EXPECT_EQ(ConvertFast(sink, msgs, prog.p, req, OutputTarget::Memory(wav)), -11);
        EXPECT_EQ(msgs.ErrorText, c.message);
        EXPECT_TRUE(wav.empty());
    }
    // BASIC alone, when it is all the program has, converts.
    Program prog(1);
    prog.p.Blocks[0] = ZxBlock{1, '0', 23755, 20, 10, 20, 23775, basic.data()};
    LoaderRequest req = Request(s);
    req.LoaderClear = 64958;  // the window's default
    std::vector<uint8_t> wav;
    Messages msgs;
    AudioSink sink(s);
    EXPECT_EQ(ConvertFast(sink, msgs, prog.p, req, OutputTarget::Memory(wav)), 0) << msgs.ErrorText;
}

TEST(ConvertFastTest, AClearAboveTheRoutineWarns) {
    ConversionSettings s = Settings(2);
    std::vector<uint8_t> wav;
    Messages msgs;
    LoaderRequest req = Request(s);

    // A CLEAR above the routine's start puts the stack inside it.
    Program prog2(1);
    req.LoaderClear = 0xFF50;
    AudioSink sink2(s);
    EXPECT_EQ(ConvertFast(sink2, msgs, prog2.p, req, OutputTarget::Memory(wav)), 0);
    EXPECT_EQ(msgs.WarningText, "CLEAR overirdes $ff3c\r\n");
}

}  // namespace
}  // namespace vemo

namespace vemo {
namespace {

// vemo-cli convert on a TAP with fast settings, then vemo-cli check on the
// file it wrote: the road a user takes, edits included.
TEST(FastCli, ConvertWritesALoadableTape) {
    test::TempDir dir;
    std::vector<uint8_t> code(300, 0x5A);
    code[0] = 0x18;  // JR $ at the start address
    code[1] = 0xFE;
    std::vector<uint8_t> tap = test::TapBlock(0x00, test::HeaderPayload(3, "spin", 300, 40000, 32768));
    const std::vector<uint8_t> data = test::TapBlock(0xFF, code);
    tap.insert(tap.end(), data.begin(), data.end());
    test::WriteFile(dir / "spin.tap", tap);
    const std::string settings =
        " --ini " + dir / "v.ini" + " --set Conversor=1 --set MetodoHI=2 --set Muestras=12";
    const std::string edits = " --clear 39999 --usr 0x9C40 --poke 40002=201";
    for (bool tzx : {false, true}) {
        const std::string out = dir / (tzx ? "spin.tzx" : "spin.wav");
        std::string text;
        ASSERT_EQ(test::RunCommand(std::string(VEMO_CLI_PATH) + " convert " + dir / "spin.tap" + " -o " +
                                       out + settings + edits + (tzx ? " --tzx" : ""),
                                   &text),
                  0)
            << text;
        const std::vector<uint8_t> file = test::ReadFile(out);
        ASSERT_GT(file.size(), 1000u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), tzx ? "ZXTa" : "RIFF");
        if (!tzx) {
            ASSERT_EQ(test::RunCommand(std::string(VEMO_CLI_PATH) + " check " + dir / "spin.tap" +
                                           " --signal " + out + settings + edits,
                                       &text),
                      0)
                << text;
            EXPECT_NE(text.find("OK loaded"), std::string::npos) << text;
        }
    }
    // A technique without a routine yet is refused and leaves no file.
    int unbuilt = -1;
    for (int m = kHiSpeedMethodCount - 1; m >= 0; --m)
        if (!TechniqueOf(m).encode) unbuilt = m;
    if (unbuilt < 0) return;  // every technique is built
    std::string text;
    EXPECT_NE(test::RunCommand(std::string(VEMO_CLI_PATH) + " convert " + dir / "spin.tap" + " -o " +
                                   dir / "x.wav" + " --ini " + dir / "v.ini" +
                                   " --set Conversor=1 --set MetodoHI=" + std::to_string(unbuilt),
                               &text),
              0);
    EXPECT_NE(text.find(std::string("technique ") + TechniqueOf(unbuilt).listName), std::string::npos) << text;
    EXPECT_NE(text.find("is not available yet"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wav"));
}

}  // namespace
}  // namespace vemo
