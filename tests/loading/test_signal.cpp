// Signals in: WAV (8-bit, 16-bit stereo) and TZX direct recording become
// the same EAR edges, with the polarity the file was written with.
#include <gtest/gtest.h>

#include <random>

#include "loadutil.h"

namespace vemo::test {
namespace {

std::string SmallTap(const TempDir& dir) {
    std::vector<uint8_t> tap = TapBlock(0x00, HeaderPayload(3, "small", 10, 32768, 32768));
    Append(tap, TapBlock(0xFF, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const std::string path = dir / "small.tap";
    WriteFile(path, tap);
    return path;
}

check::Signal Read(const std::vector<uint8_t>& file, int polarity, int tps = 0) {
    check::SignalFormat f;
    f.polarity = polarity;
    f.tstatesPerSample = tps;
    return SignalOf(file, f);
}

// endSlack: a TZX leaves out the last samples that do not fill a byte.
void ExpectSame(const check::Signal& a, const check::Signal& b, const std::string& what,
                uint64_t endSlack = 0) {
    EXPECT_EQ(a.initialLevel, b.initialLevel) << what;
    EXPECT_LE(a.end, b.end) << what;
    EXPECT_LE(b.end - a.end, endSlack) << what;
    std::vector<uint64_t> be = b.edges;
    while (!be.empty() && be.back() >= a.end) be.pop_back();
    ASSERT_EQ(a.edges.size(), be.size()) << what;
    EXPECT_TRUE(a.edges == be) << what;
}

// Read with the polarity it was written with, every form gives the level the
// generator meant: 8-bit and 16-bit identical, the TZX identical to the WAV
// played at its 79 T-states a sample.
TEST(Signal, EveryFormGivesTheGeneratorsLevel) {
    TempDir dir;
    const std::string tap = SmallTap(dir);
    check::Signal reference;
    for (int pol : {1, -1}) {
        const ConversionSettings s8 = NormalSettings(pol, false), s16 = NormalSettings(pol, true);
        const auto wav8 = ConvertToMemory(s8, tap), wav16 = ConvertToMemory(s16, tap),
                   tzx = ConvertToMemory(s8, tap, true);
        const check::Signal a = Read(wav8, pol);
        if (pol == 1) reference = a;
        ExpectSame(a, reference, "8-bit, polarity " + std::to_string(pol));
        ExpectSame(Read(wav16, pol), a, "16-bit, polarity " + std::to_string(pol));
        // A TZX holds only the sign of each value, so it is compared as
        // recorded (a 0 value, at the centre, reads low in both).
        ExpectSame(Read(tzx, 0), Read(wav8, 0, 79), "TZX, polarity " + std::to_string(pol), 7 * 79);
        EXPECT_GT(a.edges.size(), 1000u);
        // 44100 Hz exactly: the last sample starts at floor(i * 3500000 / 44100).
        EXPECT_EQ(a.end, (wav8.size() - 44) * 3500000ull / 44100);

        // As recorded: 8-bit follows the file, 16-bit is the other way round.
        // Compared in the middle of every pulse (a sample at the very centre
        // is low whichever way it is read).
        const check::Signal asRec8 = Read(wav8, 0), asRec16 = Read(wav16, 0);
        int compared = 0;
        for (size_t i = 1; i < a.edges.size(); ++i) {
            const uint64_t mid = (a.edges[i - 1] + a.edges[i]) / 2;
            if (a.edges[i] - a.edges[i - 1] < 400 || a.edges[i] - a.edges[i - 1] > 3000)
                continue;  // ROM pulses
            EXPECT_EQ(asRec8.LevelAt(mid), pol == 1 ? a.LevelAt(mid) : !a.LevelAt(mid)) << mid;
            EXPECT_EQ(asRec16.LevelAt(mid), pol == 1 ? !a.LevelAt(mid) : a.LevelAt(mid)) << mid;
            ++compared;
        }
        EXPECT_GT(compared, 1000);
    }
    // Inverting on top flips the level everywhere and keeps every edge.
    ConversionSettings s = NormalSettings();
    const auto wav = ConvertToMemory(s, tap);
    check::Signal inv;
    Messages msgs;
    check::SignalFormat f;
    f.polarity = 1;
    f.invert = true;
    ASSERT_EQ(check::ReadSignal(inv, msgs, ByteView(wav.data(), wav.size()), f), 0);
    EXPECT_EQ(inv.initialLevel, !reference.initialLevel);
    EXPECT_TRUE(inv.edges == reference.edges);
}

std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint16_t bits, const std::vector<uint8_t>& data,
                         uint32_t dataSize) {
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                              'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
    auto put16 = [&](uint32_t v) {
        w.push_back(static_cast<uint8_t>(v));
        w.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(format);
    put16(channels);
    put16(44100);
    put16(0);
    put16(44100 * channels * bits / 8);
    put16((44100 * channels * bits / 8) >> 16);
    put16(channels * bits / 8);
    put16(bits);
    for (char c : std::string("data")) w.push_back(static_cast<uint8_t>(c));
    put16(dataSize);
    put16(dataSize >> 16);
    Append(w, data);
    return w;
}

// Files that are not what they claim: a clear message, nothing read past the
// buffer (the sanitizer build watches), never a signal made up.
TEST(Signal, HostileFilesAreRefusedOrCut) {
    struct Case {
        std::vector<uint8_t> bytes;
        int result;
        const char* message;
    };
    const std::vector<uint8_t> samples = {100, 200, 200, 100, 100};
    std::vector<uint8_t> fmtAfterData = {'R', 'I', 'F', 'F', 0,   0,   0, 0, 'W', 'A',
                                         'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0,   0};
    std::vector<uint8_t> hugeChunk = {'R', 'I', 'F', 'F', 0,   0,   0,    0,    'W',  'A',
                                      'V', 'E', 'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> tzxCut = {'Z',  'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20,
                                   0x15, 79,  0,   0,   0,   8,   100, 0,    0, 0xAA};
    std::vector<uint8_t> tzxOther = {'Z', 'X',  'T', 'a', 'p', 'e', '!',  0x1A, 1,
                                     20,  0x10, 0,   0,   2,   0,   0xFF, 0xFF};
    const Case cases[] = {
        {{'R', 'I', 'F', 'F'}, -5, "not a WAV file"},
        {fmtAfterData, -5, "WAV data before its format chunk"},
        {hugeChunk, -5, "WAV file without data"},
        {Wav(3, 1, 32, samples, 5), -5, "WAV is not 8-bit or 16-bit PCM"},
        {Wav(1, 1, 24, samples, 5), -5, "WAV is not 8-bit or 16-bit PCM"},
        {Wav(1, 0, 8, samples, 5), -5, "WAV is not 8-bit or 16-bit PCM"},
        {tzxCut, -5, "TZX direct recording block cut short"},
        {tzxOther, -5, "TZX block 0x10 before the direct recording"},
        {{'M', 'T', 'h', 'd'}, -5, "signal is neither a WAV nor a TZX file"},
        {{}, -5, "signal is neither a WAV nor a TZX file"},
    };
    for (const Case& c : cases) {
        check::Signal sig;
        Messages msgs;
        EXPECT_EQ(check::ReadSignal(sig, msgs, ByteView(c.bytes.data(), c.bytes.size()), {}), c.result)
            << c.message;
        EXPECT_EQ(msgs.ErrorText, std::string(c.message) + "\r\n");
        EXPECT_TRUE(sig.edges.empty());
    }
    // A header that promises more data than the file holds: the samples
    // there are taken, with a warning.
    const std::vector<uint8_t> w = Wav(1, 1, 8, samples, 1000);
    check::Signal sig;
    Messages msgs;
    ASSERT_EQ(check::ReadSignal(sig, msgs, ByteView(w.data(), w.size()), {}), 0);
    EXPECT_EQ(msgs.WarningText, "WAV data shorter than its header says\r\n");
    EXPECT_FALSE(sig.initialLevel);
    ASSERT_EQ(sig.edges.size(), 2u);
    EXPECT_EQ(sig.edges[0], 3500000ull / 44100);
    EXPECT_EQ(sig.edges[1], 3 * 3500000ull / 44100);
    EXPECT_EQ(sig.end, 5 * 3500000ull / 44100);

    // A missing file.
    EXPECT_EQ(check::ReadSignalFile(sig, msgs, "/nonexistent/x.wav", {}), -1);
}

// Damaged copies of real outputs and tapes (cut anywhere, header bytes
// changed): every read ends with 0 or a failure with its message, and the
// sanitizer build sees no read past the buffer.
TEST(Signal, DamagedFilesNeverReadPastTheirBuffer) {
    TempDir dir;
    const std::string tap = SmallTap(dir);
    std::vector<uint8_t> wav = ConvertToMemory(NormalSettings(1, true), tap),
                         tzx = ConvertToMemory(NormalSettings(1, false), tap, true);
    wav.resize(4000);  // the header and the start are what matter
    tzx.resize(600);
    const std::vector<uint8_t> tapBytes = ReadFile(tap);
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<uint8_t>& src = round % 3 == 0 ? wav : round % 3 == 1 ? tzx : tapBytes;
        std::vector<uint8_t> bad(src.begin(), src.begin() + static_cast<long>(rng() % (src.size() + 1)));
        for (int k = rng() % 4; k > 0 && !bad.empty(); --k)
            bad[rng() % std::min<size_t>(bad.size(), 80)] = static_cast<uint8_t>(rng());
        Messages msgs;
        check::Signal sig;
        const int r = check::ReadSignal(sig, msgs, ByteView(bad.data(), bad.size()), {});
        EXPECT_TRUE(r == 0 || (r == -5 && !msgs.ErrorText.empty()));
        for (size_t i = 1; i < sig.edges.size(); ++i) ASSERT_LT(sig.edges[i - 1], sig.edges[i]);
        std::vector<check::TapeBlock> blocks;
        Messages m2;
        const int t = check::ReadTapeBlocks(blocks, m2, ByteView(bad.data(), bad.size()),
                                            round % 2 ? "x.tap" : "x.tzx");
        EXPECT_TRUE(t == 0 || ((t == -5 || t == -6) && !m2.ErrorText.empty()));
    }
}

}  // namespace
}  // namespace vemo::test
