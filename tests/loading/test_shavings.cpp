// The Shavings techniques on the emulated Spectrum (whole machine, with the
// ULA's contention): the default speed played off its nominal rate, Raudo's
// routine above $FDBF, Delta with its symbols ranked, Slow's checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check/check.h"
#include "loadutil.h"
#include "settings/techniques.h"
#include "snapshot_files.h"
#include "zxcode/zxcode.h"

namespace vemo::test {
namespace {

// One CODE block, started by the loader's jump: the first two bytes are JR $.
struct CodeProgram {
    ZxProgram program;
    std::vector<uint8_t> code;
    uint16_t start;

    CodeProgram(uint16_t at, size_t length, uint8_t fill = 0, unsigned seed = 1) : start(at) {
        code.resize(length);
        for (size_t i = 0; i < length; ++i)
            code[i] = fill ? fill : static_cast<uint8_t>((i * 37 + (i >> 7) + seed * 11) & 0xFF);
        code[0] = 0x18;
        code[1] = 0xFE;
        std::strcpy(program.Name, "shavings");
        ZxBlock& b = program.Blocks[0];
        b.Selected = 1;
        b.Type = '3';
        b.Start = at;
        b.Length = static_cast<uint16_t>(length);
        b.Data = code.data();
        program.Blocks[1].Type = kEndOfTable;
        program.BlockCount = 1;
    }
};

struct Conversion {
    std::vector<uint8_t> wav;
    Messages msgs;
    int result = 0;
};

ConversionSettings Fast(Method m, int code, int rate) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = static_cast<uint8_t>(m);
    s.Muestras = static_cast<uint8_t>(code);
    s.SampleRate = rate;
    s.Polarity = 1;
    s.WaveForm = 2;
    s.Stereo16 = false;
    s.Cargador = true;
    s.Final = 1;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    return s;
}

Conversion Convert(ConversionSettings s, CodeProgram& p, uint8_t scheme = kOneBlock) {
    Conversion c;
    LoaderRequest req;
    req.BlockScheme = scheme;
    req.LoaderClear = 32767;
    req.LoaderUsr = p.start;
    AudioSink sink(s);
    c.result = ConvertFast(sink, c.msgs, p.program, req, OutputTarget::Memory(c.wav));
    return c;
}

check::Outcome Load(const Conversion& c, int speedPpm, const std::vector<check::ExpectedBlock>& blocks,
                    int32_t start, check::Model model = check::Model::k48) {
    check::SignalFormat f;
    f.polarity = 1;
    f.speedPpm = speedPpm;
    check::Signal sig;
    Messages msgs;
    EXPECT_EQ(check::ReadSignal(sig, msgs, ByteView(c.wav.data(), c.wav.size()), f), 0) << msgs.ErrorText;
    check::LoaderExpectations ex;
    ex.startAddress = start;
    ex.blocks = blocks;
    ex.model = model;
    return check::CheckLoaderSignal(sig, ex);
}

// What a new user gets: Shavings Raudo at 2.75 samples per bit (and 2.25, the
// speed the dialog selects for it). A sound card or a tape deck is seldom
// exactly on its rate: 1 % either way must load, on the 48K and on the 128K
// (whose samples last 1.35 % more T-states), with the code stored into
// contended memory as a game's screen and code are. The limits leave room for
// 2 %: the limits they replaced loaded 1 % off here and failed at 2 %, and
// failed 1 % fast on a real screen.
TEST(ShavingsLoad, DefaultSpeedLoadsTwoPercentFastAndSlowOnBothMachines) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int code : {11, 9})
        for (int rate : {44100, 48000}) {
            CodeProgram p(16384, 8192);
            const Conversion c = Convert(Fast(Method::ShavingsRaudo, code, rate), p);
            ASSERT_EQ(c.result, 0) << c.msgs.ErrorText;
            for (check::Model model : {check::Model::k48, check::Model::k128})
                for (int ppm : {-20000, -10000, 0, 10000, 20000}) {
                    const check::Outcome o = Load(c, ppm, {{p.start, p.code}}, p.start, model);
                    EXPECT_TRUE(o.ok) << "code " << code << ", " << rate << " Hz, " << ppm << " ppm, 128K "
                                      << (model == check::Model::k128) << ": " << check::Summary(o);
                }
        }
}

