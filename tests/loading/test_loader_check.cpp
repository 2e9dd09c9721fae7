// The loader check: a BASIC loader read by the ROM, its routine entered as
// RANDOMIZE USR enters it, run until an exit. The routine here is the edge
// counter, so the test knows exactly what the routine saw and when.
#include <gtest/gtest.h>

#include "loadutil.h"
#include "z80/edgecount_23781.h"
#include "z80/tinyload_23781.h"
#include "zxfiles/zxfiles.h"

namespace vemo::test {
namespace {

constexpr uint16_t kOrg = 23781;

enum class Ending { kRet, kJump, kErrorR, kHang };

std::vector<uint8_t> Routine(uint16_t passes, Ending ending, uint16_t jumpTo = 40000) {
    std::vector<uint8_t> r(std::begin(z80::kedgecount_23781), std::end(z80::kedgecount_23781));
    const size_t p = z80::edgecount_23781_passes - kOrg, x = z80::edgecount_23781_exit - kOrg;
    r[p] = static_cast<uint8_t>(passes);
    r[p + 1] = static_cast<uint8_t>(passes >> 8);
    switch (ending) {
        case Ending::kRet: r[x] = 0xC9; break;
        case Ending::kJump:
            r[x] = 0xC3;
            r[x + 1] = static_cast<uint8_t>(jumpTo);
            r[x + 2] = static_cast<uint8_t>(jumpTo >> 8);
            break;
        case Ending::kErrorR:
            r[x] = 0xCF;
            r[x + 1] = 0x1A;
            break;  // RST 8, "R Tape loading error"
        case Ending::kHang:
            r[x] = 0x18;
            r[x + 1] = 0xFE;
            break;  // JR $
    }
    return r;
}

// The loader tape's Normal signal, then a tone of 1000 T-state halves for
// two seconds: the "fast data" the edge counter counts.
check::Signal LoaderSignal(const TempDir& dir, const std::vector<uint8_t>& tap, bool invert = false) {
    const std::string path = dir / "loader.tap";
    WriteFile(path, tap);
    ConversionSettings s = NormalSettings();
    check::Signal sig = SignalOf(ConvertToMemory(s, path), 0, invert);
    const uint64_t start = sig.end + 1000;
    for (uint64_t t = start; t < start + 2 * check::kClockHz; t += 1000) sig.AddEdge(t);
    return sig;
}

uint64_t EdgesBetween(const check::Signal& sig, uint64_t after, uint64_t upTo) {
    uint64_t n = 0;
    for (uint64_t e : sig.edges) n += e > after && e <= upTo;
    return n;
}

// Nothing between the ROM's load and the routine is modelled: BASIC runs
// CLEAR VAL "24999": RANDOMIZE USR VAL "23781" itself. On the OpenSE ROM that
// takes about 311,000 T-states from the return of LD-BYTES (Fuse); the ULA's
// contention makes it longer. The routine then sees the signal exactly as
// its T-state arithmetic predicts (here without contention, whose delays the
// arithmetic leaves out).
TEST(LoaderCheck, TheRomRunsTheLoaderLineAndTheRoutineSeesTheSignal) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const uint16_t passes = 60000;  // 4.9 M T-states: the pause, the final tone and the added tone
    const check::Signal sig = LoaderSignal(dir, LoaderTap(Routine(passes, Ending::kRet)));
    uint64_t delays[2] = {0, 0};
    for (bool contention : {false, true}) {
        check::LoaderExpectations ex;
        ex.contention = contention;
        const check::Outcome o = check::CheckLoaderSignal(sig, ex);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_EQ(o.exit, check::Exit::kReturnedToBasic);
        EXPECT_EQ(o.errorCode, 0xFF);  // 0 OK
        ASSERT_GT(o.routineEntry, o.ldBytesReturn);
        const uint64_t delay = o.routineEntry - o.ldBytesReturn;
        delays[contention] = delay;
        EXPECT_GT(delay, 250'000u);
        EXPECT_LT(delay, 400'000u);
        if (!contention) {
            const uint16_t count = static_cast<uint16_t>(o.memory[z80::edgecount_23781_count] |
                                                         o.memory[z80::edgecount_23781_count + 1] << 8);
            const uint64_t e = o.routineEntry;
            EXPECT_EQ(count, EdgesBetween(sig, e + 44, e + 66 + 82ull * (passes - 1)));
        }
    }
    EXPECT_GT(delays[1], delays[0]) << "contention slows BASIC down";
}

TEST(LoaderCheck, ExitsAreToldApart) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    struct Case {
        Ending ending;
        int32_t start;
        bool ok;
        check::Exit exit;
        uint8_t errorCode;
        const char* summary;
    };
    const Case cases[] = {
        {Ending::kRet, -1, true, check::Exit::kReturnedToBasic, 0xFF, "OK loaded 0 blocks in "},
        {Ending::kJump, 40000, true, check::Exit::kReachedStart, 0, "OK loaded 0 blocks in "},
        {Ending::kRet, 40000, false, check::Exit::kReturnedToBasic, 0,
         "FAIL returned to BASIC: 0 OK, expected a jump to 40000"},
        {Ending::kErrorR, -1, false, check::Exit::kErrorReport, 0x1A, "FAIL R Tape loading error, 0:2 at "},
        {Ending::kHang, 40000, false, check::Exit::kTimedOut, 0, "FAIL no exit before the signal ended"},
        {Ending::kJump, -1, false, check::Exit::kCrash, 0,
         "FAIL crashed: PC $9C40 is in RAM that holds no loaded code"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const check::Signal sig = LoaderSignal(dir, LoaderTap(Routine(100, c.ending)));
        check::LoaderExpectations ex;
        ex.startAddress = c.start;
        const check::Outcome o = check::CheckLoaderSignal(sig, ex);
        const std::string summary = check::Summary(o);
        EXPECT_EQ(o.ok, c.ok) << summary;
        EXPECT_EQ(o.exit, c.exit) << summary;
        EXPECT_EQ(o.errorCode, c.errorCode) << summary;
        EXPECT_EQ(summary.rfind(c.summary, 0), 0u) << summary;
        if (c.exit == check::Exit::kTimedOut) {
            EXPECT_GE(o.seconds, sig.Seconds() + 2.0);
        }
        if (c.exit == check::Exit::kReachedStart) {
            EXPECT_EQ(o.registers.PC, 40000);
            // The stack the ROM's USR left, as Fuse shows it (OpenSE ROM,
            // CLEAR VAL "24999"): STACK-BC ($2D2B) on top, the GO SUB end
            // marker at RAMTOP.
            EXPECT_EQ(o.registers.SP, 24976);
            EXPECT_EQ(o.memory[24976] | o.memory[24977] << 8, 0x2D2B);
            EXPECT_EQ(o.memory[24999], 0x3E);
        }
    }
}

// Expected blocks are compared with memory at the exit; the first wrong
// address is reported.
TEST(LoaderCheck, ExpectedBlocksAreComparedWithMemory) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    std::vector<uint8_t> routine = Routine(100, Ending::kJump);
    const check::Signal sig = LoaderSignal(dir, LoaderTap(routine));
    routine.resize(z80::edgecount_23781_count - kOrg);  // the count is the routine's to write
    check::LoaderExpectations ex;
    ex.startAddress = 40000;
    ex.blocks.push_back({kOrg, routine});
    ex.blocks.push_back({0x3E00, {0}});  // the ROM, unchanged
    check::Outcome o = check::CheckLoaderSignal(sig, ex);
    EXPECT_TRUE(o.ok) << o.message;
    EXPECT_EQ(o.blocksLoaded, 2);
    // CLEAR VAL "24999" left its marks: RAMTOP, the GO SUB end marker.
    EXPECT_EQ(o.memory[23730] | o.memory[23731] << 8, 24999);
    EXPECT_EQ(o.memory[24999], 0x3E);

    ex.blocks[1].bytes[0] = 0xAA;
    ex.blocks.push_back({kOrg, routine});
    ex.blocks[2].bytes[5] ^= 1;
    o = check::CheckLoaderSignal(sig, ex);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.failedBlock, 1);
    EXPECT_EQ(o.firstDifference, 0x3E00);
    ex.blocks.erase(ex.blocks.begin() + 1);
    o = check::CheckLoaderSignal(sig, ex);
    EXPECT_EQ(o.failedBlock, 1);
    EXPECT_EQ(o.firstDifference, kOrg + 5);
    EXPECT_EQ(check::Summary(o).rfind("FAIL block 1 (", 0), 0u) << check::Summary(o);
}

// The ROM part does not mind the signal's polarity, and a 128K runs the
// same loader.
TEST(LoaderCheck, InvertedSignalAnd128K) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const check::Signal sig = LoaderSignal(dir, LoaderTap(Routine(100, Ending::kRet)), true);
    check::LoaderExpectations ex;
    ex.model = check::Model::k128;
    const check::Outcome o = check::CheckLoaderSignal(sig, ex);
    EXPECT_TRUE(o.ok) << o.message;
    EXPECT_EQ(o.banks.size(), 8u * 16384);
    EXPECT_NE(check::Summary(o).find("(emulated 128K)"), std::string::npos) << check::Summary(o);
}

