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


// Every built speed at both rates, with its routine and a 300-byte block at
// 32768 read by it.
struct RoutineCase {
    LoadCase c;
    RoutineBuffer routine;
    std::vector<uint8_t> data;
    check::Signal sig;
};

std::vector<RoutineCase> BuiltRoutineCases() {
    std::vector<RoutineCase> cases;
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(method, code, rate)) continue;
            RoutineCase& r = cases.emplace_back();
            r.c.method = method;
            r.c.code = code;
            r.c.rate = rate;
            EXPECT_EQ(PrepareRoutine(r.routine, method, code, rate), 0) << Describe(r.c);
            r.data = Pattern(300, static_cast<unsigned>(code));
            r.sig = BlockSignal(r.c, r.data, 32768);
        }
    return cases;
}

TEST(KeysHeld, EveryRoutineLoadsWithAKeyHeldDown) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    // One key in each half-row but SPACE's (BREAK): P, ENTER, 1, Q, A, 0, CAPS SHIFT.
    const check::Key keys[] = {check::keys::kP, check::keys::kEnter, {3, 0}, {2, 0}, {1, 0}, {4, 0}, check::keys::kCapsShift};
    for (const RoutineCase& r : BuiltRoutineCases())
        for (const check::Key& k : keys)
            EXPECT_TRUE(RunDirect(r.routine, r.sig, r.data, 32768, 5000, false, &k).intact)
                << Describe(r.c) << " with key row " << int{k.row} << " bit " << int{k.bit} << " held";
}

TEST(PortWrites, EveryRoutineKeepsMicSetAndEarOutputClear) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (const RoutineCase& rc : BuiltRoutineCases()) {
        const DirectRun r = RunDirect(rc.routine, rc.sig, rc.data, 32768, 5000);
        EXPECT_TRUE(r.intact) << Describe(rc.c);
        EXPECT_TRUE(r.portFeAnd & 0x08) << Describe(rc.c) << ": a border write with MIC clear";
        EXPECT_FALSE(r.portFeOr & 0x10) << Describe(rc.c) << ": a border write with the EAR output set";
    }
}

// A 128K's sound chip answers a read whose address has A15 = A14 = 1 and
// A1 = 0 beside the ULA, and its selected register masks the EAR bit: a
// routine reading such a port loads on a 48K and stops on a 128K (whatever
// register the ROM left selected). Counted on the 48K model, so a routine
// that a 128K would stop is seen on every run. The same goes for the other
// lines of the low byte that plugged-in hardware decodes (a printer's A2, an
// Interface 1's A3 and A4, a joystick interface's A5): every read is of a
// port whose low byte is $FE.
TEST(PortReads, NoRoutineReadsAPortOtherHardwareAnswers) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (const RoutineCase& rc : BuiltRoutineCases()) {
        const DirectRun r = RunDirect(rc.routine, rc.sig, rc.data, 32768, 5000);
        EXPECT_TRUE(r.intact) << Describe(rc.c);
        EXPECT_EQ(r.soundChipReads, 0u) << Describe(rc.c) << ": reads the sound chip answers";
        EXPECT_EQ(r.sharedReads, 0u) << Describe(rc.c) << ": reads with a low byte other than $FE";
    }
}

}  // namespace
}  // namespace vemo::test
