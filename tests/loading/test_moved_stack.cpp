// A program's CLEAR below what the loader line can run (the loader program is
// longer than the program's own loader): the line runs its CLEAR at a free
// place and the loader moves BASIC's stack frame to the program's CLEAR after
// the load. The program must start with the stack exactly where its own
// loader (CLEAR n, LOAD "" CODE, RANDOMIZE USR) leaves it on the same machine.
#include <gtest/gtest.h>

#include <cstring>

#include "load_matrix.h"
#include "loadutil.h"
#include "zxcode/loader.h"
#include "zxcode/template_image.h"

namespace vemo::test {
namespace {

constexpr uint16_t kRamtop = 23730, kErrSp = 23613;

uint16_t Peek16(const check::Outcome& o, uint16_t a) {
    return static_cast<uint16_t>(o.memory[a] | o.memory[static_cast<uint16_t>(a + 1)] << 8);
}

// The stack as the machine holds it at the program's start: SP, RAMTOP,
// ERR_SP, and the frame's bytes from SP to RAMTOP but the one below RAMTOP,
// which CLEAR does not write (the GOSUB end marker is $3E at RAMTOP).
struct Frame {
    uint16_t sp = 0, ramtop = 0, errSp = 0;
    std::vector<uint8_t> bytes;
};

Frame FrameOf(const check::Outcome& o) {
    Frame f;
    f.sp = o.registers.SP;
    f.ramtop = Peek16(o, kRamtop);
    f.errSp = Peek16(o, kErrSp);
    if (f.sp < f.ramtop) {
        f.bytes.assign(o.memory.begin() + f.sp, o.memory.begin() + f.ramtop - 1);
        f.bytes.push_back(o.memory[f.ramtop]);
    }
    return f;
}

// The stack a moved frame leaves is the one the program's own loader leaves.
void ExpectFrame(const Frame& moved, const Frame& own) {
    EXPECT_EQ(moved.sp, own.sp);
    EXPECT_EQ(moved.ramtop, own.ramtop);
    EXPECT_EQ(moved.errSp, own.errSp);
    EXPECT_EQ(moved.bytes, own.bytes);
}

// The program's own loader, Normal speed: 10 CLEAR VAL "clear": LOAD ""
// CODE: RANDOMIZE USR VAL "start": REM, then the code. (The REM, as in the
// loader line: the frame holds the character after the USR's expression.)
Frame OwnLoadersFrame(uint16_t clear, uint16_t start, const std::vector<uint8_t>& code) {
    std::vector<uint8_t> text = {0xFD, 0xB0, '"'};
    for (char c : std::to_string(clear)) text.push_back(static_cast<uint8_t>(c));
    Append(text, {'"', ':', 0xEF, '"', '"', 0xAF, ':', 0xF9, 0xC0, 0xB0, '"'});
    for (char c : std::to_string(start)) text.push_back(static_cast<uint8_t>(c));
    Append(text, {'"', ':', 0xEA, 0x0D});
    std::vector<uint8_t> line = {0, 10, static_cast<uint8_t>(text.size()),
                                 static_cast<uint8_t>(text.size() >> 8)};
    Append(line, text);
    const uint16_t len = static_cast<uint16_t>(line.size());
    std::vector<uint8_t> tap = TapBlock(0x00, HeaderPayload(0, "own", len, 10, len));
    Append(tap, TapBlock(0xFF, line));
    Append(tap, TapBlock(0x00, HeaderPayload(3, "code", static_cast<uint16_t>(code.size()), start, 32768)));
    Append(tap, TapBlock(0xFF, code));
    TempDir dir;
    WriteFile(dir / "own.tap", tap);
    ConversionSettings s = NormalSettings();
    check::LoaderExpectations ex;
    ex.startAddress = start;
    ex.blocks.push_back({start, code});
    const check::Outcome o = check::CheckLoaderSignal(SignalOf(ConvertToMemory(s, dir / "own.tap")), ex);
    EXPECT_TRUE(o.ok) << check::Summary(o);
    return FrameOf(o);
}

TEST(MovedStack, TheProgramStartsWithTheStackItsOwnLoaderLeaves) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const std::vector<uint8_t> code = SpinningCode(3000, 5);
    const Frame own = OwnLoadersFrame(23999, 24000, code);
    ASSERT_EQ(own.ramtop, 23999);
    ASSERT_FALSE(own.bytes.empty());

