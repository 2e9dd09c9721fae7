// The leader and sync detector that every fast routine shares. A tape deck
// or a sound card a few per cent slow, on the 128K (whose samples last 1.35 %
// more T-states than the 48K's), still plays a leader the detector must take:
// it refused such a leader 3-4 % slow at 44100 Hz, whatever the routine's
// data loop could read.
#include <gtest/gtest.h>

#include "check/check.h"
#include "load_matrix.h"
#include "loadutil.h"

namespace vemo::test {
namespace {

TEST(Leader, TakesASignalPlayedFivePercentSlowOnThe128K) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    // Routines whose data loops read a 5 % slow signal: the leader is what is tested.
    const std::pair<Method, int> cases[] = {
        {Method::Fsk, 12}, {Method::Fi, 16}, {Method::FiQuadruple, 14}, {Method::Escurrido, 10}};
    for (const auto& [method, code] : cases)
        for (int polarity : {1, -1}) {
            LoadCase c;
            c.method = static_cast<int>(method);
            c.code = code;
            c.rate = 44100;
            c.polarity = polarity;
            LoadProgram p = CodeOnly();
            const check::Signal sig = ConvertCase(p, c, nullptr, -50000);
            check::LoaderExpectations ex = Expect(p, StartOf(Program::CodeOnly));
            ex.model = check::Model::k128;
            const check::Outcome o = check::CheckLoaderSignal(sig, ex);
            EXPECT_TRUE(o.ok) << Describe(c) << ": " << check::Summary(o);
        }
}

}  // namespace
}  // namespace vemo::test
