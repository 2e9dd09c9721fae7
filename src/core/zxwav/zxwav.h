// zxwav: the signal side of vemo. The AudioSink, the pulse generators every
// encoder builds its signal from, the standard-timing operations, and Normal
// conversion of TAP and TZX files. The fast encoders join through encoders.h.
//
// An encoder never writes samples itself: it asks the sink for cycles and half
// cycles; the sink shapes them with the chosen wave form and writes 8-bit mono
// or 16-bit stereo WAV, or the bits of one TZX direct-recording block.
//
//   vemo::ConversionSettings s;  vemo::LoadSettings(s, ini);
//   vemo::AudioSink sink(s);                          // takes a copy of what it needs
//   vemo::Messages msgs;
//   int r = vemo::ConvertNormal(sink, msgs, "game.tap", "game.tap.wav");
//   if (r != 0) std::cerr << msgs.ErrorText;        // "error .tap file format\r\n", ...
//   else std::cout << sink.OutputDuration << " s\n";
//
// Time: integer lengths given to EmitCycle/EmitCycleOfLength are samples at
// SampleRate and are scaled to the output rate; the smooth generators take
// output samples (fractions allowed, carried in Phase).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "messages.h"
#include "settings/settings.h"

namespace vemo {

// Where a conversion writes: a file path, or (memory != nullptr) a byte vector
// that receives the whole file image, header included, without touching disk.
// With fd >= 0 the sink writes to that open file (a duplicate of it, which
// it closes) instead of opening path; the caller keeps its own descriptor.
// tzx: the action writes a TZX file of one direct-recording block (for
// emulators) instead of a WAV.
struct OutputTarget {
    std::string path;
    std::vector<uint8_t>* memory = nullptr;
    int fd = -1;
    bool tzx = false;

    OutputTarget() = default;
    OutputTarget(std::string p) : path(std::move(p)) {}        // NOLINT: implicit by design
    OutputTarget(const char* p) : path(p) {}                   // NOLINT
    static OutputTarget Memory(std::vector<uint8_t>& v) {
        OutputTarget t;
        t.memory = &v;
        return t;
    }
};

// No tape runs this long; a longer signal is refused rather than written.
constexpr int kMaxSignalSeconds = 2 * 3600;

// The rate a signal is written at: lengths given in samples at sampleRate are
// scaled by multiplier / divisor to the output rate.
struct SignalRate {
    int32_t sampleRate = 44100;
    int32_t multiplier = 1;
    int32_t divisor = 1;

    static SignalRate Of(const ConversionSettings& s) { return {s.SampleRate, s.RateMultiplier, s.RateDivisor}; }
    int32_t Output() const { return sampleRate * multiplier / (divisor == 0 ? 1 : divisor); }
};

// The sink keeps its own copy of the settings: a conversion never changes
// the caller's. What varies within one signal (the rate of a Normal tape,
// square pulses for a leader) is the sink's own state, set for the span that
// needs it.
class AudioSink {
public:
    explicit AudioSink(const ConversionSettings& settings);
    ~AudioSink();
    AudioSink(const AudioSink&) = delete;
    AudioSink& operator=(const AudioSink&) = delete;

    // 0; Result::CannotOpenOutput the file cannot be created; CannotWriteOutput
    // the header could not be written whole. The rate is the settings' unless
    // given (Normal conversion writes the ROM's timing at 44100 Hz).
    int Open(const OutputTarget& target);
    int Open(const OutputTarget& target, const SignalRate& rate);
    // 0; Result::CannotWriteOutput the header could not be rewritten whole
    // (or a sample write came up short); OutputTooLong the signal grew past
    // its limit (Overflow() says which): more than kMaxSignalSeconds, past the
    // 4 GB a WAV file can state, or past the 24-bit length of a TZX recording.
    // Adds the final tone first when it is due.
    int Close();
    bool IsOpen() const { return open_; }
    // Why the signal was cut (writing stops at the limit), or nullptr.
    const char* Overflow() const { return overflow_; }

    // Converts signed sample values to the output format and appends them.
    // Returns the number of bytes written to the output by this call.
    int WriteSamples(const int* values, int count);

    // ---- pulse generators (a cycle is a low half, then a high half) ----
    void EmitCycle(int a, int b);
    void EmitCycleOfLength(int n);
    void EmitSmoothCycle(double l1, double l2);
    void EmitSmoothCycleOfLength(double length) { EmitSmoothCycle(length / 2, length / 2); }
    void EmitSmoothHalf(double length);
    // table[0] = n, table[1..n] = one root-sine cycle at the current Amplitude.
    void BuildRootSineCycle(int* table, int n) const;

    // Seconds of signal written so far (the loader encoder stores it in LoaderDuration).
    double Elapsed() const;
    uint32_t DataBytes() const { return dataBytes_; }