// Loaders a Spectrum would not run as intended: the ROM says why.
TEST(LoaderCheck, BrokenLoadersFail) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const std::vector<uint8_t> routine = Routine(100, Ending::kRet);

    std::vector<uint8_t> badSum = LoaderTap(routine);
    badSum.back() ^= 0x55;  // the program block's checksum
    check::Outcome o = check::CheckLoaderSignal(LoaderSignal(dir, badSum), {});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.exit, check::Exit::kErrorReport);
    EXPECT_EQ(o.errorCode, 0x1A);
    EXPECT_EQ(o.routineEntry, 0u);

    // Loaded but never run: the editor says 0 OK, and the routine's own
    // bytes, expected at 23781, are there but nothing ran.
    check::LoaderExpectations counted;
    counted.blocks.push_back({z80::edgecount_23781_count, {100, 0}});
    o = check::CheckLoaderSignal(LoaderSignal(dir, LoaderTap(routine, 24999, 0x8000)), counted);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.routineEntry, 0u);
    EXPECT_EQ(o.firstDifference, z80::edgecount_23781_count);

    // CLEAR too close to the program: the ROM refuses it.
    o = check::CheckLoaderSignal(LoaderSignal(dir, LoaderTap(routine, 23850)), {});
    EXPECT_EQ(o.exit, check::Exit::kErrorReport);
    EXPECT_EQ(o.errorCode, 0x15);
    EXPECT_EQ(o.message.rfind("M RAMTOP no good, 0:1 at ", 0), 0u) << o.message;

    std::vector<uint8_t> notLoader = LoaderTap(routine);
    notLoader[24 + 4] = 0xF1;  // LET instead of CLEAR
    notLoader.back() ^= 0xFD ^ 0xF1;
    o = check::CheckLoaderSignal(LoaderSignal(dir, notLoader), {});
    EXPECT_EQ(o.exit, check::Exit::kErrorReport) << o.message;
    EXPECT_EQ(o.errorCode, 0x0B) << o.message;  // C Nonsense in BASIC

    // A CODE header first is passed over, as LOAD "" does.
    std::vector<uint8_t> withCode = TapBlock(0x00, HeaderPayload(3, "code", 2, 32768, 32768));
    Append(withCode, TapBlock(0xFF, {1, 2}));
    Append(withCode, LoaderTap(routine));
    o = check::CheckLoaderSignal(LoaderSignal(dir, withCode), {});
    EXPECT_TRUE(o.ok) << o.message;

    check::Signal toneOnly;
    for (uint64_t t = 0; t < check::kClockHz; t += 1000) toneOnly.AddEdge(t);
    o = check::CheckLoaderSignal(toneOnly, {});
    EXPECT_EQ(o.exit, check::Exit::kTimedOut);
    EXPECT_EQ(o.message.rfind("no exit before the signal ended: LOAD waits in LD-BYTES", 0), 0u) << o.message;
}

