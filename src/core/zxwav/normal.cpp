// ConvertNormal: the standard ROM signal of a TAP or TZX file.
#include <cstdio>
#include <vector>

#include "zxwav/zxwav.h"

namespace vemo {

int ConvertNormal(AudioSink& sink, Messages& msgs, const std::string& input, const OutputTarget& output) {
    msgs.Clear();
    FILE* in = std::fopen(input.c_str(), "rb");
    if (!in) {
        msgs.Error(text::kOpeningInput);
        return Code(Result::CannotOpenInput);
    }
    std::vector<uint8_t> tape;
    long size = -1;
    if (std::fseek(in, 0, SEEK_END) == 0) size = std::ftell(in);
    if (size < 0 || std::fseek(in, 0, SEEK_SET) != 0) {
        std::fclose(in);
        msgs.Error(text::kReadingInput);
        return Code(Result::CannotReadInput);
    }
    try {
        tape.resize(static_cast<size_t>(size) + 5);
    } catch (const std::bad_alloc&) {
        std::fclose(in);
        msgs.Error(text::kNotEnoughMemory);
        return Code(Result::NoMemory);
    }
    const size_t got = std::fread(tape.data(), 1, static_cast<size_t>(size), in);
    std::fclose(in);
    if (got < static_cast<size_t>(size)) {
        msgs.Error(text::kReadingInput);
        return Code(Result::CannotReadInput);
    }

    // Normal conversion always writes at 44100 Hz. The pulse lengths are
    // samples at that rate and are not scaled, so the rate divisor is held at 1
    // too: a halved header rate would play the ROM timing at half speed.
    ConversionSettings& s = sink.Settings();
    const int32_t savedRate = s.SampleRate, savedDivisor = s.RateDivisor, savedMultiplier = s.RateMultiplier;
    s.SampleRate = 44100;
    s.RateDivisor = 1;
    s.RateMultiplier = 1;

    int result;
    if (sink.Open(output) != 0) {
        sink.Close();
        msgs.Error(text::kOpeningOutput);
        result = Code(Result::CannotOpenOutput);
    } else {
        const char last = input.empty() ? '\0' : input.back();
        if (last == 'p' || last == 'P')
            result = EncodeTapNormal(sink, msgs, tape.data(), static_cast<size_t>(size));
        else
            result = EncodeTzxNormal(sink, msgs, tape.data(), static_cast<size_t>(size));
        const int closed = sink.Close();
        if (closed != 0 && result == 0) result = ReportClose(msgs, closed);
    }
    s.SampleRate = savedRate;
    s.RateDivisor = savedDivisor;
    s.RateMultiplier = savedMultiplier;
    return result;
}

}  // namespace vemo
