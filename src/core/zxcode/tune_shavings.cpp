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

// Classes in passes of 22 T: a cycle of T T-states has index (T - 98) / 22
// without contention (the routine's R preset is C, $FE). Contention moves counts down: the edge loop's IN waits
// for the ULA in the screen's lines, and a byte stored into the lower 16 KB
// waits too, which delays the next cycle's loop after its R preset (R counts
// fetches, not time). Measured on the emulated 48K (code at 32768, screen and
// code, 40 KB from 24000; both polarities; both loader phases), these limits
// misread no symbol at the nominal speed: the usual values but code 7 at
// 44100 Hz (8 for 9), and at 48000 Hz the lower limits of codes 9 (10 for
// 11) and 11 (10 for 11), where a symbol after a store into contended memory
// otherwise reads one class low. Code 7 at 48000 Hz has no limits that read
// every case (its neighbouring symbols overlap by a count under contention);
// code 7 loads with DeltaFast at both rates (see the technique row).
constexpr DeltaSpeed kDeltaSpeeds[] = {
    {7, {5, 8, 12, 25}, {4, 7, 11, 24}},      {9, {8, 12, 15, 25}, {7, 10, 14, 24}},
    {11, {12, 15, 19, 25}, {10, 14, 17, 24}}, {12, {9, 16, 23, 35}, {9, 15, 22, 34}},
    {14, {13, 20, 27, 36}, {12, 18, 24, 33}},
};

struct RaudoSpeed {
    uint8_t code;
    Thresholds limits44, limits48;
};

// Classes in steps of R (3 a pass of 16 T): a cycle of T T-states has index
// 3 (T - 106) / 16; the dispatch loop is a whole number of the ULA's 8 T
// contention cycles, so contention hardly moves a count. Code 7 at 48000 Hz
// loads with RaudoAlt. A count is always 2 more than a multiple of 3 (index
// 35, 38, ...), so a limit only decides on which side the one count between
// two symbols' counts falls. Measured over a block in contended memory on
// both machines, the signal 2 % fast and slow (the 128K's samples are 1.35 %
// longer), codes 11 and 9 have one such free count between neighbouring
// symbols; the limits give it to the side that balances the speed error the
// routine survives on both machines (a screen and code at 24000: code 11 at
// 44100 Hz 4 % slow to 5 % fast on the 48K, 3 % / 4 % on the 128K; at
// 48000 Hz 3 % / 2 % and 2 % / 3 %; code 9 at 44100 Hz 5 % / 3 % and 4 % /
// 3 %). Code 9 at 48000 Hz keeps limits halfway between the symbols' counts
// (28, 41, 55): with 30, 42, 54 the screen block misread a symbol when a
// store into contended memory came before it.
constexpr RaudoSpeed kRaudoSpeeds[] = {
    {7, {18, 33, 45, 71}, {18, 33, 45, 71}},
    {9, {33, 45, 61, 85}, {28, 41, 55, 78}},
    {10, {24, 54, 84, 108}, {21, 45, 72, 99}},
    {11, {47, 61, 76, 99}, {42, 55, 68, 84}},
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

namespace {

struct DeltaAltSpeed {
    uint8_t code;
    Thresholds limits44, limits48;  // in R / 2 - $40
    uint8_t end44, end48;           // R at a rise past the longest symbol's low half
};

// DeltaAlt counts 5 fetches a pass of 24 T. Measured from the IN that saw
// one fall to the IN that sees the next, a cycle of T T-states holds
// K = (T - 134 - d) / 24 passes, where d is the fall's delay (LD A,R, 9 T, at
// 44100 Hz; INC SP / DEC SP, 12 T, at 48000 Hz; both 2 fetches), and reads
// index (22 + 5 K) / 2; the polling makes K one of three values around that.
// A low half of T T-states holds k = (T - 104 - d) / 24 passes and R reads
// $80 + 17 + 5 k at the rise. The limits are measured ones
// (TuningWindows.DISABLED_DeltaAltCounts): each lies midway between the
// readings of two neighbouring classes over every run of the speed error
// test, on the 48K and the 128K (whose clock makes a sample 1.35 % more
// T-states), with the signal up to 2 % slow or fast. The end limit lies
// midway between the longest symbol's low half and the end mark's second
// cycle (6 and 6 samples: its first cycle adds at most one symbol to a
// fresh byte, never stored).
constexpr DeltaAltSpeed kDeltaAltSpeeds[] = {
    {9, {25, 33, 43, 64}, {23, 30, 38, 64}, 206, 198},
    {11, {33, 43, 50, 64}, {30, 38, 45, 64}, 213, 206},
};

}  // namespace

void TuneDeltaAlt(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::delta_alt;
    const DeltaAltSpeed* s = &kDeltaAltSpeeds[1];
    for (const DeltaAltSpeed& d : kDeltaAltSpeeds)
        if (d.code == tuning.code) s = &d;
    const bool r48 = tuning.sampleRate == 48000;
    TableLayout t;
    t.base = r::TABLE_BASE;
    t.first = 0;
    t.end = r::tune_table_end;
    for (size_t k = 0; k < 4; ++k) t.values[k] = static_cast<uint8_t>(0xFC | tuning.symbolOfRank[k]);
    FillTable(b, t, r48 ? s->limits48 : s->limits44);
    b.RoutineByte(*b.TunePosA) = r48 ? s->end48 : s->end44;
    if (r48) {
        b.RoutineByte(*b.TunePosB) = 0x33;      // INC SP
        b.RoutineByte(*b.TunePosB + 1) = 0x3B;  // DEC SP: 12 T
    }
}

// DeltaFast (1.75 samples per bit) keeps RaudoAlt's loop and table layout:
// a cycle of T T-states reads index i = 3 (T - 98) / 16 at TABLE_BASE + i,
// one entry every third byte, each holding the symbol of its rank. The limits
// sit midway between the classes as measured on the contended 48K (data in
// the lower 16 KB and above it, both polarities, six phases): each moved one
// pass either way still loads, and the table as chosen loads with the signal
// 2 % fast or slow (TuningWindows.DeltaFastLimitsHaveMarginOnBothSides).
void TuneDeltaFast(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::delta_fast;
    TableLayout t;
    t.base = r::TABLE_BASE;
    t.first = r::TABLE_FIRST;
    t.step = 3;
    t.end = r::TABLE_END;
    for (size_t k = 0; k < 4; ++k) t.values[k] = tuning.symbolOfRank[k];
    FillTable(b, t, tuning.sampleRate == 48000 ? Thresholds{17, 27, 42, 68} : Thresholds{19, 34, 49, 70});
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
