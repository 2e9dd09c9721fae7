// The Shavings family: two bits per cycle, the length of the whole cycle
// (falling edge to falling edge) carrying the symbol; the routine looks the
// count of a cycle up in a table filled for the same code and rate.
#include "zxwav/zxwav.h"

namespace vemo {

namespace {

// Four cycles per byte, bits 7-6 first.
template <typename Emit>
void Symbols(uint8_t byte, Emit emit) {
    for (int shift = 6; shift >= 0; shift -= 2) emit((byte >> shift) & 3);
}

}  // namespace

int ShavingsSlowCode(int code) {
    return code == 7 || code == 10 || code == 14 || code == 16 ? code : 12;
}

int ShavingsRaudoCode(int code) { return code == 7 || code == 9 || code == 10 ? code : 11; }

int ShavingsDeltaCode(int code) {
    return code == 7 || code == 9 || code == 12 || code == 14 ? code : 11;
}

std::array<int, 4> ShavingsSlowLengths(int code) {
    switch (ShavingsSlowCode(code)) {
        case 7: return {2, 3, 4, 5};
        case 10: return {2, 4, 6, 8};
        case 14: return {4, 6, 8, 10};
        case 16: return {5, 7, 9, 11};
        default: return {3, 5, 7, 9};
    }
}

int EncodeShavingsSlow(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t /*address*/,
                       uint16_t length) {
    const std::array<int, 4> t = ShavingsSlowLengths(enc.code);
    auto emit = [&](int s) { sink.EmitCycleOfLength(t[static_cast<size_t>(s)]); };
    sink.EmitCycleOfLength(6);  // start cycle: the routine sets up during it
    Symbols(XorChecksum(data, length), emit);
    for (int i = 0; i < length; ++i) Symbols(data[i], emit);
    // End mark: cycles just past the longest symbol reach the table's end
    // markers; the last is a safe margin.
    for (int n : {t[3] + 1, t[3] + 2, t[3] + 3, 16}) sink.EmitCycleOfLength(n);
    return 0;
}

std::array<std::pair<int, int>, 4> ShavingsDeltaCycles(int code, const std::array<uint8_t, 4>& order) {
    std::array<std::pair<int, int>, 4> c{};
    for (size_t s = 0; s < 4; ++s) {
        const int r = order[s];
        switch (ShavingsDeltaCode(code)) {
            case 7: c[s] = {r, 1}; break;
            case 9: c[s] = {r, 2}; break;
            case 12: c[s] = {2 * r - 1, 2}; break;
            case 14: c[s] = {2 * r, 2}; break;
            default: c[s] = {r + 1, 2}; break;
        }
    }
    return c;
}

int EncodeShavingsDelta(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t /*address*/,
                        uint16_t length) {
    const auto cycles = ShavingsDeltaCycles(enc.code, enc.symbolOrder);
    // Start cycles: the routine sets up during the long one; the two short
    // ones go into the partial byte stored below the block.
    sink.EmitCycle(6, 2);
    sink.EmitCycle(2, 2);
    if (ShavingsDeltaCode(enc.code) == 7)
        sink.EmitCycle(2, 1);
    else
        sink.EmitCycle(2, 2);
    auto emit = [&](int sym) {
        const auto& c = cycles[static_cast<size_t>(sym)];
        sink.EmitCycle(c.first, c.second);
    };
    for (int i = 0; i < length; ++i) Symbols(data[i], emit);
    // End mark: cycles far longer than any symbol. A saw would blur them.
    SquarePulses square(sink, sink.WaveForm() == 1);
    sink.EmitCycle(4, 8);
    for (int n : {12, 14, 14}) sink.EmitCycleOfLength(n);
    return 0;
}

std::array<int, 4> ShavingsRaudoLengths(int code) {
    switch (ShavingsRaudoCode(code)) {
        case 7: return {2, 3, 4, 5};
        case 9: return {3, 4, 5, 6};
        case 10: return {2, 4, 6, 8};
        default: return {4, 5, 6, 7};
    }
}

int EncodeShavingsRaudo(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                        uint16_t length) {
    constexpr uint32_t kRoutine = 0xFDBF;  // where the routine lives
    uint32_t n = length;
    if (!enc.fullBank && address <= kRoutine && address + n > kRoutine) n = kRoutine - address;
    const std::array<int, 4> t = ShavingsRaudoLengths(enc.code);
    auto emit = [&](int s) { sink.EmitCycleOfLength(t[static_cast<size_t>(s)]); };
    sink.EmitCycle(3, 2);  // start cycles: the routine sets up during them
    sink.EmitCycleOfLength(4);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = address + i;
        // These two stay what the routine holds there: JP (IX). A bank of a
        // 128K snapshot loads under the routine's relocated copy, a quarter
        // of the address space lower: it arrives as it is.
        const bool routine = !enc.fullBank && (a == 0xFEBF || a == 0xFEC0);
        const uint8_t b = routine ? (a == 0xFEBF ? 0xDD : 0xE9) : data[i];
        Symbols(b, emit);
    }
    // End mark: the first cycle gives the edge that ends the last symbol; the
    // long ones read past the table.
    sink.EmitCycle(3, 4);
    for (int c : {12, 12, 16}) sink.EmitCycleOfLength(c);
    return 0;
}

}  // namespace vemo
