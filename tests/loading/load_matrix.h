// The load matrix: fixture programs, the cases (technique, code, rate,
// polarity, scheme, program and the output options) and one conversion+check
// step. The cases come from the technique table: every technique whose
// encoder and templates are built gets rows for every speed it offers at both
// rates, so a new technique joins the matrix by its row, without a test file.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check/check.h"
#include "settings/techniques.h"
#include "zxcode/zxcode.h"

namespace vemo::test {

// A program model built by hand, with the bytes it points into.
struct LoadProgram {
    ZxProgram program;
    std::vector<std::vector<uint8_t>> data;
    uint16_t clear = 32767;
    uint16_t usr = 0;

    void Add(uint8_t type, uint16_t start, std::vector<uint8_t> bytes, uint16_t entry = 0) {
        data.push_back(std::move(bytes));
        const int i = program.BlockCount;
        ZxBlock& b = program.Blocks[static_cast<size_t>(i)];
        b.Selected = 1;
        b.Type = type;
        b.Start = start;
        b.Length = static_cast<uint16_t>(data.back().size());
        b.Data = data.back().data();
        b.Entry = entry;
        program.Blocks[static_cast<size_t>(i + 1)].Type = kEndOfTable;
        program.BlockCount = i + 1;
    }
};

inline std::vector<uint8_t> Pattern(size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + (i >> 8) + seed * 31) & 0xFF);
    return v;
}

// Code at 32768 that loops on itself: JR $.
inline std::vector<uint8_t> SpinningCode(size_t n, unsigned seed = 0) {
    std::vector<uint8_t> v = Pattern(n, seed);
    v[0] = 0x18;
    v[1] = 0xFE;
    return v;
}

// 10 CLEAR VAL "32767": RANDOMIZE USR VAL "32768", then a screen and the code.
inline LoadProgram BasicScreenCode(size_t codeBytes = 2000) {
    LoadProgram p;
    std::strcpy(p.program.Name, "basic");
    std::vector<uint8_t> text = {0xFD, 0xB0, '"', '3', '2', '7', '6', '7', '"', ':', 0xF9,
                                 0xC0, 0xB0, '"', '3', '2', '7', '6', '8', '"', 0x0D};
    std::vector<uint8_t> line = {0, 10, static_cast<uint8_t>(text.size()), 0};
    line.insert(line.end(), text.begin(), text.end());
    const uint16_t len = static_cast<uint16_t>(line.size());
    p.Add('0', 23755, line, static_cast<uint16_t>(23755 + len));
    p.program.Blocks[0].AutoStart = 10;
    p.program.Blocks[0].ProgramLength = len;
    p.Add('3', 16384, Pattern(6912, 1));
    p.Add('3', 32768, SpinningCode(codeBytes, 2));
    return p;
}

inline LoadProgram CodeOnly(size_t bytes = 2048, uint16_t start = 32768) {
    LoadProgram p;
    std::strcpy(p.program.Name, "code");
    p.Add('3', start, SpinningCode(bytes));
    p.usr = start;
    return p;
}

inline LoadProgram SevenBlocks() {
    LoadProgram p;
    std::strcpy(p.program.Name, "seven");
    for (unsigned i = 0; i < 7; ++i) p.Add('3', static_cast<uint16_t>(33000 + 1200 * i), Pattern(1000, i), 0);
    p.program.Blocks[6].Entry = 33000 + 1200 * 6;
    p.data[6][0] = 0x18;
    p.data[6][1] = 0xFE;
    return p;
}

// The programs a case loads.
enum class Program : uint8_t {
    CodeOnly,         // 2 KB of code at 32768, entered at its start
    BasicScreenCode,  // BASIC, a screen and code; see Make
    SevenBlocks,      // seven code blocks, the last one entered
};
constexpr Program kPrograms[] = {Program::CodeOnly, Program::BasicScreenCode, Program::SevenBlocks};

inline const char* ProgramName(Program p) {
    switch (p) {
        case Program::CodeOnly: return "code";
        case Program::BasicScreenCode: return "basic";
        case Program::SevenBlocks: return "seven";
    }
    return "?";
}

struct LoadCase {
    int method = 2, code = 16, rate = 44100, polarity = 1, wave = 0;
    bool stereo16 = false, accelerate = false;
    uint8_t scheme = 1;
    bool check = false;
    Program program = Program::CodeOnly;
};

inline std::string Describe(const LoadCase& c) {
    return std::string(TechniqueOf(c.method).listName) + " code " + std::to_string(c.code) + " " +
           std::to_string(c.rate) + " Hz pol " + std::to_string(c.polarity) + " wave " + std::to_string(c.wave) +
           (c.stereo16 ? " 16-bit" : " 8-bit") + (c.accelerate ? " accelerated" : " standard") + " scheme " +
           std::to_string(c.scheme) + (c.check ? " checked" : "") + " " + ProgramName(c.program);
}

// How GoogleTest prints a case.
inline void PrintTo(const LoadCase& c, std::ostream* os) { *os << Describe(c); }

// A short name for test lists: technique tag, code, rate, scheme, program.
inline std::string CaseName(const LoadCase& c) {
    std::string tag = TechniqueOf(c.method).tag;
    std::string name;
    for (char ch : tag)
        if (ch != '_') name += ch;
    return name + "_c" + std::to_string(c.code) + "_" + std::to_string(c.rate) + "_s" + std::to_string(c.scheme) +
           (c.polarity < 0 ? "_inv" : "") + "_" + ProgramName(c.program);
}

