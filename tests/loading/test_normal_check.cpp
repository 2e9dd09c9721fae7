// Normal conversion checked by the ROM's own LD-BYTES, block for block, and
// by LOAD "" on the whole machine, the tape's own BASIC running.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "loadutil.h"
#include "zxfiles/zxfiles.h"

namespace vemo::test {
namespace {

std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// A BASIC header and program, a CODE header and 300 bytes, a headerless
// block: four blocks of both flags, short enough to check quickly.
std::string FixtureTap(const TempDir& dir) {
    std::vector<uint8_t> tap;
    const std::vector<uint8_t> basic = {0, 10, 5, 0, 0xEF, '"', '"', 0xAF, 0x0D};  // 10 LOAD "" CODE
    Append(tap, TapBlock(0x00, HeaderPayload(0, "fixture", static_cast<uint16_t>(basic.size()), 10,
                                             static_cast<uint16_t>(basic.size()))));
    Append(tap, TapBlock(0xFF, basic));
    Append(tap, TapBlock(0x00, HeaderPayload(3, "code", 300, 32768, 32768)));
    Append(tap, TapBlock(0xFF, Bytes(300, 1)));
    Append(tap, TapBlock(0xFF, Bytes(700, 2)));
    const std::string path = dir / "fixture.tap";
    WriteFile(path, tap);
    return path;
}

struct Form {
    int polarity;
    bool stereo16;
    bool tzx;
    const char* name;
};
const Form kForms[] = {
    {1, false, false, "8-bit"}, {-1, false, false, "8-bit inverted"},
    {1, true, false, "16-bit"}, {-1, true, false, "16-bit inverted"},
    {1, false, true, "TZX"},    {-1, false, true, "TZX inverted"},
};

// Every output form of Normal conversion, read as written and as recorded
// (the ROM does not mind which way round the signal is): every block loads
// and matches the TAP.
TEST(NormalCheck, EveryOutputFormLoadsBlockForBlock) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const std::string tapPath = FixtureTap(dir);
    const auto blocks = BlocksOf(ReadFile(tapPath), tapPath);
    ASSERT_EQ(blocks.size(), 5u);
    for (const Form& f : kForms) {
        const std::vector<uint8_t> out = ConvertToMemory(NormalSettings(f.polarity, f.stereo16), tapPath, f.tzx);
        for (int readAs : {f.polarity, 0}) {
            const check::Signal sig = SignalOf(out, readAs);
            const check::Outcome o = check::CheckNormalSignal(sig, blocks, {});
            EXPECT_TRUE(o.ok) << f.name << " read as " << readAs << ": " << o.message;
            EXPECT_EQ(o.blocksLoaded, 5) << f.name;
            EXPECT_EQ(o.exit, check::Exit::kAllBlocksRead) << f.name;
            // All but the final pause and tail of the signal was needed.
            EXPECT_GT(o.seconds, sig.Seconds() - 2.0) << f.name;
            EXPECT_LE(o.seconds, sig.Seconds()) << f.name;
            EXPECT_EQ(check::Summary(o).rfind("OK loaded 5 blocks in ", 0), 0u) << check::Summary(o);
        }
    }
}

// A sound card or deck off its speed: the ROM's timing windows take 20 %
// either way; at 30 % slow the bits are misread, at 30 % fast the pilot is
// no longer taken for one.
TEST(NormalCheck, PlaybackSpeedErrors) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const std::string tapPath = FixtureTap(dir);
    const auto blocks = BlocksOf(ReadFile(tapPath), tapPath);
    ConversionSettings s = NormalSettings();
    const std::vector<uint8_t> wav = ConvertToMemory(s, tapPath);
    struct Case {
        int ppm;
        bool ok;
        check::Exit exit;
    };
    const Case cases[] = {
        {-200000, true, check::Exit::kAllBlocksRead}, {-50000, true, check::Exit::kAllBlocksRead},
        {50000, true, check::Exit::kAllBlocksRead},   {200000, true, check::Exit::kAllBlocksRead},
        {-300000, false, check::Exit::kBlockFailed},  {300000, false, check::Exit::kTimedOut}};
    double slow = 0, fast = 0;
    for (const Case& c : cases) {
        check::Signal sig;
        Messages msgs;
        check::SignalFormat f;
        f.speedPpm = c.ppm;
        ASSERT_EQ(check::ReadSignal(sig, msgs, ByteView(wav.data(), wav.size()), f), 0);
        const check::Outcome o = check::CheckNormalSignal(sig, blocks, {});
        EXPECT_EQ(o.ok, c.ok) << c.ppm << ": " << o.message;
        EXPECT_EQ(o.exit, c.exit) << c.ppm << ": " << o.message;
        if (!c.ok) {
            EXPECT_EQ(o.failedBlock, 0) << c.ppm;
        }
        if (c.ppm == -200000) slow = o.seconds;
        if (c.ppm == 200000) fast = o.seconds;
    }
    EXPECT_NEAR(slow / fast, 1.2 / 0.8, 0.02);  // the same tape, played 20 % slow and 20 % fast
    Messages msgs;
    check::Signal sig;
    check::SignalFormat f;
    f.speedPpm = -600000;
    EXPECT_EQ(check::ReadSignal(sig, msgs, ByteView(wav.data(), wav.size()), f), -5);
}

