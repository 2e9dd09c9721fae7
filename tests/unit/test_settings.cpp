// Settings: defaults, derivation per conversion type, the INI round trip and
// the vocabulary tables other code indexes by the settings' values.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/ini.h"
#include "settings/settings.h"
#include "testutil.h"

using namespace vemo;

namespace {

// Builds settings the way a saved profile would. The text goes to a file in a fresh temporary
// folder, IniFile reads it, and LoadSettings fills a default-constructed ConversionSettings. Each
// case therefore exercises the load's parsing, range checks and derivation together.
ConversionSettings FromIni(const std::string& text) {
    test::TempDir dir;
    test::WriteText(dir / "v.INI", text);
    IniFile ini(dir / "v.INI");
    ConversionSettings s;
    LoadSettings(s, ini);
    return s;
}

}  // namespace

// The profile's folder does not exist, so every stored value comes from the defaults and every
// other value from their derivation.
TEST(Settings, FirstRunWithoutProfile) {
    ConversionSettings s;
    IniFile none("/nonexistent/folder/vemo.INI");
    LoadSettings(s, none);
    EXPECT_EQ(s.Conversor, kHiSpeed);
    EXPECT_EQ(s.Method, 5);  // Shavings Raudo
    EXPECT_EQ(s.SampleRate, 44100);
    EXPECT_EQ(s.WaveForm, 2);
    EXPECT_EQ(s.Muestras, 11);
    // The expected 16036 equals 44100 × 4 / 11 = 16036.4 with the fraction dropped.
    EXPECT_EQ(BitRate(s.SampleRate, s.Muestras), 16036);
    EXPECT_EQ(s.Bloques, 2);
    EXPECT_TRUE(s.Cargador);
    EXPECT_TRUE(s.control_chksum);
    EXPECT_FALSE(s.CheckLoadErrors);  // Shavings Raudo keeps no checksum
    EXPECT_EQ(s.Final, 1);
    EXPECT_EQ(s.Mp3Bitrate, 256);
    EXPECT_EQ(s.FileNameTag, "_SRA_2.75");
    EXPECT_EQ(DeriveBlockScheme(s), 1);  // Shavings Raudo loads everything as one block
    EXPECT_EQ(s.Polarity, 1);
    EXPECT_EQ(s.RightPolarity, 1);
    EXPECT_EQ(s.RateDivisor, 1);
    EXPECT_FALSE(s.Stereo16);
    EXPECT_EQ(SettingsSummary(s), "Settings: 44100Hz W2 P+ F1 S0 A0 L1 C0 B2");
}

TEST(Settings, DerivationPerConversionType) {
    // Ma Non Troppo ignores the HiSpeed wave options but keeps them stored.
    ConversionSettings ma = FromIni("[Ops]\r\nConversor=2\r\nFrecuencia=44100\r\nForma=5\r\nCD=1\r\nMetodoMA=0\r\n");
    // Conversor 2 overrides the stored Frecuencia, Forma and CD: the derived SampleRate, WaveForm
    // and Stereo16 differ from them. MetodoMA 0 derives Method 13.
    EXPECT_EQ(ma.SampleRate, 48000);
    EXPECT_EQ(ma.WaveForm, 2);
    EXPECT_FALSE(ma.Stereo16);
    EXPECT_EQ(ma.Forma, 5);
    EXPECT_TRUE(ma.CD);
    EXPECT_EQ(ma.Method, 13);
    EXPECT_EQ(ma.FileNameTag, "_AND_");
    EXPECT_EQ(ma.Mp3Bitrate, 128);

    // At HiSpeed, CD=1 at 48000 gives Stereo16. The tag's 3.00 is SpeedLabel(12), as in the speed
    // table below.
    ConversionSettings hi = FromIni("[Ops]\r\nConversor=1\r\nMetodoHI=2\r\nMuestras=12\r\nFrecuencia=48000\r\nCD=1\r\nAcelerar=1\r\n");
    EXPECT_EQ(hi.SampleRate, 48000);
    EXPECT_TRUE(hi.Stereo16);
    EXPECT_TRUE(hi.Accelerate);
    EXPECT_TRUE(hi.CheckLoadErrors);  // FSK keeps a checksum
    EXPECT_EQ(hi.FileNameTag, "_FSK_3.00");

    // RatioNOR becomes the Mp3Bitrate for Normal conversions, just as the first-run default of 256
    // does for HiSpeed.
    ConversionSettings normal = FromIni("[Ops]\r\nConversor=0\r\nRatioNOR=32\r\n");
    EXPECT_EQ(normal.SampleRate, 44100);
    EXPECT_EQ(normal.WaveForm, 2);
    EXPECT_EQ(normal.Mp3Bitrate, 32);
    EXPECT_EQ(normal.FileNameTag, "");
    // The dialog's path empties the tag for Normal and leaves Method as it was.
    normal.Method = 7;
    normal.FileNameTag = "_NPU_1.25";
    DeriveSettings(normal, true);
    EXPECT_EQ(normal.Method, 7);
    EXPECT_EQ(normal.FileNameTag, "");
}

