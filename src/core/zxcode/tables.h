// Lookup tables inside the two-bit routines, and their tuning per speed.
//
// A routine times a cycle (or a half) with a counting loop or with R and
// looks the count up in a table of its own: one entry per count, holding the
// symbol the count stands for, or the template's end marker. The PC fills the
// table before the routine is written into the loader: index i counts passes
// of the routine's timing loop (or R steps, for a table indexed by R itself);
// four limits c1 < c2 < c3 < c4 split the indices into the four classes, and
// indices from c4 on keep the end marker.
//
//   vemo::TableLayout t = ...;                // where index i lives, class values
//   vemo::FillTable(buffer, t, {7, 12, 17, 23});
#pragma once

#include <array>
#include <cstdint>

namespace vemo {

struct RoutineBuffer;

// Class limits c1 < c2 < c3 < c4: class 0 below c1, 1 below c2, 2 below c3,
// 3 below c4; from c4 on, the end marker stays.
using Thresholds = std::array<uint8_t, 4>;

struct TableLayout {
    uint16_t base = 0;        // address of index 0 (which need not be an entry)
    int strideNum = 1;        // index i lives at base + floor(i * strideNum / strideDen)
    int strideDen = 1;
    int first = 0;            // first index written
    int step = 1;             // indices first, first + step, ...
    uint16_t end = 0;         // first address past the table: nothing is written there
    std::array<uint8_t, 4> values{};  // entry per class
};

// Writes the entries of indices first, first + step, ... below c4 and below
// end. Returns how many were written.
int FillTable(RoutineBuffer& buffer, const TableLayout& layout, const Thresholds& limits);

// Symbols ranked by how often they occur: SymbolOfRank[k] is the k-th most
// frequent two-bit symbol, Order[s] its rank + 1 (the encoder's numbering).
struct SymbolRanking {
    std::array<uint8_t, 4> SymbolOfRank{0, 1, 2, 3};
    std::array<uint8_t, 4> Order{1, 2, 3, 4};
};
// How often each two-bit symbol occurs: every byte adds 1 for each of its
// four groups (bits 7-6, 5-4, 3-2, 1-0).
using SymbolCounts = std::array<uint32_t, 4>;
void CountSymbols(SymbolCounts& counts, const uint8_t* bytes, uint32_t count);
// Orders the symbols by falling count with an exchange sort (for i < j, a
// pair is swapped only when the later one counts more). All counts zero, as
// without statistics: 0, 1, 2, 3.
SymbolRanking RankSymbols(const SymbolCounts& counts);

}  // namespace vemo
