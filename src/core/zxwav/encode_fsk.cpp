// FSK: one bit per cycle, most significant bit first; the length of the whole
// cycle (falling edge to falling edge) carries it. The routine times the cycle
// with a counter from $EE down (or with R at 2.5 samples per bit), so the two
// lengths per code must straddle the threshold it was tuned with.
#include "zxwav/zxwav.h"

namespace vemo {

FskLengths FskCycleLengths(int code) {
    switch (code) {
        case 10: return {2, 3};
        case 12: return {2, 4};
        case 16: return {3, 5};
        case 20: return {4, 6};
        case 24: return {4, 8};
        case 28: return {4, 10};
        case 32: return {5, 11};
        default: return {2, 4};
    }
}

int EncodeFsk(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t /*address*/,
              uint16_t length) {
    const FskLengths len = FskCycleLengths(enc.code);
    auto byte = [&](uint8_t b) {
        for (int bit = 7; bit >= 0; --bit) sink.EmitCycleOfLength(((b >> bit) & 1) ? len.one : len.zero);
    };
    sink.EmitCycle(4, 2);  // start cycle: lets the routine settle before the first bit
    byte(XorChecksum(data, length));
    for (int i = 0; i < length; ++i) byte(data[i]);
    // End mark: the first cycle gives the edge that stores the last byte, the
    // low half of a later one is long enough to stop the routine.
    for (int n : {8, 16, 24, 32, 40, 32}) sink.EmitCycleOfLength(n);
    return 0;
}

}  // namespace vemo
