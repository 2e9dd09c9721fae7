// ConversionSettings: the one record of conversion options every conversion reads.
//
// Two layers: the stored fields mirror the keys of section "Ops" of the INI
// profile (and the settings dialog); the effective fields are derived from them
// by one rule per conversion type, so that for example Ma Non Troppo always
// runs at 48000 Hz with the cubic wave form whatever the HiSpeed options say.
// The vocabulary tables (techniques, samples-per-bit codes, wave forms, MP3
// bit rates) live here too, indexed by the record's values.
//
//   vemo::ConversionSettings s;
//   vemo::IniFile ini(vemo::DefaultIniPath(argv0));
//   vemo::LoadSettings(s, ini);          // stored fields + derivation
//   s.Muestras = 12; s.MetodoHI = 2;     // a dialog or --set changes stored fields
//   vemo::ApplySettings(s, ini);         // derive again, write back in order
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/techniques.h"

namespace vemo {

class IniFile;

enum ConversionType : uint8_t { kNormal = 0, kHiSpeed = 1, kMaNonTroppo = 2 };

struct ConversionSettings {
    // ---- stored fields (INI section "Ops", same key names) ----
    uint8_t Conversor = 0;       // ConversionType
    int32_t MetodoHI = 0;        // HiSpeed technique 0..12
    int32_t MetodoMA = 0;        // Ma Non Troppo technique 0..5 (13..18 while applying)
    int32_t Frecuencia = 0;      // 44100 or 48000, HiSpeed only
    int32_t Forma = 0;           // wave form 0..6, HiSpeed only
    bool CD = false;             // 16-bit stereo, HiSpeed only
    int32_t Acelerar = 0;        // accelerated BASIC loader, HiSpeed only
    bool control_chksum = false; // "Check Tape Loading Error" as chosen
    uint8_t Bloques = 0;         // 1 all in one block, 2 many blocks, 3 as original loading
    uint8_t Muestras = 0;        // samples-per-bit code (stored and effective)
    bool Cargador = false;       // include the BASIC loader (stored and effective)
    bool Kolmogorov = false;     // statistical optimisation; always false
    int32_t RatioNOR = 0;        // MP3 kbps for Normal
    int32_t RatioMA = 0;         // MP3 kbps for Ma Non Troppo
    int32_t Polarity = 1;        // +1/-1, key Invertida (stored and effective)
    uint8_t Final = 0;           // final tone 0/1 (stored and effective)
    int32_t RightPolarity = 1;   // +1/-1, key Inv_derecho (stored and effective)
    int32_t RateDivisor = 1;     // 1/2, key Divisor (stored and effective)

    // ---- effective fields (derived; never written to the INI) ----
    int32_t SampleRate = 0;
    uint8_t Method = 0;          // EncodingMethod 0..18
    uint8_t WaveForm = 0;        // 0..6
    bool Accelerate = false;
    bool Stereo16 = true;
    int32_t Mp3Bitrate = 0;
    bool CheckLoadErrors = false;
    int32_t RateMultiplier = 1;
    std::string FileNameTag;

    // Output rate of the sink: SampleRate * RateMultiplier / RateDivisor.
    int32_t OutputRate() const { return SampleRate * RateMultiplier / (RateDivisor == 0 ? 1 : RateDivisor); }
};

// ---- vocabulary tables ----

// The fifteen samples-per-bit codes of the speed list, slow to fast.
struct SpeedCode {
    const char* itemText;  // "8", "3,5", ...
    uint8_t code;          // 4 x samples per bit (4 means 4/3)
    const char* label;     // in FileNameTag: "8.00", "3.50", "1.33"
};
constexpr int kSpeedCount = 15;
extern const std::array<SpeedCode, kSpeedCount> kSpeedCodes;
// Label of a code in FileNameTag ("2.75", "1.33"); "?" for codes 0..35 not in the list.
std::string SpeedLabel(int code);
// Bits per second of a code at a sample rate: rate*4/code, or rate*3/4 for code 4.
int BitRate(int sampleRate, int code);
// True for the fifteen codes of the list.
bool IsSpeedCode(int code);

constexpr int kWaveFormCount = 7;
extern const std::array<const char*, kWaveFormCount> kWaveFormNames;  // "0 Square ", ...

extern const std::array<int, 5> kNormalMp3Rates;  // 96 64 48 32 24
extern const std::array<int, 3> kMoreMp3Rates;    // 128 96 64 (Ma Non Troppo)
extern const std::array<const char*, 3> kConversionNames;  // "Normal", "HiSpeed", "Ma Non Troppo"

// ---- persistence and derivation ----

// Reads every stored field from section Ops (defaults for missing or
// malformed values, out-of-range values brought back into range) and derives.
void LoadSettings(ConversionSettings& s, const IniFile& ini);
// Reads the stored fields only (range-checked), without deriving: for callers
// that change stored fields before the one derivation (vemo-cli's --set).
void LoadStoredSettings(ConversionSettings& s, const IniFile& ini);
// Derivation by Conversor. fromApply: MetodoMA already holds 13..18 (the
// dialog's path), else 0..5 (the load path); also decides FileNameTag for Normal
// and how CheckLoadErrors is derived.
void DeriveSettings(ConversionSettings& s, bool fromApply);
// Writes every stored field in the profile's order. False when the file
// cannot be written ("Unable to write to %s").
bool SaveSettings(const ConversionSettings& s, IniFile& ini);
// Apply path of the dialog and of --set: derive with MetodoMA given as 0..5,
// as stored. Does not write.
void Rederive(ConversionSettings& s);

// Sets one stored field from an INI key of section Ops, exactly as if the
// profile held "key=value" (bad values give the key's default). False for an
// unknown key.
bool SetStoredKey(ConversionSettings& s, const std::string& key, const std::string& value);
// The command line's --set: takes only a value the settings offer (a listed
// speed code, a technique that exists, 44100 or 48000, ...). Empty when taken,
// else why not ("Muestras=999: wants a samples-per-bit code: 32 28 ...").
std::string SetOfferedKey(ConversionSettings& s, const std::string& key, const std::string& value);
// The keys of section Ops whose values a profile read would not take as they
// are (it falls back to the default or brings them into range), one line each
// as SetOfferedKey words it. Booleans are any integer, as the profile reads them.
std::vector<std::string> ProfileProblems(const IniFile& ini);

// The block scheme a conversion uses: Bloques where the technique's row
// allows it (3 where the routine can be called by the program's own BASIC),
// else many blocks where allowed (not for Shavings Raudo), else one block.
uint8_t DeriveBlockScheme(const ConversionSettings& s);

// "Settings: 44100Hz W2 P+ F1 S0 A0 L1 C1 B2" as the main window's status bar shows it.
std::string SettingsSummary(const ConversionSettings& s);


// The profile file: "<exe>.INI" when such a file exists or the executable's
// folder is writable; else $XDG_CONFIG_HOME/vemo/vemo.INI (~/.config by default).
std::string DefaultIniPath(const std::string& exePath);

}  // namespace vemo
