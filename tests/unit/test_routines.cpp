// The assembled routine templates against their own labels, and the tuning
// PrepareRoutine applies per speed.
#include <gtest/gtest.h>

#include "rutinas_gen.h"
#include "zxcode/routines.h"
#include "zxwav/zxwav.h"

namespace vemo {
namespace {

// Everything C++ patches or relies on in one template, taken from pasmo's
// symbol table (absolute addresses) for that template.
struct TemplateLabels {
    TemplateId id;
    int header, stub, stubHlOperand, stubJpOperand, tuneB, exit, routineEnd, entry, lowJp, highJp;
    uint16_t run;
};

#define LABELS(ns, id)                                                                                      \
    TemplateLabels {                                                                                        \
        id, rutinas::ns::header, rutinas::ns::stub, rutinas::ns::stub_hl_operand,                           \
            rutinas::ns::stub_jp_operand, rutinas::ns::tune_b, rutinas::ns::exit, rutinas::ns::routine_end, \
            rutinas::ns::entry, rutinas::ns::low_jp, rutinas::ns::high_jp,                                  \
            static_cast<uint16_t>(rutinas::ns::RUN_ADDRESS)                                                 \
    }

const TemplateLabels kBuilt[] = {
    LABELS(fsk, TemplateId::Fsk),
    LABELS(fsk_alt, TemplateId::FskAlt),
};

class TemplateTest : public ::testing::TestWithParam<TemplateLabels> {};

// Test names carry the template's name; this keeps the raw bytes out of them.
[[maybe_unused]] void PrintTo(const TemplateLabels& l, std::ostream* os) { *os << Template(l.id).name; }

TEST_P(TemplateTest, HeaderAndPatchedPositionsLandOnTheirLabels) {
    const TemplateLabels& L = GetParam();
    const LoaderRoutine& t = Template(L.id);
    ASSERT_NE(t.bytes, nullptr);
    RoutineBuffer b;
    ASSERT_EQ(LoadTemplate(b, t), 0);
    auto byteOf = [&](int label) { return label - L.stub; };  // routine byte of a label

    // Header: 5 bytes, then the stub.
    EXPECT_EQ(L.stub - L.header, kHeaderSize);
    EXPECT_EQ(b.EndPagePos, kStubStartOperand);  // nothing to set: the stub's start operand
    EXPECT_EQ(b.TunePosA, kStubStartOperand);
    EXPECT_EQ(b.TunePosB, byteOf(L.tuneB));
    EXPECT_EQ(b.ExitPos, byteOf(L.exit));

    // Stub: LD HL,23797; LD DE,run; LD B,1; LDIR; LD HL,$3FFF; JP entry.
    EXPECT_EQ(byteOf(L.stubHlOperand), kStubStartOperand);
    EXPECT_EQ(byteOf(L.stubJpOperand), kStubJumpOperand);
    const uint8_t stub[16] = {0x21,
                              0xF5,
                              0x5C,
                              0x11,
                              static_cast<uint8_t>(L.run),
                              static_cast<uint8_t>(L.run >> 8),
                              0x06,
                              0x01,
                              0xED,
                              0xB0,
                              0x21,
                              0xFF,
                              0x3F,
                              0xC3,
                              static_cast<uint8_t>(L.entry),
                              static_cast<uint8_t>(L.entry >> 8)};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b.RoutineByte(i), stub[i]) << "stub byte " << i;
    EXPECT_EQ(t.entry, L.entry);
    EXPECT_EQ(t.placedAt, L.run);
    EXPECT_EQ(b.AddressOf(kStubSize), L.run);
    EXPECT_EQ(b.AddressOf(b.ExitPos), L.exit);

    // Exit: EI; JP to the byte after the routine, which is where the length ends.
    EXPECT_EQ(b.RoutineByte(b.ExitPos - 1), 0xFB);
    EXPECT_EQ(b.RoutineByte(b.ExitPos), 0xC3);
    EXPECT_EQ(b.RoutineByte(b.ExitPos + 1) | b.RoutineByte(b.ExitPos + 2) << 8, L.routineEnd);
    EXPECT_EQ(b.RoutineLength, byteOf(L.routineEnd));
    EXPECT_EQ(b.AddressOf(b.RoutineLength), L.routineEnd);
    EXPECT_EQ(t.size, kHeaderSize + b.RoutineLength + 1);

