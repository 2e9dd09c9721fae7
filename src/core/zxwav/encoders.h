// Encoders of the fast-loading tape: the ROM-speed signal of the generated
// BASIC loader, and the data blocks in the fast techniques that the loader's
// Z80 routine reads back. Included by zxwav.h; the sink must be open.
//
//   vemo::AudioSink sink(settings);  sink.Open("out.wav");
//   uint8_t header[19] = {0, 0, 'n', ...};           // flag, payload, checksum slot
//   vemo::EncodeLoaderBlock(sink, header, 19);          // ROM speed, checksum written
//   vemo::BlockEncoding enc{2, 12, 44100};             // FSK at 3 samples per bit
//   vemo::EncodeDataBlock(sink, enc, block, 0x8000, 1024);  // leader, sync, data, end mark
//   sink.Close();
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace vemo {

class AudioSink;
struct ConversionSettings;

// ---- ROM-speed loader blocks ----
// block: flag, payload, one byte for the checksum (written here: the XOR of
// everything before it). Standard (root-sine, fade-in, fade-out) or
// accelerated (shorter square pulses) by settings.Accelerate; LoaderDuration
// is set to the time reached.
void EncodeLoaderBlock(AudioSink& sink, uint8_t* block, int length);
int EncodeLoaderBlockStandard(AudioSink& sink, uint8_t* block, int length);
int EncodeLoaderBlockAccelerated(AudioSink& sink, uint8_t* block, int length);

// ---- fast data blocks ----
// What a data encoder reads besides the data: the technique and speed, the
// sample rate its lengths are tuned for, the long leader of SBB streams, and
// the symbol ranking shared with the Shavings Delta routine. Passed by the
// caller for each block; encoders never read or change the settings.
struct BlockEncoding {
    int method = 2;         // Method value (TechniqueOf)
    int code = 12;          // Muestras
    int sampleRate = 44100;
    bool sbbMode = false;
    std::array<uint8_t, 4> symbolOrder{1, 2, 3, 4};
    bool fullBank = false;  // a 16 KB bank of a 128K snapshot, sent whole and as it is at $C000
};

// The encoding of a conversion's settings: Method, Muestras, SampleRate.
BlockEncoding EncodingFor(const ConversionSettings& settings);

// Leader, sync, then the block in enc.method at enc.code through the
// technique row's encoder. 0, or Result::TechniqueNotBuilt (nothing written).
int EncodeDataBlock(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                    uint16_t length);
// count cycles of 8 + 8 samples at amplitude 115.
int EmitHiSpeedLeader(AudioSink& sink, int count);
// One more leader cycle, then the short sync whose 4-sample low half tells
// the routine the polarity.
void EmitHiSpeedSync(AudioSink& sink);
uint8_t XorChecksum(const uint8_t* data, int count);

// ---- the technique encoders (the rows of the technique table name them) ----

// FSK: one bit per cycle, the whole cycle's length carries it.
struct FskLengths {
    int zero, one;
};
FskLengths FskCycleLengths(int code);
int EncodeFsk(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address, uint16_t length);

// The Shavings family: two bits per cycle. Each technique writes a code it
// has no lengths for as one of its own (the routine is tuned the same way):
// Slow as code 12, Delta and Raudo as code 11.
int ShavingsSlowCode(int code);
int ShavingsDeltaCode(int code);
int ShavingsRaudoCode(int code);

// Slow: symbol s is one cycle of t[s] samples, checksum first.
std::array<int, 4> ShavingsSlowLengths(int code);
int EncodeShavingsSlow(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                       uint16_t length);
// Delta: symbol s is a cycle whose low half grows with its rank
// SymbolOrder[s] (1..4) and whose high half is constant; no checksum.
std::array<std::pair<int, int>, 4> ShavingsDeltaCycles(int code, const std::array<uint8_t, 4>& order);
int EncodeShavingsDelta(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                        uint16_t length);
// Raudo: symbol s is one cycle of t[s] samples; no checksum. Its routine
// lives from $FDBF: a block (not a whole bank) that would reach it is sent
// only up to $FDBF, and the bytes at $FEBF and $FEC0 are sent as the
// routine's own ($DD $E9). A whole bank is sent as it is: it loads under
// the routine's relocated copy.
std::array<int, 4> ShavingsRaudoLengths(int code);
int EncodeShavingsRaudo(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                        uint16_t length);
// ROM: one bit per cycle, carried by the high pulse.
int EncodeRom(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address, uint16_t length);
// Milks: a six-byte header (address high and low, whole pages of the length,
// low byte of length - 1, the XOR of those four, the XOR of the data), each
// symbol a cycle (s + 2, s + 2), then the data, one symbol per cycle of the
// code's lengths.
struct MilksHeader {
    std::array<uint8_t, 6> bytes;
};
MilksHeader MilksHeaderOf(const uint8_t* data, uint16_t address, uint16_t length);
// The cycle (low, high) of data symbol s at a code.
std::pair<int, int> MilksDataCycle(int code, int symbol);
int EncodeMilks(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address, uint16_t length);
// Fi: one bit per cycle of constant length; 1 = cycle (p, q), 0 = (q, p).
struct FiHalves {
    int p, q;
};
FiHalves FiCycleHalves(int code);
int EncodeFi(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address, uint16_t length);
// Fi Quadruple: one symbol per cycle; 0 = (a, b), 1 = (b, a), 2 = (c, d), 3 = (d, c).
struct FiQuadLengths {
    int a, b, c, d;
};
FiQuadLengths FiQuadCycleLengths(int code);
int EncodeFiQuadruple(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                      uint16_t length);

// Escurrido: symbols run-length coded. Each cycle's low half carries the
// previous symbol (4 for a run of three zeros) in units of f samples plus an
// offset d, its high half the number of zeros before the current symbol
// (plus one, plus an offset e) in units of s samples; three zeros make a
// cycle of their own. No checksum.
struct EscurridoUnits {
    int f, s, d, e;
};
EscurridoUnits EscurridoUnitsOf(int code);
int EncodeEscurrido(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                    uint16_t length);

}  // namespace vemo
