// Speed tuning of the Escurrido routine for 2.5 samples per bit: the two
// limits of the high half's count and the table of the low half's count,
// per sample rate. At 2.25 samples per bit the high halves that count zeros
// are 2, 3 and 4 samples: one sample (73 T at 48000 Hz) is less than a
// counting pass and the edge's own uncertainty together, and the counts of
// neighbouring classes meet (3-sample halves count 4-6 where 2-sample ones
// count 2-4), so that speed is not built.
#include "rutinas_gen.h"
#include "zxcode/routines.h"
#include "zxcode/tables.h"

namespace vemo {

namespace {

struct EscurridoSpeed {
    uint8_t h1, h2;        // high half: one zero from count h1 on, two from h2 on
    Thresholds low;        // low half: the four symbol classes, then the end
};

// Counts as measured on the emulated 48K with contention, every path's
// count start included. Low halves (2, 4, 6, 8 samples; the end mark's 12)
// count in passes of 32 T from the falling edge: 3-5, 8-10, 13-15, 18-20
// (29-30) at 44100 Hz; 3-5, 8-9, 12-14, 17-18 (26-27) at 48000 Hz. High
// halves (2, 4, 6 samples) in passes of 26 T from the rising edge: 2-4,
// 8-10, 13-16 at 44100 Hz; 2-4, 7-9, 12-14 at 48000 Hz. Each limit in the
// middle of the free counts between two classes.
constexpr EscurridoSpeed kCode10At44100 = {6, 12, {7, 12, 17, 25}};
constexpr EscurridoSpeed kCode10At48000 = {6, 11, {7, 11, 16, 22}};

}  // namespace

void TuneEscurridoAlt(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::escurrido_alt;
    const EscurridoSpeed& s = tuning.sampleRate == 48000 ? kCode10At48000 : kCode10At44100;
    b.RoutineByte(b.RoutineByteAt(r::tune_h1)) = s.h1;
    b.RoutineByte(b.RoutineByteAt(r::tune_h2)) = s.h2;
    TableLayout t;
    t.base = r::esc_table;
    t.end = r::esc_table + r::TABLE_SIZE;
    t.values = {1, 2, 3, 0};
    FillTable(b, t, s.low);
}

}  // namespace vemo
