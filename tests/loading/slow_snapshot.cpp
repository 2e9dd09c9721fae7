// Every snapshot file (script-made, snapconv-made, libspectrum-made edge
// cases) with every template the technique table has built, at the fastest
// green speed of its technique that selects it: the machine at the
// snapshot's PC is the snapshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "loadutil.h"
#include "snapshot_files.h"

namespace vemo::test {
namespace {

struct MatrixCase {
    std::string file;
    int method = 2;
    int code = 12;
    std::string templateName;
};

void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.file << " " << c.templateName << " code " << c.code; }

// Per built technique, the fastest green code that selects each of its
// templates (the fastest offered one where no green code does).
std::vector<std::pair<int, int>> TemplateSpeeds() {
    std::vector<std::pair<int, int>> v;
    for (const Technique& t : kTechniques) {
        if (!t.encode) continue;
        const int method = static_cast<int>(t.method);
        std::vector<const Alternate*> templates{nullptr};  // nullptr: the main template
        for (const Alternate& a : t.alternates.items)
            if (a.codes) templates.push_back(&a);
        for (const Alternate* a : templates) {
            const TemplateId id = a ? a->id : t.main;
            int best = -1;
            bool bestGreen = false;
            for (int i = 0; i < t.offers.count; ++i) {
                const SpeedOffer& o = t.offers.items[static_cast<size_t>(i)];
                if (SelectTemplate(method, o.code, 44100) != id || !TechniqueBuilt(method, o.code, 44100)) continue;
                const bool green = o.rating == Rating::Green;
                if (best < 0 || (green && !bestGreen) ||
                    (green == bestGreen && BitRate(44100, o.code) > BitRate(44100, best))) {
                    best = o.code;
                    bestGreen = green;
                }
            }
            if (best >= 0) v.push_back({method, best});
        }
    }
    return v;
}

std::vector<MatrixCase> Matrix() {
    std::vector<std::string> files = ScriptSnapshotNames();
    for (const SnapconvCase& c : SnapconvCases()) files.push_back(c.name);
    for (const std::string& n : EdgeSnapshotNames()) files.push_back(n);
    std::vector<MatrixCase> v;
    for (const auto& [method, code] : TemplateSpeeds())
        for (const std::string& f : files)
            v.push_back({f, method, code, TemplateOf(SelectTemplate(method, code, 44100)).name});
    return v;
}

class SnapshotMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(SnapshotMatrix, EndsOnTheSnapshotsState) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const MatrixCase& c = GetParam();
    const std::vector<uint8_t> file = SnapshotFile(c.file);
    const ConversionSettings s = SnapSettings(c.method, c.code);
    // A snapshot the technique refuses: the refusal's result, nothing written.
    const auto expectRefused = [&](Result result) {
        ZxProgram program;
        Messages msgs;
        ASSERT_EQ(ReadProgramFromBuffer(program, msgs, file, c.file), 0) << msgs.ErrorText;
        LoaderRequest req;
        std::vector<uint8_t> wav;
        AudioSink sink(s);
        EXPECT_EQ(ConvertFast(sink, msgs, program, req, OutputTarget::Memory(wav)), Code(result));
        EXPECT_TRUE(wav.empty());
    };
    // A routine that cannot run below the banks cannot load a 128K snapshot.
    if (RefusesA128KSnapshot(*TemplateOf(SelectTemplate(c.method, c.code, 44100)).image) &&
        SnapStateOf(file, c.file).is128)
        return expectRefused(Result::CannotLoad);
    // The paged routines' pages and body take the top 3 KB, more than the
    // screen keeps of the range under them.
    const TemplateId id = SelectTemplate(c.method, c.code, 44100);
    if (id == TemplateId::EscurridoPaged || id == TemplateId::MilksPaged) return expectRefused(Result::SnapshotNoRoom);
    const SnapLoad l = LoadSnapshot(file, c.file, s);
    EXPECT_TRUE(l.outcome.ok) << c.file << " " << c.templateName << ": " << check::Summary(l.outcome);
    EXPECT_EQ(l.differences, "") << c.file << " " << c.templateName;
}

std::string CaseName(const ::testing::TestParamInfo<MatrixCase>& i) {
    std::string n = i.param.templateName + "_" + std::to_string(i.param.code) + "_" + i.param.file;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(EveryFileEveryTemplate, SnapshotMatrix, ::testing::ValuesIn(Matrix()), CaseName);

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// Fuse (through ../shared/tools/fuse-load-check, with its own contention and
// ROM) loads the same WAV and stops at the snapshot's PC: its registers and
// port $7FFD must be the snapshot's, and so must RAM bytes on both sides of
// the engine's saved range.
TEST(SnapshotFuse, FuseEndsOnTheSnapshotsStateToo) {
    const std::string tool = std::string(VEMO_SHARED_DIR) + "/tools/fuse-load-check";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "no " << tool;
    for (const char* name : {"sna48.sna", "v3_128k.z80", "shadow-ei-bank2.z80"}) {
        const std::vector<uint8_t> file = SnapshotFile(name);
        SnapConversion c;
        ConvertSnapshotFile(c, file, name, SnapSettings(2, 12));
        SnapState want = SnapStateOf(file, name);
        TempDir dir;
        WriteFile(dir / "t.wav", c.wav);
        // Bytes to compare: the first and last of each 16 KB slot, and the
        // saved range's first and last.
        const std::vector<uint16_t> probes = {0x5C00, 0x7FFF, 0x8000, 0xBEFF, c.plan.savedFrom, 0xBFFF,
                                              0xC000, 0xFFFF};
        std::string print;
        for (uint16_t a : probes) print += (print.empty() ? "[" : ";[") + std::to_string(a) + "]";
        char pc[8];
        std::snprintf(pc, sizeof pc, "0x%04X", want.regs.PC);
        std::string out;
        const int rc = RunCommand("FLC_PRINT=" + ShellQuote(print) + " " + ShellQuote(tool) + " " + dir / "t.wav" +
                                      " " + pc + (want.is128 ? " 128" : " 48"),
                                  &out);
        ASSERT_EQ(rc, 0) << name << "\n" << out;
        std::map<std::string, unsigned> got;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            std::istringstream l(line);
            std::string key, value;
            if (l >> key >> value && value.rfind("0x", 0) == 0) got[key] = static_cast<unsigned>(std::stoul(value, nullptr, 16));
        }
        const check::Registers& w = want.regs;
        const std::pair<const char*, unsigned> regs[] = {
            {"PC", w.PC},   {"SP", w.SP},   {"AF", w.AF},   {"BC", w.BC},     {"DE", w.DE},     {"HL", w.HL},
            {"IX", w.IX},   {"IY", w.IY},   {"AF'", w.AF_}, {"BC'", w.BC_},   {"DE'", w.DE_},   {"HL'", w.HL_},
            {"I", w.I},     {"IM", w.IM},   {"IFF1", w.IFF1}, {"7ffd", want.port7ffd}};
        for (const auto& [reg, value] : regs) {
            ASSERT_TRUE(got.count(reg)) << name << " " << reg << "\n" << out;
            EXPECT_EQ(got[reg], value) << name << " " << reg;
        }
        for (uint16_t a : probes) {
            const std::string key = "[" + std::to_string(a) + "]";
            ASSERT_TRUE(got.count(key)) << name << " " << key << "\n" << out;
            EXPECT_EQ(got[key], want.At(a)) << name << " " << key;
        }
    }
}

}  // namespace
}  // namespace vemo::test