// Shavings Delta's short cycles (2.75, 2.25 and 1.75 samples per bit, its
// own routines for them): neighbouring symbols are one sample apart, so these are
// the speeds where a player's error, the screen's contention (the code goes
// into the lower 16 KB) or the 128K's faster clock (1.35 % more T-states a
// sample) shows first. 1 % either way must load on both machines.
TEST(ShavingsLoad, DeltaShortSpeedsLoadOnePercentOffOnBothMachines) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int code : {11, 9, 7})
        for (int rate : {44100, 48000}) {
            CodeProgram p(26000, 2048);
            const Conversion c = Convert(Fast(Method::ShavingsDelta, code, rate), p);
            ASSERT_EQ(c.result, 0) << c.msgs.ErrorText;
            for (check::Model model : {check::Model::k48, check::Model::k128})
                for (int ppm : {-10000, 10000}) {
                    const check::Outcome o = Load(c, ppm, {{p.start, p.code}}, p.start, model);
                    EXPECT_TRUE(o.ok) << "code " << code << ", " << rate << " Hz, " << ppm << " ppm, 128K " << (model == check::Model::k128) << ": "
                                      << check::Summary(o);
                }
        }
}

// Raudo's routine lives from $FDBF up, and so does Delta's at 1.75 samples
// per bit: a program may load right up to it and the routine's bytes stay;
// one that reaches into it is refused before anything is written (it could
// not load whole).
TEST(ShavingsLoad, RoutinesFromFDBFLoadUpToThemAndRefuseMore) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    struct Case {
        Method method;
        int code, rate;
        uint8_t fallEntry[2];  // the routine's bytes at $FEBF
    } cases[] = {
        {Method::ShavingsRaudo, 10, 44100, {0xDD, 0xE9}},  // JP (IX)
        {Method::ShavingsDelta, 7, 48000, {0xED, 0x5F}},   // LD A,R
    };
    for (const Case& k : cases) {
        const std::string what = std::string(TechniqueOf(k.method).listName) + " code " + std::to_string(k.code);
        CodeProgram p(0xF000, 0xFDBF - 0xF000);  // up to $FDBE
        const Conversion c = Convert(Fast(k.method, k.code, k.rate), p);
        ASSERT_EQ(c.result, 0) << what << ": " << c.msgs.ErrorText;
        const check::Outcome o = Load(c, 0, {{p.start, p.code}}, p.start);
        EXPECT_TRUE(o.ok) << what << ": " << check::Summary(o);
        ASSERT_EQ(o.memory.size(), 65536u);
        EXPECT_EQ(o.memory[0xFEBF], k.fallEntry[0]) << what;
        EXPECT_EQ(o.memory[0xFEC0], k.fallEntry[1]) << what;

        CodeProgram over(0xF000, 0x1000);  // up to $FFFF
        const Conversion refused = Convert(Fast(k.method, k.code, k.rate), over);
        EXPECT_LT(refused.result, 0) << what;
        EXPECT_NE(refused.msgs.ErrorText.find("block overrides"), std::string::npos) << refused.msgs.ErrorText;
        EXPECT_TRUE(refused.wav.empty()) << what;
    }
}

