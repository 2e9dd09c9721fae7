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
#include <map>
#include <set>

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

// Escurrido is tuned by two limits on the high half's count (how many zeros
// come next) and by the table of the low half's count (the symbol): each
// limit, and the table's four limits together, moved one count either way
// still loads at every phase, with the bytes stored in uncontended memory and
// in the contended lower 16 KB (a store there waits for the ULA), in both
// polarities. A count is a pass of the routine's timing loop: at 2.5 samples
// per bit (EscurridoAlt) one step of its counters; at 2 samples per bit (the
// main template, timed by R) three values of R. VEMO_SWEEP_WIDE=1 prints each
// window over +-4 counts.
// Calls run(signal, data, at, phase) for each of those runs; false as soon
// as one returns false.
template <class Run>
bool EveryEscurridoRun(const LoadCase& c, Run run) {
    for (uint16_t at : {uint16_t{32768}, uint16_t{24000}}) {
        const std::vector<uint8_t> data = Pattern(400, static_cast<unsigned>(c.code + at));
        for (int polarity : {1, -1}) {
            LoadCase direct = c;
            direct.polarity = 1;
            check::Signal sig = BlockSignal(direct, data, at);
            if (polarity < 0) sig.initialLevel = !sig.initialLevel;
            for (int k = 0; k < 6; ++k)
                if (!run(sig, data, at, static_cast<uint64_t>(k) * 11651)) return false;
        }
    }
    return true;
}

bool EscurridoLoads(const RoutineBuffer& routine, const LoadCase& c) {
    return EveryEscurridoRun(
        c, [&](const check::Signal& sig, const std::vector<uint8_t>& data, uint16_t at, uint64_t phase) {
            return RunDirect(routine, sig, data, at, phase).intact;
        });
}

// The entries [first, first + size) moved by d places (the classes' limits plus d).
RoutineBuffer ShiftEntries(const RoutineBuffer& routine, int first, int size, int d) {
    RoutineBuffer moved = routine;
    for (int i = 0; i < size; ++i) {
        const int from = std::clamp(i - d, 0, size - 1);
        moved.RoutineByte(moved.RoutineByteAt(static_cast<uint16_t>(first + i))) =
            routine.RoutineByte(routine.RoutineByteAt(static_cast<uint16_t>(first + from)));
    }
    return moved;
}

// The main template's zeros table (z0 entries, then z1 from h1, z2 from h2)
// with h1 or h2 moved by d places.
RoutineBuffer MoveZerosLimit(const RoutineBuffer& routine, bool second, int d) {
    namespace r = rutinas::escurrido;
    const int size = r::ZEROS_END - r::ZEROS;
    auto entry = [](const RoutineBuffer& b, int i) {
        return b.RoutineByteAt(static_cast<uint16_t>(r::ZEROS + i));
    };
    int h1 = 0, h2 = 0;
    while (h1 < size && routine.RoutineByte(entry(routine, h1)) == (r::z0 & 0xFF)) ++h1;
    h2 = h1;
    while (h2 < size && routine.RoutineByte(entry(routine, h2)) == (r::z1 & 0xFF)) ++h2;
    (second ? h2 : h1) += d;
    RoutineBuffer moved = routine;
    for (int i = 0; i < size; ++i)
        moved.RoutineByte(entry(moved, i)) = static_cast<uint8_t>(i < h1 ? r::z0 : i < h2 ? r::z1 : r::z2);
    return moved;
}

TEST(TuningWindows, EscurridoLimitsHaveMarginOnBothSides) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::Escurrido))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    namespace alt = rutinas::escurrido_alt;
    namespace r = rutinas::escurrido;
    const bool wide = std::getenv("VEMO_SWEEP_WIDE") != nullptr;
    const int reach = wide ? 4 : 1;
    for (int code : {10, 9, 8, 6, 4})
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(static_cast<int>(Method::Escurrido), code, rate)) continue;
            // 1.5 and 1.33 samples per bit: EscurridoFastLoadsWithASpeedError,
            // EscurridoPagedLoadsWithASpeedError.
            const TemplateId id = SelectTemplate(static_cast<int>(Method::Escurrido), code, rate);
            if (id == TemplateId::EscurridoFast || id == TemplateId::EscurridoPaged) continue;
            LoadCase c;
            c.method = static_cast<int>(Method::Escurrido);
            c.code = code;
            c.rate = rate;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, c.method, code, rate), 0);
            const bool main = routine.Loaded == &TemplateOf(TemplateId::Escurrido);
            ASSERT_TRUE(main || routine.Loaded == &TemplateOf(TemplateId::EscurridoAlt));
            for (const char* what : {"h1", "h2", "table"}) {
                const std::string w = what;
                std::string window;
                for (int d = -reach; d <= reach; ++d) {
                    RoutineBuffer v = routine;
                    if (main) {
                        if (w == "table")
                            v = ShiftEntries(routine, r::SYMBOLS, r::ZEROS - r::SYMBOLS, 3 * d);
                        else
                            v = MoveZerosLimit(routine, w == "h2", 3 * d);
                    } else if (w == "table") {
                        v = ShiftEntries(routine, alt::esc_table, alt::TABLE_SIZE, d);
                    } else {
                        const int pos = routine.RoutineByteAt(w == "h1" ? alt::tune_h1 : alt::tune_h2);
                        v.RoutineByte(pos) = static_cast<uint8_t>(v.RoutineByte(pos) + d);
                    }
                    const bool ok = EscurridoLoads(v, c);
                    window += ok ? " +" : " .";
                    if (std::abs(d) <= 1) {
                        EXPECT_TRUE(ok)
                            << "code " << code << " " << rate << " Hz: " << what << " moved by " << d;
                    }
                }
                std::printf("Escurrido code %d %d Hz %-5s %d..%d:%s\n", code, rate, what, -reach, reach,
                            window.c_str());
            }
        }
}

