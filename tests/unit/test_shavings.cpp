// The Shavings family's tables, symbol ranking and encoders: the table
// fillers against the positions the routines read, the classes against the
// routines' own timing, and the cycles each encoder writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "rutinas_gen.h"
#include "settings/ini.h"
#include "settings/settings.h"
#include "settings/techniques.h"
#include "zxcode/routines.h"
#include "zxcode/tables.h"
#include "zxwav/zxwav.h"

namespace vemo {
namespace {

// ---- table filling ----

// The bytes a fill changed, as address -> value.
std::map<int, uint8_t> Changes(TemplateId id, const TableLayout& layout, const Thresholds& limits) {
    RoutineBuffer plain, b;
    EXPECT_EQ(LoadTemplate(plain, TemplateOf(id)), 0);
    EXPECT_EQ(LoadTemplate(b, TemplateOf(id)), 0);
    FillTable(b, layout, limits);
    std::map<int, uint8_t> out;
    for (int r = kStubSize; r < b.RoutineLength; ++r)
        if (b.RoutineByte(r) != plain.RoutineByte(r)) out[b.AddressOf(r)] = b.RoutineByte(r);
    return out;
}

TEST(FillTable, StridesFirstIndexLimitsAndEnd) {
    TableLayout half;  // the stride of a table indexed by half of R
    half.base = 0xFF45;
    half.strideNum = 3;
    half.strideDen = 2;
    half.first = 2;
    half.end = 0xFF7C;
    half.values = {0xFC, 0xFD, 0xFE, 0xFF};
    // Indices 2..5 at $FF48, $FF49, $FF4B, $FF4C; class 0 below 3, 1 below 4, 2 below 5, 3 below 6.
    EXPECT_EQ(Changes(TemplateId::ShavingsDelta, half, {3, 4, 5, 6}),
              (std::map<int, uint8_t>{{0xFF48, 0xFC}, {0xFF49, 0xFD}, {0xFF4B, 0xFE}, {0xFF4C, 0xFF}}));
    // Nothing at or past the end, however high the last limit.
    const auto all = Changes(TemplateId::ShavingsDelta, half, {3, 4, 5, 200});
    EXPECT_LT(all.rbegin()->first, 0xFF7C);
    EXPECT_EQ(all.size(), 35u);  // indices 2..36
    // A last limit at or below the first index writes nothing.
    EXPECT_TRUE(Changes(TemplateId::ShavingsDelta, half, {1, 1, 1, 2}).empty());

    TableLayout third;  // one entry every third byte (Raudo, R itself)
    third.base = 0xFE12;
    third.first = 2;
    third.step = 3;
    third.end = 0xFE80;
    third.values = {0, 1, 2, 3};
    EXPECT_EQ(Changes(TemplateId::ShavingsRaudo, third, {5, 8, 11, 12}),
              (std::map<int, uint8_t>{{0xFE14, 0}, {0xFE17, 1}, {0xFE1A, 2}, {0xFE1D, 3}}));
}

// Every table the routines read lies where the fillers write, for every speed
// the technique table offers: each entry below the last limit holds its class's
// value, every other byte of the table keeps the end marker.
TEST(FillTable, EveryOfferedSpeedFillsItsTableByClass) {
    // DeltaAlt's table has no end marker (the end is seen at a rise): every
    // byte of it is an entry.
    struct Case {
        TemplateId id;
        Method method;
        int base, num, den, first, step;
        int marker;  // -1: none
        std::array<uint8_t, 4> values;
    } cases[] = {
        {TemplateId::ShavingsSlow, Method::ShavingsSlow, rutinas::shavings_slow::TABLE_BASE, 1, 1, 0, 1, 0x40,
         {0xFC, 0xFD, 0xFE, 0xFF}},
        {TemplateId::ShavingsDelta, Method::ShavingsDelta, rutinas::shavings_delta::TABLE_BASE, 3, 2,
         rutinas::shavings_delta::TABLE_FIRST, 1, 0x00, {0xFC, 0xFD, 0xFE, 0xFF}},
        {TemplateId::DeltaAlt, Method::ShavingsDelta, rutinas::delta_alt::TABLE_BASE, 1, 1, 0, 1, -1,
         {0xFC, 0xFD, 0xFE, 0xFF}},
        {TemplateId::ShavingsRaudo, Method::ShavingsRaudo, rutinas::shavings_raudo::TABLE_BASE, 1, 1, 2, 3, 0x80,
         {0, 1, 2, 3}},
        {TemplateId::DeltaFast, Method::ShavingsDelta, rutinas::delta_fast::TABLE_BASE, 1, 1, 2, 3, 0x80,
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const Technique& t = TechniqueOf(c.method);
        for (int k = 0; k < t.offers.count; ++k)
            for (int rate : {44100, 48000}) {
                const int code = t.offers.items[static_cast<size_t>(k)].code;
                if (SelectTemplate(static_cast<int>(c.method), code, rate) != c.id) continue;
                RoutineBuffer b;
                ASSERT_EQ(PrepareRoutine(b, static_cast<int>(c.method), code, rate), 0);
                const TemplateImage& img = b.Image();
                const int from = *img.Symbol("tune_table"), to = *img.Symbol("tune_table_end");
                // Walk the indices: classes must rise 0, 1, 2, 3 and stop at the marker.
                int cls = 0;
                std::vector<bool> entry(65536, false);
                for (int i = c.first;; i += c.step) {
                    const int a = c.base + i * c.num / c.den;
                    if (a >= to) break;
                    entry[static_cast<size_t>(a)] = true;
                    const uint8_t v = b.RoutineByte(b.RoutineByteAt(static_cast<uint16_t>(a)));
                    if (a < from) continue;  // below the labelled table: never filled
                    if (v == c.marker) break;  // the end; or the table's end is (R wraps past it)
                    if (c.marker < 0 && v != 0xFF && (v & 0xFC) != 0xFC) break;
                    while (cls < 4 && v != c.values[static_cast<size_t>(cls)]) ++cls;
                    ASSERT_LT(cls, 4) << t.listName << " code " << code << " rate " << rate << " index " << i;
                }
                EXPECT_EQ(cls, 3) << t.listName << " code " << code << " rate " << rate << ": four classes";
                for (int a = from; a < to; ++a) {
                    if (!entry[static_cast<size_t>(a)]) {
                        EXPECT_EQ(b.RoutineByte(b.RoutineByteAt(static_cast<uint16_t>(a))), c.marker)
                            << t.listName << " code " << code << ": a byte between the entries";
                    }
                }
            }
    }
}

// The routines' timing, as their sources state it: the count or index a
// cycle of T T-states reaches without contention.
double IndexOf(Method m, TemplateId id, int code, int rate, double t) {
    switch (m) {
        case Method::ShavingsSlow: {
            const bool incL = rate == 48000 && (code == 7 || code == 10);
            RoutineBuffer b;
            PrepareRoutine(b, static_cast<int>(m), code, rate);
            const int start = b.RoutineByte(*b.TunePosA);
            return (t - 74) / (incL ? 26 : 28) + start - 0x80;
        }
        case Method::ShavingsDelta:
            if (id == TemplateId::DeltaAlt) {
                // Passes of 24 T after 126 T and the fall's delay; 5 fetches a pass.
                const bool r48 = rate == 48000;
                const double k = std::round((t - 126 - (r48 ? 10 : 7)) / 24);
                return std::floor((18 + (r48 ? 2 : 1) + 5 * k) / 2);
            }
            if (id == TemplateId::DeltaFast) return 3 * (t - 98) / 16;
            return (t - 98) / 22;
        default: return 3 * (t - (id == TemplateId::RaudoAlt ? 98 : 106)) / 16;
    }
}

// The encoder's symbol cycles read by the routine's timing fall in their own
// classes: a wrong length, limit or table order shows here.
TEST(FillTable, EachSymbolsCycleReadsItsOwnSymbol) {
    for (Method m : {Method::ShavingsSlow, Method::ShavingsDelta, Method::ShavingsRaudo}) {
        const Technique& t = TechniqueOf(m);
        for (int k = 0; k < t.offers.count; ++k)
            for (int rate : {44100, 48000}) {
                const int code = t.offers.items[static_cast<size_t>(k)].code;
                const TemplateId id = SelectTemplate(static_cast<int>(m), code, rate);
                RoutineBuffer b;
                ASSERT_EQ(PrepareRoutine(b, static_cast<int>(m), code, rate), 0);
                const TemplateImage& img = b.Image();
                const int base = *img.Symbol("TABLE_BASE");
                for (int s = 0; s < 4; ++s) {
                    int samples = 0;
                    if (m == Method::ShavingsSlow) samples = ShavingsSlowLengths(code)[static_cast<size_t>(s)];
                    if (m == Method::ShavingsRaudo) samples = ShavingsRaudoLengths(code)[static_cast<size_t>(s)];
                    if (m == Method::ShavingsDelta) {
                        const auto c = ShavingsDeltaCycles(code, {1, 2, 3, 4})[static_cast<size_t>(s)];
                        samples = c.first + c.second;
                    }
                    const double x = IndexOf(m, id, code, rate, samples * 3500000.0 / rate);
                    // The entry of the nearest index the routine can reach.
                    int i = static_cast<int>(x + 0.5);
                    const bool third = m == Method::ShavingsRaudo || id == TemplateId::DeltaFast;
                    if (third) i = 2 + 3 * static_cast<int>((x - 2) / 3 + 0.5);
                    const int a = id == TemplateId::ShavingsDelta ? base + 3 * i / 2 : base + i;
                    const uint8_t v = b.RoutineByte(b.RoutineByteAt(static_cast<uint16_t>(a)));
                    EXPECT_EQ(v & 3, s) << t.listName << " code " << code << " rate " << rate << " symbol " << s
                                        << " index " << x;
                    if (!third) {
                        EXPECT_EQ(v & 0xFC, 0xFC);
                    }
                }
            }
    }
}

// ---- symbol ranking ----

TEST(RankSymbols, StatisticsOrderTheSymbolsByFallingCount) {
    // 0xFF: four 3s; 0x55: four 1s; 0xAA: four 2s.
    struct Case {
        std::vector<uint8_t> bytes;
        std::array<uint8_t, 4> symbolOfRank, order;
    } cases[] = {
        {{}, {0, 1, 2, 3}, {1, 2, 3, 4}},                              // no statistics: as they come
        {{0xFF, 0xFF, 0x55}, {3, 1, 2, 0}, {4, 2, 3, 1}},              // 3 most, then 1
        {{0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x00}, {2, 1, 0, 3}, {3, 2, 1, 4}},
        {{0x1B}, {0, 1, 2, 3}, {1, 2, 3, 4}},                          // one of each: no swap
        // Counts 1, 1, 2, 0: the exchange sort swaps 0 with 2, which puts the
        // two equal counts in the other order: 2, 1, 0, 3.
        {{0x1A}, {2, 1, 0, 3}, {3, 2, 1, 4}},
    };
    for (const auto& c : cases) {
        SymbolCounts counts{};
        CountSymbols(counts, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        const SymbolRanking r = RankSymbols(counts);
        EXPECT_EQ(r.SymbolOfRank, c.symbolOfRank) << c.bytes.size() << " bytes";
        EXPECT_EQ(r.Order, c.order) << c.bytes.size() << " bytes";
        for (int k = 0; k < 4; ++k) EXPECT_EQ(r.Order[r.SymbolOfRank[static_cast<size_t>(k)]], k + 1);
    }
}

TEST(RankSymbols, DeltaTableTakesTheRankedSymbols) {
    SymbolCounts counts{};
    const uint8_t twos[] = {0xAA, 0xAA, 0x55};
    CountSymbols(counts, twos, 3);
    const SymbolRanking r = RankSymbols(counts);  // 2, 1, 0, 3
    RoutineBuffer b;
    ASSERT_EQ(PrepareRoutine(b, static_cast<int>(Method::ShavingsDelta), 12, 44100, r), 0);
    // The shortest class (index 2 at TABLE_BASE + 3) holds the most frequent symbol.
    const int first = rutinas::shavings_delta::TABLE_BASE + 3;
    EXPECT_EQ(b.RoutineByte(b.RoutineByteAt(first)), 0xFC | 2);
    // The encoder gives symbol 2 the shortest low half.
    const auto cycles = ShavingsDeltaCycles(12, r.Order);
    EXPECT_EQ(cycles[2], (std::pair<int, int>{1, 2}));
    EXPECT_EQ(cycles[3], (std::pair<int, int>{7, 2}));
}

TEST(RankSymbols, TheSettingsKeepStatisticsOff) {
    IniFile ini;
    ini.WriteBool("Ops", "Kolmogorov", true);
    ConversionSettings s;
    LoadSettings(s, ini);
    EXPECT_FALSE(s.Kolmogorov);
}

// ---- encoders ----

ConversionSettings Square(int method, int code) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = static_cast<uint8_t>(method);
    s.Muestras = static_cast<uint8_t>(code);
    s.SampleRate = 44100;
    s.WaveForm = 0;
    s.Stereo16 = false;
    s.Final = 0;
    s.Polarity = 1;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    return s;
}

using Cyc = std::pair<int, int>;

// The cycles after the leader and sync, from an 8-bit square WAV.
std::vector<Cyc> DataCycles(ConversionSettings& s, const std::vector<uint8_t>& data, uint16_t address = 0x8000,
                            bool fullBank = false) {
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    EXPECT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    BlockEncoding enc = EncodingFor(s);
    enc.fullBank = fullBank;
    EXPECT_EQ(EncodeDataBlock(sink, enc, data.data(), address, static_cast<uint16_t>(data.size())), 0);
    sink.Close();
    std::vector<Cyc> out;
    size_t i = 44;
    while (i < wav.size()) {
        int lo = 0, hi = 0;
        while (i < wav.size() && wav[i] < 128) ++lo, ++i;
        while (i < wav.size() && wav[i] >= 128) ++hi, ++i;
        out.emplace_back(lo, hi);
    }
    EXPECT_GE(out.size(), 307u);
    out.erase(out.begin(), out.begin() + 307);  // 305 leader cycles, one more, the sync
    return out;
}

Cyc Of(int n) { return {n / 2, n - n / 2}; }

TEST(ShavingsEncoders, CyclesOfOneByteBlockPerTechnique) {
    struct Case {
        int method, code;
        std::vector<uint8_t> data;
        std::vector<Cyc> expected;
    } cases[] = {
        // Slow at code 12: start cycle 6, the checksum (1B: symbols 0 1 2 3), the data, end 10 11 12 16.
        {3, 12, {0x1B}, {Of(6), Of(3), Of(5), Of(7), Of(9), Of(3), Of(5), Of(7), Of(9), Of(10), Of(11), Of(12),
                          Of(16)}},
        // Slow at code 10: lengths 2 4 6 8.
        {3, 10, {0xE4}, {Of(6), Of(8), Of(6), Of(4), Of(2), Of(8), Of(6), Of(4), Of(2), Of(9), Of(10), Of(11),
                          Of(16)}},
        // Delta at code 12 without statistics: symbols 0..3 are (1, 2), (3, 2), (5, 2), (7, 2); no checksum.
        {4, 12, {0x1B}, {{6, 2}, {2, 2}, {2, 2}, {1, 2}, {3, 2}, {5, 2}, {7, 2}, {4, 8}, Of(12), Of(14), Of(14)}},
        // Delta at code 7: (r, 1) and the start (6, 2), (2, 2), (2, 1).
        {4, 7, {0x1B}, {{6, 2}, {2, 2}, {2, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 8}, Of(12), Of(14), Of(14)}},
        // Raudo at code 11: symbol s is cycle s + 4; start (3, 2), cycle 4; end (3, 4), 12, 12, 16.
        {5, 11, {0x1B}, {{3, 2}, Of(4), Of(4), Of(5), Of(6), Of(7), {3, 4}, Of(12), Of(12), Of(16)}},
        // Raudo at code 10: 2s + 2.
        {5, 10, {0x1B}, {{3, 2}, Of(4), Of(2), Of(4), Of(6), Of(8), {3, 4}, Of(12), Of(12), Of(16)}},
    };
    for (const Case& c : cases) {
        ConversionSettings s = Square(c.method, c.code);
        EXPECT_EQ(DataCycles(s, c.data), c.expected) << "method " << c.method << " code " << c.code;
    }
}

TEST(ShavingsEncoders, DeltaEndMarkIsSquareEvenWithASaw) {
    ConversionSettings s = Square(4, 12);
    s.WaveForm = 1;  // Saw
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    ASSERT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    const uint8_t d[1] = {0x1B};
    ASSERT_EQ(EncodeDataBlock(sink, EncodingFor(s), d, 0x8000, 1), 0);
    sink.Close();
    EXPECT_EQ(s.WaveForm, 1);  // restored
    // The last 40 samples (cycles 12, 14, 14) are full-level square: two values only.
    std::vector<uint8_t> tail(wav.end() - 40, wav.end());
    std::sort(tail.begin(), tail.end());
    tail.erase(std::unique(tail.begin(), tail.end()), tail.end());
    EXPECT_EQ(tail.size(), 2u);
}

// Symbols sent per block: the data cycles less Raudo's two start and four end cycles.
size_t RaudoSymbols(ConversionSettings& s, size_t length, uint16_t address, bool fullBank) {
    const std::vector<uint8_t> data(length, 0x1B);
    return DataCycles(s, data, address, fullBank).size() - 6;
}

TEST(ShavingsEncoders, RaudoSendsNothingOfTheRoutinesPlaceButWholeBanks) {
    ConversionSettings s = Square(5, 11);
    // A block at $8000 of $8000 bytes stops below $FDBF: $7DBF bytes.
    EXPECT_EQ(RaudoSymbols(s, 0x8000, 0x8000, false), 4u * 0x7DBF);
    // One that ends at $FDBF is sent whole.
    EXPECT_EQ(RaudoSymbols(s, 0x100, 0xFCBF, false), 4u * 0x100);
    // A whole bank of a snapshot is sent whole.
    EXPECT_EQ(RaudoSymbols(s, 0x4000, 0xC000, true), 4u * 0x4000);
    // A block that starts on the routine's fall entry carries the routine's
    // own bytes at $FEBF and $FEC0: DD E9 (JP (IX)); a bank loads under the
    // relocated routine and arrives as it is.
    auto byteAt = [](const std::vector<Cyc>& c, int from, int a) {
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const Cyc& cyc = c[static_cast<size_t>(2 + 4 * (a - from) + k)];
            v = v << 2 | (cyc.first + cyc.second - 4);
        }
        return v;
    };
    const std::vector<uint8_t> bank(0x4000, 0x00);
    const std::vector<Cyc> whole = DataCycles(s, bank, 0xC000, true);
    for (int a : {0xFEBE, 0xFEBF, 0xFEC0, 0xFEC1}) EXPECT_EQ(byteAt(whole, 0xC000, a), 0x00) << a;
    const std::vector<uint8_t> top(0x10, 0x00);
    const std::vector<Cyc> routine = DataCycles(s, top, 0xFEBE, false);
    EXPECT_EQ(byteAt(routine, 0xFEBE, 0xFEBE), 0x00);
    EXPECT_EQ(byteAt(routine, 0xFEBE, 0xFEBF), 0xDD);
    EXPECT_EQ(byteAt(routine, 0xFEBE, 0xFEC0), 0xE9);
    EXPECT_EQ(byteAt(routine, 0xFEBE, 0xFEC1), 0x00);
}

TEST(ShavingsEncoders, CodesWithoutLengthsAreWrittenAsTheTechniquesOwn) {
    // The routine is tuned for the same code: a stored code from another
    // technique still gives a tape that loads.
    for (int code : {4, 5, 6, 8, 20, 32}) {
        EXPECT_EQ(ShavingsSlowLengths(code), ShavingsSlowLengths(12)) << code;
        EXPECT_EQ(ShavingsDeltaCode(code), 11) << code;
        EXPECT_EQ(ShavingsRaudoCode(code), 11) << code;
        RoutineBuffer a, b;
        ASSERT_EQ(PrepareRoutine(a, static_cast<int>(Method::ShavingsDelta), code, 48000), 0);
        ASSERT_EQ(PrepareRoutine(b, static_cast<int>(Method::ShavingsDelta), 11, 48000), 0);
        EXPECT_EQ(a.Bytes, b.Bytes) << code;
    }
}

// ---- Escurrido ----

// Reads the symbols back from Escurrido's cycles as its routine does: a high
// half of (z + e) s samples stands for z - 1 zeros, the next low half of
// (l + d) f samples for symbol l (1..3), or 0 when l is 4. The start cycles'
// three symbols 2 come first; the end's extra symbol 3 is dropped with the
// partial byte it starts. The first byte holds the start's three symbols,
// as the routine stores it below the block.
std::vector<uint8_t> EscurridoDecode(const std::vector<Cyc>& cycles, int code) {
    const EscurridoUnits u = EscurridoUnitsOf(code);
    std::vector<int> symbols;
    for (size_t i = 0; i + 1 < cycles.size(); ++i) {
        const int z = cycles[i].second / u.s - u.e;
        const int l = cycles[i + 1].first / u.f - u.d;
        if (l > 4) break;  // the end
        for (int k = 1; k < z; ++k) symbols.push_back(0);
        symbols.push_back(l == 4 ? 0 : l);
    }
    if (symbols.size() < 3) return {};
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(symbols[0] << 4 | symbols[1] << 2 | symbols[2])};
    for (size_t k = 3; k + 4 <= symbols.size(); k += 4)
        bytes.push_back(static_cast<uint8_t>(symbols[k] << 6 | symbols[k + 1] << 4 | symbols[k + 2] << 2 |
                                             symbols[k + 3]));
    return bytes;
}

TEST(EscurridoEncoder, RunsOfZerosAndTheSymbolAfterThem) {
    // Code 10: f = s = 2, no offsets. Bytes 00 40 (symbols 0 0 0 0, 1 0 0 0):
    // start (6, 2) (4, 2) (4, 2); then the first three zeros make (4, 6) and
    // leave last = 4; the fourth zero and symbol 1 make (8, 4); three zeros
    // again (2, 6); the end: (last 4 -> 8, zeros 0 + 1 -> 2), then (6, 2),
    // (12, 2), (16, 2).
    ConversionSettings s = Square(12, 10);
    EXPECT_EQ(DataCycles(s, {0x00, 0x40}), (std::vector<Cyc>{{6, 2}, {4, 2}, {4, 2}, {4, 6}, {8, 4}, {2, 6},
                                                             {8, 2}, {6, 2}, {12, 2}, {16, 2}}));
    // 0, 0, 1 writes the same cycle as 0, 0, 0 but leaves last = 1, so the
    // next cycle's low half is 2 (symbol 1), not 8: bytes 04 FF.
    EXPECT_EQ(DataCycles(s, {0x04, 0xFF}), (std::vector<Cyc>{{6, 2}, {4, 2}, {4, 2}, {4, 6}, {2, 4}, {6, 2},
                                                             {6, 2}, {6, 2}, {6, 2}, {6, 2}, {12, 2}, {16, 2}}));
}

TEST(EscurridoEncoder, EveryCodeDecodesBackToItsBytes) {
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i % 5 == 0 ? 0x40 : (i * 37 + (i >> 3)) & 0xFF);
    for (int code : {4, 6, 8, 9, 10, 12}) {
        ConversionSettings s = Square(12, code);
        const std::vector<uint8_t> back = EscurridoDecode(DataCycles(s, data), code);
        ASSERT_EQ(back.size(), data.size() + 1) << "code " << code;
        // The partial byte: the start cycles' symbols, 2, 2, 2 where the low
        // halves have no offset (the start cycles are written without it).
        if (EscurridoUnitsOf(code).d == 0) {
            EXPECT_EQ(back[0], 0x2A) << "code " << code;
        }
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin() + 1)) << "code " << code;
    }
}

}  // namespace
}  // namespace vemo
