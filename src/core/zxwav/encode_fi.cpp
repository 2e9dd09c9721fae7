// Fi: one bit per cycle of constant length P + Q samples; the halves carry
// it: a 1 is a long low half (P, Q), a 0 a long high half (Q, P). The routine
// compares the two halves, so at 4 samples per bit and more one routine reads
// every code; 3 samples per bit has its own, timed with R.
#include "zxwav/zxwav.h"

namespace vemo {

FiHalves FiCycleHalves(int code) {
    switch (code) {
        case 12: return {2, 1};
        case 16: return {3, 1};
        case 20: return {3, 2};
        case 24: return {4, 2};
        case 28: return {5, 2};
        case 32: return {5, 3};
        default: return {4, 2};
    }
}

int EncodeFi(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t /*address*/,
             uint16_t length) {
    const FiHalves h = FiCycleHalves(enc.code);
    auto byte = [&](uint8_t b) {
        for (int bit = 7; bit >= 0; --bit) {
            if ((b >> bit) & 1)
                sink.EmitCycle(h.p, h.q);
            else
                sink.EmitCycle(h.q, h.p);
        }
    };
    sink.EmitCycle(2, 3);  // start cycle: a 0 that makes the routine's first, partial byte
    byte(XorChecksum(data, length));
    for (int i = 0; i < length; ++i) byte(data[i]);
    // End mark: the first falling edge stores the last byte; low halves
    // growing to the one that stops the routine.
    for (int n : {12, 14, 16, 20, 24, 32, 40}) sink.EmitCycleOfLength(n);
    return 0;
}

}  // namespace vemo