    const ConversionSettings& Settings() const { return settings_; }
    // The rate of the signal being written (of the last one once closed).
    const SignalRate& Rate() const { return rate_; }
    bool WritesTzx() const { return tzx_; }

    // The wave form EmitCycle and EmitCycleOfLength draw (the settings' own at Open).
    uint8_t WaveForm() const { return wave_; }
    void SetWaveForm(uint8_t wave) { wave_ = wave; }

    // Generator state carried between pulses.
    double Amplitude = 115.0;  // sign decides which half of a smooth cycle comes first
    double Phase = 0.0;        // position of the next smooth pulse's first sample, 0 <= Phase < 1
    // Seconds in the file last closed (-1 while writing) and up to the end of its loader.
    double OutputDuration = -1.0;
    double LoaderDuration = 0.0;

private:
    void Put(const uint8_t* bytes, size_t n);
    int ScaledLength(int samples) const;

    const ConversionSettings settings_;
    SignalRate rate_;
    bool tzx_ = false;
    uint8_t wave_ = 0;
    bool open_ = false;
    bool writeFailed_ = false;
    FILE* file_ = nullptr;
    std::vector<uint8_t>* memory_ = nullptr;
    uint32_t dataBytes_ = 0;
    uint64_t limitBytes_ = 0;        // data bytes the signal may reach
    const char* limitText_ = "";     // what passing limitBytes_ means
    const char* overflow_ = nullptr;
    uint32_t bitAccumulator_ = 1;
    uint8_t header_[71] = {};
    int headerSize_ = 0;
    std::vector<uint8_t> out_;    // conversion buffer, reused by every write
};

// Square pulses for as long as it lives (a leader whose detection the
// chosen shape would blur, a loader at accelerated timing); the wave form
// before comes back after.
class SquarePulses {
public:
    explicit SquarePulses(AudioSink& sink, bool when = true) : sink_(sink), saved_(sink.WaveForm()) {
        if (when) sink_.SetWaveForm(0);
    }
    ~SquarePulses() { sink_.SetWaveForm(saved_); }
    SquarePulses(const SquarePulses&) = delete;
    SquarePulses& operator=(const SquarePulses&) = delete;

private:
    AudioSink& sink_;
    uint8_t saved_;
};

// Words a failed Close in msgs (the sink's Overflow(), or a short write);
// returns the close result.
int ReportClose(Messages& msgs, const AudioSink& sink, int closed);

// ---- Normal conversion (standard ROM timing, smooth pulses, 44100 Hz) ----

// Reads the TAP (path ends in 'p'/'P') or TZX file and writes its standard
// signal. 0, or a Result: CannotOpenInput, NoMemory, InputTooLarge,
// CannotReadInput, CannotOpenOutput, BadFormat, CannotWriteOutput (a full
// disk, say), OutputTooLong (the signal passed the sink's limit); each with
// its message.
// The signal is written at 44100 Hz with no rate divisor whatever the
// settings say: the pulse lengths are samples at 44100 Hz, so a halved
// header rate would play the tape at half speed.
int ConvertNormal(AudioSink& sink, Messages& msgs, const std::string& input,
                  const OutputTarget& output);

// The walks over a whole tape image already in memory; the sink must be open.
int EncodeTapNormal(AudioSink& sink, Messages& msgs, const uint8_t* data, size_t size);
int EncodeTzxNormal(AudioSink& sink, Messages& msgs, const uint8_t* data, size_t size);

// Standard-timing operations, lengths in output samples.
void EmitTone(AudioSink& sink, double pulse, int count);
void EmitSyncPulses(AudioSink& sink, double first, double second);
// Pulse lengths in T-states as a TZX pulse-sequence block stores them (16-bit little-endian).
void EmitPulseSequence(AudioSink& sink, const uint8_t* lengthsLE, int count);
void EmitDataBits(AudioSink& sink, double zero, double one, const uint8_t* data, uint32_t count,
                  int lastBits);
void EmitPause(AudioSink& sink, double edge, int ms);
void EmitDirectRecording(AudioSink& sink, int tstatesPerSample, const uint8_t* data, uint32_t count);

// ROM timings in samples at 44100 Hz (T-states x 0.0126).
constexpr double kTstateToSample = 0.0126;
constexpr double kPilotPulse = 27.3168;
constexpr double kSync1Pulse = 8.4042;
constexpr double kSync2Pulse = 9.261;
constexpr double kZeroPulse = 10.773;
constexpr double kOnePulse = 21.546;
constexpr int kHeaderPilotPulses = 8064;
constexpr int kDataPilotPulses = 3220;

}  // namespace vemo

#include "zxwav/encoders.h"
