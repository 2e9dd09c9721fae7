// How fast the emulated load check runs, against real time: a converted tape
// is played into the whole emulated Spectrum (power-on, LOAD "" typed, the
// ROM loading the loader, the routine the rest) and the tape's length is
// divided by the CPU time the check took. Goal: 100 times real time or more
// for a 40 KB program, contention on.
//
//   build/bin/vemo-bench-check [--method N] [--code C] [--rate R] [--no-contention] [--runs K] [TAPE ...]
//
// Without a tape, a 40,960-byte CODE block at 24000 of pseudo-random bytes
// (every value present) is converted. A tape is converted the way a user does
// it: its BASIC block left out, every other block with a header selected, USR
// and CLEAR as its BASIC reads them. The power-on is made once per process and copied
// for every check after it (as the checks do); the first run includes it.
// Prints per run: the tape's seconds, the CPU seconds of the check, the ratio.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/check.h"
#include "zxcode/zxcode.h"
#include "zxfiles/zxfiles.h"

namespace {

using namespace vemo;

std::vector<uint8_t> TapBlock(uint8_t flag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> body{flag};
    body.insert(body.end(), payload.begin(), payload.end());
    uint8_t x = 0;
    for (uint8_t b : body) x ^= b;
    body.push_back(x);
    std::vector<uint8_t> out{static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The bytes bench/make-40k-tap.py writes, loaded at 24000 as a game's code
// (the routine's page stays free).
std::vector<uint8_t> Tape40k() {
    const uint16_t size = 40960, start = 24000;
    std::vector<uint8_t> header{3, 'b', 'e', 'n', 'c', 'h', '4', '0', 'k', ' ', ' '};
    for (uint16_t v : {size, start, uint16_t{32768}}) {
        header.push_back(static_cast<uint8_t>(v));
        header.push_back(static_cast<uint8_t>(v >> 8));
    }
    std::vector<uint8_t> data;
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
        data.push_back(static_cast<uint8_t>(state >> 16));
    }
    std::vector<uint8_t> tap = TapBlock(0, header);
    const std::vector<uint8_t> d = TapBlock(0xFF, data);
    tap.insert(tap.end(), d.begin(), d.end());
    return tap;
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Options {
    int method = 2, code = 12, rate = 44100, runs = 3;
    bool contention = true;
};

int Measure(const std::string& name, const std::vector<uint8_t>& file, const Options& opt) {
    ZxProgram p;
    Messages msgs;
    if (ReadProgramFromBuffer(p, msgs, file, name) != 0) {
        std::printf("%s: %s", name.c_str(), msgs.ErrorText.c_str());
        return 1;
    }
    uint16_t usr = static_cast<uint16_t>(p.Usr);
    for (ZxBlock& b : p.Blocks) {
        if (b.Type == kEndOfTable) break;
        b.Selected = b.Type == '3' ? 1 : 0;
        if (b.Selected && !usr && b.Start >= 0x5B00) usr = b.Start;
    }
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = static_cast<uint8_t>(opt.method);
    s.Muestras = static_cast<uint8_t>(opt.code);
    s.SampleRate = opt.rate;
    s.Polarity = 1;
    s.Cargador = true;
    s.RateMultiplier = s.RateDivisor = 1;
    LoaderRequest req;
    req.LoaderClear = static_cast<uint16_t>(p.Clear > 0 ? p.Clear : usr - 1);  // CLEAR below the code
    req.LoaderUsr = usr;
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    if (ConvertFast(sink, msgs, p, req, OutputTarget::Memory(wav)) != 0) {
        std::printf("%s: %s", name.c_str(), msgs.ErrorText.c_str());
        return 1;
    }
    check::Signal sig;
    check::SignalFormat fmt;
    fmt.polarity = 1;
    const double t0 = CpuSeconds();
    if (check::ReadSignal(sig, msgs, ByteView(wav.data(), wav.size()), fmt) != 0) {
        std::printf("%s: %s", name.c_str(), msgs.ErrorText.c_str());
        return 1;
    }
    const double parse = CpuSeconds() - t0;
    const double tapeSeconds = static_cast<double>(sig.edges.empty() ? 0 : sig.edges.back()) / check::kClockHz;
    check::LoaderExpectations ex;
    check::ExpectationsFromRequest(p, req, ex);
    ex.contention = opt.contention;
    int failed = 0;
    for (int run = 0; run < opt.runs; ++run) {
        const double start = CpuSeconds();
        const check::Outcome o = check::CheckLoaderSignal(sig, ex);
        const double cpu = CpuSeconds() - start;
        if (!o.ok) ++failed;
        std::printf("%-24s method %d code %2d %5d Hz %s  tape %6.2f s  check %5.3f s CPU  %6.1fx real time%s  "
                    "(reading the WAV: %.3f s)  %s\n",
                    name.c_str(), opt.method, opt.code, opt.rate, opt.contention ? "contended  " : "uncontended",
                    tapeSeconds, cpu, tapeSeconds / cpu, run == 0 ? " (with power-on)" : "", parse,
                    check::Summary(o).c_str());
    }
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](int& to) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s wants a value\n", a.c_str());
                std::exit(2);
            }
            to = std::atoi(argv[++i]);
        };
        if (a == "--method") value(opt.method);
        else if (a == "--code") value(opt.code);
        else if (a == "--rate") value(opt.rate);
        else if (a == "--runs") value(opt.runs);
        else if (a == "--no-contention") opt.contention = false;
        else files.push_back(a);
    }
    int failed = 0;
    if (files.empty()) failed |= Measure("bench40k.tap", Tape40k(), opt);
    for (const std::string& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        failed |= Measure(f.substr(f.find_last_of('/') + 1), bytes, opt);
    }
    return failed;
}
