// Every assembled template against its own labels, and the tuning
// PrepareRoutine applies per speed. The template tests run over the template
// table: a new template is checked as soon as its row has an image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "rutinas_gen.h"
#include "settings/settings.h"
#include "zxcode/routines.h"
#include "zxwav/zxwav.h"

namespace vemo {
namespace {

std::vector<TemplateId> BuiltTemplates() {
    std::vector<TemplateId> ids;
    for (const TemplateRow& r : kTemplates)
        if (r.image) ids.push_back(r.id);
    return ids;
}

int Label(const TemplateImage& t, const char* name) {
    const auto v = t.Symbol(name);
    EXPECT_TRUE(v.has_value()) << t.name << " declares no " << name;
    return v.value_or(0);
}

// The routine bytes a tuning may write: the header's two tuning positions and
// every label whose name starts with "tune" (tables: up to the matching
// "..._end" label).
std::vector<bool> TunablePositions(const TemplateImage& t) {
    std::vector<bool> ok(static_cast<size_t>(kRoutineBufferSize), false);
    const int stub = Label(t, "stub");
    auto mark = [&](int r) {
        if (r >= 0 && r < kRoutineBufferSize) ok[static_cast<size_t>(r)] = true;
    };
    if (t.tuneA) mark(*t.tuneA);
    if (t.tuneB) mark(*t.tuneB);
    for (int i = 0; i < t.symbolCount; ++i) {
        const std::string name = t.symbols[i].name;
        if (name.rfind("tune", 0) != 0 || (name.size() > 4 && name.substr(name.size() - 4) == "_end")) continue;
        const int from = t.symbols[i].value - stub;
        const auto end = t.Symbol((name + "_end").c_str());
        for (int r = from; r < (end ? *end - stub : from + 1); ++r) mark(r);
    }
    return ok;
}

class TemplateTest : public ::testing::TestWithParam<TemplateId> {};

TEST_P(TemplateTest, HeaderStubAndExitLandOnTheirLabels) {
    const TemplateImage& t = *TemplateOf(GetParam()).image;
    RoutineBuffer b;
    ASSERT_EQ(LoadTemplate(b, TemplateOf(GetParam())), 0);
    const int stub = Label(t, "stub");
    auto byteOf = [&](const char* label) { return Label(t, label) - stub; };  // routine byte of a label

    // Header: five bytes before the stub; each position as routine byte + 4,
    // or the stub's start operand where the template has none.
    EXPECT_EQ(stub - Label(t, "header"), kHeaderSize);
    auto headerValue = [](const std::optional<int>& pos) { return pos.value_or(kStubStartOperand) + 4; };
    EXPECT_EQ(t.bytes[0], headerValue(t.endPage));
    EXPECT_EQ(t.bytes[1], headerValue(t.tuneA));
    EXPECT_EQ(t.bytes[2], headerValue(t.tuneB));
    EXPECT_EQ(t.bytes[3], t.exit + 4);

    // Stub: LD HL,23797; LD DE,run; LD B,pages; LDIR; LD HL,$3FFF; JP entry.
    EXPECT_EQ(byteOf("stub_hl_operand"), kStubStartOperand);
    EXPECT_EQ(byteOf("stub_jp_operand"), kStubJumpOperand);
    const uint8_t expectedStub[16] = {0x21, 0xF5, 0x5C, 0x11, static_cast<uint8_t>(t.runAddress),
                                      static_cast<uint8_t>(t.runAddress >> 8), 0x06, t.copyPages, 0xED, 0xB0,
                                      0x21, 0xFF, 0x3F, 0xC3, static_cast<uint8_t>(t.entry),
                                      static_cast<uint8_t>(t.entry >> 8)};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b.RoutineByte(i), expectedStub[i]) << "stub byte " << i;
    EXPECT_EQ(b.AddressOf(kStubSize), t.runAddress);
    EXPECT_EQ(stub + kStubSize, t.runAddress);  // the body lands where it runs

    // Exit: EI; JP to the byte after the routine, which is where its length ends.
    EXPECT_EQ(b.ExitPos, byteOf("exit"));
    EXPECT_EQ(b.RoutineByte(b.ExitPos - 1), 0xFB);
    EXPECT_EQ(b.RoutineByte(b.ExitPos), 0xC3);
    EXPECT_EQ(b.RoutineByte(b.ExitPos + 1) | b.RoutineByte(b.ExitPos + 2) << 8, Label(t, "routine_end"));
    EXPECT_EQ(b.RoutineLength, byteOf("routine_end"));
    EXPECT_EQ(t.size, kHeaderSize + b.RoutineLength);  // nothing after routine_end

