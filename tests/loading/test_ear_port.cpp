// What the loader routines do with port $FE beside reading EAR.
// A key held down while the tape loads (a user resting a hand on the
// keyboard, a sticky key) must not change what a routine reads: the EAR bit
// shares the port byte with the keyboard rows that the port's high byte
// selects, so a routine whose edge test reads the whole byte (parity, zero)
// sees a held key on a selected row as a changed level.
// And every border write keeps MIC (bit 3) set and the EAR output (bit 4)
// clear: on the real boards both outputs feed the input line, so toggling
// them while the tape plays moves the level the routine reads (no emulator
// models this, so no load test would see it).
#include <gtest/gtest.h>

#include "routine_run.h"

namespace vemo::test {
namespace {


TEST(KeysHeld, EveryRoutineLoadsWithAKeyHeldDown) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    // One key in each half-row but SPACE's (BREAK): P, ENTER, 1, Q, A, 0, CAPS SHIFT.
    const check::Key keys[] = {check::keys::kP, check::keys::kEnter, {3, 0}, {2, 0}, {1, 0}, {4, 0}, check::keys::kCapsShift};
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(method, code, rate)) continue;
            LoadCase c;
            c.method = method;
            c.code = code;
            c.rate = rate;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, method, code, c.rate), 0);
            const std::vector<uint8_t> data = Pattern(300, static_cast<unsigned>(code));
            const check::Signal sig = BlockSignal(c, data, 32768);
            for (const check::Key& k : keys)
                EXPECT_TRUE(RunDirect(routine, sig, data, 32768, 5000, false, &k).intact)
                    << Describe(c) << " with key row " << int{k.row} << " bit " << int{k.bit} << " held";
        }
}

TEST(PortWrites, EveryRoutineKeepsMicSetAndEarOutputClear) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(method, code, rate)) continue;
            LoadCase c;
            c.method = method;
            c.code = code;
            c.rate = rate;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, method, code, c.rate), 0);
            const std::vector<uint8_t> data = Pattern(300, static_cast<unsigned>(code));
            const DirectRun r = RunDirect(routine, BlockSignal(c, data, 32768), data, 32768, 5000);
            EXPECT_TRUE(r.intact) << Describe(c);
            EXPECT_TRUE(r.portFeAnd & 0x08) << Describe(c) << ": a border write with MIC clear";
            EXPECT_FALSE(r.portFeOr & 0x10) << Describe(c) << ": a border write with the EAR output set";
        }
}

}  // namespace
}  // namespace vemo::test
