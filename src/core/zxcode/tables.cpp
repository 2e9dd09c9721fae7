// Table filling and symbol ranking for the two-bit routines.
#include "zxcode/tables.h"

#include <utility>

#include "zxcode/routines.h"

namespace vemo {

int FillTable(RoutineBuffer& buffer, const TableLayout& t, const Thresholds& c) {
    int written = 0;
    // Indices run from first by step and stop at c4, or at the first one whose address reaches
    // end, whichever comes first; the count returned tells the caller how many entries fit.
    for (int i = t.first; i < c[3]; i += t.step) {
        const int address = t.base + i * t.strideNum / t.strideDen;
        if (address >= t.end) break;
        // With limits {7, 12, 17, 23}, index 11 is not below 7 but is below 12, so it takes class
        // 1 and values[1].
        const int k = i < c[0] ? 0 : i < c[1] ? 1 : i < c[2] ? 2 : 3;
        buffer.RoutineByte(buffer.RoutineByteAt(static_cast<uint16_t>(address))) = t.values[static_cast<size_t>(k)];
        ++written;
    }
    return written;
}

void CountSymbols(SymbolCounts& counts, const uint8_t* bytes, uint32_t count) {
    for (uint32_t a = 0; a < count; ++a)
        for (int shift = 6; shift >= 0; shift -= 2) ++counts[(bytes[a] >> shift) & 3];
}

SymbolRanking RankSymbols(const SymbolCounts& counts) {
    SymbolCounts count = counts;
    std::array<uint8_t, 4> symbol{0, 1, 2, 3};
    // Swaps happen only on a strictly larger count, so equal counts keep the lower symbol first.
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 4; ++j)
            if (count[i] < count[j]) {
                std::swap(count[i], count[j]);
                std::swap(symbol[i], symbol[j]);
            }
    SymbolRanking r;
    for (uint8_t k = 0; k < 4; ++k) {
        r.SymbolOfRank[k] = symbol[k];
        // Order inverts SymbolOfRank: the most frequent symbol gets 1.
        r.Order[symbol[k]] = static_cast<uint8_t>(k + 1);
    }
    return r;
}

}  // namespace vemo