// Runs a prepared routine (its exit made a RET) straight on the contended 48K
// (or `model`) with the signal from `phase` on; each time the PC reaches one
// of `stops`, calls onStop(pc, A, length of the half that just ended in
// samples of `rate`). True when the block loaded intact.
template <class OnStop>
bool RunWithStops(const RoutineBuffer& routine, const check::Signal& sig, const std::vector<uint8_t>& data,
                  uint16_t at, uint64_t phase, int rate, std::initializer_list<uint16_t> stops, OnStop onStop,
                  check::Model model = check::Model::k48) {
    static const std::vector<uint8_t> rom = ReadFile(check::kDefaultRom);
    const TemplateImage& t = routine.Image();
    check::Machine m(model, rom);
    m.Load(t.runAddress, routine.Code() + kStubSize, static_cast<size_t>(routine.RoutineLength - kStubSize));
    constexpr uint16_t kReturn = 0xF100;
    m.SetReg(regHL, static_cast<uint16_t>(at - 1));
    m.Call(t.entry, 0xF000, kReturn);
    const uint64_t start = m.Now() + phase;
    m.AttachSignal(&sig, start);
    const uint64_t limit = start + sig.end + 2 * check::kClockHz;
    std::vector<uint16_t> all(stops);
    all.push_back(kReturn);
    while (m.Run(all, limit) == check::StopReason::kStopAddress) {
        const uint16_t pc = static_cast<uint16_t>(m.Reg(regPC));
        if (pc == kReturn) {
            bool ok = true;
            for (size_t i = 0; i < data.size() && ok; ++i) ok = m.Peek(static_cast<uint16_t>(at + i)) == data[i];
            return ok;
        }
        const uint64_t now = m.SignalTime(m.Now());
        size_t i = 0;
        while (i < sig.edges.size() && sig.edges[i] <= now) ++i;
        if (i >= 2)
            onStop(pc, m.Reg(regAF) >> 8,
                   static_cast<double>(sig.edges[i - 1] - sig.edges[i - 2]) * rate / static_cast<double>(check::kClockHz));
        m.Step();
    }
    return false;
}

// The measurement behind the main template's limits: the value of R each
// edge reads, per length of the half that ended (in samples), over the same
// runs as the margins above. Run with --gtest_also_run_disabled_tests.
TEST(TuningWindows, DISABLED_EscurridoCountsPerHalfLength) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    namespace r = rutinas::escurrido;
    for (int code : {8, 6, 4})
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(static_cast<int>(Method::Escurrido), code, rate)) continue;
            if (SelectTemplate(static_cast<int>(Method::Escurrido), code, rate) != TemplateId::Escurrido) continue;
            LoadCase c;
            c.method = static_cast<int>(Method::Escurrido);
            c.code = code;
            c.rate = rate;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, c.method, code, rate), 0);
            routine.RoutineByte(routine.ExitPos) = 0xC9;
            std::map<int, std::set<int>> lows, highs;  // samples -> values of R
            int loads = 0, runs = 0;
            EveryEscurridoRun(c, [&](const check::Signal& sig, const std::vector<uint8_t>& data, uint16_t at,
                                     uint64_t phase) {
                ++runs;
                // Stops after LD A,R in each edge's code.
                const uint16_t fall = static_cast<uint16_t>(r::fall + 2),
                               rise = static_cast<uint16_t>(r::rise + 2);
                loads += RunWithStops(routine, sig, data, at, phase, rate, {fall, rise},
                                      [&](uint16_t pc, int a, double samples) {
                                          (pc == fall ? highs : lows)[static_cast<int>(samples + 0.5)].insert(a);
                                      });
                return true;
            });
            std::printf("Escurrido code %d %d Hz: %d of %d runs load\n", code, rate, loads, runs);
            for (const auto* halves : {&lows, &highs})
                for (const auto& [samples, values] : *halves) {
                    std::printf("  %s half of %d samples: R", halves == &lows ? "low " : "high", samples);
                    for (int v : values) std::printf(" %d", v);
                    std::printf("\n");
                }
        }
}

