// Vocabulary tables indexed by the settings' values.
#include "settings/settings.h"

namespace vemo {

// Listed slow to fast by samples per bit, so code 4 (1.33) comes before code 5 (1.25); the item
// text keeps a decimal comma, the label a point.
const std::array<SpeedCode, kSpeedCount> kSpeedCodes = {{
    {"8", 32, "8.00"}, {"7", 28, "7.00"}, {"6", 24, "6.00"}, {"5", 20, "5.00"}, {"4", 16, "4.00"},
    {"3,5", 14, "3.50"}, {"3", 12, "3.00"}, {"2,75", 11, "2.75"}, {"2,5", 10, "2.50"}, {"2,25", 9, "2.25"},
    {"2", 8, "2.00"}, {"1,75", 7, "1.75"}, {"1,5", 6, "1.50"}, {"1,3", 4, "1.33"}, {"1,25", 5, "1.25"},
}};

const std::array<const char*, kWaveFormCount> kWaveFormNames = {
    "0 Square ", "1 Saw", "2 Cubic", "3 Continuos compensated",
    "4 Equal energy pulses", "5 Parabolic", "6 Pulse"};

const std::array<int, 5> kNormalMp3Rates = {96, 64, 48, 32, 24};
const std::array<int, 3> kMoreMp3Rates = {128, 96, 64};
const std::array<const char*, 3> kConversionNames = {"Normal", "HiSpeed", "Ma Non Troppo"};

// Linear search of the fifteen rows; any code not listed, including 0, gives "?".
std::string SpeedLabel(int code) {
    for (const auto& c : kSpeedCodes)
        if (c.code == code) return c.label;
    return "?";
}

bool IsSpeedCode(int code) {
    for (const auto& c : kSpeedCodes)
        if (c.code == code) return true;
    return false;
}

int BitRate(int sampleRate, int code) {
    // Code 4 means 4/3 samples per bit, not one, so the rate*4/code rule would be wrong here:
    // 44100 gives 33075 bps. Elsewhere 44100 at code 12 gives 14700.
    if (code == 4) return sampleRate * 3 / 4;
    // Keeps zero or negative codes from dividing by zero.
    if (code <= 0) return 0;
    return sampleRate * 4 / code;
}

}  // namespace vemo
