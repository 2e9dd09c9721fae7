// Fi Quadruple tuning: the addend whose carry with the whole cycle's R count
// is the first bit (a long cycle), and the split of $80 + high - low below
// which the second bit is 1 (the low half the longer).
#include "zxcode/routines.h"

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
    routine.RoutineByte(*routine.TunePosA) = t.halves;
}

}  // namespace vemo