    // Every position lies in the body, and the entries and range in the routine.
    for (const auto& pos : {t.endPage, t.tuneA, t.tuneB})
        if (pos) {
            EXPECT_GE(*pos, kStubSize);
            EXPECT_LT(*pos, b.RoutineLength);
        }
    const int end = b.AddressOf(b.RoutineLength);
    for (int a : {int{t.entry}, int{t.callEntry}}) {
        EXPECT_GE(a, t.runAddress);
        EXPECT_LT(a, end);
    }
    EXPECT_GE(t.rangeEnd, t.runAddress);
    EXPECT_LT(t.rangeEnd, end);

    // The stub copies the whole body, and the body ends below $10000.
    EXPECT_GE(t.copyPages * 256 + 0xE5, b.RoutineLength - kStubSize);
    EXPECT_LE(end, 0x10000);
    EXPECT_LE(t.size, kRoutineBufferSize);

    // Polarity opcodes as the template leaves them: JP PO waits while low, JP PE while high.
    if (t.Symbol("low_jp")) {
        EXPECT_EQ(b.RoutineByte(byteOf("low_jp")), 0xE2);
    }
    if (t.Symbol("high_jp")) {
        EXPECT_EQ(b.RoutineByte(byteOf("high_jp")), 0xEA);
    }
}

TEST_P(TemplateTest, TuningWritesOnlyItsLabelledPositions) {
    const TemplateImage& t = *TemplateOf(GetParam()).image;
    const std::vector<bool> tunable = TunablePositions(t);
    RoutineBuffer plain;
    ASSERT_EQ(LoadTemplate(plain, TemplateOf(GetParam())), 0);
    int speeds = 0;
    for (int method = 0; method < kMethodCount; ++method)
        for (int code = 0; code <= 35; ++code)
            for (int rate : {44100, 48000}) {
                if (SelectTemplate(method, code, rate) != GetParam()) continue;
                RoutineBuffer b;
                ASSERT_EQ(PrepareRoutine(b, method, code, rate), 0);
                ++speeds;
                for (int r = 0; r < kRoutineBufferSize - kHeaderSize; ++r) {
                    if (b.RoutineByte(r) == plain.RoutineByte(r)) continue;
                    EXPECT_TRUE(tunable[static_cast<size_t>(r)])
                        << t.name << " code " << code << " rate " << rate << ": routine byte " << r;
                }
            }
    EXPECT_GT(speeds, 0) << "no technique selects " << t.name;
}

INSTANTIATE_TEST_SUITE_P(Built, TemplateTest, ::testing::ValuesIn(BuiltTemplates()),
                         [](const ::testing::TestParamInfo<TemplateId>& p) {
                             return std::string(TemplateOf(p.param).image->name);
                         });

TEST(TechniqueTable, RowsAreInTheirOrderAndPointAtTheirTemplates) {
    for (int m = 0; m < kMethodCount; ++m) {
        const Technique& t = kTechniques[static_cast<size_t>(m)];
        EXPECT_EQ(static_cast<int>(t.method), m);
        EXPECT_EQ(static_cast<int>(t.main), m) << t.listName;  // main templates come in Method order
        EXPECT_NE(t.listName, nullptr);
        // The default speed is one it offers (Ma Non Troppo has a fixed speed).
        if (m < kHiSpeedMethodCount) EXPECT_TRUE(t.offers.Offers(t.defaultCode)) << t.listName;
        else EXPECT_EQ(t.offers.count, 0) << t.listName;
        // Every offered speed is one of the list's codes.
        for (int i = 0; i < t.offers.count; ++i) EXPECT_TRUE(IsSpeedCode(t.offers.items[i].code)) << t.listName;
        EXPECT_TRUE(t.Allows(kOneBlock)) << t.listName;
    }
    for (int i = 0; i < kTemplateCount; ++i) EXPECT_EQ(static_cast<int>(kTemplates[static_cast<size_t>(i)].id), i);
    EXPECT_EQ(&TechniqueOf(19), &TechniqueOf(Method::Presto));  // any value above 18 is Presto
    EXPECT_TRUE(TechniqueBuilt(2, 12, 44100));
    EXPECT_TRUE(TechniqueBuilt(2, 10, 48000));
    EXPECT_TRUE(TechniqueBuilt(8, 12, 48000));   // Fi through FiAlt
    EXPECT_TRUE(TechniqueBuilt(0, 10, 44100));   // ROM through RomAlt
    EXPECT_FALSE(TechniqueBuilt(10, 16, 44100)); // Manchester: not built yet
    // Escurrido: the main template is built for 2 samples per bit only, 1.5
    // and 1.33 on routines of their own; a stored 2.25 is refused rather than
    // loaded with the main template's tables.
    for (int rate : {44100, 48000}) {
        for (int code : {10, 8, 6, 4}) EXPECT_TRUE(TechniqueBuilt(12, code, rate)) << code << " " << rate;
        for (int code : {9, 12}) EXPECT_FALSE(TechniqueBuilt(12, code, rate)) << code << " " << rate;
    }
}

TEST(TechniqueTable, TemplateSelectionFollowsMethodAndSpeed) {
    struct Case {
        int method, code, rate;
        TemplateId expected;
    } cases[] = {
        {2, 12, 44100, TemplateId::Fsk},
        {2, 10, 44100, TemplateId::FskAlt},
        {2, 10, 48000, TemplateId::FskAlt},
        {2, 32, 48000, TemplateId::Fsk},
        {0, 10, 44100, TemplateId::RomAlt},
        {0, 12, 44100, TemplateId::Rom},
        {5, 7, 48000, TemplateId::RaudoAlt},
        {5, 7, 44100, TemplateId::ShavingsRaudo},
        {4, 7, 48000, TemplateId::DeltaFast},
        {4, 7, 44100, TemplateId::DeltaFast},
        {12, 6, 44100, TemplateId::EscurridoFast},
        {12, 6, 48000, TemplateId::EscurridoFast},
        {12, 4, 44100, TemplateId::EscurridoPaged},
        {12, 4, 48000, TemplateId::EscurridoPaged},
        {4, 11, 48000, TemplateId::DeltaAlt},
        {4, 12, 48000, TemplateId::ShavingsDelta},
        {6, 6, 44100, TemplateId::UltraAlt},
        {6, 10, 48000, TemplateId::UltraAlt},
        {6, 8, 44100, TemplateId::Ultra},
        {7, 5, 44100, TemplateId::NpuAlt},
        {7, 7, 48000, TemplateId::NpuAlt},
        {8, 12, 44100, TemplateId::FiAlt},
        {8, 16, 44100, TemplateId::Fi},
        {9, 10, 44100, TemplateId::FiQuadAlt},
        {9, 10, 48000, TemplateId::FiQuadAlt},
        {9, 11, 44100, TemplateId::FiQuadAlt},
        {9, 7, 48000, TemplateId::FiQuadAlt},
        {9, 12, 48000, TemplateId::FiQuadruple},
        {12, 9, 44100, TemplateId::Escurrido},  // 2.25 samples per bit: not the alternate's
        {12, 10, 44100, TemplateId::EscurridoAlt},
        {12, 10, 48000, TemplateId::EscurridoAlt},
        {12, 8, 44100, TemplateId::Escurrido},
        {14, 12, 48000, TemplateId::AllegroAgitato},
        {1, 10, 44100, TemplateId::MilksPaged},
        {1, 7, 44100, TemplateId::MilksPaged},
        {1, 7, 48000, TemplateId::MilksPaged},
        {1, 11, 48000, TemplateId::MilksAlt},
        {1, 9, 44100, TemplateId::MilksAlt},
        {1, 14, 48000, TemplateId::Milks},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectTemplate(c.method, c.code, c.rate), c.expected)
            << "method " << c.method << " code " << c.code << " rate " << c.rate;
}

TEST(PrepareRoutine, FskTuningPerCodeAndRate) {
    struct Case {
        int code, rate;
        TemplateId t;
        uint8_t value;
    } cases[] = {
        {12, 44100, TemplateId::Fsk, 0xE8}, {12, 48000, TemplateId::Fsk, 0xE9}, {16, 44100, TemplateId::Fsk, 0xE6},
        {32, 48000, TemplateId::Fsk, 0xDB}, {14, 44100, TemplateId::Fsk, 0xE8}, {14, 48000, TemplateId::Fsk, 0xE9},
        {10, 44100, TemplateId::FskAlt, 0x68}, {10, 48000, TemplateId::FskAlt, 0x6B},
    };
    for (const Case& c : cases) {
        RoutineBuffer b;
        ASSERT_EQ(PrepareRoutine(b, 2, c.code, c.rate), 0);
        EXPECT_EQ(b.Loaded, &TemplateOf(c.t));
        ASSERT_TRUE(b.TunePosB.has_value());
        EXPECT_EQ(b.RoutineByte(*b.TunePosB), c.value) << "code " << c.code << " rate " << c.rate;
    }
}

TEST(PrepareRoutine, ThresholdsFallBetweenTheTwoCycleCountsAndNarrowWithSpeed) {
    // Passes of 26 T a cycle of n samples costs, less the 74 T outside the loops.
    for (int rate : {44100, 48000}) {
        const double tPerSample = 3500000.0 / rate;
        for (int code : {12, 16, 20, 24, 28, 32}) {
            const FskLengths len = FskCycleLengths(code);
            const int limit = 0xEE - FskThreshold(code, rate);  // bit 1 above this many passes
            const double zero = (len.zero * tPerSample - 74) / 26, one = (len.one * tPerSample - 74) / 26;
            EXPECT_LT(zero, limit) << code << " " << rate;
            EXPECT_GT(one, limit) << code << " " << rate;
        }
    }
}

// Milks: the table's regions (header cycles, and data cycles where their
// lengths differ) fit the routine's table at every code it has lengths for;
// at the offered codes each region's classes follow the lengths of its
// cycles: every length a symbol is sent with falls on that symbol's entries
// at both counts the edge's phase gives it (the offset measured, one count
// either side). (At the others, lengths one sample apart do not leave that
// much room at 48000 Hz.)
TEST(PrepareRoutine, MilksTableClassesEveryLengthItsSymbol) {
    namespace m = rutinas::milks;
    for (int rate : {44100, 48000})
        for (int code : {7, 9, 10, 11, 14}) {
            const MilksTuning t = MilksTuningFor(code, rate);
            ASSERT_LE(t.used, m::TABLE_SIZE) << code << " " << rate;
            const double perSample = 3500000.0 / rate / 32;
            const double offset = rate == 48000 ? 1.95 : 2.35;
            auto symbolAt = [&](uint8_t start, double count) {
                const int i = start - (m::tune_table & 0xFF) + static_cast<int>(count);
                EXPECT_GE(i, 0);
                EXPECT_LT(i, t.used);
                return t.table[static_cast<size_t>(std::clamp(i, 0, 63))] & 3;
            };
            if (!TechniqueBuilt(static_cast<int>(Method::Milks), code, rate) ||
                SelectTemplate(static_cast<int>(Method::Milks), code, rate) != TemplateId::Milks)
                continue;
            for (int s = 0; s < 4; ++s) {
                const int header = 2 * s + 4;
                const auto [low, high] = MilksDataCycle(code, s);
                for (double d : {-0.5, 0.5}) {
                    EXPECT_EQ(symbolAt(t.startHeader, header * perSample - offset + d), s)
                        << "header symbol " << s << " code " << code << " " << rate;
                    EXPECT_EQ(symbolAt(t.startData, (low + high) * perSample - offset + d), s)
                        << "data symbol " << s << " code " << code << " " << rate;
                }
            }
            if (code == 14) {
                EXPECT_EQ(t.startHeader, t.startData);
            }
        }
}

TEST(PrepareRoutine, UnbuiltTemplateFails) {
    RoutineBuffer b;
    EXPECT_EQ(PrepareRoutine(b, 10, 16, 44100), -1);
    EXPECT_EQ(LoadTemplate(b, TemplateOf(TemplateId::Manchester)), -1);
}

// FiQuadAlt's table holds three kinds of reading (the low half after a
// falling edge that merges a symbol and after one that stores a byte, the
// high half), each stepping 5 entries a pass from its base: up to the passes the routine
// reads (the end mark's 8-sample low half: 24 at 44100 Hz on a 128K; the
// high half: 12) no two kinds share an entry.
TEST(FiQuadAltTable, EachKindOfReadingHasEntriesOfItsOwn) {
    namespace r = rutinas::fi_quad_alt;
    const int size = r::tune_table_end - r::tune_table;
    const std::pair<int, int> runs[] = {{r::BASE_MERGE, 24}, {r::BASE_STORE, 24}, {r::BASE_HIGH, 12}};
    std::vector<int> owner(static_cast<size_t>(size), -1);
    for (size_t k = 0; k < std::size(runs); ++k)
        for (int n = 0; n <= runs[k].second; ++n) {
            const size_t i = static_cast<size_t>((runs[k].first + 5 * n) % size);
            EXPECT_EQ(owner[i], -1) << "run " << k << " pass " << n << " lands on run " << owner[i] << "'s entry " << i;
            owner[i] = static_cast<int>(k);
        }
}

}  // namespace
}  // namespace vemo

