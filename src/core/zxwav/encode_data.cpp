// The frame every fast data block shares: leader, sync, then the technique's
// own start cycles, units and end mark. The techniques join the dispatch in
// EncodeDataBlock as they are built.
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

bool DataEncoderBuilt(int method) { return method >= 2 && method <= 4; }

int EncodeDataBlock(AudioSink& sink, const DataEncoding& enc, const uint8_t* data, uint16_t address,
                    uint16_t length) {
    (void)address;  // only the techniques that follow page boundaries need it
    ConversionSettings& s = sink.Settings();
    if (!DataEncoderBuilt(s.Method)) return -1;
    const uint8_t savedWave = s.WaveForm;
    // Shapes that would blur the leader's detection are replaced by square
    // pulses for the leader and sync only.
    if (s.WaveForm == 1 || s.WaveForm == 3 || s.WaveForm == 6) s.WaveForm = 0;
    EmitHiSpeedLeader(sink, enc.SbbMode ? 1305 : 305);
    // One more leader cycle, then the short sync whose 4-sample low half tells
    // the routine the polarity.
    sink.EmitCycle(8, 8);
    sink.EmitCycle(4, 2);
    s.WaveForm = savedWave;
    switch (s.Method) {
        case 2: return EncodeFsk(sink, data, length);
        case 3: return EncodeShavingsSlow(sink, data, length);
        case 4: return EncodeShavingsDelta(sink, enc, data, length);
        default: return -1;
    }
}

}  // namespace vemo