// A small fast loader in the loader line reads data from the signal after
// the ROM part; the check compares what it stored with what was sent, and a
// bit changed in the signal is found at its address.
TEST(LoaderCheck, FastLoadedBytesAreCompared) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> routine(std::begin(z80::ktinyload_23781), std::end(z80::ktinyload_23781));
    const size_t x = z80::tinyload_23781_exit - kOrg, len = z80::tinyload_23781_length - kOrg;
    routine[x] = 0xC3;  // JP 32768: into the loaded bytes
    routine[x + 1] = 0x00;
    routine[x + 2] = 0x80;
    routine[len] = static_cast<uint8_t>(data.size());
    routine[len + 1] = static_cast<uint8_t>(data.size() >> 8);
    TempDir dir;
    const std::string path = dir / "tiny.tap";
    WriteFile(path, LoaderTap(routine));
    ConversionSettings s = NormalSettings();
    s.Final = 0;  // no closing tone: a tone of short halves, then the gap, would pass for a leader and a sync
    const std::vector<uint8_t> loaderWav = ConvertToMemory(s, path);

    // flipBit: a bit number of the data sent wrong (-1: none).
    auto signal = [&](long flipBit, bool invert) {
        check::Signal sig = SignalOf(loaderWav, 0, invert);
        uint64_t t = sig.end + 5000;
        auto cycle = [&](uint64_t half) {
            sig.AddEdge(t += half);
            sig.AddEdge(t += half);
        };
        for (int i = 0; i < 200; ++i) cycle(500);
        sig.AddEdge(t += 3000);  // the sync half
        long n = 0;
        for (uint8_t b : data)
            for (int k = 7; k >= 0; --k, ++n) cycle((((b >> k) & 1) != (n == flipBit)) ? 1500 : 500);
        for (int i = 0; i < 20; ++i) cycle(500);
        return sig;
    };
    check::LoaderExpectations ex;
    ex.startAddress = 32768;
    ex.blocks.push_back({32768, data});
    for (bool invert : {false, true}) {
        check::Outcome o = check::CheckLoaderSignal(signal(-1, invert), ex);
        EXPECT_TRUE(o.ok) << o.message;
        EXPECT_EQ(o.exit, check::Exit::kReachedStart);
        EXPECT_EQ(o.blocksLoaded, 1);
        EXPECT_EQ(check::Summary(o).rfind("OK loaded 1 blocks in ", 0), 0u) << check::Summary(o);

        o = check::CheckLoaderSignal(signal(8 * 123 + 4, invert), ex);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.exit, check::Exit::kReachedStart);
        EXPECT_EQ(o.failedBlock, 0);
        EXPECT_EQ(o.firstDifference, 32768 + 123);
        EXPECT_EQ(o.memory[32768 + 123], data[123] ^ 0x08);
    }
}

