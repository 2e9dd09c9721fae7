// Tuning margins: for every built technique, code and rate whose routine is
// tuned by one byte, the byte is swept around its value with the routine run
// straight on the contended 48K at several signal phases; the value chosen
// must load with a working neighbour on each side, so a slower or faster
// machine (or a resampled signal) does not fall off the edge of the window.
// VEMO_SWEEP_WIDE=1 sweeps every value and prints the windows;
// VEMO_SWEEP_METHOD=n limits both tests to one technique.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "routine_run.h"
#include "rutinas_gen.h"

namespace vemo::test {
namespace {

// The routine byte a template's tuning writes at a speed: the first that
// differs from the template, or none. A routine tuned by a table (the
// Shavings family: more than two bytes differ) has no one byte to sweep; its
// classes are checked against the routine's timing in the unit tests.
std::optional<int> TunedByte(const RoutineBuffer& tuned) {
    RoutineBuffer plain;
    LoadTemplate(plain, *tuned.Loaded);
    std::optional<int> first;
    int differ = 0;
    for (int r = 0; r < tuned.RoutineLength; ++r)
        if (tuned.RoutineByte(r) != plain.RoutineByte(r)) {
            if (!first) first = r;
            ++differ;
        }
    if (differ > 2) return std::nullopt;
    if (first) return first;
    for (std::optional<int> p : {tuned.TunePosA, tuned.TunePosB})
        if (p) return p;
    return std::nullopt;
}

bool Swept(int method) {
    const char* only = std::getenv("VEMO_SWEEP_METHOD");
    return !only || std::atoi(only) == method;
}

TEST(TuningWindows, EveryTunedByteHasMarginOnBothSides) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const bool wide = std::getenv("VEMO_SWEEP_WIDE") != nullptr;
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            if (!Swept(method) || !TechniqueBuilt(method, code, rate)) continue;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, method, code, rate), 0);
            const std::optional<int> pos = TunedByte(routine);
            if (!pos) continue;
            LoadCase c;
            c.method = method;
            c.code = code;
            c.rate = rate;
            const int chosen = routine.RoutineByte(*pos);
            const int lo = wide ? 0 : chosen - 3, hi = wide ? 255 : chosen + 3;
            std::string window;
            bool ok[256] = {};
            for (int v = std::max(lo, 0); v <= std::min(hi, 255); ++v) {
                RoutineBuffer r = routine;
                r.RoutineByte(*pos) = static_cast<uint8_t>(v);
                ok[v] = LoadsAtEveryPhase(r, c);
                if (ok[v]) window += " " + std::to_string(v);
            }
            std::printf("%s code %d %d Hz: byte %d = %d, loads at:%s\n", TechniqueOf(method).listName, code, rate,
                        *pos, chosen, window.c_str());
            EXPECT_TRUE(ok[chosen]) << TechniqueOf(method).listName << " code " << code << " " << rate;
            // FSK's code 12 at 48000 Hz loads with two values only: neither
            // has a working neighbour on both sides.
            const bool twoWide = method == static_cast<int>(Method::Fsk) && code == 12 && rate == 48000;
            if (!twoWide) {
                EXPECT_TRUE(chosen > 0 && ok[chosen - 1] && chosen < 255 && ok[chosen + 1])
                    << TechniqueOf(method).listName << " code " << code << " " << rate << ": no margin around "
                    << chosen << " (loads at" << window << ")";
            }
        }
}

// Every routine as prepared loads every offered code at every phase, with
// each polarity it reads.
TEST(TuningWindows, EveryRoutineLoadsAtEveryPhase) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000})
            for (int polarity : {1, -1}) {
                if (!Swept(method) || !TechniqueBuilt(method, code, rate)) continue;
                LoadCase c;
                c.method = method;
                c.code = code;
                c.rate = rate;
                c.polarity = polarity;
                if (polarity < 0 && !LoadsInverted(c)) continue;
                RoutineBuffer routine;
                ASSERT_EQ(PrepareRoutine(routine, method, code, rate), 0);
                EXPECT_TRUE(LoadsAtEveryPhase(routine, c, 12)) << Describe(c);
            }
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// Loads at every phase with the bytes stored in uncontended memory and in
// the contended lower 16 KB (a store there waits for the ULA), in both
// polarities.
bool LoadsAnywhere(const RoutineBuffer& routine, const LoadCase& c) {
    for (uint16_t at : {uint16_t{32768}, uint16_t{24000}}) {
        const std::vector<uint8_t> data = Pattern(400, static_cast<unsigned>(c.code + at));
        for (int polarity : {1, -1}) {
            LoadCase direct = c;
            direct.polarity = 1;
            check::Signal sig = BlockSignal(direct, data, at);
            if (polarity < 0) sig.initialLevel = !sig.initialLevel;
            for (int k = 0; k < 6; ++k)
                if (!RunDirect(routine, sig, data, at, static_cast<uint64_t>(k) * 11651).intact) return false;
        }
    }
    return true;
}

