/*
 * Maps the Ops section of a profile to ConversionSettings and back. A table of stored keys gives
 * each key its reading as boolean or integer, its default, a store function and the values on
 * offer. ReadStored applies that table, and BringIntoRange then resets out-of-range fields to
 * their defaults. DeriveSettings fills the working fields (sample rate, method, wave form,
 * bitrate, file-name tag, load-error check) from the chosen converter. SaveSettings writes the
 * stored fields back, SetStoredKey and SetOfferedKey change one key leniently or strictly, and
 * ProfileProblems lists the values the strict check would refuse.
 */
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
    // Only the two listed rates survive; any other value, for example 22050, becomes 44100.
    if (s.Frecuencia != 44100 && s.Frecuencia != 48000) s.Frecuencia = kDefFrecuencia;
    if (s.Forma < 0 || s.Forma > 6) s.Forma = kDefForma;
    if (s.Bloques < 1 || s.Bloques > 3) s.Bloques = kDefBloques;
    if (!IsSpeedCode(s.Muestras)) s.Muestras = kDefMuestras;
    if (s.RatioNOR <= 0) s.RatioNOR = kDefRatioNOR;
    if (s.RatioMA <= 0) s.RatioMA = kDefRatioMA;
    // The flags kept as integers are normalised to exactly 0 or 1.
    s.Acelerar = s.Acelerar != 0 ? 1 : 0;
    s.Final = s.Final != 0 ? 1 : 0;
}

// One row per key of section Ops: how a value read by the profile's rules is
// stored, and which values the settings offer (what the command line's --set
// accepts and what `vemo-cli settings` reports in a profile).
struct StoredKey {
    const char* name;
    bool boolean;  // read as a profile boolean (non-zero is true), else as an integer
    int def;
    // Turns a value read by the profile's rules into the field's own form, for instance a polarity
    // of -1 or 1, or a rate divisor of 2 or 1.
    void (*store)(ConversionSettings& s, int value);
    // Used only by the strict paths, SetOfferedKey and ProfileProblems; profile reads rely on
    // BringIntoRange instead.
    bool (*offered)(int value);
    const char* wants;  // the offered values, for messages
};

// Keeps values that fit in a byte before the narrowing cast, so 300 becomes the default instead of
// wrapping to 44.
int ByteOr(int v, int def) { return (v < 0 || v > 255) ? def : v; }
bool ZeroOrOne(int v) { return v == 0 || v == 1; }
template <int Lo, int Hi>
bool Within(int v) {
    return v >= Lo && v <= Hi;
}
template <const auto& List>
bool OneOf(int v) {
    for (int x : List)
        if (x == v) return true;
    return false;
}