// Sample index of every level change of an 8-bit WAV (data at byte 44).
std::vector<size_t> SampleEdges(const std::vector<uint8_t>& wav) {
    std::vector<size_t> e;
    for (size_t i = 45; i < wav.size(); ++i)
        if ((wav[i] > 128) != (wav[i - 1] > 128)) e.push_back(i - 44);
    return e;
}

// Blocks in the signal: runs of edges closer than 100 samples (the ROM's
// pulses are at most 28 samples at 44100 Hz; the pauses between blocks are a
// slow tone of 250-sample halves).
std::vector<std::pair<size_t, size_t>> BlockRuns(const std::vector<size_t>& edges) {
    std::vector<std::pair<size_t, size_t>> runs;
    size_t first = 0;
    for (size_t j = 1; j <= edges.size(); ++j) {
        if (j == edges.size() || edges[j] - edges[j - 1] > 100) {
            if (j - first > 1000) runs.emplace_back(first, j - 1);
            first = j;
        }
    }
    return runs;
}

// One pulse of the data turned over (its samples mirrored about the centre)
// near the end of block k: that block fails with R Tape loading error and
// every block before it loaded.
TEST(NormalCheck, OneFlippedPulseFailsOnItsBlock) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const std::string tapPath = FixtureTap(dir);
    const auto blocks = BlocksOf(ReadFile(tapPath), tapPath);
    ConversionSettings s = NormalSettings();
    const std::vector<uint8_t> wav = ConvertToMemory(s, tapPath);
    const std::vector<size_t> edges = SampleEdges(wav);
    const auto runs = BlockRuns(edges);
    ASSERT_GE(runs.size(), blocks.size());  // and the final tone after them
    for (size_t k : {0u, 1u, 3u, 4u}) {
        std::vector<uint8_t> bad = wav;
        const size_t j = runs[k].second - 40;  // a pulse in the last bytes of the block
        // Mirrored about the centre; a sample at the centre itself (128, low)
        // is made high, so that the whole half changes level.
        for (size_t i = edges[j]; i < edges[j + 1]; ++i) {
            uint8_t& v = bad[44 + i];
            v = static_cast<uint8_t>(v > 128 ? 256 - v : std::max(256 - v, 129));
        }
        const check::Outcome o = check::CheckNormalSignal(SignalOf(bad), blocks, {});
        EXPECT_FALSE(o.ok) << "pulse flipped in block " << k;
        EXPECT_EQ(o.failedBlock, static_cast<int>(k)) << o.message;
        EXPECT_EQ(o.blocksLoaded, static_cast<int>(k));
        EXPECT_EQ(check::Summary(o).rfind("FAIL block " + std::to_string(k) + " (", 0), 0u)
            << check::Summary(o);
    }
}

