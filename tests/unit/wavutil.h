// Reading back what the AudioSink wrote, for the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "zxwav/zxwav.h"

namespace vemo::test {

// Sample values of an 8-bit mono WAV image, as signed values around 0.
inline std::vector<int> Samples8(const std::vector<uint8_t>& wav) {
    std::vector<int> v;
    for (size_t i = 44; i < wav.size(); ++i) v.push_back(static_cast<int>(wav[i]) - 128);
    return v;
}

inline uint32_t U32At(const std::vector<uint8_t>& b, size_t o) {
    return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<uint32_t>(b[o + 3]) << 24;
}
inline uint16_t U16At(const std::vector<uint8_t>& b, size_t o) { return static_cast<uint16_t>(b[o] | b[o + 1] << 8); }

// Normal-like settings: 44100 Hz, 8-bit, no final tone.
inline ConversionSettings PlainSettings() {
    ConversionSettings s;
    s.SampleRate = 44100;
    s.Stereo16 = false;
    s.Polarity = 1;
    s.RightPolarity = 1;
    s.RateDivisor = 1;
    s.RateMultiplier = 1;
    s.Final = 0;
    s.Method = 2;
    s.WaveForm = 0;
    return s;
}

}  // namespace vemo::test