// Statistical optimisation (off in the settings, on here) gives the most
// frequent symbol the shortest cycle; routine and encoder agree on it.
TEST(ShavingsLoad, DeltaLoadsWithRankedSymbols) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    for (int code : {12, 7})  // the main routine's table and DeltaFast's
    for (int rate : {44100, 48000}) {
        CodeProgram p(32768, 3000, 0xFF);  // symbol 3 by far the most frequent
        for (size_t i = 2; i < p.code.size(); i += 5) p.code[i] = static_cast<uint8_t>(i);
        ConversionSettings s = Fast(Method::ShavingsDelta, code, rate);
        s.Kolmogorov = true;
        const Conversion c = Convert(s, p);
        ASSERT_EQ(c.result, 0) << c.msgs.ErrorText;
        const check::Outcome o = Load(c, 0, {{p.start, p.code}}, p.start);
        EXPECT_TRUE(o.ok) << "code " << code << ", " << rate << ": " << check::Summary(o);
        // Ranked, the tape is shorter than without the ranking.
        s.Kolmogorov = false;
        EXPECT_LT(c.wav.size(), Convert(s, p).wav.size());
    }
}

// Lengthens the one cycle that starts at edge k by n samples.
check::Signal Stretch(check::Signal sig, size_t k, int samples, int rate) {
    const uint64_t d = static_cast<uint64_t>(samples) * 3500000 / static_cast<uint64_t>(rate);
    for (size_t j = k; j < sig.edges.size(); ++j) sig.edges[j] += d;
    sig.end += d;
    return sig;
}

// Slow keeps a checksum: one symbol read one class too high is caught by the
// checking exit (error R); without it the program starts with a wrong byte.
TEST(ShavingsLoad, SlowChecksumCatchesAWrongSymbol) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    CodeProgram p(32768, 1500);
    ConversionSettings s = Fast(Method::ShavingsSlow, 16, 44100);
    s.WaveForm = 0;
    for (bool checking : {true, false}) {
        s.CheckLoadErrors = checking;
        const Conversion c = Convert(s, p, kManyBlocks);  // the checking exit comes with the call sequence
        ASSERT_EQ(c.result, 0) << c.msgs.ErrorText;
        check::SignalFormat f;
        f.polarity = 1;
        check::Signal sig;
        Messages msgs;
        ASSERT_EQ(check::ReadSignal(sig, msgs, ByteView(c.wav.data(), c.wav.size()), f), 0);
        // A cycle of symbol 0 (5 samples) well inside the data: two samples more reads symbol 1.
        const uint64_t t0 = 5ull * 3500000 / 44100 + 20;
        size_t k = sig.edges.size() * 3 / 4;
        while (!(sig.edges[k + 1] - sig.edges[k - 1] <= t0 && sig.edges[k + 1] - sig.edges[k - 1] >= t0 - 40)) ++k;
        check::LoaderExpectations ex;
        ex.startAddress = p.start;
        ex.blocks.push_back({p.start, p.code});
        const check::Outcome good = check::CheckLoaderSignal(sig, ex);
        EXPECT_TRUE(good.ok) << check::Summary(good);
        const check::Outcome bad = check::CheckLoaderSignal(Stretch(sig, k, 2, 44100), ex);
        if (checking) {
            EXPECT_EQ(bad.exit, check::Exit::kErrorReport) << check::Summary(bad);
            EXPECT_EQ(bad.errorCode, 0x1A);
        } else {
            EXPECT_EQ(bad.exit, check::Exit::kReachedStart) << check::Summary(bad);
            EXPECT_FALSE(bad.ok);
        }
    }
}

// Delta's table is the only thing that names its page: the routine runs a
// quarter lower too, where a 128K snapshot's loader runs it, so 48K and 128K
// snapshots (one showing the second screen) load with it.
TEST(ShavingsLoad, DeltaLoads48KAnd128KSnapshots) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const ConversionSettings s = SnapSettings(static_cast<int>(Method::ShavingsDelta), 11);
    for (const char* name : {"sna48.sna", "v3_128k.z80", "shadow-ei-bank2.z80"}) {
        const SnapLoad l = LoadSnapshot(SnapshotFile(name), name, s);
        EXPECT_TRUE(l.outcome.ok) << name << ": " << check::Summary(l.outcome);
        EXPECT_EQ(l.differences, "") << name;
    }
}

}  // namespace
}  // namespace vemo::test
