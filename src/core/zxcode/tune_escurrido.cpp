// Speed tuning of the Escurrido routines. For 2.5 samples per bit
// (EscurridoAlt): the two limits of the high half's count and the table of
// the low half's count, per sample rate. At 2.25 samples per bit the high halves that count zeros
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

namespace {

// The main template (2 samples per bit) reads R at each edge: the low
// half's count indexes the symbol table, the high half's the zeros table,
// both one entry per value of R (three a pass). Its limits are values of R.
//
// Values of R read per half length, on the emulated 48K with contention, 6
// phases, data stored at 32768 and at 24000 (contended), both polarities
// (TuningWindows.DISABLED_EscurridoCountsPerHalfLength). Low halves of 2, 3,
// 4, 5 samples (the end mark's 7): 23-29, 38-44, 53-56, 68-71 (98-101) at
// 44100 Hz; 20-26, 35-38, 47-53, 62-65 (89-92) at 48000 Hz. High halves of
// 2, 3, 4 samples: 134-139, 149-153, 164-168 at 44100 Hz; 131-137, 144-150,
// 158-164 at 48000 Hz. A pass is three values; each limit in the middle of
// the free values between two classes, which leaves a pass either way.
constexpr EscurridoSpeed kCode8At44100 = {144, 159, {34, 49, 62, 85}};
constexpr EscurridoSpeed kCode8At48000 = {141, 154, {31, 43, 58, 77}};

// 1.5 and 1.33 samples per bit are not built. At 1.5 the low halves are 1
// to 4 samples: a cycle can be 1 + 2 samples (219 T at 48000 Hz, 238 T at
// 44100 Hz), while this routine's two edges take 180 to 236 T of work
// (falling edge 78-134 T with its zeros and store, rising edge 102-112 T)
// plus up to 16 T before the poll sees an edge. Such a cycle ends before
// its work does after a high half with two zeros, or with one and a byte
// completed (48000 Hz), or with two and a byte completed (44100 Hz); the
// next halves are then read late, misread or missed. Tried with these
// tables' limits moved one sample down: no run of the count measurement
// loads at either rate (the routine ends early or runs away), nor does a
// load played 12 % slow, where the work fits: a 1-sample low half ends
// during the falling edge's work, its rise is seen up to about 60 T late
// and the next high half is timed that much short; the rise itself reads
// 11-20, the length of the path the fall took, where a 2-sample low half
// reads from 23 (44100 Hz) or 20 (48000 Hz). 1.33 has 1-sample high halves
// too.

}  // namespace

void TuneEscurrido(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::escurrido;
    const EscurridoSpeed& s = tuning.sampleRate == 48000 ? kCode8At48000 : kCode8At44100;
    TableLayout symbols;
    symbols.base = r::SYMBOLS & 0xFF00;
    symbols.first = r::SYMBOLS & 0xFF;
    symbols.end = r::ZEROS;
    symbols.values = {1, 2, 3, 0};
    FillTable(b, symbols, s.low);
    TableLayout zeros;
    zeros.base = r::ZEROS & 0xFF00;
    zeros.first = r::ZEROS & 0xFF;
    zeros.end = r::ZEROS_END;
    zeros.values = {static_cast<uint8_t>(r::z0), static_cast<uint8_t>(r::z1), static_cast<uint8_t>(r::z2),
                    static_cast<uint8_t>(r::z2)};
    FillTable(b, zeros, {s.h1, s.h2, 0xFF, 0xFF});
}

}  // namespace vemo
