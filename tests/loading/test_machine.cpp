// The emulated machine: port reads see the signal at the T-state the
// instruction timing says, memory paging, frame interrupts.
#include <gtest/gtest.h>

#include "check/check.h"
#include "loadutil.h"
#include "z80/edgecount_32768.h"

namespace vemo::test {
namespace {

using check::Machine;
using check::Model;
using check::Signal;
using check::StopReason;

constexpr uint16_t kSentinel = 0xFFF0;  // a return address nothing else reaches

// A machine with the edge counter at 32768 (RET as its exit). The ROM is not
// needed: the routines never call it. Without contention unless asked, so
// that the T-state arithmetic of the routine holds everywhere in the frame.
struct Rig {
    explicit Rig(const std::vector<uint8_t>& rom = {}, Model model = Model::k48, bool contention = false)
        : m(model, rom, contention) {
        m.Load(32768, z80::kedgecount_32768, sizeof z80::kedgecount_32768);
    }
    // Runs routine at entry from T-state t0 until it returns.
    // The stack sits below $C000 so that paging does not move it.
    void RunFrom(uint16_t entry, uint64_t t0) {
        m.SetNow(t0);
        m.Call(entry, 0xBF00, kSentinel);
        ASSERT_EQ(m.Run({kSentinel}, t0 + 100'000'000), StopReason::kStopAddress);
    }
    uint16_t Count(uint16_t passes, uint64_t t0) {
        m.Poke16(z80::edgecount_32768_passes, passes);
        RunFrom(z80::edgecount_32768_entry, t0);
        return m.Peek16(z80::edgecount_32768_count);
    }
    Machine m;
};

// Square waves of several half periods and phases: the count is the number
// of edges in (entry + 44, entry + 66 + 82 (passes - 1)], as the cycle
// count of the routine predicts (every half period is longer than a pass,
// so no edge is missed or counted twice).
TEST(MachineEar, EdgeCounterCountsWhatTheTstateArithmeticPredicts) {
    struct Case {
        uint64_t half;   // T-states per half cycle
        uint64_t phase;  // first edge
    };
    const Case cases[] = {{855, 0},   {855, 41},  {855, 42},    {855, 43}, {1000, 63},
                          {1000, 64}, {1000, 65}, {2168, 1234}, {97, 5},   {83, 0}};
    const uint16_t passes = 3000;
    const uint64_t t0 = 10'000;
    for (const Case& c : cases) {
        Signal sig;
        for (uint64_t t = t0 + c.phase; t < t0 + 400'000; t += c.half) sig.AddEdge(t);
        Rig rig;
        rig.m.AttachSignal(&sig);
        const uint16_t got = rig.Count(passes, t0);
        uint64_t expected = 0;
        for (uint64_t e : sig.edges)
            if (e > t0 + 44 && e <= t0 + 66 + 82ull * (passes - 1)) ++expected;
        EXPECT_EQ(got, expected) << "half " << c.half << " phase " << c.phase;
        EXPECT_GT(got, 0);
        EXPECT_EQ(rig.m.EarReads(), passes + 1u);
        // The routine's own length: 56 T of set-up, 82 a pass, 16 + 10 to return.
        EXPECT_EQ(rig.m.Now(), t0 + 56 + 82ull * passes + 16 + 10);
    }
}

// One edge near the two reads of a one-pass run: a read sees an edge at its
// own T-state, and not one a T-state later.
TEST(MachineEar, ReadLandsJustBeforeOrJustAfterAnEdge) {
    struct Case {
        uint64_t edge;   // after entry
        uint16_t count;  // 1 when the baseline read saw the old level and the loop read the new one
    };
    const Case cases[] = {{43, 0}, {44, 0}, {45, 1}, {65, 1}, {66, 1}, {67, 0}, {200, 0}};
    for (const Case& c : cases) {
        Signal sig;
        sig.AddEdge(5000 + c.edge);
        Rig rig;
        rig.m.AttachSignal(&sig);
        EXPECT_EQ(rig.Count(1, 5000), c.count) << "edge at entry + " << c.edge;
    }
    // IN A,(C) reads 11 T-states into the instruction (after its ED step).
    for (uint64_t edge : {20u, 21u, 22u}) {
        Signal sig;  // low, then high from the edge on
        sig.AddEdge(7000 + edge);
        Rig rig;
        rig.m.AttachSignal(&sig);
        rig.RunFrom(z80::edgecount_32768_probe, 7000);
        EXPECT_EQ(rig.m.Peek(z80::edgecount_32768_level), edge <= 21 ? 0xFF : 0xBF)
            << "edge at probe + " << edge;
    }
}

TEST(MachineEar, PortReadsFollowTheSignalLevel) {
    Signal sig;
    sig.initialLevel = true;
    sig.AddEdge(100);
    sig.AddEdge(200);
    EXPECT_TRUE(sig.LevelAt(99));
    EXPECT_FALSE(sig.LevelAt(100));
    EXPECT_FALSE(sig.LevelAt(199));
    EXPECT_TRUE(sig.LevelAt(200));
    sig.AddEdge(200);  // a second change at the same T-state cancels the first
    EXPECT_FALSE(sig.LevelAt(1000));
    EXPECT_EQ(sig.edges.size(), 1u);
}

TEST(Machine128, PortPagesBanksAtC000) {
    Rig rig({}, Model::k128);
    for (uint8_t bank = 0; bank < 8; ++bank) {
        rig.m.SetReg(regAF, static_cast<uint16_t>(bank << 8));
        rig.RunFrom(z80::edgecount_32768_page, 0);
        rig.m.Poke(0xC000, static_cast<uint8_t>(0x40 + bank));
    }
    for (int bank = 0; bank < 8; ++bank) {
        // Banks 5 and 2 are also the RAM at $4000 and $8000.
        EXPECT_EQ(rig.m.Bank(bank)[0], 0x40 + bank);
    }
    EXPECT_EQ(rig.m.Peek(0x4000), 0x45);
    EXPECT_EQ(rig.m.Peek(0x8000), 0x42);
    // Bit 5 locks the paging until a reset.
    rig.m.SetReg(regAF, 0x21 << 8);
    rig.RunFrom(z80::edgecount_32768_page, 0);
    rig.m.SetReg(regAF, 0x03 << 8);
    rig.RunFrom(z80::edgecount_32768_page, 0);
    EXPECT_EQ(rig.m.Port7FFD(), 0x21);
    EXPECT_EQ(rig.m.Peek(0xC000), 0x41);
    // ROM stays unwritable.
    rig.m.Poke(0x0000, 0x12);
    EXPECT_EQ(rig.m.Peek(0x0000), 0xFF);
}

// The 128K's sound chip answers a read with A15 = A14 = 1 and A1 = 0 beside
// the ULA (A0 = 0): the byte is what both drive, so its register masks the
// EAR and keyboard bits. A loader whose port address has A1 = 0 reads that.
// The 48K has no such chip.
TEST(Machine128, SoundChipAnswersPortReadsWithA1Clear) {
    const uint8_t program[] = {
        0x01, 0xFD, 0xFF,        // LD BC,$FFFD
        0x3E, 0x07, 0xED, 0x79,  // LD A,7: OUT (C),A   select register 7
        0x06, 0xBF,              // LD B,$BF
        0x3E, 0x3F, 0xED, 0x79,  // LD A,$3F: OUT (C),A write it
        0x01, 0xFC, 0xFF,        // LD BC,$FFFC
        0xED, 0x78,              // IN A,(C)            A1 = 0: ULA and chip
        0x32, 0x00, 0x7D,        // LD (32000),A
        0x0E, 0xFE,              // LD C,$FE
        0xED, 0x78,              // IN A,(C)            the ULA alone
        0x32, 0x01, 0x7D,        // LD (32001),A
        0xC9,                    // RET
    };
    for (Model model : {Model::k48, Model::k128}) {
        Rig rig({}, model);
        rig.m.Load(30000, program, sizeof program);
        rig.RunFrom(30000, 0);
        const uint8_t both = rig.m.Peek(32000), ula = rig.m.Peek(32001);
        EXPECT_EQ(ula & 0x1F, 0x1F);
        EXPECT_EQ(both, model == Model::k128 ? (ula & 0x3F) : ula) << (model == Model::k128 ? "128K" : "48K");
    }
}

// The ULA's contention on single instructions, worked out by hand from the
// frame: the first contended T-state is 14,335 (delay 6, then 5 ... 1, 0, 0
// repeating for 128 T-states of each 224-T line).
TEST(MachineContention, DelaysFollowTheFrame) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint16_t at;
        uint16_t a, hl;  // A selects the port's high byte, HL the memory read
        uint64_t start;  // frame T-state of the instruction
        uint64_t tstates;
    };
    const Case cases[] = {
        {"NOP in fast RAM", {0x00}, 0x8000, 0, 0, 14335, 4},
        {"NOP in screen RAM, first contended T", {0x00}, 0x4000, 0, 0, 14335, 10},
        {"NOP, next T-state", {0x00}, 0x4000, 0, 0, 14336, 9},
        {"NOP where the delay is 0", {0x00}, 0x4000, 0, 0, 14341, 4},
        {"NOP before the screen", {0x00}, 0x4000, 0, 0, 14334, 4},
        {"NOP in the right border", {0x00}, 0x4000, 0, 0, 14335 + 128, 4},
        {"NOP a line later", {0x00}, 0x4000, 0, 0, 14335 + 224, 10},
        {"NOP below the screen", {0x00}, 0x4000, 0, 0, 14335 + 192 * 224, 4},
        {"NOP a frame later", {0x00}, 0x4000, 0, 0, 14335 + 69888, 10},
        // M1 at 14331 is not delayed, the read of (HL) at 14335 is.
        {"LD A,(HL) from screen RAM", {0x7E}, 0x8000, 0, 0x4000, 14331, 13},
        // The ULA port with an uncontended high byte: N:1, C:3.
        {"IN A,($FE), I/O at 14334", {0xDB, 0xFE}, 0x8000, 0x00, 0, 14327, 17},
        {"IN A,($FF) is not the ULA's", {0xDB, 0xFF}, 0x8000, 0x00, 0, 14327, 11},
        // High byte contended: C:1 at 14335 (6), C:3 at 14342 (0).
        {"IN A,($FE) with A = $40", {0xDB, 0xFE}, 0x8000, 0x40, 0, 14328, 17},
    };
    for (const Case& c : cases) {
        Rig rig({}, Model::k48, true);
        rig.m.Load(c.at, c.code.data(), c.code.size());
        rig.m.SetReg(regPC, c.at);
        rig.m.SetReg(regAF, static_cast<uint16_t>(c.a << 8));
        rig.m.SetReg(regHL, c.hl);
        rig.m.SetNow(c.start);
        rig.m.Step();
        EXPECT_EQ(rig.m.Now() - c.start, c.tstates) << c.what;
        // Without contention every case takes the instruction's own time.
        Rig plain;
        plain.m.Load(c.at, c.code.data(), c.code.size());
        plain.m.SetReg(regPC, c.at);
        plain.m.SetNow(c.start);
        plain.m.Step();
        EXPECT_EQ(plain.m.Now() - c.start, c.code[0] == 0xDB ? 11u : c.code[0] == 0x7E ? 7u : 4u) << c.what;
    }
}

TEST(Machine48, FrameInterruptRunsTheRomHandlerFiftyTimesASecond) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    std::vector<uint8_t> rom;
    Messages msgs;
    ASSERT_EQ(check::ReadRom(rom, msgs, ""), 0);
    Rig rig(rom);
    rig.m.EnableFrameInterrupts(true);
    rig.m.SetNow(0);
    rig.m.Call(z80::edgecount_32768_sleep, 0xFF00, kSentinel);
    EXPECT_EQ(rig.m.Run({kSentinel}, check::kClockHz), StopReason::kTimeLimit);
    // FRAMES: one count per interrupt, 3500000 / 69888 = 50.08 a second.
    EXPECT_EQ(rig.m.Peek16(23672), 51);  // interrupts at 0, 69888, ..., 50 * 69888
}