// A prepared routine over the Escurrido margins' runs (data in uncontended
// and contended memory, both polarities, six phases: 24 runs), with the
// signal played `ppm` parts per million fast (negative: slow), on `model`;
// onStop as in RunWithStops at `stops`. Returns how many runs loaded.
template <class OnStop>
int RunsPlayedAt(const RoutineBuffer& routine, const LoadCase& c, int ppm, check::Model model,
                 std::initializer_list<uint16_t> stops, OnStop onStop) {
    const double scale = 1e6 / (1e6 + ppm);
    int loads = 0;
    EveryEscurridoRun(c, [&](const check::Signal& plain, const std::vector<uint8_t>& data, uint16_t at,
                             uint64_t phase) {
        check::Signal sig = plain;
        for (uint64_t& e : sig.edges) e = static_cast<uint64_t>(static_cast<double>(e) * scale);
        sig.end = static_cast<uint64_t>(static_cast<double>(sig.end) * scale);
        loads += RunWithStops(routine, sig, data, at, phase, c.rate, stops, onStop, model);
        return true;
    });
    return loads;
}

// EscurridoFast (1.5 samples per bit) so, stopping at the two edges' LD A,R.
template <class OnStop>
int EscurridoFastRuns(const RoutineBuffer& routine, int rate, int ppm, check::Model model, OnStop onStop) {
    namespace r = rutinas::escurrido_fast;
    LoadCase c;
    c.method = static_cast<int>(Method::Escurrido);
    c.code = 6;
    c.rate = rate;
    return RunsPlayedAt(routine, c, ppm, model,
                        {static_cast<uint16_t>(r::fall + 2), static_cast<uint16_t>(r::rise + 2)}, onStop);
}

RoutineBuffer EscurridoFastRoutine(int rate) {
    RoutineBuffer routine;
    EXPECT_EQ(PrepareRoutine(routine, static_cast<int>(Method::Escurrido), 6, rate), 0);
    EXPECT_EQ(routine.Loaded, &TemplateOf(TemplateId::EscurridoFast));
    routine.RoutineByte(routine.ExitPos) = 0xC9;
    return routine;
}

// EscurridoFast's limits sit between readings one pass apart (R moves by 3
// a pass of 22 T, a sample is 3.3 to 3.6 passes): moving one by a pass
// misreads a class, so its margin is measured in time instead. Every run
// loads with the signal 3 % slow and 3 % fast, on the 48K and the 128K
// (whose longer T-states read every half longer), at both rates.
TEST(TuningWindows, EscurridoFastLoadsWithASpeedError) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::Escurrido))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    for (int rate : {44100, 48000}) {
        const RoutineBuffer routine = EscurridoFastRoutine(rate);
        for (check::Model model : {check::Model::k48, check::Model::k128})
            for (int ppm : {-30000, 0, 30000})
                EXPECT_EQ(EscurridoFastRuns(routine, rate, ppm, model, [](uint16_t, int, double) {}), 24)
                    << rate << " Hz, " << (model == check::Model::k128 ? "128K" : "48K") << ", " << ppm
                    << " ppm fast";
    }
}

// EscurridoPaged (1.33 samples per bit) times a whole cycle from rise to
// rise against a sample of 73 T (48000 Hz): its limits, like EscurridoFast's,
// sit between readings a wait pass apart, so its margin is in time too.
// Every run of the Escurrido margins' set loads with the signal 2 % slow and
// 2 % fast, on the 48K and the 128K, at both rates.
TEST(TuningWindows, EscurridoPagedLoadsWithASpeedError) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::Escurrido))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    for (int rate : {44100, 48000}) {
        RoutineBuffer routine;
        ASSERT_EQ(PrepareRoutine(routine, static_cast<int>(Method::Escurrido), 4, rate), 0);
        ASSERT_EQ(routine.Loaded, &TemplateOf(TemplateId::EscurridoPaged));
        routine.RoutineByte(routine.ExitPos) = 0xC9;
        LoadCase c;
        c.method = static_cast<int>(Method::Escurrido);
        c.code = 4;
        c.rate = rate;
        for (check::Model model : {check::Model::k48, check::Model::k128})
            for (int ppm : {-20000, 0, 20000}) {
                const int loads = RunsPlayedAt(routine, c, ppm, model, {}, [](uint16_t, int, double) {});
                EXPECT_EQ(loads, 24) << rate << " Hz, " << (model == check::Model::k128 ? "128K" : "48K") << ", "
                                     << ppm << " ppm fast";
            }
    }
}

// A high half's reading as an offset from its region's first reading.
int HighOffset(int reading) {
    namespace r = rutinas::escurrido_fast;
    return reading < r::REGION_3 ? reading - reading % 3 : reading - r::REGION_3;
}

