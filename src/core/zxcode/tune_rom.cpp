// ROM technique tuning: the addend whose carry with the high pulse's R count
// is the bit, for each template and rate.
#include "zxcode/routines.h"

namespace vemo {

// Measured on the emulated 48K with contention, six signal phases a value:
// the main template loads with addends $EE..$F3 at both rates; RomAlt with
// $EE..$F3 at 44100 Hz and $F1..$F3 at 48000 Hz (its one-sample low halves
// leave the least time between edges). The middle of each window is used.
uint8_t RomAddend(int code, int sampleRate) {
    if (code == 10) return sampleRate == 48000 ? 0xF2 : 0xF1;
    return 0xF1;
}

void TuneRom(RoutineBuffer& routine, const Tuning& tuning) {
    routine.RoutineByte(*routine.TunePosA) = RomAddend(tuning.code, tuning.sampleRate);
}

}  // namespace vemo
