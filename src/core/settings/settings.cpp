#include "settings/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cctype>
#include <filesystem>

#include "settings/ini.h"

namespace vemo {

namespace {

constexpr const char* kOps = "Ops";

// Defaults of a first run (no INI file).
constexpr int kDefConversor = 1, kDefMetodoHI = 5, kDefMetodoMA = 3, kDefFrecuencia = 44100,
              kDefForma = 2, kDefBloques = 2, kDefMuestras = 11, kDefRatioNOR = 64,
              kDefRatioMA = 128, kDefFinal = 1;

// Stored values out of range would index the tables out of bounds: they fall
// back to the field's default (or, for the flags kept as integers, to 0/1).
void BringIntoRange(ConversionSettings& s) {
    if (s.Conversor > 2) s.Conversor = kDefConversor;
    if (s.MetodoHI < 0 || s.MetodoHI > 12) s.MetodoHI = kDefMetodoHI;
    if (s.MetodoMA < 0 || s.MetodoMA > 5) s.MetodoMA = kDefMetodoMA;
    if (s.Frecuencia != 44100 && s.Frecuencia != 48000) s.Frecuencia = kDefFrecuencia;
    if (s.Forma < 0 || s.Forma > 6) s.Forma = kDefForma;
    if (s.Bloques < 1 || s.Bloques > 3) s.Bloques = kDefBloques;
    if (!IsSpeedCode(s.Muestras)) s.Muestras = kDefMuestras;
    if (s.RatioNOR <= 0) s.RatioNOR = kDefRatioNOR;
    if (s.RatioMA <= 0) s.RatioMA = kDefRatioMA;
    s.Acelerar = s.Acelerar != 0 ? 1 : 0;
    s.Final = s.Final != 0 ? 1 : 0;
}

void ReadStored(ConversionSettings& s, const IniFile& ini) {
    auto clampByte = [](int v, int def) { return (v < 0 || v > 255) ? def : v; };
    s.Conversor = static_cast<uint8_t>(clampByte(ini.ReadInteger(kOps, "Conversor", kDefConversor), kDefConversor));
    s.Frecuencia = ini.ReadInteger(kOps, "Frecuencia", kDefFrecuencia);
    s.Forma = ini.ReadInteger(kOps, "Forma", kDefForma);
    s.Polarity = ini.ReadBool(kOps, "Invertida", false) ? -1 : 1;
    s.Final = static_cast<uint8_t>(ini.ReadInteger(kOps, "Final", kDefFinal) != 0 ? 1 : 0);
    s.CD = ini.ReadBool(kOps, "CD", false);
    s.RightPolarity = ini.ReadBool(kOps, "Inv_derecho", false) ? -1 : 1;
    s.Acelerar = ini.ReadInteger(kOps, "Acelerar", 0);
    s.RateDivisor = ini.ReadBool(kOps, "Divisor", false) ? 2 : 1;
    s.MetodoHI = ini.ReadInteger(kOps, "MetodoHI", kDefMetodoHI);
    s.MetodoMA = ini.ReadInteger(kOps, "MetodoMA", kDefMetodoMA);
    s.Muestras = static_cast<uint8_t>(clampByte(ini.ReadInteger(kOps, "Muestras", kDefMuestras), kDefMuestras));
    s.Kolmogorov = false;
    s.control_chksum = ini.ReadBool(kOps, "control_chksum", true);
    s.Cargador = ini.ReadBool(kOps, "Cargador", true);
    s.Bloques = static_cast<uint8_t>(clampByte(ini.ReadInteger(kOps, "Bloques", kDefBloques), kDefBloques));
    s.RatioNOR = ini.ReadInteger(kOps, "RatioNOR", kDefRatioNOR);
    s.RatioMA = ini.ReadInteger(kOps, "RatioMA", kDefRatioMA);
    s.RateMultiplier = 1;
    BringIntoRange(s);
}

}  // namespace

void DeriveSettings(ConversionSettings& s, bool fromApply) {
    switch (s.Conversor) {
        case kHiSpeed:
            s.SampleRate = s.Frecuencia;
            s.Method = static_cast<uint8_t>(s.MetodoHI);
            s.WaveForm = static_cast<uint8_t>(s.Forma);
            s.Accelerate = s.Acelerar != 0;
            s.Stereo16 = s.CD;
            s.Mp3Bitrate = 256;
            s.FileNameTag = std::string(TechniqueOf(s.Method).tag) + SpeedLabel(s.Muestras);
            break;
        case kMaNonTroppo: {
            int m = fromApply ? s.MetodoMA : s.MetodoMA + 13;
            if (m < 13 || m > 18) m = kDefMetodoMA + 13;
            s.SampleRate = 48000;
            s.Method = static_cast<uint8_t>(m);
            s.WaveForm = 2;
            s.Accelerate = false;
            s.Stereo16 = false;
            s.Mp3Bitrate = s.RatioMA;
            s.FileNameTag = TechniqueOf(s.Method).tag;
            break;
        }
        default:
            s.SampleRate = 44100;
            s.WaveForm = 2;
            s.Accelerate = false;
            s.Stereo16 = false;
            s.Mp3Bitrate = s.RatioNOR;
            if (fromApply) s.FileNameTag.clear();
            break;
    }
    if (!fromApply) {
        s.CheckLoadErrors = s.control_chksum;
        if (s.Conversor == kHiSpeed && !TechniqueOf(s.MetodoHI).checksum) s.CheckLoadErrors = false;
    }
}

void Rederive(ConversionSettings& s) {
    BringIntoRange(s);
    DeriveSettings(s, false);
}

void LoadStoredSettings(ConversionSettings& s, const IniFile& ini) { ReadStored(s, ini); }

void LoadSettings(ConversionSettings& s, const IniFile& ini) {
    ReadStored(s, ini);
    DeriveSettings(s, false);
}

bool SaveSettings(const ConversionSettings& s, IniFile& ini) {
    int metodoMA = s.MetodoMA >= 13 ? s.MetodoMA - 13 : s.MetodoMA;
    ini.WriteInteger(kOps, "Conversor", s.Conversor);
    ini.WriteInteger(kOps, "Frecuencia", s.Frecuencia);
    ini.WriteInteger(kOps, "Forma", s.Forma);
    ini.WriteBool(kOps, "Invertida", s.Polarity == -1);
    ini.WriteBool(kOps, "Final", s.Final != 0);
    ini.WriteBool(kOps, "CD", s.CD);
    ini.WriteBool(kOps, "Inv_derecho", s.RightPolarity == -1);
    ini.WriteInteger(kOps, "Acelerar", s.Acelerar);
    ini.WriteBool(kOps, "Divisor", s.RateDivisor == 2);
    ini.WriteInteger(kOps, "MetodoHI", s.MetodoHI);
    ini.WriteInteger(kOps, "MetodoMA", metodoMA);
    ini.WriteInteger(kOps, "Muestras", s.Muestras);
    ini.WriteBool(kOps, "Kolmogorov", false);
    ini.WriteBool(kOps, "control_chksum", s.control_chksum);
    ini.WriteBool(kOps, "Cargador", s.Cargador);
    ini.WriteInteger(kOps, "Bloques", s.Bloques);
    ini.WriteInteger(kOps, "RatioNOR", s.RatioNOR);
    ini.WriteInteger(kOps, "RatioMA", s.RatioMA);
    return ini.Save();
}

bool SetStoredKey(ConversionSettings& s, const std::string& key, const std::string& value) {
    // Read the one key through a profile of its own, so that bad values get
    // exactly the defaults a profile read gives them.
    IniFile one;
    one.WriteString(kOps, key, value);
    auto is = [&](const char* name) {
        if (key.size() != std::char_traits<char>::length(name)) return false;
        for (size_t i = 0; i < key.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(key[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    };
    auto byte = [](int v, int def) { return static_cast<uint8_t>((v < 0 || v > 255) ? def : v); };
    if (is("Conversor")) s.Conversor = byte(one.ReadInteger(kOps, key, kDefConversor), kDefConversor);
    else if (is("Frecuencia")) s.Frecuencia = one.ReadInteger(kOps, key, kDefFrecuencia);
    else if (is("Forma")) s.Forma = one.ReadInteger(kOps, key, kDefForma);
    else if (is("Invertida")) s.Polarity = one.ReadBool(kOps, key, false) ? -1 : 1;
    else if (is("Final")) s.Final = one.ReadInteger(kOps, key, kDefFinal) != 0 ? 1 : 0;
    else if (is("CD")) s.CD = one.ReadBool(kOps, key, false);
    else if (is("Inv_derecho")) s.RightPolarity = one.ReadBool(kOps, key, false) ? -1 : 1;
    else if (is("Acelerar")) s.Acelerar = one.ReadInteger(kOps, key, 0);
    else if (is("Divisor")) s.RateDivisor = one.ReadBool(kOps, key, false) ? 2 : 1;
    else if (is("MetodoHI")) s.MetodoHI = one.ReadInteger(kOps, key, kDefMetodoHI);
    else if (is("MetodoMA")) s.MetodoMA = one.ReadInteger(kOps, key, kDefMetodoMA);
    else if (is("Muestras")) s.Muestras = byte(one.ReadInteger(kOps, key, kDefMuestras), kDefMuestras);
    else if (is("control_chksum")) s.control_chksum = one.ReadBool(kOps, key, true);
    else if (is("Cargador")) s.Cargador = one.ReadBool(kOps, key, true);
    else if (is("Bloques")) s.Bloques = byte(one.ReadInteger(kOps, key, kDefBloques), kDefBloques);
    else if (is("RatioNOR")) s.RatioNOR = one.ReadInteger(kOps, key, kDefRatioNOR);
    else if (is("RatioMA")) s.RatioMA = one.ReadInteger(kOps, key, kDefRatioMA);
    else return false;
    return true;
}

uint8_t DeriveBlockScheme(const ConversionSettings& s) {
    const Technique& t = TechniqueOf(s.Method);
    if (s.Bloques == kAsOriginal && t.Allows(kAsOriginal)) return kAsOriginal;
    if ((s.Bloques == kManyBlocks || s.Bloques == kAsOriginal) && t.Allows(kManyBlocks)) return kManyBlocks;
    return kOneBlock;
}

std::string SettingsSummary(const ConversionSettings& s) {
    std::string t = "Settings: ";
    t += std::to_string(s.SampleRate) + "Hz W" + std::to_string(s.WaveForm) + " P";
    t += s.Polarity == 1 ? "+ F" : "- F";
    t += s.Final == 1 ? "1 S" : "0 S";
    t += s.Stereo16 ? "1 A" : "0 A";
    t += s.Accelerate ? "1 L" : "0 L";
    t += s.Cargador ? "1 C" : "0 C";
    t += s.CheckLoadErrors ? "1 B" : "0 B";
    t += std::to_string(s.Bloques);
    return t;
}

std::string DefaultIniPath(const std::string& exePath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::absolute(exePath, ec);
    fs::path dir = exe.parent_path();
    // One profile for the command-line tool and the desktop program, beside
    // them when that is possible (a build tree, a portable install) ...
    fs::path beside = dir / "vemo.INI";
    if (fs::exists(beside, ec) || access(dir.c_str(), W_OK) == 0) return beside.string();
    // ... else in the user's configuration folder (an installed program).
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    if (xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME")) base = fs::path(home) / ".config";
    else base = dir;
    fs::path folder = base / "vemo";
    fs::create_directories(folder, ec);
    return (folder / "vemo.INI").string();
}

}  // namespace vemo