// The signal compared against another tape: a block whose bytes differ but
// whose signal is sound loads with a good checksum and is reported by its
// first differing byte; a signal cut short ends with the block not found.
TEST(NormalCheck, DifferentBytesAndAShortSignalAreFound) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const std::string tapPath = FixtureTap(dir);
    auto blocks = BlocksOf(ReadFile(tapPath), tapPath);
    ConversionSettings s = NormalSettings();
    const check::Signal sig = SignalOf(ConvertToMemory(s, tapPath));

    auto other = blocks;
    other[3].payload[123] ^= 0x10;
    other[3].checksum ^= 0x10;
    check::Outcome o = check::CheckNormalSignal(sig, other, {});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.exit, check::Exit::kBlockFailed);
    EXPECT_EQ(o.failedBlock, 3);
    EXPECT_EQ(o.firstDifference, 123);

    auto longer = blocks;
    longer.push_back(blocks[4]);
    o = check::CheckNormalSignal(sig, longer, {});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.exit, check::Exit::kTimedOut);
    EXPECT_EQ(o.failedBlock, 5);
    EXPECT_EQ(o.blocksLoaded, 5);

    // A block with a bad checksum in the file itself: Normal conversion
    // plays it as it is, and the ROM rejects it.
    std::vector<uint8_t> tap = ReadFile(tapPath);
    tap.back() ^= 0xFF;
    const std::string badPath = dir / "badsum.tap";
    WriteFile(badPath, tap);
    o = check::CheckNormalSignal(SignalOf(ConvertToMemory(s, badPath)), BlocksOf(tap, badPath), {});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.failedBlock, 4);
    EXPECT_NE(o.message.find("the file's own checksum is wrong"), std::string::npos) << o.message;

    check::NormalOptions noRom;
    noRom.romPath = dir / "missing.rom";
    o = check::CheckNormalSignal(sig, blocks, noRom);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.exit, check::Exit::kSetupFailed);
}

// A TZX input: its standard-speed blocks are the ROM's blocks; a block type
// only a custom loader reads makes the tape uncheckable, said so.
TEST(NormalCheck, TzxInputBlocks) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    TempDir dir;
    const std::vector<uint8_t> tapBytes = ReadFile(FixtureTap(dir));
    const auto tapBlocks = BlocksOf(tapBytes, "x.tap");
    std::vector<uint8_t> tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    const char text[] = "made by a test";
    tzx.push_back(0x30);
    tzx.push_back(sizeof text - 1);
    tzx.insert(tzx.end(), text, text + sizeof text - 1);
    for (size_t off = 0; off < tapBytes.size();) {
        const size_t len = tapBytes[off] | tapBytes[off + 1] << 8;
        tzx.push_back(0x10);
        tzx.push_back(0xE8);  // 1000 ms pause
        tzx.push_back(0x03);
        tzx.insert(tzx.end(), tapBytes.begin() + static_cast<long>(off),
                   tapBytes.begin() + static_cast<long>(off + 2 + len));
        off += 2 + len;
    }
    const std::string tzxPath = dir / "fixture.tzx";
    WriteFile(tzxPath, tzx);
    const auto blocks = BlocksOf(tzx, tzxPath);
    ASSERT_EQ(blocks.size(), tapBlocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].payload, tapBlocks[i].payload);
    ConversionSettings s = NormalSettings();
    const check::Outcome o = check::CheckNormalSignal(SignalOf(ConvertToMemory(s, tzxPath)), blocks, {});
    EXPECT_TRUE(o.ok) << o.message;

    std::vector<uint8_t> withTone = tzx;
    for (uint8_t b : {0x12, 0x78, 0x08, 0x10, 0x00}) withTone.push_back(b);  // pure tone
    std::vector<check::TapeBlock> got;
    Messages msgs;
    EXPECT_EQ(check::ReadTapeBlocks(got, msgs, ByteView(withTone.data(), withTone.size()), "t.tzx"), -6);
    EXPECT_NE(msgs.ErrorText.find("0x12"), std::string::npos) << msgs.ErrorText;

    // Cut inside a block: a format error, nothing read past the end.
    for (size_t cut : {tzx.size() - 1, size_t{12}, size_t{5}}) {
        std::vector<uint8_t> shortTzx(tzx.begin(), tzx.begin() + static_cast<long>(cut));
        Messages m2;
        EXPECT_EQ(check::ReadTapeBlocks(got, m2, ByteView(shortTzx.data(), shortTzx.size()), "t.tzx"), -5)
            << cut;
    }
    std::vector<uint8_t> shortTap(tapBytes.begin(), tapBytes.end() - 1);
    Messages m3;
    EXPECT_EQ(check::ReadTapeBlocks(got, m3, ByteView(shortTap.data(), shortTap.size()), "t.tap"), -5);
}

// A BASIC line of tokens and text (numbers as VAL "n", so no hidden forms).
std::vector<uint8_t> BasicLine(uint16_t number, const std::vector<uint8_t>& text) {
    std::vector<uint8_t> line = {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                                 static_cast<uint8_t>(text.size() + 1), static_cast<uint8_t>((text.size() + 1) >> 8)};
    Append(line, text);
    line.push_back(0x0D);
    return line;
}

