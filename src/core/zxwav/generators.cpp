// Pulse generators. Every cycle starts with its low half and ends with its
// high half; the sink turns the signed values into the output format.
//
// Each generator fills a fixed chunk buffer and flushes it to the sink when it
// is full, so a cycle of any length (TZX input can ask for very long pulses)
// is written whole without allocating per pulse.
#include <algorithm>
#include <cmath>

#include "zxwav/zxwav.h"

namespace vemo {

namespace {

// Amplitude factors by length in samples for the Saw, Equal energy pulses and
// Parabolic shapes: 1/sqrt(n) from 1 to 5, flat to 25, 1/sqrt(n-20) to 30, flat after.
double EqualEnergy(int n) {
    static const double kTable[70] = {
        1.0,    1.0,    0.7071, 0.5774, 0.5,    0.4472, 0.4472, 0.4472, 0.4472, 0.4472,
        0.4472, 0.4472, 0.4472, 0.4472, 0.4472, 0.4472, 0.4472, 0.4472, 0.4472, 0.4472,
        0.4472, 0.4472, 0.4472, 0.4472, 0.4472, 0.4472, 0.4082, 0.378,  0.3536, 0.3333,
        0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162,
        0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162,
        0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162,
        0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162, 0.3162};
    // No encoder asks for more than 69; longer lengths keep the flat tail.
    return kTable[std::clamp(n, 0, 69)];
}

constexpr int kChunk = 4096;

// Collects values and hands them to the sink a chunk at a time.
class ChunkWriter {
public:
    explicit ChunkWriter(AudioSink& sink) : sink_(sink) {}
    ~ChunkWriter() { Flush(); }
    void Push(int v) {
        buf_[n_++] = v;
        if (n_ == kChunk) Flush();
    }
    void Flush() {
        if (n_) sink_.WriteSamples(buf_, n_);
        n_ = 0;
    }

private:
    AudioSink& sink_;
    int buf_[kChunk];
    int n_ = 0;
};

}  // namespace

int AudioSink::ScaledLength(int samples) const {
    const int div = rate_.divisor == 0 ? 1 : rate_.divisor;
    return rate_.multiplier * samples / div;
}

void AudioSink::EmitCycle(int a, int b) {
    const int A = std::max(0, ScaledLength(a));
    const int B = std::max(0, ScaledLength(b));
    ChunkWriter w(*this);
    const double a2 = static_cast<double>(A) * A, b2 = static_cast<double>(B) * B;
    switch (wave_) {
        case 1:  // Saw
            for (int j = 0; j < A; ++j) w.Push(8 * j - 113);
            for (int j = 0; j < B; ++j) w.Push(113 - 8 * j);
            break;
        case 2:  // Cubic
            for (int j = 0; j < A; ++j) w.Push(static_cast<int>(480.0 * (j + 0.7) * (j + 0.7 - A) / a2));
            for (int j = 0; j < B; ++j) w.Push(static_cast<int>(480.0 * (j + 0.3) * (B - j - 0.3) / b2));
            break;
        case 3:  // Continuos compensated
            for (int j = 0; j < A; ++j) w.Push(-113 / A);
            for (int j = 0; j < B; ++j) w.Push(113 / B);
            break;
        case 4:  // Equal energy pulses
            for (int j = 0; j < A; ++j) w.Push(static_cast<int>(-113.0 * EqualEnergy(A)));
            for (int j = 0; j < B; ++j) w.Push(static_cast<int>(113.0 * EqualEnergy(B)));
            break;
        case 5:  // Parabolic
            for (int j = 0; j < A; ++j)
                w.Push(static_cast<int>(490.0 * EqualEnergy(A) * (j + 0.6) * (j + 0.6 - A) / a2));
            for (int j = 0; j < B; ++j)
                w.Push(static_cast<int>(490.0 * EqualEnergy(B) * (j + 0.4) * (B - j - 0.4) / b2));
            break;
        default:  // 0 Square, and 6 Pulse (a cycle of two given halves is square)
            for (int j = 0; j < A; ++j) w.Push(-113);
            for (int j = 0; j < B; ++j) w.Push(113);
            break;
    }
}

void AudioSink::EmitCycleOfLength(int n) {
    const int N = std::max(0, ScaledLength(n));
    const int h1 = N / 2, h2 = N - h1;
    ChunkWriter w(*this);
    // The whole-cycle shapes are computed in single precision.
    const float fn = static_cast<float>(N);
    switch (wave_) {
        case 1: {  // Saw: one ramp over the cycle (reaches +/-128 at lengths 22..25)
            const float k = 600.0f * static_cast<float>(EqualEnergy(N)) / fn;
            for (int i = 0; i < N; ++i) w.Push(static_cast<int>((static_cast<float>(i) + 0.5f - fn / 2.0f) * k));
            break;
        }
        case 2: {  // Cubic: one cubic over the cycle
            const float n3 = fn * fn * fn;
            for (int i = 0; i < N; ++i) {
                const float u = static_cast<float>(i) + 0.5f;
                w.Push(static_cast<int>(-2260.0f * u * (u - fn) * (u - fn / 2.0f) / n3));
            }
            break;
        }
        case 3:
            for (int i = 0; i < h1; ++i) w.Push(-113 / h1);
            for (int i = 0; i < h2; ++i) w.Push(113 / h2);
            break;
        case 4:
            for (int i = 0; i < h1; ++i) w.Push(static_cast<int>(-113.0f * static_cast<float>(EqualEnergy(h1))));
            for (int i = 0; i < h2; ++i) w.Push(static_cast<int>(113.0f * static_cast<float>(EqualEnergy(h2))));
            break;
        case 5: {
            const double a2 = static_cast<double>(h1) * h1, b2 = static_cast<double>(h2) * h2;
            for (int j = 0; j < h1; ++j)
                w.Push(static_cast<int>(490.0 * EqualEnergy(h1) * (j + 0.6) * (j + 0.6 - h1) / a2));
            for (int j = 0; j < h2; ++j)
                w.Push(static_cast<int>(490.0 * EqualEnergy(h2) * (j + 0.4) * (h2 - j - 0.4) / b2));
            break;
        }
        case 6:  // Pulse: one low sample, the rest high
            for (int i = 0; i < N; ++i) w.Push(i == 0 ? -113 : 113);
            break;
        default:
            for (int i = 0; i < h1; ++i) w.Push(-113);
            for (int i = 0; i < h2; ++i) w.Push(113);
            break;
    }
}

// One lobe of the cubic x*(x-L)*(x-2L) shape: the first half of a smooth cycle
// (negative while Amplitude is positive) or, shifted by L, its second half.
// Phase carries the fraction of a sample from one lobe to the next, so
// fractional lengths follow each other without drift.
static void SmoothLobe(ChunkWriter& w, double& phase, double amplitude, double length, bool second) {
    if (length <= 0) return;
    const double k = 20.0 * amplitude / (8.0 * length * length * length);
    int count = 0;
    for (double x = phase; x < length; x += 1.0, ++count) {
        const double v = second ? k * (x + length) * x * (x - length) : k * (x - length) * x * (x - 2.0 * length);
        w.Push(static_cast<int>(std::floor(0.5 - v)));
    }
    phase = count + phase - length;
}

void AudioSink::EmitSmoothCycle(double l1, double l2) {
    ChunkWriter w(*this);
    SmoothLobe(w, Phase, Amplitude, l1, false);
    SmoothLobe(w, Phase, Amplitude, l2, true);
}

void AudioSink::EmitSmoothHalf(double length) {
    {
        ChunkWriter w(*this);
        SmoothLobe(w, Phase, Amplitude, length, false);
    }
    Amplitude = -Amplitude;  // a train of single halves alternates in level
}

void AudioSink::BuildRootSineCycle(int* table, int n) const {
    table[0] = n;
    const float s = 122.0f * static_cast<float>(Amplitude) / 115.0f;
    for (int i = 0; i < n; ++i) {
        const double theta = 2.0 * M_PI * (i + 0.55 - n / 2.0) / n;
        const double sn = std::sin(theta);
        const double sign = sn > 0 ? 1.0 : (sn < 0 ? -1.0 : 0.0);
        table[i + 1] = static_cast<int>(s * sign * std::sqrt(std::fabs(sn)));
    }
}

}  // namespace vemo
