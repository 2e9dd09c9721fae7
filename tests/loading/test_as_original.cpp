// As-original loading on the emulated Spectrum: the ROM loads the loader line,
// whose hook loads the tape's own BASIC with its LOADs rewritten; BASIC runs
// it, each rewritten LOAD loads the next block through the printer channel,
// and the BASIC's own RANDOMIZE USR starts the code. One row per technique
// that offers the scheme, at its default speed, and Milks at its other speeds.
#include <gtest/gtest.h>

#include "load_matrix.h"
#include "loadutil.h"

namespace vemo::test {
namespace {

// 10 CLEAR VAL "32767": LOAD "" SCREEN$: LOAD "" CODE: RANDOMIZE USR VAL "32768",
// then a screen and the code.
LoadProgram OwnLoader() {
    LoadProgram p;
    std::strcpy(p.program.Name, "own");
    const std::vector<uint8_t> text = {0xFD, 0xB0, '"', '3', '2', '7', '6', '7', '"', ':', 0xEF, '"', '"', 0xAA,
                                       ':',  0xEF, '"', '"', 0xAF, ':', 0xF9, 0xC0, 0xB0, '"', '3', '2', '7', '6',
                                       '8',  '"',  0x0D};
    std::vector<uint8_t> line = {0, 10, static_cast<uint8_t>(text.size()), 0};
    line.insert(line.end(), text.begin(), text.end());
    const uint16_t len = static_cast<uint16_t>(line.size());
    p.data.reserve(3);
    p.Add('0', 23755, line, static_cast<uint16_t>(23755 + len));
    p.program.Blocks[0].AutoStart = 10;
    p.program.Blocks[0].ProgramLength = len;
    p.Add('3', 16384, Pattern(6912, 3));
    p.Add('3', 32768, SpinningCode(3000, 4));
    p.program.Clear = 32767;
    p.program.Usr = 32768;
    return p;
}

struct OriginalCase {
    LoadCase c;
    uint16_t clear = 32767;  // what the user's CLEAR box holds
};

std::vector<OriginalCase> Cases() {
    std::vector<OriginalCase> v;
    int k = 0;
    for (const Technique& t : kTechniques) {
        const int method = static_cast<int>(t.method);
        if (!t.Allows(kAsOriginal) || method >= kFirstMoreMethod) continue;
        for (int rate : {44100, 48000}) {
            OriginalCase o;
            o.c.method = method;
            o.c.code = t.defaultCode;
            o.c.rate = rate;
            o.c.scheme = kAsOriginal;
            if (!TechniqueBuilt(method, o.c.code, o.c.rate)) continue;
            o.c.polarity = k % 3 == 1 && LoadsInverted(o.c) ? -1 : 1;
            o.c.wave = t.defaultWaveForm;
            o.c.check = t.checksum && k % 2 == 0;  // the checking exit returns to BASIC too
            v.push_back(o);
            ++k;
        }
    }
    // Milks at the speeds MilksAlt reads, once each (one of them inverted and
    // checked).
    for (const auto& [code, rate] : {std::pair{11, 44100}, std::pair{9, 48000}}) {
        OriginalCase o;
        o.c.method = static_cast<int>(Method::Milks);
        o.c.code = code;
        o.c.rate = rate;
        o.c.scheme = kAsOriginal;
        o.c.polarity = code == 11 ? -1 : 1;
        o.c.check = code == 11;
        v.push_back(o);
    }
    // The default technique at its first-run speed, the user's CLEAR of four
    // digits (the loader line runs one of five, the program its own).
    OriginalCase raudo;
    raudo.c.method = static_cast<int>(Method::ShavingsRaudo);
    raudo.c.code = 11;
    raudo.c.rate = 48000;
    raudo.c.scheme = kAsOriginal;
    raudo.clear = 9999;
    v.push_back(raudo);
    return v;
}

void PrintTo(const OriginalCase& o, std::ostream* os) { *os << Describe(o.c) << " CLEAR " << o.clear; }

class AsOriginal : public ::testing::TestWithParam<OriginalCase> {};

TEST_P(AsOriginal, TheProgramsOwnBasicLoadsItsBlocks) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const OriginalCase& oc = GetParam();
    LoadProgram p = OwnLoader();
    p.clear = oc.clear;
    const check::Signal sig = ConvertCase(p, oc.c);
    LoaderRequest req;
    req.BlockScheme = kAsOriginal;
    req.LoaderUsr = p.usr;
    check::LoaderExpectations ex;
    check::ExpectationsFromRequest(p.program, req, ex);
    // The BASIC is compared with its LOADs rewritten, the code whole; the
    // screen as well, since nothing prints after it loads.
    ex.blocks.push_back({16384, p.data[1]});
    ASSERT_EQ(ex.blocks.size(), 3u);
    EXPECT_EQ(ex.blocks[0].bytes[4 + 10], 0xE0);  // LPRINT
    const check::Outcome o = check::CheckLoaderSignal(sig, ex);
    EXPECT_TRUE(o.ok) << Describe(oc.c) << " CLEAR " << oc.clear << ": " << check::Summary(o);
    EXPECT_EQ(o.exit, check::Exit::kReachedStart) << check::Summary(o);
    // The program's own CLEAR is where the machine ends.
    EXPECT_EQ(o.memory[23730] | o.memory[23731] << 8, 32767);
}

INSTANTIATE_TEST_SUITE_P(Techniques, AsOriginal, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OriginalCase>& i) {
                             std::string name = CaseName(i.param.c);
                             name.resize(name.size() - 5);  // the program is always the BASIC's own
                             return name + (i.param.c.check ? "_checked" : "") +
                                    (i.param.clear < 10000 ? "_clear4" : "");
                         });

}  // namespace
}  // namespace vemo::test