    LoadCase fsk;
    fsk.method = 2;
    fsk.code = 12;
    LoadCase alt = fsk;  // 2.5 samples per bit: the other template
    alt.code = 10;
    alt.rate = 48000;
    alt.polarity = -1;
    struct Row {
        const char* what;
        LoadCase settings;
        uint8_t scheme;
        bool checked, screen;
        uint16_t hole;  // a second block from 24000 + 3000 + hole up to the routine (0: none)
    };
    const Row rows[] = {
        {"many blocks", fsk, 2, false, true, 0},
        {"one block", fsk, 1, false, true, 0},
        {"many blocks, the other template", alt, 2, false, false, 0},
        {"one block, the other template", alt, 1, false, true, 0},
        {"many blocks, checking exit", fsk, 2, true, false, 0},
        // The only place for the loading-time stack is a hole between blocks.
        {"many blocks, stack in the hole between blocks", fsk, 2, false, false, 200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        LoadProgram p;
        std::strcpy(p.program.Name, "moved");
        if (r.screen) p.Add('3', 16384, Pattern(6912, 3));
        p.Add('3', 24000, code);
        if (r.hole) {
            const uint16_t from = static_cast<uint16_t>(24000 + code.size() + r.hole);
            const TemplateImage& t =
                *TemplateOf(SelectTemplate(r.settings.method, r.settings.code, r.settings.rate)).image;
            p.Add('3', from, Pattern(t.BlockLimit() - from, 4));
        }
        p.clear = 23999;
        p.usr = 24000;
        LoadCase c = r.settings;
        c.scheme = r.scheme;
        c.check = r.checked;
        const check::Signal sig = ConvertCase(p, c);
        const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 24000));
        EXPECT_TRUE(o.ok) << check::Summary(o);
        ExpectFrame(FrameOf(o), own);
        EXPECT_EQ(o.registers.IFF1, 1) << "interrupts on, as RANDOMIZE USR starts a program";
    }
}

// A routine long enough to make the loader line end above the program's
// CLEAR and start (CLEAR 23999, code from 24000): the loader empties BASIC's
// program before the load, so the stack can still move to 23999. The program
// starts with the stack its own loader leaves; one that returns from its USR
// ends BASIC with "0 OK" (the loader line, now under the program's code, is
// not read on).
TEST(MovedStack, ALongLoaderLineLeavesBasicEmpty) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    std::vector<uint8_t> code = SpinningCode(3000, 5);
    const Frame own = OwnLoadersFrame(23999, 24000, code);
    struct Row {
        const char* what;
        Method method;
        int code;
        uint8_t scheme;
    };
    const Row rows[] = {
        {"Raudo, one block", Method::ShavingsRaudo, 11, 1},  // the line ends above 24000
        {"Slow, many blocks", Method::ShavingsSlow, 12, 2},
    };
    for (const Row& r : rows) {
        for (bool returns : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (returns ? ", the program returns" : ""));
            LoadCase c;
            c.method = static_cast<int>(r.method);
            c.code = r.code;
            c.scheme = r.scheme;
            LoadProgram p;
            std::strcpy(p.program.Name, "emptied");
            std::vector<uint8_t> bytes = code;
            if (returns) bytes[0] = 0xC9;  // RET
            p.Add('3', 24000, bytes);
            p.clear = 23999;
            p.usr = 24000;
            ConversionSettings s = CaseSettings(c);
            LoaderRequest req;
            req.BlockScheme = c.scheme;
            req.LoaderClear = p.clear;
            req.LoaderUsr = p.usr;
            Messages msgs;
            LoaderBuilder probe(s, p.program, req, msgs);
            const ClearPlan plan = probe.PlanClear(c.scheme == 1 ? 0 : 2 + 6);
            EXPECT_TRUE(plan.move && plan.shrink) << plan.lowest;
            const check::Signal sig = ConvertCase(p, c);
            if (!returns) {
                const check::Outcome o = check::CheckLoaderSignal(sig, Expect(p, 24000));
                EXPECT_TRUE(o.ok) << check::Summary(o);
                ExpectFrame(FrameOf(o), own);
                EXPECT_EQ(Peek16(o, 23627), 23755) << "VARS: no program";
                continue;
            }
            check::LoaderExpectations ex = Expect(p, 24000);
            ex.startAddress = -1;
            const check::Outcome o = check::CheckLoaderSignal(sig, ex);
            EXPECT_TRUE(o.ok) << check::Summary(o);
            EXPECT_EQ(o.exit, check::Exit::kReturnedToBasic) << check::Summary(o);
            ASSERT_EQ(o.memory.size(), 65536u);
            EXPECT_EQ(o.memory[23610], 0xFF) << "ERR_NR: 0 OK";
            EXPECT_EQ(Peek16(o, 23627), 23755) << "VARS: no program";
        }
    }
}

