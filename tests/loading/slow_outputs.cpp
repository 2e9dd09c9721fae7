// A 420-byte TZX of 82 pure tones of 65535 pulses of 65535 T-states asks for
// 27 hours of signal: the WAV's 32-bit sizes would wrap past 4 GB and read
// back as minutes. The conversion stops at the sink's limit and fails with
// the reason; nothing is left behind. (Slow: a few hundred megabytes are
// written before the limit.)
#include <gtest/gtest.h>

#include "testutil.h"
#include "tzxbuild.h"

namespace vemo::test {
namespace {

TEST(SlowOutputs, HoursOfPureToneStopAtTheLimit) {
    TempDir dir;
    TzxBuilder t;
    for (int i = 0; i < 82; ++i) t.PureTone(65535, 65535);
    ASSERT_EQ(t.Bytes().size(), 420u);
    WriteFile(dir / "tones.tzx", t.Bytes());
    WriteText(dir / "p.INI", "[Ops]\r\nConversor=0\r\n");
    struct Case {
        const char* extra;
        const char* why;
    } cases[] = {
        {"", "signal longer than 2 hours"},
        {" --tzx", "signal longer than a TZX direct-recording block holds (16 MB)"},
    };
    for (const Case& c : cases) {
        std::string out;
        const int status = RunCommand(std::string(VEMO_CLI_PATH) + " convert " + dir / "tones.tzx" + " --ini " +
                                          dir / "p.INI" + " -o " + dir / "out" + c.extra,
                                      &out);
        EXPECT_EQ(status, 7) << out;
        EXPECT_NE(out.find(c.why), std::string::npos) << out;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << c.extra;
    }
}

}  // namespace
}  // namespace vemo::test
