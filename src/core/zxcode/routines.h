// Loader routine templates and their tuning per technique and speed.
//
// Each template is assembled from rutinas/NAME.asm: a 5-byte header (the
// positions of the end-page operand, two tuning bytes and the exit
// instruction, each stored as routine byte + 4), the 16-byte relocation stub
// that runs at 23781, then the body at its run address, ended by a zero byte.
// PrepareRoutine copies the template chosen for Method and Muestras into a
// RoutineBuffer and patches its tuning bytes; loader construction then copies
// RoutineLength bytes of it into the BASIC loader line.
//
//   vemo::RoutineBuffer buf;
//   if (vemo::PrepareRoutine(buf, settings) == 0)
//       buf.RoutineByte(buf.ExitPos) = 0xC9;   // RET
#pragma once

#include <array>
#include <cstdint>

#include "settings/settings.h"
#include "zxcode/tables.h"

namespace vemo {

// The 19 main templates (indexed by EncodingMethod) and the 8 alternates.
enum class TemplateId : uint8_t {
    Rom,
    Milks,
    Fsk,
    ShavingsSlow,
    ShavingsDelta,
    ShavingsRaudo,
    Ultra,
    NonPlusUltra,
    Fi,
    FiQuadruple,
    Manchester,
    ManchesterDiferencial,
    Escurrido,
    Andante,
    AllegroAgitato,
    Vivace,
    Presto,
    AllegroMaestoso,
    AllegroScherzando,
    RomAlt,
    FskAlt,
    RaudoAlt,
    UltraAlt,
    NpuAlt,
    FiAlt,
    FiQuadAlt,
    EscurridoAlt,
};
constexpr int kTemplateCount = 27;

// How a template's routine length is found.
enum class LengthRule : uint8_t { FirstZero, Fixed, ExitTarget };

struct LoaderRoutine {
    const char* name;
    const uint8_t* bytes = nullptr;  // header and code; nullptr: not built yet
    int size = 0;                    // bytes in the template (terminating zero included)
    uint16_t placedAt = 0xFF3D;      // where the stub copies the body
    uint16_t entry = 0xFF3D;         // where the stub (or a call) enters it
    LengthRule lengthRule = LengthRule::FirstZero;
    int fixedLength = 0;  // for LengthRule::Fixed
};

extern const std::array<LoaderRoutine, kTemplateCount> RoutineTable;
const LoaderRoutine& Template(TemplateId id);

// Template header fields (byte offsets into a template).
constexpr int kEndPagePos = 0, kTunePosA = 1, kTunePosB = 2, kExitPos = 3;
constexpr int kHeaderSize = 5;
constexpr int kStubSize = 16;
constexpr int kRoutineBufferSize = 360;
// Routine bytes of the stub's operands.
constexpr int kStubStartOperand = 11;  // LD HL,nn
constexpr int kStubJumpOperand = 14;   // JP nn

struct RoutineBuffer {
    std::array<uint8_t, kRoutineBufferSize> Bytes{};  // template bytes, header first
    const LoaderRoutine* Loaded = nullptr;
    // Derived positions, as routine bytes (routine byte 0 is the stub's first
    // byte, at 23781): the header value P designates routine byte P - 4.
    int EndPagePos = 0;
    int TunePosA = 0;
    int TunePosB = 0;
    int ExitPos = 0;
    int RoutineLength = 0;

    uint8_t& RoutineByte(int r) { return Bytes[static_cast<size_t>(r + kHeaderSize)]; }
    uint8_t RoutineByte(int r) const { return Bytes[static_cast<size_t>(r + kHeaderSize)]; }
    const uint8_t* Code() const { return Bytes.data() + kHeaderSize; }
    // Relocated address of a routine byte of the body.
    uint16_t AddressOf(int r) const { return static_cast<uint16_t>(Loaded->placedAt + r - kStubSize); }
    // Routine byte of a relocated address.
    int RoutineByteAt(uint16_t address) const { return address - Loaded->placedAt + kStubSize; }
};

// Copies a template and derives positions and length. 0, or -1 when the
// template is not built.
int LoadTemplate(RoutineBuffer& buffer, const LoaderRoutine& routine);
// The template for a method and speed (main or alternate).
TemplateId SelectTemplate(int method, int muestras, int sampleRate);
// Loads and tunes the routine for settings.Method / Muestras / SampleRate;
// ranking orders the symbols of the Shavings Delta table. 0, or -1 when that
// technique's routine is not built.
int PrepareRoutine(RoutineBuffer& buffer, const ConversionSettings& settings, const SymbolRanking& ranking = {});

// The FSK counter threshold (bit 1 below it) per code and rate; the template
// value where the code has none.
uint8_t FskThreshold(int muestras, int sampleRate);
// The FskAlt addend (bit 1 when R + addend carries).
uint8_t FskAltAddend(int sampleRate);

// Shavings Slow: count start, counting instruction and table per code (codes
// without tuning are tuned as code 12, which their encoder writes).
void TuneShavingsSlow(RoutineBuffer& buffer, int code, int sampleRate);
// Shavings Delta: the table of symbols in the ranking's order (codes
// without tuning are tuned as the code their encoder writes them in).
void TuneShavingsDelta(RoutineBuffer& buffer, int code, int sampleRate, const SymbolRanking& ranking);

}  // namespace vemo