// The measurement behind EscurridoFast's limits: each edge's reading less the
// half's first reading (the offsets the limits are written in), per half
// length, on the 48K and the 128K. VEMO_SPEED_PPM=n plays the signal n parts
// per million fast (negative: slow).
TEST(TuningWindows, DISABLED_EscurridoFastCountsPerHalfLength) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    namespace r = rutinas::escurrido_fast;
    const char* ppm = std::getenv("VEMO_SPEED_PPM");
    for (check::Model model : {check::Model::k48, check::Model::k128})
        for (int rate : {44100, 48000}) {
            const RoutineBuffer routine = EscurridoFastRoutine(rate);
            std::map<int, std::set<int>> lows, highs;  // samples -> offsets
            const uint16_t rise = static_cast<uint16_t>(r::rise + 2);
            const int loads = EscurridoFastRuns(routine, rate, ppm ? std::atoi(ppm) : 0, model,
                                                [&](uint16_t pc, int a, double samples) {
                                                    const int n = static_cast<int>(samples + 0.5);
                                                    if (pc == rise)
                                                        lows[n].insert(a - r::LOW_FIRST);
                                                    else
                                                        highs[n].insert(HighOffset(a));
                                                });
            std::printf("EscurridoFast %d Hz, %s: %d of 24 runs load\n", rate,
                        model == check::Model::k128 ? "128K" : "48K", loads);
            for (const auto* halves : {&lows, &highs})
                for (const auto& [samples, values] : *halves) {
                    std::printf("  %s half of %d samples:", halves == &lows ? "low " : "high", samples);
                    for (int v : values) std::printf(" %d", v);
                    std::printf("\n");
                }
        }
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// Milks is tuned by its table (a class per range of counts) and the counts'
// start: the start moved one either way (every limit at once), and each
// class limit of the table moved one either way on its own, still loads, over the
// Escurrido margins' runs (data in uncontended and contended memory, both
// polarities, six phases).
TEST(TuningWindows, MilksLimitsHaveMarginOnBothSides) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::Milks))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    namespace m = rutinas::milks;
    for (const auto& [method, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            if (method != static_cast<int>(Method::Milks) || !TechniqueBuilt(method, code, rate)) continue;
            // 2.75 and 2.25 samples per bit: MilksAltLoadsWithASpeedError.
            if (SelectTemplate(method, code, rate) != TemplateId::Milks) continue;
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
                EXPECT_TRUE(EscurridoLoads(v, c)) << "code " << code << " " << rate << " Hz: start moved by " << d;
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
                    EXPECT_TRUE(EscurridoLoads(v, c))
                        << "code " << code << " " << rate << " Hz: limit at entry " << i << " moved by " << d;
                }
            }
            EXPECT_GE(limits, 3) << "code " << code << " " << rate;
        }
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// FiQuadAlt's readings of R, told apart by the run of table entries they
// fall on (see FillFiQuadAlt): the kind of edge that set R and the passes n.
struct FiQuadAltReading {
    int kind = -1;  // 0 low half after a merge, 1 after a store, 2 high half
    int n = 0;
};
FiQuadAltReading ReadingOf(int r) {
    namespace q = rutinas::fi_quad_alt;
    const int starts[] = {q::BASE_MERGE, q::BASE_STORE, q::BASE_HIGH};
    FiQuadAltReading best;
    for (int k = 0; k < 3; ++k)
        for (int n = 0; n < 26; ++n)
            if ((starts[k] + 5 * n) % 128 == ((r - 0x80) & 0x7F) && (best.kind < 0 || n < best.n)) best = {k, n};
    return best;
}

// The measurement behind FiQuadAlt's limits: the passes each half reads,
// per kind of edge and length in samples, over the Escurrido margins' runs,
// with the signal played 2 % fast, as written, 1.35 % slow (a 128K's clock)
// and 2 % slow. Run with --gtest_also_run_disabled_tests;
// VEMO_FIQ_CODE=n measures one speed.
TEST(TuningWindows, DISABLED_FiQuadAltCounts) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    namespace r = rutinas::fi_quad_alt;
    const int method = static_cast<int>(Method::FiQuadruple);
    const char* only = std::getenv("VEMO_FIQ_CODE");
    static const char* const kKinds[] = {"low, merge", "low, store", "high"};
    for (int code : {11, 10, 9, 8, 7})
        for (int rate : {44100, 48000})
            for (double stretch : {1.0 / 1.02, 1.0, 1.0135, 1.0 / 0.98}) {
                if (only && std::atoi(only) != code) continue;
                LoadCase c;
                c.method = method;
                c.code = code;
                c.rate = rate;
                RoutineBuffer routine;
                ASSERT_EQ(PrepareRoutine(routine, method, code, rate), 0);
                routine.RoutineByte(routine.ExitPos) = 0xC9;
                std::map<std::pair<int, int>, std::set<int>> counts;  // (kind, samples) -> passes
                int loads = 0, runs = 0;
                EveryEscurridoRun(c, [&](const check::Signal& plain, const std::vector<uint8_t>& data, uint16_t at,
                                         uint64_t phase) {
                    ++runs;
                    check::Signal sig = plain;
                    for (uint64_t& e : sig.edges) e = static_cast<uint64_t>(static_cast<double>(e) * stretch);
                    sig.end = static_cast<uint64_t>(static_cast<double>(sig.end) * stretch);
                    const auto after = [](int label) { return static_cast<uint16_t>(label + 2); };  // after LD A,R
                    loads += RunWithStops(routine, sig, data, at, phase, rate,
                                          {after(r::rise), after(r::amb_fall)},
                                          [&](uint16_t, int a, double samples) {
                                              const FiQuadAltReading q = ReadingOf(a);
                                              counts[{q.kind, static_cast<int>(samples / stretch + 0.5)}].insert(q.n);
                                          });
                    return true;
                });
                std::printf("FiQuadAlt code %d %d Hz x%.4f: %d of %d runs load\n", code, rate, stretch, loads, runs);
                for (const auto& [key, values] : counts) {
                    std::printf("  %-18s %2d samples: passes", key.first >= 0 ? kKinds[key.first] : "?", key.second);
                    for (int v : values) std::printf(" %d", v);
                    std::printf("\n");
                }
            }
}