// True when the case's routine reads the signal inverted too.
inline bool LoadsInverted(const LoadCase& c) {
    return TemplateOf(SelectTemplate(c.method, c.code, c.rate)).loadsInverted;
}

// The built techniques, each with the speeds it offers (in the dialog's
// order) that are built at one rate at least: callers skip a rate where
// TechniqueBuilt says no.
inline std::vector<std::pair<int, int>> BuiltSpeeds() {
    std::vector<std::pair<int, int>> v;
    for (const Technique& t : kTechniques)
        for (const SpeedCode& sc : kSpeedCodes)
            if (t.offers.Offers(sc.code) && (TechniqueBuilt(static_cast<int>(t.method), sc.code, 44100) ||
                                             TechniqueBuilt(static_cast<int>(t.method), sc.code, 48000)))
                v.emplace_back(static_cast<int>(t.method), sc.code);
    return v;
}

// The one-block and many-blocks schemes a technique's loader is built for
// (as-original loading runs the program's own BASIC: test_as_original.cpp).
inline std::vector<uint8_t> Schemes(int method) {
    std::vector<uint8_t> v;
    for (uint8_t s : {uint8_t{kOneBlock}, uint8_t{kManyBlocks}})
        if (TechniqueOf(method).Allows(s)) v.push_back(s);
    return v;
}

// BASIC, screen and code as a scheme loads them. Many blocks: the loader
// returns through the BASIC tail and line 10's own CLEAR and USR start the
// code. One block: screen and code as a user selects them, the USR typed
// (the one-block image brings the editor's system variables, over which the
// BASIC tail's handover does not happen).
inline void SelectForScheme(LoadProgram& p, uint8_t scheme) {
    if (scheme != kOneBlock || p.program.Blocks[0].Type != '0') return;
    p.program.Blocks[0].Selected = 0;
    p.usr = 32768;
}

inline LoadProgram Make(Program p, uint8_t scheme) {
    switch (p) {
        case Program::CodeOnly: return CodeOnly(2048);
        case Program::BasicScreenCode: {
            LoadProgram b = BasicScreenCode();
            SelectForScheme(b, scheme);
            return b;
        }
        case Program::SevenBlocks: return SevenBlocks();
    }
    return CodeOnly();
}

// Where a case's program ends up: its start address.
inline int32_t StartOf(Program p) {
    switch (p) {
        case Program::CodeOnly: return 32768;
        case Program::BasicScreenCode: return 32768;
        case Program::SevenBlocks: return 33000 + 1200 * 6;
    }
    return -1;
}

inline ConversionSettings CaseSettings(const LoadCase& c) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = static_cast<uint8_t>(c.method);
    s.Muestras = static_cast<uint8_t>(c.code);
    s.SampleRate = c.rate;
    s.Polarity = c.polarity;
    s.WaveForm = static_cast<uint8_t>(c.wave);
    s.Stereo16 = c.stereo16;
    s.Accelerate = c.accelerate;
    s.CheckLoadErrors = c.check;
    s.Cargador = true;
    s.Final = 1;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    return s;
}

// Converts into memory and reads the signal back as the Spectrum sees it,
// played `speedPpm` fast (negative: slow).
inline check::Signal ConvertCase(LoadProgram& p, const LoadCase& c, double* loaderSeconds = nullptr,
                                 int speedPpm = 0) {
    ConversionSettings s = CaseSettings(c);
    LoaderRequest req;
    req.BlockScheme = c.scheme;
    req.LoaderClear = p.clear;
    req.LoaderUsr = p.usr;
    std::vector<uint8_t> wav;
    Messages msgs;
    AudioSink sink(s);
    EXPECT_EQ(ConvertFast(sink, msgs, p.program, req, OutputTarget::Memory(wav)), 0) << Describe(c) << ": "
                                                                                        << msgs.ErrorText;
    if (loaderSeconds) *loaderSeconds = sink.LoaderDuration;
    check::Signal sig;
    check::SignalFormat f;
    f.polarity = c.polarity;
    f.speedPpm = speedPpm;
    EXPECT_EQ(check::ReadSignal(sig, msgs, ByteView(wav.data(), wav.size()), f), 0) << msgs.ErrorText;
    return sig;
}

// Every block compared at the exit, but a screen when a BASIC block runs
// after the load (its CLEAR clears the screen).
inline check::LoaderExpectations Expect(const LoadProgram& p, int32_t start) {
    check::LoaderExpectations ex;
    ex.startAddress = start;
    bool basic = false;
    for (int i = 0; i < p.program.BlockCount; ++i) {
        const ZxBlock& b = p.program.Blocks[static_cast<size_t>(i)];
        basic |= b.Selected && b.Type == '0';
    }
    for (int i = 0; i < p.program.BlockCount; ++i) {
        const ZxBlock& b = p.program.Blocks[static_cast<size_t>(i)];
        if (!b.Selected || (basic && b.Type != '0' && b.Start + b.Length <= 0x5B00)) continue;
        ex.blocks.push_back({b.Start, std::vector<uint8_t>(b.Data, b.Data + b.Length)});
    }
    return ex;
}

}  // namespace vemo::test