// After the move BASIC still works: a BASIC block's tail hands over, and its
// line 10 runs its own CLEAR and USR.
TEST(MovedStack, BasicGoesOnAfterTheMove) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    LoadProgram p = BasicScreenCode();
    p.clear = 24100;  // below what the line runs, above what BASIC needs
    LoadCase c;
    c.method = 2;
    c.code = 16;
    c.scheme = 2;
    ConversionSettings s = CaseSettings(c);
    LoaderRequest req;
    req.BlockScheme = c.scheme;
    req.LoaderClear = p.clear;
    Messages msgs;
    LoaderBuilder probe(s, p.program, req, msgs);
    ASSERT_TRUE(probe.PlanClear(2 + 6 * 3).move);
    const check::Outcome o = check::CheckLoaderSignal(ConvertCase(p, c), Expect(p, 32768));
    EXPECT_TRUE(o.ok) << check::Summary(o);
    EXPECT_EQ(Peek16(o, kRamtop), 32767);  // line 10's CLEAR
}

// One block sends everything from the lowest start. A BASIC block that is
// the lowest hands over to BASIC (also with the stack moved); a block below
// it would bring the image's system variables over the running BASIC's, so
// that combination is refused before anything is written.
TEST(MovedStack, OneBlockHandsOverToBasicOnlyWithNothingBelowIt) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (bool screen : {false, true}) {
        for (uint16_t clear : {uint16_t{40000}, uint16_t{24100}}) {
            SCOPED_TRACE(std::string(screen ? "with" : "without") + " the screen, CLEAR " +
                         std::to_string(clear));
            LoadProgram p = BasicScreenCode();
            p.program.Blocks[1].Selected = screen;
            p.clear = clear;
            LoadCase c;
            c.method = 2;
            c.code = 16;
            c.scheme = 1;
            ConversionSettings s = CaseSettings(c);
            LoaderRequest req;
            req.BlockScheme = c.scheme;
            req.LoaderClear = clear;
            std::vector<uint8_t> wav;
            Messages msgs;
            AudioSink sink(s);
            const int r = ConvertFast(sink, msgs, p.program, req, OutputTarget::Memory(wav));
            if (screen) {
                EXPECT_EQ(r, Code(Result::CannotLoad));
                EXPECT_TRUE(wav.empty());
                EXPECT_EQ(
                    msgs.ErrorText,
                    "one block cannot hand over to the BASIC block when a block loads below it: choose many "
                    "blocks, or deselect the BASIC block and give USR\r\n");
                continue;
            }
            ASSERT_EQ(r, 0) << msgs.ErrorText;
            const check::Outcome o = check::CheckLoaderSignal(SignalOf(wav, s.Polarity), Expect(p, 32768));
            EXPECT_TRUE(o.ok) << check::Summary(o);
            EXPECT_EQ(Peek16(o, kRamtop), 32767);  // line 10's own CLEAR ran
        }
    }
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// One block that runs from a screen up to a program above BASIC brings the
// system variables and BASIC's program area from the image, over the loader
// line. A program that returns from its USR must find BASIC as NEW leaves it
// (VARS at an end marker, CH_ADD and NXTLIN at the empty edit line and the
// program's end) and end with "0 OK".
TEST(MovedStack, OneBlockOverBasicLeavesItEmptyForAProgramThatReturns) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    LoadProgram p;
    std::strcpy(p.program.Name, "returns");
    p.Add('3', 16384, Pattern(6912, 3));
    std::vector<uint8_t> code = SpinningCode(2000, 6);
    code[0] = 0xC9;  // RET
    p.Add('3', 24000, code);
    p.clear = 23999;
    p.usr = 24000;
    LoadCase c;
    c.method = static_cast<int>(Method::Fsk);
    c.code = 12;
    c.scheme = 1;
    check::LoaderExpectations ex;
    ex.startAddress = -1;
    ex.blocks.push_back({24000, code});  // the report "0 OK" goes over the screen
    const check::Outcome o = check::CheckLoaderSignal(ConvertCase(p, c), ex);
    EXPECT_TRUE(o.ok) << check::Summary(o);
    EXPECT_EQ(o.exit, check::Exit::kReturnedToBasic) << check::Summary(o);
    ASSERT_EQ(o.memory.size(), 65536u);
    EXPECT_EQ(o.memory[23610], 0xFF) << "ERR_NR: 0 OK";
    EXPECT_EQ(Peek16(o, 23627), 23755) << "VARS";
    EXPECT_EQ(o.memory[23755], 0x80) << "the variables' end marker";
}

}  // namespace
}  // namespace vemo::test