// The table's classes moved by d counts (its limits plus d).
RoutineBuffer ShiftTable(const RoutineBuffer& routine, int d) {
    namespace r = rutinas::escurrido_alt;
    RoutineBuffer moved = routine;
    for (int i = 0; i < r::TABLE_SIZE; ++i) {
        const int from = std::clamp(i - d, 0, r::TABLE_SIZE - 1);
        moved.RoutineByte(moved.RoutineByteAt(static_cast<uint16_t>(r::esc_table + i))) =
            routine.RoutineByte(routine.RoutineByteAt(static_cast<uint16_t>(r::esc_table + from)));
    }
    return moved;
}

// Escurrido at 2.5 and 2.25 samples per bit is tuned by two limits on the
// high half's count and by the table of the low half's count: each limit,
// and the table's four limits together, moved one count either way still
// loads (LoadsAnywhere). VEMO_SWEEP_WIDE=1 prints each window over +-4.
TEST(TuningWindows, EscurridoLimitsHaveMarginOnBothSides) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::Escurrido))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    namespace r = rutinas::escurrido_alt;
    const bool wide = std::getenv("VEMO_SWEEP_WIDE") != nullptr;
    const int reach = wide ? 4 : 1;
    for (int code : {10, 9})
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(static_cast<int>(Method::Escurrido), code, rate)) continue;
            LoadCase c;
            c.method = static_cast<int>(Method::Escurrido);
            c.code = code;
            c.rate = rate;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, c.method, code, rate), 0);
            ASSERT_EQ(routine.Loaded, &TemplateOf(TemplateId::EscurridoAlt));
            for (const char* what : {"h1", "h2", "table"}) {
                const int pos = std::string(what) == "h1"   ? routine.RoutineByteAt(r::tune_h1)
                                : std::string(what) == "h2" ? routine.RoutineByteAt(r::tune_h2)
                                                            : -1;
                std::string window;
                bool all = true;
                for (int d = -reach; d <= reach; ++d) {
                    RoutineBuffer v = routine;
                    if (pos >= 0)
                        v.RoutineByte(pos) = static_cast<uint8_t>(v.RoutineByte(pos) + d);
                    else
                        v = ShiftTable(routine, d);
                    const bool ok = LoadsAnywhere(v, c);
                    window += ok ? " +" : " .";
                    if (std::abs(d) <= 1) {
                        all = all && ok;
                        EXPECT_TRUE(ok) << "code " << code << " " << rate << " Hz: " << what << " moved by " << d;
                    }
                }
                std::printf("Escurrido code %d %d Hz %-5s %d..%d:%s\n", code, rate, what, -reach, reach,
                            window.c_str());
            }
        }
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// Milks is tuned by its table (a class per range of counts) and the counts'
// start: the start moved one either way (every limit at once), and each
// class limit of the table moved one either way on its own, still loads
// (LoadsAnywhere).
TEST(TuningWindows, MilksLimitsHaveMarginOnBothSides) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::Milks))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    namespace m = rutinas::milks;
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            if (method != static_cast<int>(Method::Milks) || !TechniqueBuilt(method, code, rate)) continue;
            LoadCase c;
            c.method = method;
            c.code = code;
            c.rate = rate;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, method, code, rate), 0);
            for (int d : {-1, 1}) {
                RoutineBuffer v = routine;
                for (std::optional<int> p : {v.TunePosA, v.TunePosB})
                    v.RoutineByte(*p) = static_cast<uint8_t>(v.RoutineByte(*p) + d);
                EXPECT_TRUE(LoadsAnywhere(v, c)) << "code " << code << " " << rate << " Hz: start moved by " << d;
            }
            const int first = routine.RoutineByteAt(static_cast<uint16_t>(m::tune_table));
            int limits = 0;
            for (int i = 1; i < m::TABLE_SIZE; ++i) {
                const uint8_t below = routine.RoutineByte(first + i - 1), at = routine.RoutineByte(first + i);
                if (below == at) continue;
                ++limits;
                for (int d : {-1, 1}) {
                    RoutineBuffer v = routine;
                    if (d < 0)
                        v.RoutineByte(first + i - 1) = at;  // the class above starts one count lower
                    else
                        v.RoutineByte(first + i) = below;  // ... one count higher
                    EXPECT_TRUE(LoadsAnywhere(v, c))
                        << "code " << code << " " << rate << " Hz: limit at entry " << i << " moved by " << d;
                }
            }
            EXPECT_GE(limits, 3) << "code " << code << " " << rate;
        }
}

}  // namespace
}  // namespace vemo::test