std::vector<uint8_t> Tokens(std::initializer_list<const char*> parts) {
    static const std::pair<const char*, uint8_t> kTokens[] = {
        {"CLEAR ", 0xFD}, {"VAL ", 0xB0}, {"LOAD ", 0xEF}, {"CODE", 0xAF}, {"RANDOMIZE ", 0xF9}, {"USR ", 0xC0}};
    std::vector<uint8_t> out;
    for (const char* p : parts) {
        bool token = false;
        for (const auto& [word, code] : kTokens)
            if (std::string(p) == word) {
                out.push_back(code);
                token = true;
            }
        if (!token)
            for (const char* c = p; *c; ++c) out.push_back(static_cast<uint8_t>(*c));
    }
    return out;
}

// LOAD "" of a Normal tape runs the tape's own BASIC on the whole machine:
// what the ROM does with it decides, not only whether every block reads.
TEST(NormalCheck, LoadRunsTheTapesOwnBasic) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const std::vector<uint8_t> code = Bytes(300, 3);
    const std::vector<uint8_t> codeBlocks = [&] {
        std::vector<uint8_t> t = TapBlock(0x00, HeaderPayload(3, "code", 300, 30000, 32768));
        Append(t, TapBlock(0xFF, code));
        return t;
    }();
    struct Row {
        const char* what;
        std::vector<uint8_t> basic;  // empty: the tape begins with the code
        bool ok;
        check::Exit exit;
    };
    const Row rows[] = {
        {"its own loader reaches its USR",
         Tokens({"CLEAR ", "VAL ", "\"29999\":", "LOAD ", "\"\"", "CODE", ":", "RANDOMIZE ", "USR ", "VAL ",
                 "\"30000\""}),
         true, check::Exit::kReachedStart},
        {"no USR: back in BASIC", Tokens({"LOAD ", "\"\"", "CODE"}), true, check::Exit::kReturnedToBasic},
        // Every block reads; the ROM stops the program's own CLEAR.
        {"a CLEAR the ROM refuses",
         Tokens({"CLEAR ", "VAL ", "\"23800\":", "LOAD ", "\"\"", "CODE", ":", "RANDOMIZE ", "USR ", "VAL ",
                 "\"30000\""}),
         false, check::Exit::kErrorReport},
        // A second LOAD that the tape never answers.
        {"a LOAD for a block not on the tape",
         Tokens({"LOAD ", "\"\"", "CODE", ":", "LOAD ", "\"\"", "CODE", ":", "RANDOMIZE ", "USR ", "VAL ",
                 "\"30000\""}),
         false, check::Exit::kTimedOut},
        {"no BASIC first: block by block only", {}, true, check::Exit::kAllBlocksRead},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<uint8_t> tap;
        if (!r.basic.empty()) {
            const std::vector<uint8_t> line = BasicLine(10, r.basic);
            const uint16_t len = static_cast<uint16_t>(line.size());
            tap = TapBlock(0x00, HeaderPayload(0, "own", len, 10, len));
            Append(tap, TapBlock(0xFF, line));
        }
        Append(tap, codeBlocks);
        TempDir dir;
        const std::string path = dir / "own.tap";
        WriteFile(path, tap);
        const check::Signal sig = SignalOf(ConvertToMemory(NormalSettings(), path));
        const auto blocks = BlocksOf(tap, path);
        ASSERT_TRUE(check::CheckNormalSignal(sig, blocks, {}).ok) << "every block reads";
        ZxProgram p;
        Messages msgs;
        ASSERT_EQ(ReadProgram(p, msgs, path), 0) << msgs.ErrorText;
        check::LoaderExpectations programEnd;
        check::ExpectationsFromProgram(p, programEnd);
        const check::Outcome o = check::CheckNormalLoad(sig, blocks, programEnd, {});
        EXPECT_EQ(o.ok, r.ok) << check::Summary(o);
        EXPECT_EQ(o.exit, r.exit) << check::ExitName(o.exit) << ": " << o.message;
        if (r.exit == check::Exit::kReachedStart) {
            EXPECT_EQ(o.registers.PC, 30000);
            EXPECT_EQ(o.memory[30000], code[0]);
        }
        if (r.exit == check::Exit::kAllBlocksRead) {
            EXPECT_NE(o.message.find("not run"), std::string::npos) << o.message;
        }
    }
}

}  // namespace
}  // namespace vemo::test
