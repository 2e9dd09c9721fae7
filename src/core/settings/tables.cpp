// Vocabulary tables indexed by the settings' values.
#include "settings/settings.h"

namespace vemo {

const std::array<MethodInfo, kMethodCount> kMethods = {{
    {"ROM", "ROM", "_ROM_"},
    {"Milks", "Milks", "_MLK_"},
    {"FSK", "FSK", "_FSK_"},
    {"Shavings Slow", "S. Slow", "_SSL_"},
    {"Shavings Delta", "S. Delta", "_SDE_"},
    {"Shavings Raudo", "S. Raudo", "_SRA_"},
    {"Ultra", "Ultra", "_ULT_"},
    {"Non Plus Ultra", "NPU", "_NPU_"},
    {"Fi", "Fi", "_FI__"},
    {"Fi Quadruple", "Fi Quadruple", "_FIQ_"},
    {"Manchester", "Manchester", "_MAN_"},
    {"Manchester Diferencial", "Man. diferencial", "_MDF_"},
    {"Escurrido", "Escurrido", "_ESC_"},
    {"Andante (4000 bps)", "Andante", "_AND_"},
    {"Allegro Agitato (6000 bps)", "Allegro Agitato", "_AGI_"},
    {"Vivace (8000 bps)", "Vivace", "_VIV_"},
    {"Presto (11000 bps)", "Presto", "_PRE_"},
    {"Allegro Maestoso (6000 bps)", "Allegro Maestoso", "_MAE_"},
    {"Allegro Scherzando  (6000 bps)", "Allegro Scherzando", "_SCH_"},
}};

const std::array<SpeedCode, kSpeedCount> kSpeedCodes = {{
    {"8", 32}, {"7", 28}, {"6", 24}, {"5", 20}, {"4", 16},
    {"3,5", 14}, {"3", 12}, {"2,75", 11}, {"2,5", 10}, {"2,25", 9},
    {"2", 8}, {"1,75", 7}, {"1,5", 6}, {"1,3", 4}, {"1,25", 5},
}};

const std::array<const char*, kWaveFormCount> kWaveFormNames = {
    "0 Square ", "1 Saw", "2 Cubic", "3 Continuos compensated",
    "4 Equal energy pulses", "5 Parabolic", "6 Pulse"};

const std::array<int, 5> kNormalMp3Rates = {96, 64, 48, 32, 24};
const std::array<int, 3> kMoreMp3Rates = {128, 96, 64};
const std::array<const char*, 3> kConversionNames = {"Normal", "HiSpeed", "Ma Non Troppo"};

std::string SpeedLabel(int code) {
    switch (code) {
        case 32: return "8.00";
        case 28: return "7.00";
        case 24: return "6.00";
        case 20: return "5.00";
        case 16: return "4.00";
        case 14: return "3.50";
        case 12: return "3.00";
        case 11: return "2.75";
        case 10: return "2.50";
        case 9: return "2.25";
        case 8: return "2.00";
        case 7: return "1.75";
        case 6: return "1.50";
        case 4: return "1.33";
        case 5: return "1.25";
        default: return "?";
    }
}

bool IsSpeedCode(int code) {
    for (const auto& c : kSpeedCodes)
        if (c.code == code) return true;
    return false;
}

int BitRate(int sampleRate, int code) {
    if (code == 4) return sampleRate * 3 / 4;
    if (code <= 0) return 0;
    return sampleRate * 4 / code;
}

}  // namespace vemo