// clang-format off
const StoredKey kStoredKeys[] = {
    {"Conversor", false, kDefConversor, [](ConversionSettings& s, int v) { s.Conversor = static_cast<uint8_t>(ByteOr(v, kDefConversor)); }, Within<0, 2>, "0 Normal, 1 HiSpeed or 2 Ma Non Troppo"},
    {"Frecuencia", false, kDefFrecuencia, [](ConversionSettings& s, int v) { s.Frecuencia = v; }, [](int v) { return v == 44100 || v == 48000; }, "44100 or 48000"},
    {"Forma", false, kDefForma, [](ConversionSettings& s, int v) { s.Forma = v; }, Within<0, 6>, "a wave form 0..6"},
    {"Invertida", true, 0, [](ConversionSettings& s, int v) { s.Polarity = v ? -1 : 1; }, ZeroOrOne, "0 or 1"},
    {"Final", false, kDefFinal, [](ConversionSettings& s, int v) { s.Final = v != 0 ? 1 : 0; }, ZeroOrOne, "0 or 1"},
    {"CD", true, 0, [](ConversionSettings& s, int v) { s.CD = v != 0; }, ZeroOrOne, "0 or 1"},
    {"Inv_derecho", true, 0, [](ConversionSettings& s, int v) { s.RightPolarity = v ? -1 : 1; }, ZeroOrOne, "0 or 1"},
    {"Acelerar", false, 0, [](ConversionSettings& s, int v) { s.Acelerar = v; }, ZeroOrOne, "0 or 1"},
    {"Divisor", true, 0, [](ConversionSettings& s, int v) { s.RateDivisor = v ? 2 : 1; }, ZeroOrOne, "0 or 1"},
    {"MetodoHI", false, kDefMetodoHI, [](ConversionSettings& s, int v) { s.MetodoHI = v; }, Within<0, kHiSpeedMethodCount - 1>, "a HiSpeed technique 0..12"},
    {"MetodoMA", false, kDefMetodoMA, [](ConversionSettings& s, int v) { s.MetodoMA = v; }, Within<0, kMoreMethodCount - 1>, "a Ma Non Troppo technique 0..5"},
    {"Muestras", false, kDefMuestras, [](ConversionSettings& s, int v) { s.Muestras = static_cast<uint8_t>(ByteOr(v, kDefMuestras)); }, [](int v) { return IsSpeedCode(v); }, "a samples-per-bit code: 32 28 24 20 16 14 12 11 10 9 8 7 6 4 5"},
    {"control_chksum", true, 1, [](ConversionSettings& s, int v) { s.control_chksum = v != 0; }, ZeroOrOne, "0 or 1"},
    {"Cargador", true, 1, [](ConversionSettings& s, int v) { s.Cargador = v != 0; }, ZeroOrOne, "0 or 1"},
    {"Bloques", false, kDefBloques, [](ConversionSettings& s, int v) { s.Bloques = static_cast<uint8_t>(ByteOr(v, kDefBloques)); }, Within<1, 3>, "1, 2 or 3"},
    {"RatioNOR", false, kDefRatioNOR, [](ConversionSettings& s, int v) { s.RatioNOR = v; }, OneOf<kNormalMp3Rates>, "96, 64, 48, 32 or 24"},
    {"RatioMA", false, kDefRatioMA, [](ConversionSettings& s, int v) { s.RatioMA = v; }, OneOf<kMoreMp3Rates>, "128, 96 or 64"},
};
// clang-format on

