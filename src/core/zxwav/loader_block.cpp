// ROM-speed encoding of the generated BASIC loader: the ROM's LD-BYTES reads
// it, so pulse lengths stay within what that routine accepts. The standard
// variant keeps the ROM timings with root-sine pulses, fading the pilot in and
// the tail out; the accelerated one shortens every pulse and uses square ones.
#include "zxwav/zxwav.h"

namespace vemo {

namespace {

void WriteChecksum(uint8_t* block, int length) {
    if (length <= 0) return;
    block[length - 1] = XorChecksum(block, length - 1);
}

// Samples per cycle of a ROM pulse pair of T T-states, at the output rate.
int RootSineLength(const SignalRate& r, int tstates) {
    const int div = r.divisor == 0 ? 1 : r.divisor;
    return static_cast<int>((static_cast<double>(r.multiplier) * r.sampleRate * tstates / 3500000.0 + 0.5) / div);
}

}  // namespace

int EncodeLoaderBlockStandard(AudioSink& sink, uint8_t* block, int length) {
    const SignalRate& s = sink.Rate();
    // Root-sine tables hold at most 120 samples; the pilot at 48000 Hz needs 59.
    int pilot[122], sync[122], zero[122], one[122];
    sink.Amplitude = 115.0;
    const int nPilot = RootSineLength(s, 2 * 2168), nSync = RootSineLength(s, 667 + 735);
    const int nZero = RootSineLength(s, 2 * 855), nOne = RootSineLength(s, 2 * 1710);
    sink.BuildRootSineCycle(sync, nSync);
    sink.BuildRootSineCycle(zero, nZero);
    sink.BuildRootSineCycle(one, nOne);
    WriteChecksum(block, length);

    const int planned = (length > 0 && block[0] == 0x00) ? 2500 : 1500;
    sink.Amplitude = 1.0;
    sink.BuildRootSineCycle(pilot, nPilot);
    for (int c = 1; c < planned; ++c) {
        if (sink.Amplitude < 115.0) {
            sink.Amplitude = static_cast<double>(c * c / 15);
            if (sink.Amplitude > 115.0) sink.Amplitude = 115.0;
            sink.BuildRootSineCycle(pilot, nPilot);
        }
        sink.WriteSamples(pilot + 1, pilot[0]);
    }
    sink.Amplitude = 115.0;
    sink.WriteSamples(sync + 1, sync[0]);
    for (int i = 0; i < length; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            const int* t = ((block[i] >> bit) & 1) ? one : zero;
            sink.WriteSamples(t + 1, t[0]);
        }
    for (int j = 0; j < 16; ++j) {
        sink.Amplitude = 16.0 * sink.Amplitude / (j + 16);
        sink.BuildRootSineCycle(zero, nZero);
        sink.WriteSamples(zero + 1, zero[0]);
    }
    return 0;
}

int EncodeLoaderBlockAccelerated(AudioSink& sink, uint8_t* block, int length) {
    SquarePulses square(sink);
    sink.Amplitude = 115.0;
    const bool r44 = sink.Rate().sampleRate == 44100;
    const int pilot = r44 ? 24 : 26, sync = r44 ? 10 : 12, zero = 8, one = r44 ? 18 : 20;
    WriteChecksum(block, length);
    for (int i = 0; i < 1255; ++i) sink.EmitCycle(pilot, pilot);
    sink.EmitCycle(sync, sync);
    for (int i = 0; i < length; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            const int h = ((block[i] >> bit) & 1) ? one : zero;
            sink.EmitCycle(h, h);
        }
    for (int i = 0; i < 25; ++i) sink.EmitCycle(zero, zero);
    return 0;
}

void EncodeLoaderBlock(AudioSink& sink, uint8_t* block, int length) {
    if (sink.Settings().Accelerate)
        EncodeLoaderBlockAccelerated(sink, block, length);
    else
        EncodeLoaderBlockStandard(sink, block, length);
    sink.LoaderDuration = sink.Elapsed();
}

}  // namespace vemo
