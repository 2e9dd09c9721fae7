// Fi Quadruple: two bits per cycle. Symbol 0 is cycle (a, b), 1 is (b, a),
// 2 is (c, d), 3 is (d, c), with a + b < c + d: the first bit makes the
// cycle long, the second puts the longer half first (low).
#include "zxwav/zxwav.h"

namespace vemo {

FiQuadLengths FiQuadCycleLengths(int code) {
    switch (code) {
        case 7: return {1, 2, 1, 3};
        case 8: return {1, 2, 2, 3};
        case 9: return {1, 3, 2, 3};
        case 10: return {1, 3, 2, 4};
        case 11: return {2, 3, 2, 4};
        case 12: return {2, 3, 3, 4};
        case 14: return {2, 4, 3, 5};
        default: return {2, 2, 3, 3};
    }
}

int EncodeFiQuadruple(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t /*address*/,
                      uint16_t length) {
    const FiQuadLengths l = FiQuadCycleLengths(enc.code);
    auto symbol = [&](int s) {
        switch (s) {
            case 0: sink.EmitCycle(l.a, l.b); break;
            case 1: sink.EmitCycle(l.b, l.a); break;
            case 2: sink.EmitCycle(l.c, l.d); break;
            default: sink.EmitCycle(l.d, l.c); break;
        }
    };
    sink.EmitCycle(3, 2);  // start cycle: the routine skips it
    for (int i = 0; i < length; ++i)
        for (int shift = 6; shift >= 0; shift -= 2) symbol((data[i] >> shift) & 3);
    // End mark: the first cycle's rising edge ends the last symbol, the long
    // low halves after it stop the routine.
    for (int n : {8, 16, 24}) sink.EmitCycleOfLength(n);
    return 0;
}

}  // namespace vemo
