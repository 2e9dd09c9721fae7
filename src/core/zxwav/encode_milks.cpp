// Milks: every block carries its own address and length in a header before
// its data, so the routine loads it wherever the header says. Two bits per
// cycle; header symbol s is cycle (s + 2, s + 2), data symbols take the
// code's lengths (the high half always carries the symbol; at codes 7, 9
// and 10 its shortest length stands for symbol 3).
#include "zxwav/zxwav.h"

namespace vemo {

MilksHeader MilksHeaderOf(const uint8_t* data, uint16_t address, uint16_t length) {
    MilksHeader h;
    const int pages = (length + 255) >> 8;
    h.bytes[0] = static_cast<uint8_t>(address >> 8);
    h.bytes[1] = static_cast<uint8_t>(address & 0xFF);
    h.bytes[2] = static_cast<uint8_t>(pages);
    h.bytes[3] = static_cast<uint8_t>((length - 1) & 0xFF);
    h.bytes[4] = static_cast<uint8_t>(h.bytes[0] ^ h.bytes[1] ^ h.bytes[2] ^ h.bytes[3]);
    h.bytes[5] = XorChecksum(data, length);
    return h;
}

std::pair<int, int> MilksDataCycle(int code, int s) {
    switch (code) {
        case 7: return {1, s == 3 ? 1 : s + 2};
        case 9: return {2, s == 3 ? 1 : s + 2};
        case 10: return s == 3 ? std::pair{1, 1} : std::pair{s + 2, s + 2};
        case 11: return {2, s + 2};
        default: return {s + 2, s + 2};  // 14 and any other
    }
}

int EncodeMilks(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                uint16_t length) {
    const MilksHeader h = MilksHeaderOf(data, address, length);
    sink.EmitCycle(3, 3);  // start cycle
    std::pair<int, int> last{3, 3};
    for (uint8_t b : h.bytes)
        for (int shift = 6; shift >= 0; shift -= 2) {
            const int s = (b >> shift) & 3;
            last = {s + 2, s + 2};
            sink.EmitCycle(last.first, last.second);
        }
    for (int i = 0; i < length; ++i)
        for (int shift = 6; shift >= 0; shift -= 2) {
            last = MilksDataCycle(enc.code, (data[i] >> shift) & 3);
            sink.EmitCycle(last.first, last.second);
        }
    // End mark: the last cycle once more, then two long cycles.
    sink.EmitCycle(last.first, last.second);
    sink.EmitCycleOfLength(8);
    sink.EmitCycleOfLength(16);
    return 0;
}

}  // namespace vemo
