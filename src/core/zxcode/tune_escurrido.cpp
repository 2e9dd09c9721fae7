// Speed tuning of the Escurrido routine: the limits of the high half's count
// and the table of the low half's count, per code and sample rate.
#include "rutinas_gen.h"
#include "zxcode/routines.h"
#include "zxcode/tables.h"

namespace vemo {

namespace {

struct EscurridoSpeed {
    uint8_t code;
    uint8_t h1_44, h2_44, h1_48, h2_48;  // high half: one zero from h1 on, two from h2 on
    Thresholds low44, low48;             // low half: the four symbol classes, the end
};

// Counts in passes of 26 T: a low half of T T-states counts about
// (T - 70) / 26, a high half (T - 60) / 26 (the work at the edge before it
// is not counted). Low halves are 2, 4, 6 and 8 samples at both codes, high
// halves 2, 4, 6 samples at code 10 and 2, 3, 4 at code 9. Limits halfway,
// checked on the emulated 48K with contention.
constexpr EscurridoSpeed kAltSpeeds[] = {
    {9, 6, 9, 5, 8, {7, 13, 19, 26}, {6, 12, 17, 24}},
    {10, 7, 13, 7, 12, {7, 13, 19, 26}, {6, 12, 17, 24}},
};

}  // namespace

void TuneEscurridoAlt(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::escurrido_alt;
    const EscurridoSpeed& s = tuning.code == 9 ? kAltSpeeds[0] : kAltSpeeds[1];
    const bool r48 = tuning.sampleRate == 48000;
    b.RoutineByte(b.RoutineByteAt(r::tune_h1)) = r48 ? s.h1_48 : s.h1_44;
    b.RoutineByte(b.RoutineByteAt(r::tune_h2)) = r48 ? s.h2_48 : s.h2_44;
    TableLayout t;
    t.base = r::esc_table;
    t.end = r::esc_table + r::TABLE_SIZE;
    t.values = {1, 2, 3, 0};
    FillTable(b, t, r48 ? s.low48 : s.low44);
}

}  // namespace vemo
