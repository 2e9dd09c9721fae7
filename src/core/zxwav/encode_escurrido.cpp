// Escurrido: two bits per symbol with runs of zero symbols shortened. A
// cycle's low half says the symbol before it, its high half how many zero
// symbols came since; three zeros in a row make a cycle of their own, whose
// symbol is remembered as 4.
#include "zxwav/zxwav.h"

namespace vemo {

EscurridoUnits EscurridoUnitsOf(int code) {
    switch (code) {
        case 4: return {1, 1, 0, 0};
        case 6: return {1, 1, 0, 1};
        case 8: return {1, 1, 1, 1};
        case 9: return {2, 1, 0, 1};
        case 10: return {2, 2, 0, 0};
        default: return {1, 1, 0, 0};
    }
}

int EncodeEscurrido(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t /*address*/,
                    uint16_t length) {
    const EscurridoUnits u = EscurridoUnitsOf(enc.code);
    auto cycle = [&](int low, int high) { sink.EmitCycle((low + u.d) * u.f, (high + u.e) * u.s); };
    // Start cycles: the routine sets up in the first; the other two make,
    // with the first data cycle's low half, the partial byte below the block.
    sink.EmitCycle(3 * u.f, (u.e + 1) * u.s);
    sink.EmitCycle(2 * u.f, (u.e + 1) * u.s);
    sink.EmitCycle(2 * u.f, (u.e + 1) * u.s);
    int last = 2, zeros = 0;
    for (int i = 0; i < length; ++i)
        for (int shift = 6; shift >= 0; shift -= 2) {
            const int s = (data[i] >> shift) & 3;
            if (s == 0) {
                if (++zeros == 3) {
                    cycle(last, zeros);
                    last = 4;
                    zeros = 0;
                }
            } else {
                cycle(last, zeros + 1);
                last = s;
                zeros = 0;
            }
        }
    // End: the last symbol with the zeros after it, a symbol 3 that starts
    // no byte, then low halves past the routine's table.
    cycle(last, zeros + 1);
    for (int low : {3, 6, 8}) sink.EmitCycle((u.d + low) * u.f, (u.e + 1) * u.s);
    return 0;
}

}  // namespace vemo
