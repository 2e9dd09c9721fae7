// The frame every fast data block shares: leader, sync, then the technique's
// own start cycles, units and end mark, written by the encoder its row of the
// technique table names.
#include "settings/techniques.h"
#include "zxwav/zxwav.h"

namespace vemo {

uint8_t XorChecksum(const uint8_t* data, int count) {
    uint8_t x = 0;
    for (int i = 0; i < count; ++i) x ^= data[i];
    return x;
}

int EmitHiSpeedLeader(AudioSink& sink, int count) {
    sink.Amplitude = 115.0;
    for (int i = 0; i < count; ++i) sink.EmitCycleOfLength(16);
    return 0;
}

BlockEncoding EncodingFor(const ConversionSettings& s) {
    BlockEncoding enc;
    enc.method = s.Method;
    enc.code = s.Muestras;
    enc.sampleRate = s.SampleRate;
    return enc;
}

void EmitHiSpeedSync(AudioSink& sink) {
    sink.EmitCycle(8, 8);
    sink.EmitCycle(4, 2);
}

int EncodeDataBlock(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                    uint16_t length) {
    const EncodeFn encode = TechniqueOf(enc.method).encode;
    if (!encode) return Code(Result::TechniqueNotBuilt);
    {
        // Shapes that would blur the leader's detection are replaced by square
        // pulses for the leader and sync only.
        const uint8_t w = sink.WaveForm();
        SquarePulses square(sink, w == 1 || w == 3 || w == 6);
        EmitHiSpeedLeader(sink, enc.sbbMode ? 1305 : 305);
        EmitHiSpeedSync(sink);
    }
    return encode(sink, enc, data, address, length);
}

}  // namespace vemo
