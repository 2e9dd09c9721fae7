// Judges of a game converted fast, shared by the games tests: where the
// game's own tape leaves the stack when it reaches 24000, and Fuse loading a
// conversion up to there.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "load_matrix.h"
#include "loadutil.h"

namespace vemo::test {

inline uint16_t Word(const std::vector<uint8_t>& memory, uint16_t a) {
    return static_cast<uint16_t>(memory[a] | memory[a + 1u] << 8);
}

// The value fuse-load-check printed for a name ("SP", "[23730]+256*[23731]"),
// -1 when absent.
inline long FuseValue(const std::string& log, const std::string& name) {
    size_t at = 0;
    while ((at = log.find(name, at)) != std::string::npos) {
        const bool lineStart = at == 0 || log[at - 1] == '\n';
        at += name.size();
        if (lineStart && at < log.size() && log[at] == ' ') return std::strtol(log.c_str() + at, nullptr, 0);
    }
    return -1;
}

// Where a game's own loader leaves the stack when it jumps to the game.
struct StackState {
    uint16_t sp = 0, errSp = 0, ramtop = 0;
};

// The game's own tape, loaded with LOAD "" on our machine up to 24000.
inline StackState OwnLoaderState(const std::string& path) {
    ConversionSettings normal = NormalSettings();
    check::LoaderExpectations own;
    own.startAddress = 24000;
    const check::Outcome ref = check::CheckLoaderSignal(SignalOf(ConvertToMemory(normal, path)), own);
    EXPECT_EQ(ref.exit, check::Exit::kReachedStart) << check::Summary(ref);
    if (ref.memory.size() < 65536) return {};
    return {ref.registers.SP, Word(ref.memory, 23613), Word(ref.memory, 23730)};
}

// Fuse: reaches 24000 with the code's last 64 bytes (loaded last) and the
// same stack.
inline void ExpectFuseAgrees(const std::string& fuse, const TempDir& dir, const std::vector<uint8_t>& wav,
                      const ZxProgram& prog, const std::string& what, const StackState& own) {
    const std::string wavPath = dir / "game.wav";
    WriteFile(wavPath, wav);
    const ZxBlock& codeBlock = prog.Blocks[2];
    const unsigned last = codeBlock.Start + codeBlock.Length - 64u;
    long sum = 0;
    for (unsigned k = 0; k < 64; ++k) sum += codeBlock.Data[codeBlock.Length - 64 + k];
    std::string log;
    const int status =
        RunCommand("FLC_PRINT='[23613]+256*[23614];[23730]+256*[23731]' FLC_SUM='" + std::to_string(last) +
                       " 64' " + ShellQuote(fuse) + " " + ShellQuote(wavPath) + " 24000 48",
                   &log);
    EXPECT_EQ(status, 0) << what << ": " << log;
    EXPECT_EQ(FuseValue(log, "SP"), own.sp) << what << ": " << log;
    EXPECT_EQ(FuseValue(log, "[23613]+256*[23614]"), own.errSp) << what;
    EXPECT_EQ(FuseValue(log, "[23730]+256*[23731]"), own.ramtop) << what;
    EXPECT_EQ(FuseValue(log, "sum(" + std::to_string(last) + " 64)"), sum) << what << ": " << log;
}

}  // namespace vemo::test