// What a program read from a file should leave in memory, and where the
// loader should jump.
TEST(LoaderCheck, ExpectationsFromAProgram) {
    ZxProgram p;
    const std::vector<uint8_t> basic = {0, 10, 2, 0, 0xEA, 0x0D}, code = {1, 2, 3}, skipped = {9};
    p.Usr = 24000;
    auto block = [](uint8_t selected, uint8_t type, uint16_t start, const std::vector<uint8_t>& data,
                    uint16_t entry) {
        ZxBlock b;
        b.Selected = selected;
        b.Type = type;
        b.Start = start;
        b.Length = static_cast<uint16_t>(data.size());
        b.Entry = entry;
        b.Data = data.data();
        return b;
    };
    p.Blocks[0] = block(1, '0', 23755, basic, 0);
    p.Blocks[1] = block(1, '3', 24000, code, 0);
    p.Blocks[2] = block(0, '3', 30000, skipped, 30000);
    p.Blocks[3] = ZxBlock{};  // end of table
    check::LoaderExpectations ex;
    check::ExpectationsFromProgram(p, ex);
    ASSERT_EQ(ex.blocks.size(), 2u);
    EXPECT_EQ(ex.blocks[0].address, 23755);
    EXPECT_EQ(ex.blocks[0].bytes, basic);
    EXPECT_EQ(ex.blocks[1].address, 24000);
    EXPECT_EQ(ex.blocks[1].bytes, code);
    EXPECT_EQ(ex.startAddress, 24000);  // the BASIC's own USR

    // With a BASIC block the BASIC decides where the machine goes, not the
    // tail the loader enters.
    p.Blocks[0].Entry = 23755 + 6;
    check::ExpectationsFromProgram(p, ex);
    EXPECT_EQ(ex.startAddress, 24000);
    p.Usr = 7997;
    check::ExpectationsFromProgram(p, ex);
    EXPECT_EQ(ex.startAddress, 7997);
    p.Usr = 0;
    check::ExpectationsFromProgram(p, ex);
    EXPECT_EQ(ex.startAddress, -1);  // BASIC goes on by itself

    // Without one: the USR given, replaced by a selected block's entry.
    p.Blocks[0].Selected = 0;
    check::ExpectationsFromProgram(p, 24000, ex);
    EXPECT_EQ(ex.startAddress, 24000);
    ASSERT_EQ(ex.blocks.size(), 1u);
    p.Blocks[2].Selected = 1;
    check::ExpectationsFromProgram(p, 24000, ex);
    EXPECT_EQ(ex.startAddress, 30000);
    check::ExpectationsFromProgram(p, 0, ex);
    EXPECT_EQ(ex.startAddress, 30000);

    // A screen is compared unless BASIC runs after the load.
    const std::vector<uint8_t> screen(6912, 0x55);
    p.Blocks[2] = block(1, '3', 16384, screen, 0);
    check::ExpectationsFromProgram(p, 24000, ex);
    EXPECT_EQ(ex.blocks.size(), 2u);
    p.Blocks[0].Selected = 1;
    check::ExpectationsFromProgram(p, 24000, ex);
    ASSERT_EQ(ex.blocks.size(), 2u);
    EXPECT_EQ(ex.blocks[1].address, 24000);
}

}  // namespace
}  // namespace vemo::test
