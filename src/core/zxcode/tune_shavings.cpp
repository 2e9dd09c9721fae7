// Speed tuning of the Shavings routines: count starts, counting instructions
// and table contents per samples-per-bit code and sample rate.
#include <algorithm>

#include "rutinas_gen.h"
#include "zxcode/routines.h"
#include "zxcode/tables.h"
#include "zxwav/encoders.h"

namespace vemo {

namespace {

constexpr uint8_t kIncL = 0x2C;  // INC L: 26 T a pass instead of INC HL's 28

struct SlowSpeed {
    uint8_t code;
    uint8_t start44, start48;  // count start (L) at 44100 / 48000 Hz
    Thresholds limits44, limits48;
    bool incL48;  // count with INC L at 48000 Hz
};

// Cycles t[s] = t0 + 2s samples count (T - 74) / 28 passes (26 with INC L);
// the start value moves the count so that each speed's classes fall on the
// same table.
constexpr SlowSpeed kSlowSpeeds[] = {
    {7, 0x80, 0x80, {5, 7, 10, 14}, {4, 7, 10, 14}, true},
    {10, 0x80, 0x80, {7, 11, 17, 24}, {6, 11, 16, 22}, true},
    {12, 0x7D, 0x7E, {7, 12, 17, 23}, {6, 11, 16, 22}, false},
    {14, 0x7B, 0x7B, {7, 12, 17, 23}, {6, 11, 15, 21}, false},
    {16, 0x78, 0x79, {7, 12, 17, 23}, {6, 11, 16, 22}, false},
};

const SlowSpeed& SlowSpeedOf(int code) {
    const int known = ShavingsSlowCode(code);
    for (const SlowSpeed& s : kSlowSpeeds)
        if (s.code == known) return s;
    return kSlowSpeeds[2];
}

struct DeltaSpeed {
    uint8_t code;
    Thresholds limits44, limits48;
};

// Classes in passes of 22 T: a cycle of T T-states has index (T - 76) / 22
// without contention. Contention moves counts down: the edge loop's IN waits
// for the ULA in the screen's lines, and a byte stored into the lower 16 KB
// waits too, which delays the next cycle's loop after its R preset (R counts
// fetches, not time). Measured on the emulated 48K (code at 32768, screen and
// code, 40 KB from 24000; both polarities; both loader phases), these limits
// misread no symbol at the nominal speed: the usual values but code 7 at
// 44100 Hz (9 for 10), and at 48000 Hz the lower limits of codes 9 (11 for
// 12) and 11 (11 for 12), where a symbol after a store into contended memory
// otherwise reads one class low. Code 7 at 48000 Hz has no limits that read
// every case (its neighbouring symbols overlap by a count under contention):
// it is not offered as built (see the technique row).
constexpr DeltaSpeed kDeltaSpeeds[] = {
    {7, {6, 9, 13, 26}, {5, 8, 12, 25}},      {9, {9, 13, 16, 26}, {8, 11, 15, 25}},
    {11, {13, 16, 20, 26}, {11, 15, 18, 25}}, {12, {10, 17, 24, 36}, {10, 16, 23, 35}},
    {14, {14, 21, 28, 37}, {13, 19, 25, 34}},
};

struct RaudoSpeed {
    uint8_t code;
    Thresholds limits44, limits48;
};

// Classes in steps of R (3 a pass of 16 T): a cycle of T T-states has index
// 3 (T - 106) / 16; the dispatch loop is a whole number of the ULA's 8 T
// contention cycles, so contention hardly moves a count. Code 7 at 48000 Hz
// loads with RaudoAlt. At code 11 and 48000 Hz the first limit is 42 (not 45):
// measured, symbol 1 counts 44 to 50 and symbol 0 32 to 38. At code 9 and
// 48000 Hz the limits sit halfway between the symbols' counts (28, 41, 55):
// with 30, 42, 54 the screen block misread a symbol when a store into
// contended memory came before it.
constexpr RaudoSpeed kRaudoSpeeds[] = {
    {7, {18, 33, 45, 71}, {18, 33, 45, 71}},
    {9, {33, 48, 63, 85}, {28, 41, 55, 78}},
    {10, {24, 54, 84, 108}, {21, 45, 72, 99}},
    {11, {48, 63, 78, 99}, {42, 57, 69, 84}},
};

// Both Raudo templates keep their table at $FE00 + R, one entry every third
// byte; index i is R - 18.
void FillRaudoTable(RoutineBuffer& b, const Thresholds& limits) {
    namespace r = rutinas::shavings_raudo;
    static_assert(r::TABLE_BASE == rutinas::raudo_alt::TABLE_BASE && r::TABLE_END == rutinas::raudo_alt::TABLE_END);
    TableLayout t;
    t.base = r::TABLE_BASE;
    t.first = r::TABLE_FIRST;
    t.step = 3;
    t.end = r::TABLE_END;
    t.values = {0, 1, 2, 3};
    FillTable(b, t, limits);
}

}  // namespace

void TuneShavingsRaudo(RoutineBuffer& b, const Tuning& tuning) {
    const int known = ShavingsRaudoCode(tuning.code);
    const RaudoSpeed* s = &kRaudoSpeeds[3];
    for (const RaudoSpeed& d : kRaudoSpeeds)
        if (d.code == known) s = &d;
    FillRaudoTable(b, tuning.sampleRate == 48000 ? s->limits48 : s->limits44);
}

// RaudoAlt is used at 1.75 samples per bit and 48000 Hz only. The third limit
// is 42 (not 45): measured, symbol 3 counts 44 to 53 with the signal 1 %
// fast or slow, symbol 2 at most 38. The first is 17 (not 20): symbol 1 read
// as 0 in the screen block after a store into contended memory.
void TuneRaudoAlt(RoutineBuffer& b, const Tuning& /*tuning*/) { FillRaudoTable(b, {17, 30, 42, 68}); }

void TuneShavingsDelta(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::shavings_delta;
    const int known = ShavingsDeltaCode(tuning.code);
    const DeltaSpeed* s = &kDeltaSpeeds[2];
    for (const DeltaSpeed& d : kDeltaSpeeds)
        if (d.code == known) s = &d;
    TableLayout t;
    t.base = r::TABLE_BASE;
    t.strideNum = 3;
    t.strideDen = 2;
    t.first = r::TABLE_FIRST;
    t.end = r::tune_table_end;
    for (size_t k = 0; k < 4; ++k) t.values[k] = static_cast<uint8_t>(0xFC | tuning.symbolOfRank[k]);
    FillTable(b, t, tuning.sampleRate == 48000 ? s->limits48 : s->limits44);
}

void TuneShavingsSlow(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::shavings_slow;
    const SlowSpeed& s = SlowSpeedOf(tuning.code);
    const bool r48 = tuning.sampleRate == 48000;
    b.RoutineByte(*b.TunePosA) = r48 ? s.start48 : s.start44;
    if (r48 && s.incL48) {
        b.RoutineByte(b.RoutineByteAt(r::tune_high_count)) = kIncL;
        b.RoutineByte(b.RoutineByteAt(r::tune_low_count)) = kIncL;
    }
    TableLayout t;
    t.base = r::TABLE_BASE;
    t.first = r::TABLE_FIRST;
    t.end = r::tune_table_end;
    t.values = {0xFC, 0xFD, 0xFE, 0xFF};
    FillTable(b, t, r48 ? s.limits48 : s.limits44);
}

}  // namespace vemo
