// Speed tuning of the Escurrido routines. For 2.5 samples per bit
// (EscurridoAlt): the two limits of the high half's count and the table of
// the low half's count, per sample rate. At 2.25 samples per bit the high halves that count zeros
// are 2, 3 and 4 samples: one sample (73 T at 48000 Hz) is less than a
// counting pass and the edge's own uncertainty together, and the counts of
// neighbouring classes meet (3-sample halves count 4-6 where 2-sample ones
// count 2-4), so that speed is not built.
#include <algorithm>
#include <vector>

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

// 1.5 samples per bit is not read by this routine (EscurridoFast reads it,
// below), nor is 1.33 (EscurridoPaged). At 1.5 the low halves are 1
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
// too: EscurridoPaged reads it (below).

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

namespace {

// EscurridoFast (1.5 samples per bit) reads R at both edges. Its limits are
// offsets from a half's first reading (the reading after no wait pass); R
// moves by 3 a pass, so only offsets 0, 3, 6, ... occur. Low half: classes
// of 1, 2, 3, 4 samples (symbols 1, 2, 3, 0), then the end. High half: no
// zero below h1, one below h2, two from h2 on.

// Offsets read per half length (TuningWindows.DISABLED_EscurridoFastCountsPer-
// HalfLength: 6 phases, data at 32768 and 24000, both polarities), the same
// on the 48K and the 128K unless shown as 48K / 128K:
//   44100 Hz  low 1, 2, 3, 4 samples (the end mark's 6): 0-3, 9-15, 21-27,
//             30-36 (51-57); high 2, 3, 4: 0-6 / 3-6, 12-18, 21-27 / 24-30
//   48000 Hz  low: 0-3, 9-12, 18-24, 27-33 (48-54); high: 0-6, 9-15,
//             18-24 / 21-24
// Neighbouring classes are a pass apart or less (a sample is 3.3 passes of
// 22 T at 48000 Hz, 3.6 at 44100 Hz, and each class spreads over two), so a
// limit has one place and its margin is in time: the free offset between
// two classes (6 at 44100 Hz: 1-sample low halves read it 4 % slow; 15 at
// 48000 Hz: 2-sample ones 3 % slow) goes to the class that reaches it first
// when the signal is played off speed (measured with VEMO_SPEED_PPM).
constexpr EscurridoSpeed kCode6At44100 = {10, 20, {9, 18, 29, 45}};
constexpr EscurridoSpeed kCode6At48000 = {8, 17, {6, 18, 26, 42}};

}  // namespace

void TuneEscurridoFast(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::escurrido_fast;
    const EscurridoSpeed& s = tuning.sampleRate == 48000 ? kCode6At48000 : kCode6At44100;
    auto byteAt = [&](int address) -> uint8_t& { return b.RoutineByte(b.RoutineByteAt(static_cast<uint16_t>(address))); };
    // Symbol table: the entry of each reading holds the symbol for place 3
    // (or the end), the entry after it the symbol for place 1.
    static constexpr uint8_t kSymbol[4] = {1, 2, 3, 0};
    // R's seven bits wrap after $7F: the table is the page's first half.
    static_assert(r::LOW_RESTART < 0x80 && (r::SYMBOLS & 0xFF) == 0);
    for (int k = 0; r::LOW_FIRST + k + 1 < 0x80; k += 3) {
        int cls = 0;
        while (cls < 4 && k >= s.low[static_cast<size_t>(cls)]) ++cls;
        const int at = r::SYMBOLS + r::LOW_FIRST + k;
        byteAt(at) = cls < 4 ? kSymbol[cls] : 0x80;
        byteAt(at + 1) = cls < 4 ? static_cast<uint8_t>(kSymbol[cls] << 4) : 0x80;
    }
    // Zeros regions: the handler for each (symbols in the byte, zeros).
    const uint8_t handler[4][3] = {
        {static_cast<uint8_t>(r::w0), static_cast<uint8_t>(r::w1), static_cast<uint8_t>(r::w2)},
        {static_cast<uint8_t>(r::o1), static_cast<uint8_t>(r::o2), static_cast<uint8_t>(r::o3)},
        {static_cast<uint8_t>(r::o2), static_cast<uint8_t>(r::o3), static_cast<uint8_t>(r::n0)},
        {static_cast<uint8_t>(r::o3), static_cast<uint8_t>(r::n0), static_cast<uint8_t>(r::n1)},
    };
    const int regions[4] = {r::REGION_0, r::REGION_1, r::REGION_2, r::REGION_3};
    for (int p = 0; p < 4; ++p)
        for (int n = 0; n < r::REGION_SPAN; ++n) {
            const int k = 3 * n;
            const int z = k < s.h1 ? 0 : k < s.h2 ? 1 : 2;
            byteAt(r::ZEROS + regions[p] + k) = handler[p][z];
        }
}

