// Encoders of the fast-loading tape: the ROM-speed signal of the generated
// BASIC loader, and the data blocks in the fast techniques that the loader's
// Z80 routine reads back. Included by zxwav.h; the sink must be open.
//
//   vemo::AudioSink sink(settings);  sink.Open("out.wav");
//   uint8_t header[19] = {0, 0, 'n', ...};           // flag, payload, checksum slot
//   vemo::EncodeLoaderBlock(sink, header, 19);          // ROM speed, checksum written
//   vemo::EncodeDataBlock(sink, block, 0x8000, 1024);   // leader, sync, FSK at Muestras
//   sink.Close();
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace vemo {

class AudioSink;

// ---- ROM-speed loader blocks ----
// block: flag, payload, one byte for the checksum (written here: the XOR of
// everything before it). Standard (root-sine, fade-in, fade-out) or
// accelerated (shorter square pulses) by settings.Accelerate; LoaderDuration
// is set to the time reached.
void EncodeLoaderBlock(AudioSink& sink, uint8_t* block, int length);
int EncodeLoaderBlockStandard(AudioSink& sink, uint8_t* block, int length);
int EncodeLoaderBlockAccelerated(AudioSink& sink, uint8_t* block, int length);

// ---- fast data blocks ----
// What a data encoder needs besides the settings: the long leader of SBB
// streams, and the symbol ranking shared with the Shavings Delta routine.
struct DataEncoding {
    bool SbbMode = false;
    std::array<uint8_t, 4> SymbolOrder{1, 2, 3, 4};
};

// Leader, sync, then the block in settings.Method at settings.Muestras. 0, or
// -1 for a technique not built yet (nothing written).
int EncodeDataBlock(AudioSink& sink, const DataEncoding& enc, const uint8_t* data, uint16_t address,
                    uint16_t length);
// count cycles of 8 + 8 samples at amplitude 115.
int EmitHiSpeedLeader(AudioSink& sink, int count);
uint8_t XorChecksum(const uint8_t* data, int count);

// True for the techniques EncodeDataBlock can write.
bool DataEncoderBuilt(int method);

// FSK: one bit per cycle, the whole cycle's length carries it.
struct FskLengths {
    int zero, one;
};
FskLengths FskCycleLengths(int code);
int EncodeFsk(AudioSink& sink, const uint8_t* data, uint16_t length);

// The Shavings family: two bits per cycle. Each technique writes a code it
// has no lengths for as one of its own (the routine is tuned the same way):
// Slow as code 12, Delta and Raudo as code 11.
int ShavingsSlowCode(int code);
int ShavingsDeltaCode(int code);

// Slow: symbol s is one cycle of t[s] samples, checksum first.
std::array<int, 4> ShavingsSlowLengths(int code);
int EncodeShavingsSlow(AudioSink& sink, const uint8_t* data, uint16_t length);
// Delta: symbol s is a cycle whose low half grows with its rank
// SymbolOrder[s] (1..4) and whose high half is constant; no checksum.
std::array<std::pair<int, int>, 4> ShavingsDeltaCycles(int code, const std::array<uint8_t, 4>& order);
int EncodeShavingsDelta(AudioSink& sink, const DataEncoding& enc, const uint8_t* data, uint16_t length);

}  // namespace vemo