TEST(Settings, CheckLoadErrorsOffForTechniquesWithoutChecksum) {
    // Every HiSpeed method 0..12 is loaded with control_chksum enabled. Only the six methods
    // listed next derive CheckLoadErrors false; these include 4 and 5, the Delta and Raudo
    // encoders whose cycles carry no checksum.
    for (int m = 0; m <= 12; ++m) {
        ConversionSettings s = FromIni("[Ops]\r\nConversor=1\r\ncontrol_chksum=1\r\nMetodoHI=" + std::to_string(m) + "\r\n");
        const bool none = m == 0 || m == 4 || m == 5 || m == 6 || m == 9 || m == 12;
        EXPECT_EQ(s.CheckLoadErrors, !none) << "method " << m;
    }
}

TEST(Settings, ProfileNamesMatchWithoutCaseAndBadValuesGiveDefaults) {
    // The lowercase [ops] section matches Ops. Lines may end in LF alone. Conversor=2 under
    // [Other] belongs to another section and leaves Conversor at 0.
    ConversionSettings s = FromIni("[ops]\nCONVERSOR=0\nmuestras=abc\nfrecuencia = 48000\n[Other]\nConversor=2\n");
    EXPECT_EQ(s.Conversor, 0);
    EXPECT_EQ(s.Muestras, 11);      // not an integer: default
    EXPECT_EQ(s.Frecuencia, 48000); // blanks around '=' are allowed
}

// One case of the range test: exactly one member pointer is set, matching whether the field is an
// int or a uint8_t.
struct RangeCase {
    const char* line;
    int ConversionSettings::*field32;
    uint8_t ConversionSettings::*field8;
    int expected;
};

TEST(Settings, StoredValuesOutOfRangeFallBackToDefaults) {
    // Muestras=300 does not fit the uint8_t field; expecting 11 rather than 300 − 256 = 44 shows
    // the value is rejected whole.
    const RangeCase cases[] = {
        {"Conversor=7", nullptr, &ConversionSettings::Conversor, 1},
        {"MetodoHI=13", &ConversionSettings::MetodoHI, nullptr, 5},
        {"MetodoHI=-1", &ConversionSettings::MetodoHI, nullptr, 5},
        {"MetodoMA=6", &ConversionSettings::MetodoMA, nullptr, 3},
        {"Forma=7", &ConversionSettings::Forma, nullptr, 2},
        {"Muestras=13", nullptr, &ConversionSettings::Muestras, 11},
        {"Muestras=300", nullptr, &ConversionSettings::Muestras, 11},
        {"Bloques=0", nullptr, &ConversionSettings::Bloques, 2},
        {"Frecuencia=22050", &ConversionSettings::Frecuencia, nullptr, 44100},
        {"Final=5", nullptr, &ConversionSettings::Final, 1},
    };
    for (const auto& c : cases) {
        ConversionSettings s = FromIni(std::string("[Ops]\r\n") + c.line + "\r\n");
        // The uint8_t field is promoted to int, so both kinds compare against the same expected
        // value.
        const int got = c.field32 ? s.*(c.field32) : s.*(c.field8);
        EXPECT_EQ(got, c.expected) << c.line;
        // Derived values index the tables safely.
        EXPECT_LT(s.Method, kMethodCount) << c.line;
        // Method and WaveForm are used as table indices, so even a fallback load must keep them
        // below their counts.
        EXPECT_LT(s.WaveForm, kWaveFormCount) << c.line;
    }
}

