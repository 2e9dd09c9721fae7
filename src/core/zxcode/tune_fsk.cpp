// FSK tuning: the threshold of the main template's counter and the addend of
// the 2.5-samples-per-bit template's R timing.
#include "zxcode/routines.h"

namespace vemo {

// Each value lies inside the window of values that load at every signal
// phase on the contended 48K with a working neighbour on each side
// (TuningWindows prints the windows). Code 12 at 48000 Hz loads with two
// values only, $E9 and $EA.
uint8_t FskThreshold(int code, int sampleRate) {
    const bool r48 = sampleRate == 48000;
    switch (code) {
        case 12: return r48 ? 0xE9 : 0xE8;
        case 16: return r48 ? 0xE7 : 0xE6;
        case 20: return r48 ? 0xE4 : 0xE3;
        case 24: return r48 ? 0xE0 : 0xDE;
        case 28: return r48 ? 0xDC : 0xD9;
        case 32: return r48 ? 0xDB : 0xDA;
        // Any other code is encoded with the lengths of code 12 (2 and 4
        // samples), so it is read with that code's threshold; the template's
        // own value would take every cycle for a 1.
        default: return FskThreshold(12, sampleRate);
    }
}

void TuneFsk(RoutineBuffer& routine, const Tuning& tuning) {
    routine.RoutineByte(*routine.TunePosB) = FskThreshold(tuning.code, tuning.sampleRate);
}

// Measured on the emulated 48K (with the ULA's I/O contention) over several
// signal phases: addends $67..$69 load at 44100 Hz and $6A..$6C at 48000 Hz;
// the middle of each window is used.
uint8_t FskAltAddend(int sampleRate) { return sampleRate == 48000 ? 0x6B : 0x68; }

void TuneFskAlt(RoutineBuffer& routine, const Tuning& tuning) {
    routine.RoutineByte(*routine.TunePosB) = FskAltAddend(tuning.sampleRate);
}

}  // namespace vemo