namespace {

// EscurridoPaged (1.33 samples per bit). Each rising edge's code (one per
// position q in the byte) restarts R and, T-states and fetches later, waits
// for the falling edge; its time from the IN that saw the rise to the next
// IN (w) and its fetches from the restart to that IN (f) place every
// reading in time. The falling edge's code takes 36 T from its IN to the
// next; a wait pass is 16 T and 3 fetches. The rising edge of the start
// cycle restarts R as q 0 does.
struct PagedEdge {
    int w, f;
};
constexpr PagedEdge kPagedEdge[6] = {{63, 3}, {81, 6}, {67, 4}, {91, 8}, {92, 9}, {92, 9}};
constexpr int kPagedFall = 36;
constexpr int kPagedPass = 16;
// Readings come this much later than the code's own T-states say: the IN
// of port $FE waits for the ULA during the screen. Set by playing a game's
// signal off speed (check --speed-ppm, steps of 0.5 %) until the window
// that loads was near its middle: with 6, at 44100 Hz -3.5 to +4.5 % on the
// 48K, -2 to +4 % on the 128K; at 48000 Hz -3.5 to +3.5 % on the 48K, -2.5
// to +2.5 % on the 128K; both polarities. With none, +2 % was the limit.
constexpr double kPagedLate = 6;

}  // namespace

void TuneEscurridoPaged(RoutineBuffer& b, const Tuning& tuning) {
    namespace r = rutinas::escurrido_paged;
    const double sample = 3500000.0 / tuning.sampleRate;
    const int restart[4] = {r::S_0, r::S_1, r::S_2, r::S_3};
    const int spill[6] = {r::SPILL_Q0, r::SPILL_Q1, r::SPILL_Q2, r::SPILL_Q3, r::SPILL_Q4, r::SPILL_Q5};
    static constexpr int kShift[6] = {6, 4, 2, 0, 6, 4};
    static constexpr uint8_t kSymbol[4] = {1, 2, 3, 0};  // low halves of 1..4 samples

    std::vector<uint8_t> runs;
    // One region: its entries from `first` on, every third up to $7F (R's
    // seven bits), as runs of equal values.
    auto region = [&](int page, int first, auto valueAt) {
        runs.push_back(static_cast<uint8_t>(page));
        runs.push_back(static_cast<uint8_t>(first));
        for (int at = first; at < 0x80;) {
            const uint8_t v = valueAt(at);
            int n = 0;
            while (at < 0x80 && valueAt(at) == v) {
                ++n;
                at += 3;
            }
            runs.push_back(static_cast<uint8_t>(n));
            runs.push_back(v);
        }
        runs.push_back(0);
    };
    // The codes that restart R for place p (the next symbol's place): q with
    // (q + 1) mod 4 == p. A reading's time is the mean over them (they agree
    // within a few T-states: the restart values are chosen so).
    auto sourcesOf = [](int p) {
        std::vector<int> qs;
        for (int q = 0; q < 6; ++q)
            if ((q + 1) % 4 == p) qs.push_back(q);
        return qs;
    };
    // Falling edge in place p's region: the rising edge's page for place + zeros.
    for (int p = 0; p < 4; ++p) {
        const std::vector<int> qs = sourcesOf(p);
        int first = 0x80;
        for (int q : qs) first = std::min(first, restart[p] + kPagedEdge[q].f + 5);
        auto highTime = [&](int at) {
            double t = 0;
            for (int q : qs)
                t += kPagedEdge[q].w + kPagedPass * (at - (restart[p] + kPagedEdge[q].f + 5)) / 3.0;
            return t / static_cast<double>(qs.size()) + kPagedLate;
        };
        const int page = p < 3 ? r::PAGE_FA : r::PAGE_FB;
        while (p == 3 && first < r::SPILL_FB) first += 3;  // F_A's copy at $FF runs on into F_B
        region(page, first, [&](int at) {
            const double t = highTime(at);
            const int zeros = t < 1.5 * sample ? 0 : t < 2.5 * sample ? 1 : 2;
            return static_cast<uint8_t>(r::PAGE_Q0 + p + zeros);
        });
    }
    // Rising edge in page q, region of place p (zeros = q - p): the symbol
    // of the low half, whose length is the whole cycle's less the high half's.
    for (int q = 0; q < 6; ++q)
        for (int p = 0; p < 4; ++p) {
            const int zeros = q - p;
            if (zeros < 0 || zeros > 2) continue;
            const std::vector<int> qs = sourcesOf(p);
            int first = 0x80;
            for (int s : qs) first = std::min(first, restart[p] + kPagedEdge[s].f + 12);
            while (first < spill[q]) first += 3;
            auto cycleTime = [&](int at) {
                double t = 0;
                for (int s : qs)
                    t += kPagedEdge[s].w + kPagedFall +
                         kPagedPass * (at - (restart[p] + kPagedEdge[s].f + 12)) / 3.0;
                return t / static_cast<double>(qs.size()) + kPagedLate;
            };
            region(r::PAGE_Q0 + q, first, [&](int at) {
                const double low = cycleTime(at) / sample - (zeros + 1);
                if (q == 1 && low >= 5.0) return static_cast<uint8_t>(0x80);  // the end mark's 6 samples
                const int cls = low < 1.5 ? 0 : low < 2.5 ? 1 : low < 3.5 ? 2 : 3;
                return static_cast<uint8_t>(kSymbol[cls] << kShift[q]);
            });
        }
    runs.push_back(0);
    // The room for them is sized for both rates (the loading tests load both):
    // should it ever fall short, no page is built and nothing loads.
    if (static_cast<int>(runs.size()) > r::TUNE_RUNS_SIZE) runs.assign(1, 0);
    for (size_t i = 0; i < runs.size(); ++i)
        b.RoutineByte(b.RoutineByteAt(static_cast<uint16_t>(r::tune_runs + i))) = runs[i];
}

}  // namespace vemo