// The CPU arrives at a stop address just as a frame interrupt is due: the run
// ends there first, on the machine as it reaches the stop (a restored
// snapshot is compared there), and the next step takes the interrupt at the
// same T-state, so the program runs on as it would without the stop.
TEST(Machine48, AStopIsSeenBeforeTheInterruptDueThere) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    std::vector<uint8_t> rom;
    Messages msgs;
    ASSERT_EQ(check::ReadRom(rom, msgs, ""), 0);
    // EI and 15 NOPs (64 T, no contention), then JR $ at the stop address.
    std::vector<uint8_t> code(16, 0x00);
    code[0] = 0xFB;
    code.insert(code.end(), {0x18, 0xFE});
    constexpr uint16_t kAt = 0x9000, kStop = kAt + 16, kFrames = 23672;
    Rig rig(rom);
    rig.m.Load(kAt, code.data(), code.size());
    rig.m.EnableFrameInterrupts(true);
    rig.m.SetNow(check::kFrame48 + 2 - 64);  // the INT line rises 2 T before the arrival
    rig.m.Call(kAt, 0xA000, kSentinel);
    const uint16_t sp = rig.m.Reg(regSP);
    ASSERT_EQ(rig.m.Run({kStop}, 2 * check::kFrame48), StopReason::kStopAddress);
    EXPECT_EQ(rig.m.Reg(regSP), sp);
    EXPECT_EQ(rig.m.Peek16(kFrames), 0);  // the ROM's handler has not run
    const uint64_t arrival = rig.m.Now();
    rig.m.Step();  // the interrupt, not the JR
    EXPECT_EQ(rig.m.Reg(regPC), 0x0038);
    EXPECT_EQ(rig.m.Peek16(rig.m.Reg(regSP)), kStop);
    EXPECT_GT(rig.m.Now(), arrival);
    ASSERT_EQ(rig.m.Run({kStop}, 2 * check::kFrame48), StopReason::kStopAddress);
    EXPECT_EQ(rig.m.Peek16(kFrames), 1);
    EXPECT_EQ(rig.m.Reg(regSP), sp);
}

}  // namespace
}  // namespace vemo::test
