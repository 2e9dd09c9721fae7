// A 128K snapshot's loader runs its routine $4000 below the place the
// template was assembled for (the banks loaded at $C000 take that place).
// The bytes the conversion moves are the ones the build found by assembling
// each template at both places; here every built routine, so moved, is run
// from the lower place with its own place empty and must load a block at
// every phase and in each polarity it reads: a page reference left behind
// jumps into zeros or modifies the copy that no longer runs, a data byte
// moved by mistake (an immediate $FF that looks like a page) corrupts it.
#include <gtest/gtest.h>

#include "routine_run.h"

namespace vemo::test {
namespace {

TEST(RelocatedRoutine, EveryRoutineLoadsFromAQuarterLower) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000})
            for (int polarity : {1, -1}) {
                if (!TechniqueBuilt(method, code, rate)) continue;
                LoadCase c;
                c.method = method;
                c.code = code;
                c.rate = rate;
                c.polarity = polarity;
                if (polarity < 0 && !LoadsInverted(c)) continue;
                RoutineBuffer routine;
                ASSERT_EQ(PrepareRoutine(routine, method, code, rate), 0);
                if (routine.Image().Symbol("FIXED_PAGE")) continue;  // never moved: 128K refused
                EXPECT_TRUE(LoadsAtEveryPhase(routine, c, 3, true)) << Describe(c);
            }
}

}  // namespace
}  // namespace vemo::test
