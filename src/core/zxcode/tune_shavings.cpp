// Speed tuning of the Shavings routines: count starts, counting instructions
// and table contents per samples-per-bit code and sample rate.
#include <algorithm>

#include "rutinas_gen.h"
#include "zxcode/routines.h"
#include "zxcode/tables.h"
#include "zxwav/zxwav.h"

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

// Classes in passes of 22 T: a cycle of T T-states has index (T - 62) / 22.
constexpr DeltaSpeed kDeltaSpeeds[] = {
    {7, {6, 10, 13, 26}, {5, 8, 12, 25}},    {9, {9, 13, 16, 26}, {8, 12, 15, 25}},
    {11, {13, 16, 20, 26}, {12, 15, 18, 25}}, {12, {10, 17, 24, 36}, {10, 16, 23, 35}},
    {14, {14, 21, 28, 37}, {13, 19, 25, 34}},
};

}  // namespace

void TuneShavingsDelta(RoutineBuffer& b, int code, int rate, const SymbolRanking& ranking) {
    namespace r = rutinas::shavings_delta;
    const int known = ShavingsDeltaCode(code);
    const DeltaSpeed* s = &kDeltaSpeeds[2];
    for (const DeltaSpeed& d : kDeltaSpeeds)
        if (d.code == known) s = &d;
    TableLayout t;
    t.base = r::TABLE_BASE;
    t.strideNum = 3;
    t.strideDen = 2;
    t.first = r::TABLE_FIRST;
    t.end = r::TABLE_END;
    for (size_t k = 0; k < 4; ++k) t.values[k] = static_cast<uint8_t>(0xFC | ranking.SymbolOfRank[k]);
    FillTable(b, t, rate == 48000 ? s->limits48 : s->limits44);
}

void TuneShavingsSlow(RoutineBuffer& b, int code, int rate) {
    namespace r = rutinas::shavings_slow;
    const SlowSpeed& s = SlowSpeedOf(code);
    const bool r48 = rate == 48000;
    b.RoutineByte(b.TunePosA) = r48 ? s.start48 : s.start44;
    if (r48 && s.incL48) {
        b.RoutineByte(b.RoutineByteAt(r::high_count)) = kIncL;
        b.RoutineByte(b.RoutineByteAt(r::low_count)) = kIncL;
    }
    TableLayout t;
    t.base = r::TABLE_BASE;
    t.first = r::TABLE_FIRST;
    t.end = r::table_end;
    t.values = {0xFC, 0xFD, 0xFE, 0xFF};
    FillTable(b, t, r48 ? s.limits48 : s.limits44);
}

}  // namespace vemo
