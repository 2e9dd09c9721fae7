// ROM technique: one bit per cycle, the high pulse carries it, as in the
// Spectrum's own tape signal but a few samples long. At 2.5 samples per bit
// the low half is one sample throughout; at every other code both halves
// grow with the bit (cycles of 2 and 4 samples).
#include "zxwav/zxwav.h"

namespace vemo {

int EncodeRom(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t /*address*/,
              uint16_t length) {
    const bool alt = enc.code == 10;
    auto bit = [&](bool one) {
        if (alt)
            sink.EmitCycle(1, one ? 2 : 1);
        else
            sink.EmitCycleOfLength(one ? 4 : 2);
    };
    // Start cycles: three bits that, with nothing before them, make the
    // routine's partial first byte.
    if (alt) {
        sink.EmitCycle(2, 2);
        sink.EmitCycle(2, 2);
        sink.EmitCycle(1, 2);
    } else {
        for (int i = 0; i < 3; ++i) sink.EmitCycleOfLength(4);
    }
    for (int i = 0; i < length; ++i)
        for (int b = 7; b >= 0; --b) bit((data[i] >> b) & 1);
    // End mark: the first cycle's falling edge stores the last byte; its
    // four-sample high pulse stops the routine at the next rising edge.
    for (int n : {8, 8, 16}) sink.EmitCycleOfLength(n);
    return 0;
}

}  // namespace vemo
