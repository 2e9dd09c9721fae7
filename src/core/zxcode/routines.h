// Loader routine templates and their tuning per technique and speed.
//
// Each template is assembled from rutinas/NAME.asm: a 5-byte header (the
// positions of the end-page operand, two tuning bytes and the exit
// instruction, each stored as routine byte + 4), the 16-byte relocation stub
// that runs at 23781, then the body at its run address. The build reads every
// position, the placement and the length from the template's labels
// (TemplateImage). PrepareRoutine copies the template the technique table
// selects for the method and speed into a RoutineBuffer and tunes it; loader
// construction then copies RoutineLength bytes of it into the BASIC loader line.
//
//   vemo::RoutineBuffer buf;
//   if (vemo::PrepareRoutine(buf, settings.Method, settings.Muestras, settings.SampleRate) == 0)
//       buf.RoutineByte(buf.ExitPos) = 0xC9;   // RET
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "settings/techniques.h"
#include "zxcode/tables.h"
#include "zxcode/template_image.h"

namespace vemo {

constexpr int kHeaderSize = 5;
constexpr int kStubSize = 16;
constexpr int kRoutineBufferSize = 624;  // MilksPaged: 606 with its header (MilksAlt 595)
// Routine bytes of the stub's operands.
constexpr int kStubStartOperand = 11;  // LD HL,nn
constexpr int kStubJumpOperand = 14;   // JP nn

struct RoutineBuffer {
    std::array<uint8_t, kRoutineBufferSize> Bytes{};  // template bytes, header first
    const TemplateRow* Loaded = nullptr;
    // Positions as routine bytes (routine byte 0 is the stub's first byte, at
    // 23781), copied from the template's image when it is loaded.
    std::optional<int> EndPagePos, TunePosA, TunePosB;
    int ExitPos = 0;
    int RoutineLength = 0;

    const TemplateImage& Image() const { return *Loaded->image; }
    uint8_t& RoutineByte(int r) { return Bytes[static_cast<size_t>(r + kHeaderSize)]; }
    uint8_t RoutineByte(int r) const { return Bytes[static_cast<size_t>(r + kHeaderSize)]; }
    const uint8_t* Code() const { return Bytes.data() + kHeaderSize; }
    // Relocated address of a routine byte of the body.
    uint16_t AddressOf(int r) const { return static_cast<uint16_t>(Image().runAddress + r - kStubSize); }
    // Routine byte of a relocated address.
    int RoutineByteAt(uint16_t address) const { return address - Image().runAddress + kStubSize; }
};

// Copies a template and takes its positions and length. 0, or -1 when the
// template is not built.
int LoadTemplate(RoutineBuffer& buffer, const TemplateRow& row);
// Loads the template the technique table selects for the method and speed and
// tunes it (ranking: the symbol order of the Shavings Delta table). 0, or -1
// when that template is not built.
int PrepareRoutine(RoutineBuffer& buffer, int method, int code, int sampleRate, const SymbolRanking& ranking = {});

// ---- tuning (one function per template that needs it; the rows name them) ----

// FSK: the counter threshold (bit 1 below it) per code and rate.
uint8_t FskThreshold(int code, int sampleRate);
void TuneFsk(RoutineBuffer& routine, const Tuning& tuning);
// FskAlt: the addend (bit 1 when R + addend carries).
uint8_t FskAltAddend(int sampleRate);
void TuneFskAlt(RoutineBuffer& routine, const Tuning& tuning);
// Shavings Slow: count start, counting instruction and table per code.
void TuneShavingsSlow(RoutineBuffer& routine, const Tuning& tuning);
// Shavings Delta: the table of symbols in the ranking's order.
void TuneShavingsDelta(RoutineBuffer& routine, const Tuning& tuning);
// DeltaAlt (2.75 and 2.25 samples per bit): its table, the end's low-half
// limit and R's preset at the sync.
void TuneDeltaAlt(RoutineBuffer& routine, const Tuning& tuning);
// Shavings Raudo and RaudoAlt: the table, one entry every third byte.
void TuneShavingsRaudo(RoutineBuffer& routine, const Tuning& tuning);
void TuneRaudoAlt(RoutineBuffer& routine, const Tuning& tuning);
// DeltaFast (Shavings Delta at 1.75 samples per bit): its table, as Raudo's.
void TuneDeltaFast(RoutineBuffer& routine, const Tuning& tuning);
// Escurrido (main template): the symbol and zeros tables, indexed by R.
void TuneEscurrido(RoutineBuffer& routine, const Tuning& tuning);
// EscurridoAlt: the two limits of the high half's count, the low half's table.
void TuneEscurridoAlt(RoutineBuffer& routine, const Tuning& tuning);
// EscurridoFast (1.5 samples per bit): its symbol table and zeros regions.
void TuneEscurridoFast(RoutineBuffer& routine, const Tuning& tuning);
// EscurridoPaged (1.33 samples per bit): the runs its entry code builds its pages from.
void TuneEscurridoPaged(RoutineBuffer& routine, const Tuning& tuning);

// ROM and RomAlt: the addend (bit 1 when the high pulse's R + addend carries).
uint8_t RomAddend(int code, int sampleRate);
void TuneRom(RoutineBuffer& routine, const Tuning& tuning);
// FiAlt: the addend (bit 1 when the low half's R + addend carries).
uint8_t FiAltAddend(int sampleRate);
void TuneFiAlt(RoutineBuffer& routine, const Tuning& tuning);

// Fi Quadruple: the first bit's addend on the whole cycle's R count and the
// second bit's split between the halves.
struct FiQuadTuning {
    uint8_t longCycle, halves;
};
FiQuadTuning FiQuadTuningFor(int code, int sampleRate);
void TuneFiQuadruple(RoutineBuffer& routine, const Tuning& tuning);
// FiQuadAlt (2.5 samples per bit and below): the low half's wait passes at
// which each length's class begins (2, 3 and 4 samples, then the end), after
// a falling edge that merges a symbol and after one that stores a byte; and
// the high half's pass at which the ambiguous class's longer symbol begins.
// Its table is filled from them and the speed's symbols.
struct FiQuadAltTuning {
    std::array<uint8_t, 4> firstPass{}, firstPassAfterStore{};
    uint8_t highLong = 0;
};
// The speeds FiQuadAlt reads: 2.75, 2.5, 2.25, 2 and 1.75 samples per bit.
bool FiQuadAltReads(int code);
FiQuadAltTuning FiQuadAltTuningFor(int code, int sampleRate);
void FillFiQuadAlt(RoutineBuffer& routine, int code, const FiQuadAltTuning& tuning);
void TuneFiQuadAlt(RoutineBuffer& routine, const Tuning& tuning);

// Milks: the count starts of header and data cycles and the table of
// symbols per count (regions for header and data cycles; see tune_milks.cpp).
struct MilksTuning {
    uint8_t startHeader = 0, startData = 0;
    std::array<uint8_t, 64> table{};  // the routine's table, from its first entry
    int used = 0;                     // entries the regions take
};
MilksTuning MilksTuningFor(int code, int sampleRate);
void TuneMilks(RoutineBuffer& routine, const Tuning& tuning);
// MilksAlt (2.75 and 2.25 samples per bit): the high half's length, in
// samples, that each reading of R stands for, and the table filled from it.
double MilksAltSamplesOf(int reading, int sampleRate);
void TuneMilksAlt(RoutineBuffer& routine, const Tuning& tuning);
// MilksPaged (2.5 and 1.75 samples per bit): the thresholds of its tables.
void TuneMilksPaged(RoutineBuffer& routine, const Tuning& tuning);

}  // namespace vemo
