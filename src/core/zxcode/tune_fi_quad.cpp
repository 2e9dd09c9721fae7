// Fi Quadruple tuning. The main template: the addend whose carry with the
// whole cycle's R count is the first bit (a long cycle), and the split of
// $80 + high - low below which the second bit is 1 (the low half the longer).
// FiQuadAlt (2.5 samples per bit): its table of low-half classes.
#include "zxcode/routines.h"

#include "rutinas_gen.h"

namespace vemo {

// Measured on the emulated 48K with contention, the routine run straight at
// three signal phases for every pair of values (a two-byte grid):
//   code 14: addend 47..60 at 44100 Hz, 56..66 at 48000 Hz; split 110..139
//   code 12: addend 59..70 at 44100 Hz, 65..73 at 48000 Hz; split 120..130
// The middle of each window is used. Codes 10 and 8 load with two addends at
// most at 48000 Hz, 11 and 9 not at 48000 Hz: those speeds are not offered.
FiQuadTuning FiQuadTuningFor(int code, int sampleRate) {
    const bool r48 = sampleRate == 48000;
    if (code == 12) return {static_cast<uint8_t>(r48 ? 69 : 64), 125};
    return {static_cast<uint8_t>(r48 ? 61 : 54), 125};
}

void TuneFiQuadruple(RoutineBuffer& routine, const Tuning& tuning) {
    const FiQuadTuning t = FiQuadTuningFor(tuning.code, tuning.sampleRate);
    routine.RoutineByte(*routine.TunePosB) = t.longCycle;
    // The routine compares the split with the addend already added (the sum
    // the first bit was taken from).
    routine.RoutineByte(*routine.TunePosA) = static_cast<uint8_t>(t.halves + t.longCycle);
}

// FiQuadAlt times the low half alone. R is set to $FE at the falling edge
// and read at the rising one 15 fetches plus 5 a pass of the wait later
// (17 after a store): index R - $80 = 13 + 5 n (15 + 5 n), n the passes of
// 24 T after the first look, 88 T (104 T) after the read that saw the fall.
// Both sets of indexes hold their own classes; the end mark's low halves
// wrap R at 44100 Hz onto indexes below 13, which end the block too.
// A low half of k samples of S T-states takes n = ceil((k S - P - d) / 24)
// passes, P the first look's delay and d in [0, 24) the fall's latency:
// two neighbouring counts per length, with one free count between lengths.
// Measured (TuningWindows.DISABLED_FiQuadAltCountsPerLowHalf: contended 48K,
// both polarities, data in both kinds of memory, the signal as written and
// 1.35 % slow, as a 128K's clock plays it), passes per low half of 1, 2, 3,
// 4 samples:
//   48000 Hz: 0, 2-3, 5-6, 8-9; after a store 0, 1-2, 4-5, 7-8
//   44100 Hz: 0, 2-4, 6-7, 9-10; after a store 0, 2-3, 5-6, 8-10
// (the end mark's 8 samples: 20-21 at 48000 Hz, wrapped at 44100 Hz). Each
// class begins at the free count below it, which either neighbour may take;
// at 48000 Hz after a store a two-sample half reads 1, right above the one-
// sample half's 0: there the room is in time, not counts (the first look
// comes 31 T or more after a one-sample half's end, 19 T or more before a
// two-sample half's). The end begins well above the longest symbol.
FiQuadAltTuning FiQuadAltTuningFor(int sampleRate) {
    if (sampleRate == 48000) return {{1, 4, 7, 13}, {1, 3, 6, 12}};
    return {{1, 5, 8, 14}, {1, 4, 7, 14}};
}

void FillFiQuadAlt(RoutineBuffer& b, const FiQuadAltTuning& t) {
    namespace r = rutinas::fi_quad_alt;
    const uint8_t masks[] = {r::CLASS_1, r::CLASS_2, r::CLASS_3, r::CLASS_4, r::CLASS_END};
    const int size = r::tune_table_end - r::tune_table;
    const int base = b.RoutineByteAt(r::tune_table);
    auto classOf = [](int n, const std::array<uint8_t, 4>& first) {
        size_t cls = 0;
        while (cls < first.size() && n >= first[cls]) ++cls;
        return cls;
    };
    for (int i = 0; i < size; ++i) {
        const int normal = (i - 13 + size) % size, stored = (i - 15 + size) % size;
        uint8_t entry = masks[4] ^ r::WAIT_RISE;  // no reading lands here
        if (normal % 5 == 0)
            entry = static_cast<uint8_t>(masks[classOf(normal / 5, t.firstPass)] ^ r::WAIT_RISE);
        else if (stored % 5 == 0)
            entry = static_cast<uint8_t>(masks[classOf(stored / 5, t.firstPassAfterStore)] ^ r::WAIT_RISE_S);
        b.RoutineByte(base + i) = entry;
    }
}

void TuneFiQuadAlt(RoutineBuffer& b, const Tuning& tuning) { FillFiQuadAlt(b, FiQuadAltTuningFor(tuning.sampleRate)); }

}  // namespace vemo
