// As-original loading: the rewrite of a BASIC loader's LOAD statements, the
// loader line that carries the printer channel's hook, and the tapes whose
// BASIC cannot load its blocks itself (refused, nothing written).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rutinas_gen.h"
#include "settings/techniques.h"
#include "testutil.h"
#include "zxcode/loader.h"
#include "zxcode/zxcode.h"

namespace vemo {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t LOAD = 0xEF, LPRINT = 0xE0, CODE = 0xAF, SCREEN = 0xAA, REM = 0xEA, THEN = 0xCB, IF = 0xFA,
                  PRINT = 0xF5, CLEAR = 0xFD, VAL = 0xB0, RANDOMIZE = 0xF9, USR = 0xC0, POKE = 0xF4, Q = '"';

// A BASIC line: number (big-endian), text length, text and $0D.
Bytes Line(int number, const Bytes& text) {
    const size_t length = text.size() + 1;
    Bytes line(4 + length, 0x0D);
    line[0] = static_cast<uint8_t>(number >> 8);
    line[1] = static_cast<uint8_t>(number);
    line[2] = static_cast<uint8_t>(length);
    line[3] = static_cast<uint8_t>(length >> 8);
    std::copy(text.begin(), text.end(), line.begin() + 4);
    return line;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The loader line of the two real games: BORDER NOT PI: PAPER NOT PI: INK VAL "6": CLS:
// CLEAR VAL "23999": LOAD "" SCREEN$: POKE VAL "23739",CODE "o": LOAD "" CODE:
// RANDOMIZE USR VAL "24000".
const Bytes kGameText = {0xE7, 0xC3, 0xA7, ':',  0xDA, 0xC3, 0xA7, ':',  0xD9, VAL, Q,   '6', Q,   ':',
                         0xFB, ':',  CLEAR, VAL, Q,    '2',  '3',  '9',  '9',  '9', Q,   ':', LOAD, Q,
                         Q,    SCREEN, ':', POKE, VAL, Q,    '2',  '3',  '7',  '3', '9', Q,   ',',  CODE,
                         Q,    'o',  Q,    ':',  LOAD, Q,    Q,    CODE, ':',  RANDOMIZE, USR, VAL, Q, '2',
                         '4',  '0',  '0',  '0',  Q};

TEST(RewriteLoads, CasesOfALoaderProgram) {
    // LOAD "" CODE 14848: the number's binary form holds a ':' ($3A00).
    const Bytes number = {'1', '4', '8', '4', '8', 0x0E, 0x00, 0x00, 0x00, 0x3A, 0x00};
    struct Case {
        const char* what;
        Bytes before, after;
        int rewritten;
    } cases[] = {
        {"LOAD \"\" CODE", Line(10, {LOAD, Q, Q, CODE}), Line(10, {LPRINT, ',', ';', ':'}), 1},
        {"LOAD \"\" SCREEN$", Line(10, {LOAD, Q, Q, SCREEN}), Line(10, {LPRINT, ',', ';', ':'}), 1},
        {"LOAD \"\": a program", Line(10, {LOAD, Q, Q}), Line(10, {LPRINT, '\'', ';'}), 1},
        {"a name and a number whose binary form holds a colon",
         Line(10, Cat({{LOAD, Q, 'g', 'a', 'm', 'e', Q, CODE}, number, {':', PRINT}})),
         Line(10, Cat({{LPRINT, ',', ';'}, Bytes(5 + number.size(), ':'), {':', PRINT}})), 1},
        {"the games' loader line", Line(10, kGameText), Line(10, [] {
             Bytes t = kGameText;
             const Bytes screen = {LPRINT, ',', ';', ':'}, code = {LPRINT, ',', ';', ':'};
             std::copy(screen.begin(), screen.end(), t.begin() + 26);
             std::copy(code.begin(), code.end(), t.begin() + 46);
             return t;
         }()),
         2},
        {"after a statement, with a space", Line(10, {PRINT, ':', ' ', LOAD, Q, Q, CODE}),
         Line(10, {PRINT, ':', ' ', LPRINT, ',', ';', ':'}), 1},
        {"after THEN", Line(10, {IF, 'a', THEN, LOAD, Q, Q, CODE}), Line(10, {IF, 'a', THEN, LPRINT, ',', ';', ':'}),
         1},
        {"not the first byte of its statement", Line(10, {PRINT, LOAD, Q, Q}), Line(10, {PRINT, LOAD, Q, Q}), 0},
        {"inside quotes", Line(10, {PRINT, Q, LOAD, ':', LOAD, Q}), Line(10, {PRINT, Q, LOAD, ':', LOAD, Q}), 0},
        {"after REM", Line(10, {REM, ':', LOAD, Q, Q}), Line(10, {REM, ':', LOAD, Q, Q}), 0},
        {"every line", Cat({Line(10, {LOAD, Q, Q, SCREEN}), Line(20, {PRINT}), Line(30, {LOAD, Q, Q, CODE})}),
         Cat({Line(10, {LPRINT, ',', ';', ':'}), Line(20, {PRINT}), Line(30, {LPRINT, ',', ';', ':'})}), 2},
    };
    for (const Case& c : cases) {
        Bytes b = c.before;
        EXPECT_EQ(RewriteLoads(b.data(), static_cast<uint32_t>(b.size())), c.rewritten) << c.what;
        EXPECT_EQ(b, c.after) << c.what;
    }
}

TEST(RewriteLoads, StopsAtALineThatIsNotWhole) {
    const Bytes good = Line(10, {LOAD, Q, Q, CODE});
    // A line whose text does not end in $0D, and one that runs past the end:
    // neither, nor anything after them, is touched.
    Bytes noEnd = Line(20, {LOAD, Q, Q, CODE});
    noEnd.back() = ':';
    for (const Bytes& bad : {Cat({noEnd, good}), Bytes(good.begin(), good.end() - 1)}) {
        Bytes b = Cat({good, bad});
        const Bytes before = b;
        EXPECT_EQ(RewriteLoads(b.data(), static_cast<uint32_t>(b.size())), 1);
        EXPECT_EQ(Bytes(b.begin() + static_cast<long>(good.size()), b.end()),
                  Bytes(before.begin() + static_cast<long>(good.size()), before.end()));
    }
    // Nothing is read past length.
    Bytes b = good;
    EXPECT_EQ(RewriteLoads(b.data(), 3), 0);
    EXPECT_EQ(b, good);
}

// A tape as a BASIC loader, a screen and code make it.
struct Tape {
    ZxProgram p;
    std::vector<Bytes> data;
    void Add(uint8_t type, uint16_t start, Bytes bytes) {
        data.push_back(std::move(bytes));
        ZxBlock& b = p.Blocks[static_cast<size_t>(p.BlockCount)];
        b.Selected = 1;
        b.Type = type;
        b.Start = start;
        b.Length = static_cast<uint16_t>(data.back().size());
        b.Data = data.back().data();
        if (type == '0') {
            b.ProgramLength = b.Length;
            b.AutoStart = 10;
            b.Entry = static_cast<uint16_t>(kProgAddress + b.Length);
        }
        p.Blocks[static_cast<size_t>(++p.BlockCount)].Type = kEndOfTable;
    }
};

Tape GameLike(Bytes basic = Line(10, kGameText)) {
    Tape t;
    std::strcpy(t.p.Name, "game");
    t.data.reserve(4);
    t.Add('0', kProgAddress, std::move(basic));
    t.Add('3', 16384, Bytes(6912, 0x55));
    t.Add('3', 24000, Bytes(3000, 0xAA));
    t.p.Clear = 23999;
    t.p.Usr = 24000;
    return t;
}

ConversionSettings Settings(int method, int code) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = static_cast<uint8_t>(method);
    s.Muestras = static_cast<uint8_t>(code);
    s.SampleRate = 44100;
    s.Cargador = true;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    s.Bloques = kAsOriginal;
    return s;
}

// The loader line the conversion wrote, read back from its signal's second
// block is more than this needs: the builder is run the way the driver runs
// it, so the hook's place and the line's CLEAR are seen as bytes.
TEST(AsOriginalLoader, HookFollowsTheRoutineWhateverTheClearsDigits) {
    for (int method : {2, 5}) {
        const ConversionSettings s = Settings(method, TechniqueOf(method).defaultCode);
        for (uint16_t clear : {uint16_t{9999}, uint16_t{23999}, uint16_t{65000}}) {
            SCOPED_TRACE(std::to_string(method) + " CLEAR " + std::to_string(clear));
            Tape t = GameLike();
            LoaderRequest req;
            req.BlockScheme = kAsOriginal;
            req.LoaderClear = clear;
            Messages msgs;
            LoaderBuilder b(s, t.p, req, msgs);
            const int appended = LoaderBuilder::AsOriginalLength(2);
            const ClearPlan& plan = b.PlanAsOriginalClear(appended);
            ASSERT_EQ(plan.lowest, 0u);
            // The line runs a CLEAR of five digits, above its program, with
            // no block under its stack; the user's when it is such a one.
            EXPECT_GE(plan.lineClear, b.LowestClear(appended));
            EXPECT_LT(plan.lineClear, b.Routine.Image().runAddress);
            EXPECT_TRUE(plan.lineClear > 24000 + 3000 + 128 || plan.lineClear < 24000 - 2);
            if (clear == 65000 && method == 2) {
                EXPECT_EQ(plan.lineClear, 65000);
            }
            b.BuildCallSequence();
            b.BuildLoaderLine();
            const int routineEnd = kLineRoutineOffset + b.Routine.RoutineLength;
            const uint16_t hook = b.AppendAsOriginal({16384, 24000}, static_cast<uint16_t>(kProgAddress + 63));
            // The routine is whole at 23781, the output routine and its table
            // follow its last byte, the hook after them, where it runs.
            EXPECT_EQ(0, std::memcmp(&b.RoutineLineByte(0), b.Routine.Code(), b.Routine.RoutineLength));
            namespace ao = rutinas::as_original;
            EXPECT_EQ(b.LineByte(routineEnd), ao::image.bytes[0]);
            EXPECT_EQ(hook, kProgAddress + routineEnd + ao::printer_out_end + 4);
            EXPECT_EQ(b.LineByte(routineEnd + ao::printer_out_end), 0xFF);  // 16383
            EXPECT_EQ(b.LineByte(routineEnd + ao::printer_out_end + 1), 0x3F);
            EXPECT_EQ(b.LineByte(routineEnd + ao::printer_out_end + 2), 0xBF);  // 23999
            EXPECT_EQ(b.LineByte(routineEnd + ao::printer_out_end + 3), 0x5D);
            EXPECT_EQ(b.LineLength(), routineEnd - kLineTextOffset + appended);
        }
    }
}

TEST(AsOriginalLoader, TapesWhoseBasicCannotLoadItsBlocksAreRefused) {
    const Bytes noLoads = Line(10, {CLEAR, VAL, Q, '2', '3', '9', '9', '9', Q});
    // CALL 1366 (LD-BYTES) in machine code the BASIC carries in a REM.
    const Bytes machineCode = Cat({Line(10, {LOAD, Q, Q, CODE}), Line(20, {REM, 0xCD, 0x56, 0x05, 0xC9})});
    struct Case {
        const char* what;
        Tape tape;
        const char* message;
    } cases[] = {
        {"no LOAD", GameLike(noLoads), "the BASIC block has no LOAD statement to rewrite"},
        {"a machine-code loader", GameLike(machineCode), "the BASIC block loads from tape in a way that cannot"},
        {"a block before the BASIC", [] {
             Tape t = GameLike();
             std::swap(t.p.Blocks[0], t.p.Blocks[1]);
             return t;
         }(),
         "as original loading starts with the BASIC block"},
        {"two BASIC blocks", [] {
             Tape t = GameLike();
             t.Add('0', kProgAddress, Line(10, {LOAD, Q, Q, CODE}));
             return t;
         }(),
         "as original loading runs one BASIC block"},
    };
    for (Case& c : cases) {
        for (int method : {2, 5}) {
            ConversionSettings s = Settings(method, TechniqueOf(method).defaultCode);
            LoaderRequest req;
            req.BlockScheme = kAsOriginal;
            req.LoaderClear = 23999;
            test::TempDir dir;
            Messages msgs;
            AudioSink sink(s);
            EXPECT_EQ(ConvertFast(sink, msgs, c.tape.p, req, dir / "o.wav"), Code(Result::CannotRewrite)) << c.what;
            EXPECT_EQ(msgs.ErrorText.rfind(c.message, 0), 0u) << c.what << ": " << msgs.ErrorText;
            EXPECT_FALSE(std::filesystem::exists(dir / "o.wav")) << c.what;
        }
    }
}

TEST(AsOriginalLoader, WarningsAndTheSchemeWithoutBasic) {
    ConversionSettings s = Settings(5, 11);
    // A LOAD for each selected block but one more: warned, converted.
    Tape t = GameLike(Cat({Line(10, kGameText), Line(20, {LOAD, Q, Q, CODE})}));
    LoaderRequest req;
    req.BlockScheme = kAsOriginal;
    req.LoaderClear = 23999;
    req.PokeTable[0] = {30000, 1};
    std::vector<uint8_t> wav;
    Messages msgs;
    AudioSink sink(s);
    ASSERT_EQ(ConvertFast(sink, msgs, t.p, req, OutputTarget::Memory(wav)), 0) << msgs.ErrorText;
    EXPECT_NE(msgs.WarningText.find("the BASIC block has 3 LOAD statements and 2 blocks are selected after it"),
              std::string::npos)
        << msgs.WarningText;
    EXPECT_NE(msgs.WarningText.find("POKEs are not made with As original loading"), std::string::npos);
    // The program's BASIC runs its own CLEAR: the line's is not the user's,
    // which is not warned about.
    EXPECT_EQ(msgs.WarningText.find("CLEAR"), std::string::npos) << msgs.WarningText;

    // Other schemes point at this one where the technique offers it.
    for (uint8_t bloques : {uint8_t{kOneBlock}, uint8_t{kManyBlocks}}) {
        ConversionSettings f = Settings(2, 12);
        f.Bloques = bloques;
        Tape g = GameLike();
        LoaderRequest r;
        r.BlockScheme = DeriveBlockScheme(f);
        r.LoaderClear = 30000;
        r.LoaderUsr = 24000;
        g.p.Blocks[1].Selected = 0;  // the screen: one block may not load below the BASIC
        std::vector<uint8_t> out;
        Messages m;
        AudioSink k(f);
        ASSERT_EQ(ConvertFast(k, m, g.p, r, OutputTarget::Memory(out)), 0) << m.ErrorText;
        EXPECT_NE(m.WarningText.find("or choose As original loading"), std::string::npos) << m.WarningText;
    }

    // Without a selected BASIC block: the technique's other scheme, as the
    // window picks it (Shavings Raudo has one block only).
    UserEdits e;
    e.checked = {false, true, true};
    for (int method : {2, 5}) {
        Tape g = GameLike();
        LoaderRequest r;
        ApplyUserEdits(e, g.p, r, Settings(method, TechniqueOf(method).defaultCode));
        EXPECT_EQ(r.BlockScheme, method == 5 ? kOneBlock : kManyBlocks) << method;
    }
}

}  // namespace
}  // namespace vemo
