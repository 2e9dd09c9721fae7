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

// ROM: one bit per cycle, carried by the high pulse.
int EncodeRom(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address, uint16_t length);
// Fi: one bit per cycle of constant length; 1 = cycle (p, q), 0 = (q, p).
struct FiHalves {
    int p, q;
};
FiHalves FiCycleHalves(int code);
int EncodeFi(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address, uint16_t length);

}  // namespace vemo
