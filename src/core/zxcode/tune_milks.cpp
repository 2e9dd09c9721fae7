// Milks tuning: the table that turns a cycle's count into its symbol, and
// the count starts of header and data cycles.
//
// The routine counts passes of 32 T from falling edge to falling edge, and
// every path back into its loop is made up to whole passes and keeps the
// loop in step with the ULA's contention, so a cycle of n samples counts
// n * (T a sample) / 32 less a fixed offset, give or take the edge's phase
// (one pass).
// The table holds a region per kind of cycle: the header's (symbol s is
// 2s + 4 samples) and, where the data's lengths differ, the data's, each
// classed at the midpoints between its symbols' lengths and reaching one
// sample past its shortest and longest cycle.
#include <algorithm>
#include <cmath>

#include "rutinas_gen.h"
#include "zxcode/routines.h"
#include "zxwav/zxwav.h"

namespace vemo {

namespace {

constexpr double kPassT = 32.0;

// Passes a cycle counts fewer than its length in passes, measured at 3.5
// samples per bit (the routine run straight on the contended 48K, 12 phases,
// data stored at 24000 and at 32768): 4-, 6-, 8- and 10-sample cycles count
// 7-8, 12-13, 17-18, 22-23 at 44100 Hz and 7-8, 11-12, 16-17, 20-21 at 48000
// Hz, header and data alike, whether a byte was stored before them or not.
// The offsets put each class limit in the middle of the free counts between
// two lengths.
double CountOffset(int sampleRate) { return sampleRate == 48000 ? 1.95 : 2.35; }

struct Region {
    std::array<int, 4> length{};  // samples of symbol s's whole cycle
    int lo = 0, hi = 0;           // the lengths the region reaches
};

Region HeaderRegion() {
    Region r;
    for (int s = 0; s < 4; ++s) r.length[static_cast<size_t>(s)] = 2 * s + 4;
    r.lo = 3;
    r.hi = 11;
    return r;
}

Region DataRegion(int code) {
    Region r;
    for (int s = 0; s < 4; ++s) {
        const auto [low, high] = MilksDataCycle(code, s);
        r.length[static_cast<size_t>(s)] = low + high;
    }
    r.lo = *std::min_element(r.length.begin(), r.length.end()) - 1;
    r.hi = *std::max_element(r.length.begin(), r.length.end()) + 1;
    return r;
}

// The symbol of a cycle of n samples: the one whose length is nearest.
int SymbolOf(const Region& r, double n) {
    int best = 0;
    for (int s = 1; s < 4; ++s)
        if (std::abs(r.length[static_cast<size_t>(s)] - n) < std::abs(r.length[static_cast<size_t>(best)] - n))
            best = s;
    return best;
}

}  // namespace

MilksTuning MilksTuningFor(int code, int sampleRate) {
    namespace m = rutinas::milks;
    const double perSample = 3500000.0 / sampleRate / kPassT;  // passes a sample
    const double offset = CountOffset(sampleRate);
    auto count = [&](double n) { return n * perSample - offset; };
    MilksTuning t;
    t.table.fill(0xFC);
    const Region header = HeaderRegion();
    const Region data = DataRegion(code);
    const bool shared = data.length == header.length;
    // Table index = start - table + count; the data's region first.
    int next = 0;
    auto place = [&](const Region& r) {
        const int start = next - static_cast<int>(std::floor(count(r.lo)));
        const int end = start + static_cast<int>(std::ceil(count(r.hi)));
        for (int i = next; i < end && i < m::TABLE_SIZE; ++i)
            t.table[static_cast<size_t>(i)] =
                static_cast<uint8_t>(0xFC | SymbolOf(r, (i - start + offset) / perSample));
        next = end;
        return static_cast<uint8_t>((m::tune_table + start) & 0xFF);
    };
    t.startData = shared ? 0 : place(data);
    t.startHeader = place(header);
    if (shared) t.startData = t.startHeader;
    t.used = next;
    return t;
}

void TuneMilks(RoutineBuffer& b, const Tuning& tuning) {
    namespace m = rutinas::milks;
    const MilksTuning t = MilksTuningFor(tuning.code, tuning.sampleRate);
    b.RoutineByte(*b.TunePosA) = t.startHeader;
    b.RoutineByte(*b.TunePosB) = t.startData;
    for (int i = 0; i < m::TABLE_SIZE; ++i)
        b.RoutineByte(b.RoutineByteAt(static_cast<uint16_t>(m::tune_table + i))) = t.table[static_cast<size_t>(i)];
}

// MilksAlt times the high half alone: R restarted at the rising edge, read
// at the falling one. Its wait passes take 24 T and R moves by 5 a pass; the
// first pass's read comes 48 T after the read that saw the rise, so a
// reading after n passes stands for a high half of about (n + 1) passes
// (the two edges' latencies, a pass each at most, cancel on average).
// High halves of 1 to 5 samples: 2, 3, 4 samples are symbols 0, 1, 2; 5
// samples (the header's) and 1 sample (the data's at 2.25 samples per bit)
// symbol 3. The limits lie halfway between two lengths.
double MilksAltSamplesOf(int reading, int sampleRate) {
    namespace m = rutinas::milks_alt;
    const int n = (reading - m::RESTART - m::FIRST_READING) / 5 + 1;
    // A sample in T-states, between the 48K's clock and the 128K's.
    const double sampleT = 3523500.0 / sampleRate;
    return (n + 1) * 24.0 / sampleT;
}

void TuneMilksAlt(RoutineBuffer& b, const Tuning& tuning) {
    namespace m = rutinas::milks_alt;
    static constexpr uint8_t kSymbolOfLength[6] = {3, 3, 0, 1, 2, 3};  // 0 to 5 samples
    for (int reading = m::RESTART; reading < m::RESTART + 128; ++reading) {
        const double samples = MilksAltSamplesOf(reading, tuning.sampleRate);
        const int length = std::clamp(static_cast<int>(std::lround(samples)), 0, 5);
        b.RoutineByte(b.RoutineByteAt(static_cast<uint16_t>(m::tune_table + reading - m::RESTART))) =
            static_cast<uint8_t>(0xFC | kSymbolOfLength[length]);
    }
}

}  // namespace vemo

