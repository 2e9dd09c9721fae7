// Helpers of the loading tests: Normal conversions into memory, loader tapes
// made from a routine, and the ROM every check runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/check.h"
#include "settings/ini.h"
#include "settings/settings.h"
#include "testutil.h"
#include "zxwav/zxwav.h"

namespace vemo::test {

inline bool HaveRom() { return std::filesystem::exists(check::kDefaultRom); }

// Normal defaults, then the output form under test.
inline ConversionSettings NormalSettings(int polarity = 1, bool stereo16 = false) {
    ConversionSettings s;
    IniFile ini;
    LoadSettings(s, ini);
    s.Conversor = 0;
    s.Polarity = polarity;
    Rederive(s);
    s.Stereo16 = stereo16;  // Normal derives 8-bit; the sink writes what it is told
    return s;
}

// Normal conversion of a tape file into memory (the whole WAV, or TZX file).
inline std::vector<uint8_t> ConvertToMemory(const ConversionSettings& s, const std::string& tape, bool tzx = false) {
    std::vector<uint8_t> out;
    AudioSink sink(s);
    Messages msgs;
    OutputTarget target = OutputTarget::Memory(out);
    target.tzx = tzx;
    const int r = ConvertNormal(sink, msgs, tape, target);
    EXPECT_EQ(r, 0) << msgs.ErrorText;
    return out;
}

inline check::Signal SignalOf(const std::vector<uint8_t>& file, const check::SignalFormat& f) {
    check::Signal sig;
    Messages msgs;
    EXPECT_EQ(check::ReadSignal(sig, msgs, ByteView(file.data(), file.size()), f), 0) << msgs.ErrorText;
    return sig;
}

inline check::Signal SignalOf(const std::vector<uint8_t>& file, int polarity = 0, bool invert = false) {
    check::SignalFormat f;
    f.polarity = polarity;
    f.invert = invert;
    return SignalOf(file, f);
}

inline std::vector<check::TapeBlock> BlocksOf(const std::vector<uint8_t>& tape, const std::string& name) {
    std::vector<check::TapeBlock> blocks;
    Messages msgs;
    EXPECT_EQ(check::ReadTapeBlocks(blocks, msgs, ByteView(tape.data(), tape.size()), name), 0)
        << msgs.ErrorText;
    return blocks;
}

inline void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// A one-line BASIC loader as a TAP: CLEAR VAL "clear": RANDOMIZE USR VAL
// "23781": REM followed by the routine (which must be assembled for 23781).
inline std::vector<uint8_t> LoaderTap(const std::vector<uint8_t>& routine, int clear = 24999,
                                      uint16_t autostart = 0) {
    std::vector<uint8_t> text = {0xFD, 0xB0, '"'};
    for (char c : std::to_string(clear)) text.push_back(static_cast<uint8_t>(c));
    const uint8_t usr[] = {'"', ':', 0xF9, 0xC0, 0xB0, '"', '2', '3', '7', '8', '1', '"', ':', 0xEA};
    text.insert(text.end(), std::begin(usr), std::end(usr));
    while (text.size() < 22) text.push_back(0);  // the routine always starts at 23781
    Append(text, routine);
    text.push_back(0x0D);
    std::vector<uint8_t> line = {0, 0, static_cast<uint8_t>(text.size()),
                                 static_cast<uint8_t>(text.size() >> 8)};
    Append(line, text);
    const uint16_t len = static_cast<uint16_t>(line.size());
    std::vector<uint8_t> tap = TapBlock(0x00, HeaderPayload(0, "loader", len, autostart, len));
    Append(tap, TapBlock(0xFF, line));
    return tap;
}

}  // namespace vemo::test
