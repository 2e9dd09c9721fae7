// Fi tuning: the main template reads every code as assembled; the template
// for 3 samples per bit takes the addend whose carry with the low half's R
// count is the bit.
#include "zxcode/routines.h"

namespace vemo {

// Measured on the emulated 48K with contention, six signal phases a value:
// addends $EE..$F3 load at 44100 Hz, $F1..$F3 at 48000 Hz; the middle of each
// window is used.
uint8_t FiAltAddend(int sampleRate) { return sampleRate == 48000 ? 0xF2 : 0xF0; }

void TuneFiAlt(RoutineBuffer& routine, const Tuning& tuning) {
    routine.RoutineByte(*routine.TunePosA) = FiAltAddend(tuning.sampleRate);
}

}  // namespace vemo
