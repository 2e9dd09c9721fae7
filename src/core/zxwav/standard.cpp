// Standard-timing operations shared by the TAP and TZX walks of Normal conversion.
#include <algorithm>

#include "zxwav/zxwav.h"

namespace vemo {

void EmitTone(AudioSink& sink, double pulse, int count) {
    if (count <= 0) return;
    // An odd count starts with a half pulse, which reverses the level of everything after it.
    if (count % 2) sink.EmitSmoothHalf(pulse);
    for (int i = 0; i < count / 2; ++i) sink.EmitSmoothCycle(pulse, pulse);
}

void EmitSyncPulses(AudioSink& sink, double first, double second) { sink.EmitSmoothCycle(first, second); }

void EmitPulseSequence(AudioSink& sink, const uint8_t* lengthsLE, int count) {
    auto len = [&](int i) { return (lengthsLE[2 * i] | lengthsLE[2 * i + 1] << 8) * kTstateToSample; };
    int i = 0;
    if (count % 2) sink.EmitSmoothHalf(len(i++));
    for (; i + 1 < count; i += 2) sink.EmitSmoothCycle(len(i), len(i + 1));
}

void EmitDataBits(AudioSink& sink, double zero, double one, const uint8_t* data, uint32_t count,
                  int lastBits) {
    lastBits = std::clamp(lastBits, 0, 8);
    for (uint32_t i = 0; i < count; ++i) {
        const int bits = i + 1 == count ? lastBits : 8;
        const uint8_t b = data[i];
        for (int k = 0; k < bits; ++k) {
            const double l = (b << k) & 0x80 ? one : zero;
            sink.EmitSmoothCycle(l, l);
        }
    }
}

void EmitPause(AudioSink& sink, double edge, int ms) {
    if (ms <= 0) return;
    // An odd number of half pulses left the level reversed: one more half puts it back.
    if (sink.Amplitude < 0) sink.EmitSmoothHalf(edge);
    sink.EmitSmoothCycle(edge, edge);  // the edge that ends the block's last bit
    const double saved = sink.Amplitude;
    // A quickly fading 88.2 Hz tone that settles at amplitude 1, not digital silence.
    for (int i = 1; i < ms * 44100.0 / 500000.0; ++i) {
        sink.Amplitude = 200.0 * sink.Amplitude / (i + 200.0);
        if (sink.Amplitude < 1.0) sink.Amplitude = 1.0;
        sink.EmitSmoothCycle(250, 250);
    }
    sink.Amplitude = saved;
}

void EmitDirectRecording(AudioSink& sink, int tps, const uint8_t* data, uint32_t count) {
    if (count == 0) return;
    // Re-times the 1-bit samples into smooth cycles that keep every edge's place:
    // a run at the first level becomes the low half, the run after it the high half.
    const int first = data[0] >> 7;
    const double scale = tps * kTstateToSample;
    uint64_t f = 0, o = 0;
    for (uint32_t i = 0; i < count; ++i) {
        for (int k = 7; k >= 0; --k) {
            const int level = (data[i] >> k) & 1;
            if (level != first) {
                ++o;
            } else if (o == 0) {
                ++f;
            } else {
                sink.EmitSmoothCycle(scale * static_cast<double>(f), scale * static_cast<double>(o));
                f = 1;
                o = 0;
            }
        }
    }
    if (o > 0) sink.EmitSmoothCycle(scale * static_cast<double>(f), scale * static_cast<double>(o));
}

}  // namespace vemo
