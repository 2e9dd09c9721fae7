// Fi Quadruple tuning. The main template: the addend whose carry with the
// whole cycle's R count is the first bit (a long cycle), and the split of
// $80 + high - low below which the second bit is 1 (the low half the longer).
// FiQuadAlt (2.75 samples per bit and below): its table of low- and high-half
// classes and the symbols of its fixed classes.
#include "zxcode/routines.h"

#include <functional>
#include <vector>

#include "rutinas_gen.h"

namespace vemo {

// Measured on the emulated 48K with contention, the routine run straight at
// three signal phases for every pair of values (a two-byte grid):
//   code 14: addend 47..60 at 44100 Hz, 56..66 at 48000 Hz; split 110..139
//   code 12: addend 59..70 at 44100 Hz, 65..73 at 48000 Hz; split 120..130
// The middle of each window is used. Codes 10 and 8 load with two addends at
// most at 48000 Hz, 11 and 9 not at 48000 Hz: FiQuadAlt reads those speeds.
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

// FiQuadAlt times the low half after every falling edge: 1, 2, 3 or 4
// samples. At each speed a length names one symbol, or two whose high
// halves differ (the ambiguous class, whose high half is timed too), or,
// past the longest, the end. Per speed (symbols 0..3 are the cycles (a, b),
// (b, a), (c, d), (d, c)):
//   code 11 (2,3)(3,2)(2,4)(4,2): 2 -> 0 or 2 (high 3 or 4), 3 -> 1, 4 -> 3
//   code 10 (1,3)(3,1)(2,4)(4,2): 1 -> 0, 2 -> 2, 3 -> 1, 4 -> 3
//   code 9  (1,3)(3,1)(2,3)(3,2): 1 -> 0, 2 -> 2, 3 -> 1 or 3 (high 1 or 2)
//   code 8  (1,2)(2,1)(2,3)(3,2): 1 -> 0, 2 -> 1 or 2 (high 1 or 3), 3 -> 3
//   code 7  (1,2)(2,1)(1,3)(3,1): 1 -> 0 or 2 (high 2 or 3), 2 -> 1, 3 -> 3
// At code 10 the 4-sample class goes through the ambiguous class's falling
// edge with one symbol for every high half (the routine has three other
// symbol classes).
namespace {

constexpr int kEnd = -2, kAmb = -1;

struct FiQuadAltScheme {
    std::array<int, 4> byLength;  // symbol, kAmb or kEnd per low half of 1..4 samples
    int shortSym, longSym;        // the ambiguous class's symbols
};

FiQuadAltScheme SchemeFor(int code) {
    switch (code) {
        case 11: return {{kAmb, kAmb, 1, 3}, 0, 2};
        case 9: return {{0, 2, kAmb, kEnd}, 1, 3};
        case 8: return {{0, kAmb, 3, kEnd}, 1, 2};
        case 7: return {{kAmb, 1, 3, kEnd}, 0, 2};
        default: return {{0, 2, 1, kAmb}, 3, 3};
    }
}

}  // namespace

bool FiQuadAltReads(int code) { return code >= 7 && code <= 11; }

// Measured (TuningWindows.DISABLED_FiQuadAltCounts: contended 48K, both
// polarities, data in both kinds of memory, six phases, the signal as
// written, 2 % fast, 1.35 % slow (a 128K's clock) and 2 % slow, codes 7 to
// 11), passes per low half of 1, 2, 3, 4 and 8 samples, after a falling edge
// that merges (its first look 88 T after the read that saw it) and after one
// that stores (112 T); the ambiguous class's falling edge times as the
// others:
//   48000 Hz merge  0, 2-3, 5-6, 8-9, 20-22   store  0, 1-2, 4-5, 7-8
//   44100 Hz merge  0, 2-4, 6-7, 9-10, 22-24  store  0, 1-3, 5-6, 8-9
// Each class begins at the free count below it where there is one, else
// right above the shorter length's last count; where a one-sample half
// reads 0 and a two-sample one 1, the room is in time (the first look comes
// after the one-sample half's end and before the two-sample one's). The end
// begins well above the longest symbol.
// The ambiguous class's high half, passes after the rise, per length in
// samples:
//   code 11 (3 / 4): 48000 Hz 5-7 / 8-10;  44100 Hz 6-8 / 9-11
//   code 9  (1 / 2): 48000 Hz 0-1 / 2-4;   44100 Hz 0-1 / 3-4
//   code 8  (1 / 3): 48000 Hz 0-1 / 5-7;   44100 Hz 0-1 / 6-8
//   code 7  (2 / 3): 48000 Hz 1-3 / 4-6;   44100 Hz 2-4 / 5-7
// (at code 7 the class is the one-sample low half, whose rise is seen at the
// falling edge's first look, so the count carries that edge's timing too).
FiQuadAltTuning FiQuadAltTuningFor(int code, int sampleRate) {
    FiQuadAltTuning t;
    const bool r48 = sampleRate == 48000;
    using Limits = std::array<uint8_t, 4>;
    t.firstPass = r48 ? Limits{1, 4, 7, 13} : Limits{1, 5, 8, 14};
    t.firstPassAfterStore = r48 ? Limits{1, 3, 6, 12} : Limits{1, 4, 7, 14};
    switch (code) {
        case 11: t.highLong = r48 ? 8 : 9; break;
        case 9: t.highLong = 2; break;
        case 8: t.highLong = 4; break;
        case 7: t.highLong = r48 ? 4 : 5; break;
        default: t.highLong = 8; break;  // one symbol either way
    }
    return t;
}

void FillFiQuadAlt(RoutineBuffer& b, int code, const FiQuadAltTuning& t) {
    namespace r = rutinas::fi_quad_alt;
    const FiQuadAltScheme scheme = SchemeFor(code);
    // The symbol classes: the fixed symbols take the waits A, B, C in order.
    const uint8_t fixedWaits[] = {r::CLASS_A, r::CLASS_B, r::CLASS_C};
    const uint16_t symPos[][2] = {{r::tune_sym_a, r::tune_sym_a_full},
                                  {r::tune_sym_b, r::tune_sym_b_full},
                                  {r::tune_sym_c, r::tune_sym_c_full}};
    std::array<uint8_t, 5> classOfLength{};  // per length 1..4, then the end
    size_t fixed = 0;
    for (size_t len = 0; len < 4; ++len) {
        const int s = scheme.byLength[len];
        if (s == kEnd) {
            classOfLength[len] = r::CLASS_END;
        } else if (s == kAmb) {
            classOfLength[len] = r::CLASS_AMB;
        } else {
            classOfLength[len] = fixedWaits[fixed];
            for (uint16_t pos : symPos[fixed])
                b.RoutineByte(b.RoutineByteAt(pos)) = static_cast<uint8_t>(0xFC | s);
            ++fixed;
        }
    }
    classOfLength[4] = r::CLASS_END;
    auto lowClass = [&](int n, const std::array<uint8_t, 4>& first) {
        size_t len = 0;
        while (len < first.size() && n >= first[len]) ++len;
        return classOfLength[len];
    };
    // Three runs of the cycle i -> i + 5 (mod 128), one per kind of reading,
    // each from its base for as many passes as it has entries before the
    // next run begins.
    const int size = r::tune_table_end - r::tune_table;
    const int base = b.RoutineByteAt(r::tune_table);
    struct Run {
        int start;
        std::function<uint8_t(int)> entry;
    };
    const Run runs[] = {
        {r::BASE_MERGE, [&](int n) { return static_cast<uint8_t>(lowClass(n, t.firstPass) ^ r::WAIT_RISE); }},
        {r::BASE_STORE,
         [&](int n) { return static_cast<uint8_t>(lowClass(n, t.firstPassAfterStore) ^ r::WAIT_RISE); }},
        {r::BASE_HIGH,
         [&](int n) {
             return static_cast<uint8_t>(0xFC | (n < t.highLong ? scheme.shortSym : scheme.longSym));
         }},
    };
    std::vector<int> owner(static_cast<size_t>(size), -1);
    for (size_t k = 0; k < std::size(runs); ++k)
        owner[static_cast<size_t>(runs[k].start % size)] = static_cast<int>(k);
    for (size_t k = 0; k < std::size(runs); ++k) {
        int i = runs[k].start % size, n = 0;
        do {
            b.RoutineByte(base + i) = runs[k].entry(n);
            i = (i + 5) % size;
            ++n;
        } while (owner[static_cast<size_t>(i)] < 0);
    }
}

void TuneFiQuadAlt(RoutineBuffer& b, const Tuning& tuning) {
    FillFiQuadAlt(b, tuning.code, FiQuadAltTuningFor(tuning.code, tuning.sampleRate));
}

}  // namespace vemo