    // Polarity opcodes as the template leaves them: JP PO waits while low, JP PE while high.
    EXPECT_EQ(b.RoutineByte(byteOf(L.lowJp)), 0xE2);
    EXPECT_EQ(b.RoutineByte(byteOf(L.highJp)), 0xEA);

    // The relocated body and the 485 bytes the stub copies must fit below $10000.
    EXPECT_LE(L.routineEnd, 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(Built, TemplateTest, ::testing::ValuesIn(kBuilt),
                         [](const ::testing::TestParamInfo<TemplateLabels>& p) {
                             return std::string(Template(p.param.id).name);
                         });

TEST(RoutineTable, HasEveryTemplateAndMarksTheUnbuiltOnes) {
    EXPECT_EQ(RoutineTable.size(), 27u);
    int built = 0;
    for (const LoaderRoutine& r : RoutineTable) {
        ASSERT_NE(r.name, nullptr);
        if (r.bytes) ++built;
    }
    EXPECT_EQ(built, 2);
    RoutineBuffer b;
    EXPECT_EQ(LoadTemplate(b, Template(TemplateId::Milks)), -1);
}

TEST(RoutineTable, TemplateSelectionFollowsMethodAndSpeed) {
    struct Case {
        int method, code, rate;
        TemplateId expected;
    } cases[] = {
        {2, 12, 44100, TemplateId::Fsk},
        {2, 10, 44100, TemplateId::FskAlt},
        {2, 10, 48000, TemplateId::FskAlt},
        {2, 32, 48000, TemplateId::Fsk},
        {0, 10, 44100, TemplateId::RomAlt},
        {5, 7, 48000, TemplateId::RaudoAlt},
        {5, 7, 44100, TemplateId::ShavingsRaudo},
        {6, 6, 44100, TemplateId::UltraAlt},
        {7, 5, 44100, TemplateId::NpuAlt},
        {8, 12, 44100, TemplateId::FiAlt},
        {9, 7, 44100, TemplateId::FiQuadAlt},
        {12, 9, 44100, TemplateId::EscurridoAlt},
        {14, 12, 48000, TemplateId::AllegroAgitato},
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
        {12, 44100, TemplateId::Fsk, FskThreshold(12, 44100)},
        {12, 48000, TemplateId::Fsk, FskThreshold(12, 48000)},
        {16, 44100, TemplateId::Fsk, FskThreshold(16, 44100)},
        {32, 48000, TemplateId::Fsk, FskThreshold(32, 48000)},
        {14, 44100, TemplateId::Fsk, 0xE8},
        {14, 48000, TemplateId::Fsk, 0xE9},
        {10, 44100, TemplateId::FskAlt, 0x68},
        {10, 48000, TemplateId::FskAlt, 0x6B},
    };
    for (const Case& c : cases) {
        ConversionSettings s;
        s.Method = 2;
        s.Muestras = static_cast<uint8_t>(c.code);
        s.SampleRate = c.rate;
        RoutineBuffer b;
        ASSERT_EQ(PrepareRoutine(b, s), 0);
        EXPECT_EQ(b.Loaded, &Template(c.t));
        EXPECT_EQ(b.RoutineByte(b.TunePosB), c.value) << "code " << c.code << " rate " << c.rate;
        // Only the tuning byte differs from the template.
        RoutineBuffer plain;
        LoadTemplate(plain, Template(c.t));
        int differing = 0;
        for (int i = 0; i < kRoutineBufferSize; ++i) differing += plain.Bytes[i] != b.Bytes[i];
        EXPECT_LE(differing, 1);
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

TEST(PrepareRoutine, UnbuiltTechniqueFails) {
    ConversionSettings s;
    s.Method = 8;
    s.Muestras = 16;
    s.SampleRate = 44100;
    RoutineBuffer b;
    EXPECT_EQ(PrepareRoutine(b, s), -1);
}

}  // namespace
}  // namespace vemo
