// The routine table and the per-speed patches.
#include "zxcode/routines.h"

#include <algorithm>
#include <cstring>

#include "rutinas_gen.h"

namespace vemo {

namespace {

LoaderRoutine Absent(const char* name) {
    LoaderRoutine r;
    r.name = name;
    return r;
}

LoaderRoutine Built(const char* name, const uint8_t* bytes, int size, uint16_t placedAt, uint16_t entry) {
    LoaderRoutine r;
    r.name = name;
    r.bytes = bytes;
    r.size = size;
    r.placedAt = placedAt;
    r.entry = entry;
    return r;
}

}  // namespace

const std::array<LoaderRoutine, kTemplateCount> RoutineTable = {
    Absent("ROM"),
    Absent("Milks"),
    Built("FSK", rutinas::k_fsk, rutinas::k_fsk_size, rutinas::fsk::RUN_ADDRESS, rutinas::fsk::entry),
    Built("Shavings Slow", rutinas::k_shavings_slow, rutinas::k_shavings_slow_size,
          rutinas::shavings_slow::RUN_ADDRESS, rutinas::shavings_slow::entry),
    Built("Shavings Delta", rutinas::k_shavings_delta, rutinas::k_shavings_delta_size,
          rutinas::shavings_delta::RUN_ADDRESS, rutinas::shavings_delta::entry),
    Absent("Shavings Raudo"),
    Absent("Ultra"),
    Absent("Non Plus Ultra"),
    Absent("Fi"),
    Absent("Fi Quadruple"),
    Absent("Manchester"),
    Absent("Manchester Diferencial"),
    Absent("Escurrido"),
    Absent("Andante"),
    Absent("Allegro Agitato"),
    Absent("Vivace"),
    Absent("Presto"),
    Absent("Allegro Maestoso"),
    Absent("Allegro Scherzando"),
    Absent("RomAlt"),
    Built("FskAlt", rutinas::k_fsk_alt, rutinas::k_fsk_alt_size, rutinas::fsk_alt::RUN_ADDRESS,
          rutinas::fsk_alt::entry),
    Absent("RaudoAlt"),
    Absent("UltraAlt"),
    Absent("NpuAlt"),
    Absent("FiAlt"),
    Absent("FiQuadAlt"),
    Absent("EscurridoAlt"),
};

const LoaderRoutine& Template(TemplateId id) { return RoutineTable[static_cast<size_t>(id)]; }

int LoadTemplate(RoutineBuffer& buffer, const LoaderRoutine& routine) {
    if (!routine.bytes) return -1;
    buffer.Bytes.fill(0);
    std::memcpy(buffer.Bytes.data(), routine.bytes,
                static_cast<size_t>(std::min(routine.size, kRoutineBufferSize)));
    buffer.Loaded = &routine;
    buffer.EndPagePos = buffer.Bytes[kEndPagePos] - 4;
    buffer.TunePosA = buffer.Bytes[kTunePosA] - 4;
    buffer.TunePosB = buffer.Bytes[kTunePosB] - 4;
    buffer.ExitPos = buffer.Bytes[kExitPos] - 4;
    switch (routine.lengthRule) {
        case LengthRule::Fixed: buffer.RoutineLength = routine.fixedLength; break;
        case LengthRule::ExitTarget:
            // The body runs up to the address the exit jump points at.
            buffer.RoutineLength =
                buffer.RoutineByte(buffer.ExitPos + 1) + kStubSize - buffer.RoutineByte(kStubJumpOperand);
            break;
        case LengthRule::FirstZero: {
            int n = 0;
            while (kHeaderSize + n < kRoutineBufferSize && buffer.Bytes[kHeaderSize + n] != 0) ++n;
            buffer.RoutineLength = n;
            break;
        }
    }
    return 0;
}

TemplateId SelectTemplate(int method, int muestras, int sampleRate) {
    switch (method) {
        case 0: return muestras == 10 ? TemplateId::RomAlt : TemplateId::Rom;
        case 2: return muestras == 10 ? TemplateId::FskAlt : TemplateId::Fsk;
        case 5:
            return (muestras == 7 && sampleRate == 48000) ? TemplateId::RaudoAlt : TemplateId::ShavingsRaudo;
        case 6: return (muestras == 6 || muestras == 10) ? TemplateId::UltraAlt : TemplateId::Ultra;
        case 7: return (muestras == 5 || muestras == 7) ? TemplateId::NpuAlt : TemplateId::NonPlusUltra;
        case 8: return muestras == 12 ? TemplateId::FiAlt : TemplateId::Fi;
        case 9: return muestras == 7 ? TemplateId::FiQuadAlt : TemplateId::FiQuadruple;
        case 12: return (muestras == 9 || muestras == 10) ? TemplateId::EscurridoAlt : TemplateId::Escurrido;
        default: return static_cast<TemplateId>(std::clamp(method, 0, 18));
    }
}

uint8_t FskThreshold(int muestras, int sampleRate) {
    const bool r48 = sampleRate == 48000;
    switch (muestras) {
        case 12: return r48 ? 0xE9 : 0xE8;
        case 16: return r48 ? 0xE6 : 0xE5;
        case 20: return r48 ? 0xE3 : 0xE2;
        case 24: return r48 ? 0xE0 : 0xDC;
        case 28: return r48 ? 0xDC : 0xD9;
        case 32: return r48 ? 0xDB : 0xDA;
        // Any other code is encoded with the lengths of code 12 (2 and 4
        // samples), so it is read with that code's threshold; the template's
        // own value would take every cycle for a 1.
        default: return FskThreshold(12, sampleRate);
    }
}

// Measured on the emulated 48K (with the ULA's I/O contention) over several
// signal phases: addends $67..$69 load at 44100 Hz and $6A..$6C at 48000 Hz;
// the middle of each window is used.
uint8_t FskAltAddend(int sampleRate) { return sampleRate == 48000 ? 0x6B : 0x68; }

int PrepareRoutine(RoutineBuffer& buffer, const ConversionSettings& s, const SymbolRanking& ranking) {
    const TemplateId id = SelectTemplate(s.Method, s.Muestras, s.SampleRate);
    if (LoadTemplate(buffer, Template(id)) != 0) return -1;
    switch (id) {
        case TemplateId::Fsk:
            buffer.RoutineByte(buffer.TunePosB) = FskThreshold(s.Muestras, s.SampleRate);
            break;
        case TemplateId::FskAlt: buffer.RoutineByte(buffer.TunePosB) = FskAltAddend(s.SampleRate); break;
        case TemplateId::ShavingsSlow: TuneShavingsSlow(buffer, s.Muestras, s.SampleRate); break;
        case TemplateId::ShavingsDelta: TuneShavingsDelta(buffer, s.Muestras, s.SampleRate, ranking); break;
        default: break;
    }
    return 0;
}

}  // namespace vemo