TEST(Settings, ProfileRoundTripKeepsStoredFieldsAndOrder) {
    test::TempDir dir;
    const std::string path = dir / "vemo.INI";
    // [Form] and InfoinFile are not settings fields; they are there to show that saving keeps keys
    // it does not own. Divisor=1 loads as RateDivisor 2, and Invertida=1 as Polarity −1.
    test::WriteText(path, "[Form]\r\nTop=5\r\n[Ops]\r\nInfoinFile=0\r\nConversor=2\r\nMetodoMA=0\r\nDivisor=1\r\nInvertida=1\r\n");
    ConversionSettings s;
    IniFile ini(path);
    LoadSettings(s, ini);
    EXPECT_EQ(s.RateDivisor, 2);
    EXPECT_EQ(s.Polarity, -1);
    ASSERT_TRUE(SaveSettings(s, ini));

    IniFile back(path);
    EXPECT_EQ(back.ReadInteger("Ops", "MetodoMA", -1), 0);  // stored as 0..5, not 13
    EXPECT_TRUE(back.ReadBool("Ops", "Divisor", false));     // written back as true
    EXPECT_EQ(back.ReadInteger("Form", "Top", 0), 5);        // other sections survive
    EXPECT_EQ(back.ReadInteger("Ops", "InfoinFile", 1), 0);  // the window's keys survive
    ConversionSettings again;
    // Loading the saved file again must derive the same Conversor, Method and RateDivisor.
    LoadSettings(again, back);
    EXPECT_EQ(again.Conversor, s.Conversor);
    EXPECT_EQ(again.Method, s.Method);
    EXPECT_EQ(again.RateDivisor, 2);

    // A Windows profile reader wants CRLF lines and booleans as 1/0; a new
    // profile gets the keys in the order they are written.
    IniFile fresh(dir / "fresh.INI");
    // Saving to a profile that does not exist yet creates it.
    ASSERT_TRUE(SaveSettings(s, fresh));
    const std::string text = IniFile(dir / "fresh.INI").Text();
    EXPECT_NE(text.find("[Ops]\r\n"), std::string::npos);
    // The keys in the order the new profile must list them. Fixed booleans are given with their
    // 1/0 values.
    const char* order[] = {"Conversor=", "Frecuencia=", "Forma=", "Invertida=1", "Final=1", "CD=0",
                           "Inv_derecho=0", "Acelerar=0", "Divisor=1", "MetodoHI=", "MetodoMA=0",
                           "Muestras=", "Kolmogorov=0", "control_chksum=1", "Cargador=1", "Bloques=",
                           "RatioNOR=", "RatioMA="};
    // Each search starts at the previous match, so a key found earlier in the text fails the order
    // check.
    size_t at = 0;
    for (const char* key : order) {
        size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    // The first '\n' must be the one right after the first "\r\n", so the first line ends in CRLF.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

TEST(Settings, UnwritableProfileReportsFailure) {
    ConversionSettings s;
    // The folder does not exist: loading falls back to defaults, but saving must return false.
    IniFile ini("/nonexistent/folder/vemo.INI");
    LoadSettings(s, ini);
    EXPECT_FALSE(SaveSettings(s, ini));
}

TEST(Settings, SetKeyActsAsIfTheProfileHeldIt) {
    ConversionSettings s = FromIni("");
    // Key names match without case, and a bad value still counts as a known key. Only an unknown
    // key returns false.
    EXPECT_TRUE(SetStoredKey(s, "conversor", "0"));
    EXPECT_TRUE(SetStoredKey(s, "Muestras", "junk"));  // a bad value gives the default
    EXPECT_TRUE(SetStoredKey(s, "Invertida", "1"));
    EXPECT_FALSE(SetStoredKey(s, "NoSuchKey", "1"));
    // The derived fields are checked only after Rederive has run over the stored keys.
    Rederive(s);
    EXPECT_EQ(s.Conversor, 0);
    EXPECT_EQ(s.Muestras, 11);
    EXPECT_EQ(s.Polarity, -1);
    EXPECT_EQ(s.SampleRate, 44100);
}

TEST(Settings, OfferedKeysTakeOnlyWhatTheSettingsOffer) {
    ConversionSettings s = FromIni("");
    // SetOfferedKey reports acceptance with an empty result. Unlike SetStoredKey, it also rejects
    // parseable values the settings do not offer, such as Muestras 13, Frecuencia 12345 or CD 2.
    struct Case { const char* key; const char* value; bool taken; };
    const Case cases[] = {
        {"Muestras", "12", true},   {"Muestras", "13", false},   {"Muestras", "999", false},
        {"metodohi", "12", true},   {"MetodoHI", "13", false},   {"MetodoMA", "5", true},
        {"MetodoMA", "6", false},   {"Frecuencia", "48000", true}, {"Frecuencia", "12345", false},
        {"Conversor", "2", true},   {"Conversor", "abc", false}, {"Bloques", "0", false},
        {"RatioNOR", "48", true},   {"RatioNOR", "50", false},   {"RatioMA", "96", true},
        {"Forma", "7", false},      {"CD", "1", true},           {"CD", "2", false},
        {"Nonsense", "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetOfferedKey(s, c.key, c.value).empty(), c.taken) << c.key << "=" << c.value;
    // Rejected calls leave the field unchanged: Muestras keeps 12 from the accepted case, even
    // though 13 and 999 were tried after it.
    EXPECT_EQ(s.Muestras, 12);
    EXPECT_EQ(s.MetodoHI, 12);
    EXPECT_EQ(s.Frecuencia, 48000);
    EXPECT_EQ(s.RatioNOR, 48);
    EXPECT_TRUE(s.CD);
}

TEST(Settings, SpeedCodesLabelsAndBitRates) {
    struct Case { int code; const char* label; int bps44; int bps48; };
    // Most rows are code / 4 for the label and rate × 4 / code, truncated, for the bit rate: 48000
    // × 4 / 11 = 17454.5 gives 17454. Code 4 differs: its label is 1.33 and 33075 is 44100 × 3 /
    // 4.
    const Case cases[] = {{32, "8.00", 5512, 6000},  {12, "3.00", 14700, 16000}, {11, "2.75", 16036, 17454},
                          {7, "1.75", 25200, 27428}, {4, "1.33", 33075, 36000},  {5, "1.25", 35280, 38400}};
    for (const auto& c : cases) {
        EXPECT_EQ(SpeedLabel(c.code), c.label);
        EXPECT_EQ(BitRate(44100, c.code), c.bps44) << c.code;
        EXPECT_EQ(BitRate(48000, c.code), c.bps48) << c.code;
    }
    EXPECT_EQ(SpeedLabel(13), "?");
    EXPECT_EQ(SpeedLabel(35), "?");
    int listed = 0;
    // Counting the labelled codes in 0..35 against kSpeedCount shows every listed speed has a code
    // in that range.
    for (int code = 0; code <= 35; ++code) listed += SpeedLabel(code) != "?";
    EXPECT_EQ(listed, kSpeedCount);
}

TEST(Settings, FileNameTagAndBlockScheme) {
    ConversionSettings s = FromIni("[Ops]\r\nConversor=1\r\nMetodoHI=7\r\nMuestras=5\r\n");
    // The HiSpeed tag ends in the speed label: SpeedLabel(5) is 1.25. The Ma Non Troppo tags carry
    // no speed.
    EXPECT_EQ(s.FileNameTag, "_NPU_1.25");
    s = FromIni("[Ops]\r\nConversor=2\r\nMetodoMA=3\r\n");
    EXPECT_EQ(s.FileNameTag, "_PRE_");

    struct Case { int bloques; int method; int scheme; };
    // Each row reads bloques, method → scheme. Methods 1 and 2 follow Bloques; method 5 turns 2
    // into 1; methods 10 and 15 give 2 even with Bloques 3.
    const Case cases[] = {{3, 1, 3}, {3, 2, 3}, {2, 1, 2}, {3, 5, 3}, {2, 5, 1},
                          {1, 1, 1}, {1, 2, 1}, {3, 10, 2}, {3, 15, 2}};
    for (const auto& c : cases) {
        ConversionSettings b;
        b.Bloques = static_cast<uint8_t>(c.bloques);
        b.Method = static_cast<uint8_t>(c.method);
        EXPECT_EQ(DeriveBlockScheme(b), c.scheme) << c.bloques << "/" << c.method;
    }
}

TEST(Settings, ProfileBesideTheProgramOrInTheUsersFolder) {
    test::TempDir dir;
    // A writable folder (or an existing profile there) keeps the profile beside the program.
    EXPECT_EQ(DefaultIniPath(dir / "vemo-cli"), (dir.Path() / "vemo.INI").string());
    // A folder that cannot take it sends it to the user's configuration folder.
    const std::string xdg = dir / "config";
    // Pointing XDG_CONFIG_HOME into the temporary folder keeps the fallback profile inside it.
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    EXPECT_EQ(DefaultIniPath("/nonexistent/bin/vemo"), xdg + "/vemo/vemo.INI");
    // The fallback also creates the vemo folder inside the configuration folder.
    EXPECT_TRUE(std::filesystem::is_directory(xdg + "/vemo"));
    unsetenv("XDG_CONFIG_HOME");
}
