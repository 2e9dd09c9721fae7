// libFuzzer target for the load check's signal reader: a recording handed to
// `vemo-cli check --signal` comes from anywhere, like any input file. Built
// twice: fuzz_wav and fuzz_sigtzx (VEMO_FUZZ_SIGNAL_TZX). The file's magic is
// put in front of every input so that each run reaches that format's parser;
// the last byte also picks the reading options.
//
// Besides the sanitizers, the target checks what the emulation relies on: a
// signal read is a strictly increasing edge list inside its recording, and
// a refusal carries a message.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "check/check.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef VEMO_FUZZ_SIGNAL_TZX
    static const char kMagic[] = "ZXTape!\x1A";
#else
    static const char kMagic[] = "RIFF";
#endif
    std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic - 1);
    bytes.insert(bytes.end(), data, data + size);
    const uint8_t options = size ? data[size - 1] : 0;
    vemo::check::SignalFormat format;
    format.polarity = (options & 3) == 3 ? 1 : (options & 3) - 1;
    format.invert = (options & 4) != 0;
    format.tstatesPerSample = (options & 8) ? 79 : 0;
    format.speedPpm = (options & 16) ? 10000 : (options & 32) ? -10000 : 0;
    vemo::check::Signal signal;
    vemo::Messages msgs;
    const int result = vemo::check::ReadSignal(signal, msgs, vemo::ByteView(bytes.data(), bytes.size()), format);
    Check(result == 0 || result == -5);
    if (result != 0) {
        Check(!msgs.ErrorText.empty());
        return 0;
    }
    for (size_t i = 1; i < signal.edges.size(); ++i) Check(signal.edges[i - 1] < signal.edges[i]);
    Check(signal.edges.empty() || signal.edges.back() <= signal.end);
    // The level the CPU reads before, between and after the edges.
    bool level = signal.LevelAt(0) != signal.LevelAt(signal.end + 1);
    if (!signal.edges.empty()) level = level != signal.LevelAt(signal.edges[signal.edges.size() / 2]);
    __asm__ volatile("" : : "r"(level));
    return 0;
}