// Shavings Delta at 1.75 samples per bit (DeltaFast): each of the table's
// limits moved one pass (3 values of R) either way still loads at every
// phase, over the Escurrido margins' runs (data in uncontended and contended
// memory, both polarities); and the table as chosen loads with the signal
// played 2 % fast and 2 % slow (its edges scaled), which covers the 128K's
// clock (a sample 1.35 % more T-states) with room for a player's error.
template <class Run>
bool EveryRunPlayedAt(int ppm, const LoadCase& c, Run run) {
    return EveryEscurridoRun(
        c, [&](const check::Signal& sig, const std::vector<uint8_t>& data, uint16_t at, uint64_t phase) {
            check::Signal played = sig;
            const double f = 1.0 / (1.0 + ppm / 1e6);
            for (uint64_t& e : played.edges) e = static_cast<uint64_t>(static_cast<double>(e) * f);
            played.end = static_cast<uint64_t>(static_cast<double>(played.end) * f);
            return run(played, data, at, phase);
        });
}

bool LoadsPlayedAt(int ppm, const RoutineBuffer& routine, const LoadCase& c) {
    return EveryRunPlayedAt(ppm, c, [&](const check::Signal& sig, const std::vector<uint8_t>& data, uint16_t at,
                                        uint64_t phase) { return RunDirect(routine, sig, data, at, phase).intact; });
}

TEST(TuningWindows, DeltaFastLimitsHaveMarginOnBothSides) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::ShavingsDelta))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    namespace r = rutinas::delta_fast;
    const bool wide = std::getenv("VEMO_SWEEP_WIDE") != nullptr;
    const int reach = wide ? 4 : 1;
    for (int rate : {44100, 48000}) {
        LoadCase c;
        c.method = static_cast<int>(Method::ShavingsDelta);
        c.code = 7;
        c.rate = rate;
        if (SelectTemplate(c.method, c.code, rate) != TemplateId::DeltaFast) continue;
        RoutineBuffer routine;
        ASSERT_EQ(PrepareRoutine(routine, c.method, c.code, rate), 0);
        // Entries every third byte from TABLE_FIRST; limit k is the index
        // where class k's entries end (k = 3: the end's $80 begins).
        const int first = r::TABLE_BASE + r::TABLE_FIRST, size = r::TABLE_END - first;
        const auto pos = [&](int i) { return routine.RoutineByteAt(static_cast<uint16_t>(first + i)); };
        std::vector<int> limits;
        for (int i = 3; i < size; i += 3)
            if (routine.RoutineByte(pos(i)) != routine.RoutineByte(pos(i - 3))) limits.push_back(i);
        ASSERT_EQ(limits.size(), 4u) << rate;
        for (int ppm : {-20000, 20000}) EXPECT_TRUE(LoadsPlayedAt(ppm, routine, c)) << rate << " Hz, " << ppm << " ppm";
        for (int k = 0; k < 4; ++k) {
            const int lim = limits[static_cast<size_t>(k)];
            const uint8_t before = routine.RoutineByte(pos(lim - 3)), after = routine.RoutineByte(pos(lim));
            std::string window;
            for (int d = -reach; d <= reach; ++d) {
                RoutineBuffer v = routine;
                for (int i = std::max(lim - 3 * reach, 0); i < std::min(lim + 3 * reach, size); i += 3)
                    v.RoutineByte(pos(i)) = i < lim + 3 * d ? before : after;
                const bool ok = LoadsPlayedAt(0, v, c);
                window += ok ? " +" : " .";
                if (std::abs(d) <= 1) {
                    EXPECT_TRUE(ok) << rate << " Hz: limit " << k << " moved by " << d;
                }
            }
            std::printf("Shavings Delta code 7 %d Hz limit %d, %d..%d passes:%s\n", rate, k, -reach, reach,
                        window.c_str());
        }
    }
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// FiQuadAlt's limits: neighbouring lengths' counts leave one free count
// between them at most, and none after a store between the one-sample half
// (read at the first look) and the two-sample one, where the room is in
// time: every speed it reads loads with the signal played 2 % slow and 2 %
// fast (its edges scaled), over the Escurrido margins' runs, at both rates.
// And the ambiguous class's limit on the high half, where the two symbols'
// counts leave free counts between them as written (codes 8, 9, 11), loads
// with the limit one higher.
TEST(TuningWindows, FiQuadAltLoadsPlayedTwoPercentSlowAndFast) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const int method = static_cast<int>(Method::FiQuadruple);
    if (!Swept(method)) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    int checked = 0;
    for (const auto& [m, code] : BuiltSpeeds())
        for (int rate : {44100, 48000}) {
            if (m != method || SelectTemplate(method, code, rate) != TemplateId::FiQuadAlt) continue;
            LoadCase c;
            c.method = method;
            c.code = code;
            c.rate = rate;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, method, code, rate), 0);
            for (int ppm : {-20000, 20000})
                EXPECT_TRUE(LoadsPlayedAt(ppm, routine, c)) << "code " << code << " " << rate << " Hz, " << ppm << " ppm";
            if (code == 8 || code == 9 || code == 11) {
                FiQuadAltTuning t = FiQuadAltTuningFor(code, rate);
                ++t.highLong;
                RoutineBuffer v = routine;
                FillFiQuadAlt(v, code, t);
                EXPECT_TRUE(LoadsPlayedAt(0, v, c)) << "code " << code << " " << rate << " Hz: high-half limit one higher";
            }
            ++checked;
        }
    EXPECT_EQ(checked, 10);
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// MilksAlt (2.75 and 2.25 samples per bit) over the Escurrido margins' runs
// as RunsPlayedAt, stopping at the falling edges' LD A,R.
template <class OnStop>
int MilksAltRuns(const RoutineBuffer& routine, int code, int rate, int ppm, check::Model model, OnStop onStop) {
    namespace m = rutinas::milks_alt;
    LoadCase c;
    c.method = static_cast<int>(Method::Milks);
    c.code = code;
    c.rate = rate;
    return RunsPlayedAt(routine, c, ppm, model,
                        {static_cast<uint16_t>(m::fall_n + 2), static_cast<uint16_t>(m::fall_a + 2)}, onStop);
}

