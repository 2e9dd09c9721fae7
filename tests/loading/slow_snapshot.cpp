// Every snapshot file (script-made, snapconv-made, libspectrum-made edge
// cases) with every template the technique table has built, at the fastest
// green speed of its technique that selects it: the machine at the
// snapshot's PC is the snapshot.
#include <gtest/gtest.h>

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
        for (TemplateId id : {t.main, t.alternate.id}) {
            if (id == t.alternate.id && t.alternate.codes == 0) continue;
            int best = -1;
            bool bestGreen = false;
            for (int i = 0; i < t.offers.count; ++i) {
                const SpeedOffer& o = t.offers.items[static_cast<size_t>(i)];
                if (SelectTemplate(method, o.code, 44100) != id || !TechniqueBuilt(method, o.code, 44100)) continue;
                const bool green = o.rating == Rating::Green;
                if (best < 0 || (green && !bestGreen) || (green == bestGreen && o.code < best)) {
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
    const SnapLoad l = LoadSnapshot(SnapshotFile(c.file), c.file, SnapSettings(c.method, c.code));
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