bool SameKey(const std::string& a, const char* b) {
    // Matches case-insensitively, like the profile's own name matching, but against a C string
    // from the table.
    if (a.size() != std::char_traits<char>::length(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const StoredKey* FindKey(const std::string& key) {
    for (const StoredKey& k : kStoredKeys)
        if (SameKey(key, k.name)) return &k;
    return nullptr;
}

// A key's value by the profile's rules (default when missing or not an integer).
int ReadKey(const IniFile& ini, const StoredKey& k) {
    // Boolean keys go through ReadBool, so "Invertida=5" counts as 1; integer keys keep their
    // number for the store function and BringIntoRange to judge.
    return k.boolean ? (ini.ReadBool(kOps, k.name, k.def != 0) ? 1 : 0) : ini.ReadInteger(kOps, k.name, k.def);
}

void ReadStored(ConversionSettings& s, const IniFile& ini) {
    // Every table key is applied in order, then the two fields that have no stored key are fixed.
    // Range repair runs last because several store functions keep raw values.
    for (const StoredKey& k : kStoredKeys) k.store(s, ReadKey(ini, k));
    s.Kolmogorov = false;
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
            // The tag joins the technique's tag with the label of the samples-per-bit code in
            // Muestras.
            s.FileNameTag = std::string(TechniqueOf(s.Method).tag) + SpeedLabel(s.Muestras);
            break;
        case kMaNonTroppo: {
            // Outside fromApply the stored 0..5 is shifted to method numbers 13..18, so MetodoMA 2
            // gives method 15; with fromApply, MetodoMA is taken as a method number already.
            // Anything outside 13..18 falls back to 16.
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
        // Covers Normal and any other converter value. Method is not set here, and the tag is
        // cleared only with fromApply.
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
        // A HiSpeed technique without a checksum turns the check off even when control_chksum asks
        // for it.
        if (s.Conversor == kHiSpeed && !TechniqueOf(s.MetodoHI).checksum) s.CheckLoadErrors = false;
    }
}

void Rederive(ConversionSettings& s) {
    // Range repair runs first so that TechniqueOf and the tables only ever see valid indexes.
    BringIntoRange(s);
    DeriveSettings(s, false);
}

// Leaves the derived fields as they were.
void LoadStoredSettings(ConversionSettings& s, const IniFile& ini) { ReadStored(s, ini); }

void LoadSettings(ConversionSettings& s, const IniFile& ini) {
    ReadStored(s, ini);
    DeriveSettings(s, false);
}

bool SaveSettings(const ConversionSettings& s, IniFile& ini) {
    // MetodoMA may hold a method number 13..18 after an apply, and it is saved back as 0..5, so 15
    // is written as 2.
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
    // Kolmogorov is always written as false and has no table row, so it is never read back.
    ini.WriteBool(kOps, "Kolmogorov", false);
    ini.WriteBool(kOps, "control_chksum", s.control_chksum);
    ini.WriteBool(kOps, "Cargador", s.Cargador);
    ini.WriteInteger(kOps, "Bloques", s.Bloques);
    ini.WriteInteger(kOps, "RatioNOR", s.RatioNOR);
    ini.WriteInteger(kOps, "RatioMA", s.RatioMA);
    return ini.Save();
}

// Lenient: any text is taken as a profile would read it. "Forma=abc" gives the default 2, while
// "Forma=9" is stored as 9 until BringIntoRange (through Rederive) corrects it.
bool SetStoredKey(ConversionSettings& s, const std::string& key, const std::string& value) {
    const StoredKey* k = FindKey(key);
    if (!k) return false;
    // Read the one key through a profile of its own, so that bad values get
    // exactly the defaults a profile read gives them.
    IniFile one;
    one.WriteString(kOps, k->name, value);
    k->store(s, ReadKey(one, *k));
    return true;
}

std::string SetOfferedKey(ConversionSettings& s, const std::string& key, const std::string& value) {
    const StoredKey* k = FindKey(key);
    if (!k) return "unknown settings key '" + key + "'";
    int v = 0;
    // Strict: a non-integer value or one not on offer returns a message such as "Frecuencia=22050:
    // wants 44100 or 48000"; an empty string means the key was set.
    if (!ParseProfileInteger(value, v) || !k->offered(v))
        return std::string(k->name) + "=" + value + ": wants " + k->wants;
    k->store(s, v);
    return {};
}

std::vector<std::string> ProfileProblems(const IniFile& ini) {
    std::vector<std::string> problems;
    for (const StoredKey& k : kStoredKeys) {
        // A missing key is no problem, because the default applies.
        if (!ini.HasKey(kOps, k.name)) continue;
        const std::string text = ini.ReadString(kOps, k.name, "");
        int v = 0;
        const bool integer = ParseProfileInteger(text, v);
        // A profile boolean is true when non-zero: only a value that is no
        // integer at all falls back to the default there.
        if (integer && (k.boolean || k.offered(v))) continue;
        problems.push_back(std::string(k.name) + "=" + text + ": wants " + k.wants);
    }
    return problems;
}

uint8_t DeriveBlockScheme(const ConversionSettings& s) {
    const Technique& t = TechniqueOf(s.Method);
    // The preference falls back from as-original to many blocks to one block, according to what
    // the technique allows.
    if (s.Bloques == kAsOriginal && t.Allows(kAsOriginal)) return kAsOriginal;
    if ((s.Bloques == kManyBlocks || s.Bloques == kAsOriginal) && t.Allows(kManyBlocks)) return kManyBlocks;
    return kOneBlock;
}

std::string SettingsSummary(const ConversionSettings& s) {
    std::string t = "Settings: ";
    // With typical values this gives, for example, "Settings: 44100Hz W2 P+ F1 S0 A0 L1 C1 B2".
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
    // Errors land in ec and are not checked; a failed absolute() leaves an empty folder here.
    fs::path exe = fs::absolute(exePath, ec);
    fs::path dir = exe.parent_path();
    // One profile for the command-line tool and the desktop program, beside
    // them when that is possible (a build tree, a portable install) ...
    fs::path beside = dir / "vemo.INI";
    // An existing profile beside the program wins even when that folder is read-only; otherwise a
    // writable folder is enough.
    if (fs::exists(beside, ec) || access(dir.c_str(), W_OK) == 0) return beside.string();
    // ... else in the user's configuration folder (an installed program).
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // An empty XDG_CONFIG_HOME is ignored, and with no HOME either the program's own folder is
    // used.
    if (xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME")) base = fs::path(home) / ".config";
    else base = dir;
    fs::path folder = base / "vemo";
    // A failure to create the folder is ignored; the path is still returned, and a later Save
    // reports the failure.
    fs::create_directories(folder, ec);
    return (folder / "vemo.INI").string();
}

}  // namespace vemo