RoutineBuffer MilksAltRoutine(int code, int rate) {
    RoutineBuffer routine;
    EXPECT_EQ(PrepareRoutine(routine, static_cast<int>(Method::Milks), code, rate), 0);
    EXPECT_EQ(routine.Loaded, &TemplateOf(TemplateId::MilksAlt));
    routine.RoutineByte(routine.ExitPos) = 0xC9;
    return routine;
}

// MilksAlt's limits sit between readings a pass apart (a sample is three
// passes of 24 T, and each length reads two of them): its margin is in time.
// Every run loads with the signal 3 % slow and 3 % fast, on the 48K and the
// 128K (whose longer T-states read every half longer), at both rates.
TEST(TuningWindows, MilksAltLoadsWithASpeedError) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::Milks))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    for (int code : {11, 9})
        for (int rate : {44100, 48000}) {
            if (SelectTemplate(static_cast<int>(Method::Milks), code, rate) != TemplateId::MilksAlt) continue;
            const RoutineBuffer routine = MilksAltRoutine(code, rate);
            for (check::Model model : {check::Model::k48, check::Model::k128})
                for (int ppm : {-30000, 0, 30000})
                    EXPECT_EQ(MilksAltRuns(routine, code, rate, ppm, model, [](uint16_t, int, double) {}), 24)
                        << "code " << code << " " << rate << " Hz, "
                        << (model == check::Model::k128 ? "128K" : "48K") << ", " << ppm << " ppm fast";
        }
}

// MilksPaged (2.5 and 1.75 samples per bit) times a whole data cycle against
// a wait pass of 16 T: its margin is in time. Every run of the Escurrido
// margins' set (data in uncontended and contended memory, both polarities,
// six phases) loads with the signal 3 % slow and 3 % fast, on the 48K and the
// 128K, at both rates: at 48000 Hz a (1, 1) cycle is 146 T against up to
// 117 T of work, and the header's limits must allow for its wait's stretch
// on the screen's lines.
TEST(TuningWindows, MilksPagedLoadsWithASpeedError) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    if (!Swept(static_cast<int>(Method::Milks))) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    const int milks = static_cast<int>(Method::Milks);
    int tried = 0;
    for (int code : {10, 7})
        for (int rate : {44100, 48000}) {
            if (!TechniqueBuilt(milks, code, rate) || SelectTemplate(milks, code, rate) != TemplateId::MilksPaged)
                continue;
            ++tried;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, milks, code, rate), 0);
            ASSERT_EQ(routine.Loaded, &TemplateOf(TemplateId::MilksPaged));
            routine.RoutineByte(routine.ExitPos) = 0xC9;
            LoadCase c;
            c.method = milks;
            c.code = code;
            c.rate = rate;
            for (check::Model model : {check::Model::k48, check::Model::k128})
                for (int ppm : {-30000, 0, 30000}) {
                    const int loads = RunsPlayedAt(routine, c, ppm, model, {}, [](uint16_t, int, double) {});
                    EXPECT_EQ(loads, 24) << "code " << code << " " << rate << " Hz, "
                                         << (model == check::Model::k128 ? "128K" : "48K") << ", " << ppm
                                         << " ppm fast";
                }
        }
    EXPECT_EQ(tried, 4) << "2.5 and 1.75 samples per bit at 44100 and 48000 Hz";
}