namespace vemo {

namespace {

// The first reading of the class above `samples`, for readings that grow by
// 3 a pass of `pass` T-states from k at w T-states (see milks_paged.asm).
uint8_t FirstReadingAbove(double samples, double sampleT, int k, int w, double pass) {
    const double reading = k + 3.0 * (samples * sampleT - w) / pass;
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::ceil(reading)), 0, 0x80));
}

}  // namespace

// MilksPaged times every cycle whole (falling edge to falling edge). Each
// class limit lies halfway between two lengths: the data's sorted lengths
// (symbol 3, the shortest, then 0, 1, 2), the header's 4, 6, 8, 10 samples.
// Both counts are measured ones, not the bare instruction times:
// - The header's wait (IN F,(C) / JP cc, 22 T) is not a whole number of the
//   ULA's 8 T steps, so on the screen's lines its port read waits and the
//   pass grows to 24 T. A pass of 23 T puts the limits between the readings
//   of a frame's border and of its screen. Counted at 22 T, the limit
//   between 8 and 10 samples sat at the top of the 10-sample readings, and
//   at 48000 Hz a signal 2 % fast failed its header (report R).
// - The data's wait (16 T) is two of those steps, but the two port reads of
//   each cycle's code still wait on the screen's lines: the readings sit
//   about one below the bare count, 4 T of work more on average. With that,
//   the window of speed error is centred: at 48000 Hz, 1.75 samples per bit
//   loads from 4 % slow to 4 % fast on the 48K and the 128K.
void TuneMilksPaged(RoutineBuffer& b, const Tuning& tuning) {
    namespace m = rutinas::milks_paged;
    constexpr double kHeaderPass = 23.0;  // T-states a header wait's pass takes on average
    constexpr int kDataContention = 4;    // T-states the port reads of a data cycle wait on average
    // A sample in T-states, between the 48K's clock and the 128K's.
    const double sampleT = 3523500.0 / tuning.sampleRate;
    std::array<int, 4> length{};
    for (int s = 0; s < 4; ++s) {
        const auto [low, high] = MilksDataCycle(tuning.code, s);
        length[static_cast<size_t>(s)] = low + high;
    }
    const double limits[3] = {(length[3] + length[0]) / 2.0, (length[0] + length[1]) / 2.0,
                              (length[1] + length[2]) / 2.0};
    auto put = [&](int table, int i, uint8_t v) {
        b.RoutineByte(b.RoutineByteAt(static_cast<uint16_t>(m::tune_tables + 9 * table + 1 + 2 * i))) = v;
    };
    for (int i = 0; i < 3; ++i)
        put(0, i, FirstReadingAbove(5.0 + 2 * i, sampleT, m::K_HDR, m::W_HDR, kHeaderPass));
    const int k[4] = {m::K_0, m::K_1, m::K_2, m::K_3};
    const int w[4] = {m::W_0, m::W_1, m::W_2, m::W_3};
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 3; ++i)
            put(1 + p, i, FirstReadingAbove(limits[i], sampleT, k[p], w[p] + kDataContention, 16.0));
}

}  // namespace vemo
