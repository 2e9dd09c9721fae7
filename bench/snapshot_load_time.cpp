// How long a full 48K snapshot takes to load, per built technique at its
// fastest green speed: from the tape's first sample to the snapshot's PC, in
// the emulated Spectrum (the ROM loads the BASIC loader at ROM speed, the
// routine the rest). Prints, per technique, the whole time, the ROM-speed
// loader's share, the fast block's time and what of the 48 KB sent need not
// be (bytes in long runs of one value, which a run-length code would shrink);
// with the loader at standard and at accelerated ROM speed.
// Goal: under 15 s at a green speed.
//
//   build/bin/vemo-bench-snapshot [SNAPSHOT.z80|.sna ...]
// Without arguments a 48K snapshot of pseudo-random bytes (nothing to
// spare) is measured.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/check.h"
#include "settings/techniques.h"
#include "zxcode/routines.h"
#include "zxcode/snapshot.h"
#include "zxcode/zxcode.h"
#include "zxfiles/zxfiles.h"

namespace {

using namespace vemo;

// A 48K SNA of pseudo-random RAM, its PC ($8000) on the stack at $C000.
std::vector<uint8_t> RandomSna() {
    std::vector<uint8_t> f(27 + 49152);
    uint32_t x = 12345;
    for (size_t i = 27; i < f.size(); ++i) {
        x = x * 1103515245u + 12345u;
        f[i] = static_cast<uint8_t>(x >> 16);
    }
    f[23] = 0x00;  // SP $C000
    f[24] = 0xC0;
    f[25] = 1;
    f[27 + 0x8000] = 0x00;  // [$C000] = $8000
    f[27 + 0x8001] = 0x80;
    return f;
}

// The fastest green code of a technique (the fastest offered one if none is green).
int FastestGreen(const Technique& t) {
    int best = -1;
    bool green = false;
    for (int i = 0; i < t.offers.count; ++i) {
        const SpeedOffer& o = t.offers.items[static_cast<size_t>(i)];
        if (!TechniqueBuilt(static_cast<int>(t.method), o.code, 44100)) continue;
        const bool g = o.rating == Rating::Green;
        if (best < 0 || (g && !green) || (g == green && BitRate(44100, o.code) > BitRate(44100, best))) {
            best = o.code;
            green = g;
        }
    }
    return best;
}

// Bytes of block 0 inside runs of at least 8 equal bytes.
size_t RunBytes(const uint8_t* p, size_t n) {
    size_t total = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && p[j] == p[i]) ++j;
        if (j - i >= 8) total += j - i;
        i = j;
    }
    return total;
}

void Measure(const std::string& name, const std::vector<uint8_t>& file) {
    for (bool accelerate : {false, true})
    for (const Technique& t : kTechniques) {
        if (!t.encode) continue;
        const int code = FastestGreen(t);
        if (code < 0) continue;
        ZxProgram p;
        Messages msgs;
        if (ReadProgramFromBuffer(p, msgs, file, name) != 0 || p.SnapshotKind != 1) {
            std::printf("%s: not a 48K snapshot\n", name.c_str());
            return;
        }
        ConversionSettings s;
        s.Conversor = 1;
        s.Method = static_cast<uint8_t>(t.method);
        s.Muestras = static_cast<uint8_t>(code);
        s.SampleRate = 44100;
        s.WaveForm = t.defaultWaveForm;
        s.Polarity = 1;
        s.Cargador = true;
        s.Final = 1;
        s.RateMultiplier = s.RateDivisor = 1;
        s.Accelerate = accelerate;
        LoaderRequest req;
        req.LoaderClear = static_cast<uint16_t>(p.Clear);
        req.LoaderUsr = static_cast<uint16_t>(p.Usr);
        std::vector<uint8_t> wav;
        AudioSink sink(s);
        if (ConvertFast(sink, msgs, p, req, OutputTarget::Memory(wav)) != 0) {
            std::printf("%s %s: %s", name.c_str(), t.listName, msgs.ErrorText.c_str());
            continue;
        }
        const double loader = sink.LoaderDuration;
        // Where the snapshot resumes: its PC, or the word on its stack.
        const auto& r = p.SnapshotRegisters;
        uint16_t pc = static_cast<uint16_t>(r[27] | r[28] << 8);
        if (r[26] == 0xED) {
            const uint16_t sp = static_cast<uint16_t>(r[24] | r[25] << 8);
            std::vector<uint8_t> mem(65536);
            std::copy(p.Bank(5), p.Bank(5) + 16384, mem.begin() + 0x4000);
            std::copy(p.Bank(2), p.Bank(2) + 16384, mem.begin() + 0x8000);
            std::copy(p.Bank(0), p.Bank(0) + 16384, mem.begin() + 0xC000);
            pc = static_cast<uint16_t>(mem[sp] | mem[static_cast<uint16_t>(sp + 1)] << 8);
        }
        check::Signal sig;
        check::SignalFormat fmt;
        fmt.polarity = 1;
        check::ReadSignal(sig, msgs, ByteView(wav.data(), wav.size()), fmt);
        check::LoaderExpectations ex;
        ex.startAddress = pc;
        const check::Outcome o = check::CheckLoaderSignal(sig, ex);
        RoutineBuffer routine;
        PrepareRoutine(routine, s.Method, s.Muestras, s.SampleRate);
        SnapshotPlan plan;
        PlanSnapshot(plan, p, routine.Image(), msgs);
        const size_t sent = plan.blockEnd - 0x4000u;
        const size_t runs = RunBytes(p.MemoryImage(), sent);
        std::printf("%-16s %-14s %5.2f spb  %6.2f s to PC %s  %s loader %5.2f s (%2.0f%%)  fast block %5.2f s  "
                    "%zu bytes sent, %zu in runs of 8+ (%.0f%%)\n",
                    name.c_str(), t.listName, 44100.0 / BitRate(44100, code), o.seconds, o.ok ? "ok  " : "FAIL",
                    accelerate ? "accelerated" : "standard   ", loader,
                    100.0 * loader / o.seconds, o.seconds - loader, sent, runs, 100.0 * runs / sent);
        if (!o.ok) std::printf("  %s\n", check::Summary(o).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Measure("random.sna", RandomSna());
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        Measure(name, bytes);
    }
    return 0;
}