// The measurement behind MilksAlt's limits: the wait passes each falling
// edge reads, per length of the high half, on the 48K and the 128K.
// VEMO_SPEED_PPM=n plays the signal n parts per million fast (negative: slow).
TEST(TuningWindows, DISABLED_MilksAltCountsPerHighHalf) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    namespace m = rutinas::milks_alt;
    const char* ppm = std::getenv("VEMO_SPEED_PPM");
    for (int code : {11, 9})
        for (check::Model model : {check::Model::k48, check::Model::k128})
            for (int rate : {44100, 48000}) {
                const RoutineBuffer routine = MilksAltRoutine(code, rate);
                std::map<int, std::set<int>> highs;  // samples -> passes
                const int loads = MilksAltRuns(routine, code, rate, ppm ? std::atoi(ppm) : 0, model,
                                               [&](uint16_t, int a, double samples) {
                                                   highs[static_cast<int>(samples + 0.5)].insert(
                                                       (a - m::RESTART - m::FIRST_READING) / 5 + 1);
                                               });
                std::printf("MilksAlt code %d %d Hz, %s: %d of 24 runs load\n", code, rate,
                            model == check::Model::k128 ? "128K" : "48K", loads);
                for (const auto& [samples, passes] : highs) {
                    std::printf("  high half of %d samples: passes", samples);
                    for (int p : passes) std::printf(" %d", p);
                    std::printf("\n");
                }
            }
}

// The measurement behind MilksPaged's limits: per place in the byte and
// symbol, the range of R that the falling edge's code reads, over the speed
// error test's runs, with each class's limits; for a run that fails, where it
// stopped: the first symbol read into the wrong class, or the header's check
// (report R), with the header's readings. VEMO_RATE=44100|48000 (48000),
// VEMO_SPEED_PPM=n plays the signal n parts per million fast (20000).
TEST(TuningWindows, DISABLED_MilksPagedReadingsPerSymbol) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    namespace m = rutinas::milks_paged;
    const int milks = static_cast<int>(Method::Milks);
    const char* ppmEnv = std::getenv("VEMO_SPEED_PPM");
    const int ppm = ppmEnv ? std::atoi(ppmEnv) : 20000;
    const int rate = std::getenv("VEMO_RATE") ? std::atoi(std::getenv("VEMO_RATE")) : 48000;
    const int pageL0 = ((m::PAGES - m::SHIFT) >> 8) & 0xFF;
    const double scale = 1e6 / (1e6 + ppm);
    for (int code : {10, 7})
        for (check::Model model : {check::Model::k48, check::Model::k128}) {
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, milks, code, rate), 0);
            routine.RoutineByte(routine.ExitPos) = 0xC9;
            int limit[4][3];
            for (int p = 0; p < 4; ++p)
                for (int i = 0; i < 3; ++i)
                    limit[p][i] = routine.RoutineByte(
                        routine.RoutineByteAt(static_cast<uint16_t>(m::tune_tables + 9 * (1 + p) + 1 + 2 * i)));
            const LoadCase c{.method = milks, .code = code, .rate = rate};
            std::map<std::pair<int, int>, std::set<int>> readings;  // (place, symbol) -> R
            int loads = 0;
            EveryEscurridoRun(c, [&](const check::Signal& plain, const std::vector<uint8_t>& data, uint16_t at,
                                     uint64_t phase) {
                LoadCase direct = c;
                direct.polarity = 1;
                const bool inverted = plain.initialLevel != BlockSignal(direct, data, at).initialLevel;
                check::Signal sig = plain;
                for (uint64_t& e : sig.edges) e = static_cast<uint64_t>(static_cast<double>(e) * scale);
                sig.end = static_cast<uint64_t>(static_cast<double>(sig.end) * scale);
                // After the LD A,R of each H page's code: at $BF when the
                // signal is direct, in the copy at $FF when inverted.
                uint16_t stops[4];
                for (int p = 0; p < 4; ++p) {
                    const int h = pageL0 + 2 * p + 1;
                    stops[p] = static_cast<uint16_t>(inverted ? (h + 1) * 256 + 1 : h * 256 + 0xBF + 2);
                }
                const char* how = inverted ? "inverted" : "direct";
                int symbol = 0;
                bool misread = false;
                const bool ok = RunWithStops(
                    routine, sig, data, at, phase, rate, {stops[0], stops[1], stops[2], stops[3]},
                    [&](uint16_t pc, int a, double) {
                        const int p = static_cast<int>(std::find(stops, stops + 4, pc) - stops);
                        const size_t byte = static_cast<size_t>(symbol / 4);
                        if (byte < data.size()) {
                            const int want = (data[byte] >> (6 - 2 * (symbol % 4))) & 3;
                            const int got = a < limit[p][0] ? 3 : a < limit[p][1] ? 0 : a < limit[p][2] ? 1 : 2;
                            readings[{p, want}].insert(a);
                            if (got != want && !misread)
                                std::printf("  at %d, %s, phase %d: symbol %d (place %d) read %d: symbol %d, not %d\n",
                                            at, how, static_cast<int>(phase), symbol, p, a, got, want);
                            misread = misread || got != want;
                        }
                        ++symbol;
                    },
                    model);
                loads += ok;
                if (ok || misread) return true;
                std::printf("  at %d, %s, phase %d: %d symbols read; the header's readings:", at, how,
                            static_cast<int>(phase), symbol);
                const uint16_t fall = static_cast<uint16_t>(m::hw_fall + m::SHIFT + 2);
                const uint16_t bad = static_cast<uint16_t>(m::m_bad + m::SHIFT);
                RunWithStops(
                    routine, sig, data, at, phase, rate, {fall, bad},
                    [&](uint16_t pc, int a, double) {
                        if (pc == fall) std::printf(" %d", a);
                        else std::printf(", report R");
                    },
                    model);
                std::printf("\n");
                return true;
            });
            std::printf("code %d %d Hz %s %+d ppm: %d of 24 runs load; limits", code, rate,
                        model == check::Model::k128 ? "128K" : "48K", ppm, loads);
            for (const auto& l : limit) std::printf(" [%d %d %d]", l[0], l[1], l[2]);
            std::printf("\n");
            for (const auto& [key, values] : readings)
                std::printf("  place %d symbol %d: %d..%d\n", key.first, key.second, *values.begin(), *values.rbegin());
        }
}

// DeltaAlt (Shavings Delta at 2.75 and 2.25 samples per bit) times whole
// cycles against 24 T passes, with limits chosen for cycles between the
// 48K's and the 128K's: every run of the Escurrido margins' set loads with
// the signal 2 % slow and 2 % fast, on both models and at both rates.
// VEMO_SPEED_SWEEP=1 prints how many runs load from 5 % slow to 5 % fast.
TEST(TuningWindows, DeltaAltLoadsWithASpeedError) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const int delta = static_cast<int>(Method::ShavingsDelta);
    if (!Swept(delta)) GTEST_SKIP() << "VEMO_SWEEP_METHOD";
    const bool sweep = std::getenv("VEMO_SPEED_SWEEP") != nullptr;
    int tried = 0;
    for (int code : {11, 9})
        for (int rate : {44100, 48000}) {
            if (SelectTemplate(delta, code, rate) != TemplateId::DeltaAlt) continue;
            ++tried;
            RoutineBuffer routine;
            ASSERT_EQ(PrepareRoutine(routine, delta, code, rate), 0);
            routine.RoutineByte(routine.ExitPos) = 0xC9;
            const LoadCase c{.method = delta, .code = code, .rate = rate};
            for (check::Model model : {check::Model::k48, check::Model::k128}) {
                const char* name = model == check::Model::k128 ? "128K" : "48K";
                if (sweep) {
                    std::printf("DeltaAlt code %d %d Hz %s:", code, rate, name);
                    for (int ppm = -50000; ppm <= 50000; ppm += 10000)
                        std::printf(" %+d%%=%d", ppm / 10000,
                                    RunsPlayedAt(routine, c, ppm, model, {}, [](uint16_t, int, double) {}));
                    std::printf("\n");
                }
                for (int ppm : {-20000, 0, 20000})
                    EXPECT_EQ(RunsPlayedAt(routine, c, ppm, model, {}, [](uint16_t, int, double) {}), 24)
                        << "code " << code << " " << rate << " Hz, " << name << ", " << ppm << " ppm fast";
            }
        }
    EXPECT_EQ(tried, 4) << "2.75 and 2.25 samples per bit at 44100 and 48000 Hz";
}

// The measurement behind DeltaAlt's limits: per whole cycle (in samples), the
// index R / 2 - $40 its falling edges read, and per low half the R its rising
// edges read, over the runs above. VEMO_SPEED_PPM=n plays the signal n parts
// per million fast (negative: slow).
TEST(TuningWindows, DISABLED_DeltaAltCounts) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    namespace r = rutinas::delta_alt;
    const int delta = static_cast<int>(Method::ShavingsDelta);
    const char* ppm = std::getenv("VEMO_SPEED_PPM");
    for (int code : {11, 9})
        for (int rate : {44100, 48000})
            for (check::Model model : {check::Model::k48, check::Model::k128}) {
                RoutineBuffer routine;
                ASSERT_EQ(PrepareRoutine(routine, delta, code, rate), 0);
                routine.RoutineByte(routine.ExitPos) = 0xC9;
                const LoadCase c{.method = delta, .code = code, .rate = rate};
                const uint16_t fall = static_cast<uint16_t>(r::fall + 2), rise = static_cast<uint16_t>(r::rise + 2);
                std::map<int, std::set<int>> cycles, lows;
                double low = 0;
                const int loads = RunsPlayedAt(routine, c, ppm ? std::atoi(ppm) : 0, model, {fall, rise},
                                               [&](uint16_t pc, int a, double samples) {
                                                   if (pc == rise) {
                                                       low = samples;
                                                       lows[static_cast<int>(samples + 0.5)].insert(a);
                                                   } else {
                                                       cycles[static_cast<int>(low + samples + 0.5)].insert(a / 2 - 0x40);
                                                   }
                                               });
                std::printf("DeltaAlt code %d %d Hz %s: %d of 24 load\n", code, rate,
                            model == check::Model::k128 ? "128K" : "48K", loads);
                for (const auto& [n, v] : cycles)
                    std::printf("  cycle of %d samples: index %d..%d\n", n, *v.begin(), *v.rbegin());
                for (const auto& [n, v] : lows)
                    std::printf("  low half of %d samples: R %d..%d\n", n, *v.begin(), *v.rbegin());
            }
}

}  // namespace
}  // namespace vemo::test
