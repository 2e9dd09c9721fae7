// check: proves that a generated signal loads, by playing it into an emulated
// Spectrum (libz80ex) and looking at what the machine did.
//
// The signal (a WAV or TZX file written by vemo, from disk or memory) becomes
// a sorted list of EAR edges. CheckLoaderSignal runs a whole Spectrum as a
// user has it: the ROM is powered on and reaches its editor, LOAD "" ENTER is
// typed on the keyboard matrix, the tape starts when the ROM first enters
// LD-BYTES ($0556), and from there the ROM's BASIC and whatever the tape
// brings run by themselves: the loader program's CLEAR and RANDOMIZE USR,
// the loader routine, the return to BASIC or the jump to the program. Nothing
// between them is modelled; times are the emulation's. The outcome says
// where the machine went: the start address (memory compared), back in the
// BASIC editor with a report ("M RAMTOP no good"), a crash (PC in RAM that
// holds no loaded code), or no exit before the signal ended (a hang). The ROM
// is driven only through what every standard 48K ROM shares: the keyboard,
// the restarts and LD-BYTES, and the system variables, so --rom takes a
// user's own ROM image. The ULA's contention is on (see machine.h).
// CheckNormalSignal reads a Normal conversion block by block with LD-BYTES.
//
//   std::vector<uint8_t> wav;                  // a conversion written to memory
//   vemo::ConvertFast(sink, msgs, prog, req, vemo::OutputTarget::Memory(wav));
//   vemo::check::Signal sig;
//   vemo::check::SignalFormat fmt;  fmt.polarity = settings.Polarity;
//   if (vemo::check::ReadSignal(sig, msgs, vemo::ByteView(wav.data(), wav.size()), fmt) != 0) ...;
//
//   // Normal conversion: every TAP block read by LD-BYTES and compared.
//   std::vector<vemo::check::TapeBlock> blocks;
//   vemo::check::ReadTapeBlocks(blocks, msgs, tapBytes, "game.tap");
//   vemo::check::Outcome o = vemo::check::CheckNormalSignal(sig, blocks, {});
//
//   // LOAD "" on the whole machine: where it should end up, what memory should hold.
//   vemo::check::LoaderExpectations ex;
//   ex.startAddress = 24000;
//   ex.blocks.push_back({24000, codeBytes});
//   vemo::check::Outcome f = vemo::check::CheckLoaderSignal(sig, ex);
//   std::puts(vemo::check::Summary(f).c_str());  // "OK loaded 3 blocks in 21.4 s (emulated 48K)"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "check/machine.h"
#include "messages.h"

namespace vemo {
struct ZxProgram;
struct LoaderRequest;
struct ConversionSettings;
}

namespace vemo::check {

// ---------------------------------------------------------------- signal ----

// The EAR level over time: the level at T-state 0 and the T-state of every
// change, strictly increasing. A read at T-state t sees every edge at or
// before t.
struct Signal {
    bool initialLevel = false;
    std::vector<uint64_t> edges;
    uint64_t end = 0;  // T-state at which the recording ends

    bool LevelAt(uint64_t t) const;
    double Seconds() const { return static_cast<double>(end) / kClockHz; }
    // Appends a level change at t (t must be after the last edge; an edge at
    // the same T-state as the last one cancels it) and extends end.
    void AddEdge(uint64_t t);
};

struct SignalFormat {
    // 0: EAR high where the recorded sample is above the centre (8-bit: > 128,
    //    16-bit: > 0, TZX: bit 1), the level as recorded.
    // +1/-1: the Polarity setting the file was written with; EAR high where
    //    the generator's value was positive, as the Spectrum is meant to see
    //    it (vemo writes 16-bit samples negated, and Polarity -1 negates all).
    int polarity = 0;
    // Flips the level on top of the above: a Spectrum whose EAR sees the
    // signal the other way round. ROM loading and loaders with polarity
    // detection must not mind.
    bool invert = false;
    // WAV only: T-states per sample. 0 plays the samples at the file's rate
    // exactly (sample i at floor(i * 3500000 / rate)); a tape emulator plays
    // a WAV at a whole number (79 at 44100 Hz).
    int tstatesPerSample = 0;
    // Playback speed error in parts per million: 10000 plays 1 % fast (every
    // sample shorter), as a sound card or tape deck off its nominal speed.
    int speedPpm = 0;
};

// WAV (PCM, 8-bit unsigned or 16-bit signed, any channel count: the first
// channel is the EAR cable's) or TZX (the first direct-recording block 0x15;
// other signal blocks are refused). 0, or -5 with a message.
int ReadSignal(Signal& signal, Messages& msgs, ByteView bytes, const SignalFormat& format);
// The largest signal file read: over an hour of 16-bit stereo at 48 kHz.
constexpr size_t kMaxSignalFileSize = size_t{1} << 30;
// 0; -1 the file cannot be opened or read (a folder, more than
// kMaxSignalFileSize bytes); -5 format.
int ReadSignalFile(Signal& signal, Messages& msgs, const std::string& path, const SignalFormat& format);

// ------------------------------------------------------------- tape file ----

// One block as the ROM saves it: flag, payload, checksum.
struct TapeBlock {
    uint8_t flag = 0;
    std::vector<uint8_t> payload;  // without flag and checksum
    uint8_t checksum = 0;
    bool ChecksumGood() const;
};

// The ROM-readable blocks of a TAP (every block) or a TZX file (standard
// speed 0x10 and turbo 0x11 data; blocks that only describe or pause are
// skipped). The extension of name decides. 0; -5 format, with a message;
// -6 the TZX holds a block the ROM cannot read (pure tone, pulses, pure
// data, direct recording, generalized data, loops and jumps), named in the
// message: such a tape cannot be checked block by block.
int ReadTapeBlocks(std::vector<TapeBlock>& blocks, Messages& msgs, ByteView bytes, const std::string& name);

// --------------------------------------------------------------- outcome ----

enum class Exit {
    kReturnedToBasic,  // back in BASIC: the editor with "0 OK", or BASIC still running the program
    kReachedStart,     // PC reached the expected start address
    kErrorReport,      // a ROM report; errorCode holds its RST 8 byte ($1A: "R Tape loading error")
    kTimedOut,         // no exit before the signal ended plus the margin (a hang, or waiting for tape)
    kAllBlocksRead,    // Normal check: LD-BYTES returned for every block
    kBlockFailed,      // Normal check: LD-BYTES returned with carry clear
    kSetupFailed,      // no ROM, the ROM did not reach its editor or take LOAD "", ...
    kCrash,            // PC went into RAM that holds no loaded code
};
const char* ExitName(Exit e);

struct Outcome {
    bool ok = false;
    Exit exit = Exit::kSetupFailed;
    uint8_t errorCode = 0;
    Registers registers;
    uint64_t tstates = 0;  // from the start of the signal to the exit, in signal (3.5 MHz) T-states
    double seconds = 0;    // the same in seconds
    int blocksLoaded =
        0;  // Normal: blocks read and equal to the tape's; loader: expected blocks that matched
    int failedBlock = -1;  // index of the first block that did not load or compare
    // Loader check: address of the first wrong byte; Normal: its offset in the block's payload.
    int32_t firstDifference = -1;
    std::string message;  // one line, no newline
    Model model = Model::k48;
    uint64_t ldBytesReturn = 0;   // loader check: when LD-BYTES last returned before the routine started
    uint64_t routineEntry = 0;    // loader check: when PC first reached 23781 (0: never)
    std::vector<uint8_t> memory;  // the address space at the exit (64 KB)
    std::vector<uint8_t> banks;   // 128K: the eight RAM banks at the exit
};

// "OK loaded N blocks in S s (emulated 48K)" or "FAIL ..." (one line).
std::string Summary(const Outcome& o);
// The same for a person: "Loads in 26.2 s: the program starts", or "Does
// not load: " and where and why ("M RAMTOP no good, 0:1 at 6.30 s").
std::string InPlainWords(const Outcome& o);
// A ROM report by its RST 8 byte: "M RAMTOP no good" for $15, "0 OK" for $FF.
std::string ReportText(uint8_t code);

// ---------------------------------------------------------------- checks ----

constexpr uint16_t kLdBytes = 0x0556;
constexpr uint16_t kRoutineAddress = 23781;  // routine byte 0 in the loader line
constexpr uint16_t kProgAddress = 23755;     // PROG: BASIC programs load here
constexpr const char* kDefaultRom = "/usr/share/spectrum-roms/opense.rom";

struct NormalOptions {
    std::string romPath;       // empty: kDefaultRom
    double tailSeconds = 2.0;  // time allowed past the signal's end
    bool contention = true;    // the whole-machine run (CheckNormalLoad): the ULA's contention
};

// Reads every block with LD-BYTES (A = flag, DE = payload length, carry set)
// and compares the bytes with the block's. ok when every block loads and
// matches; else failedBlock and firstDifference say where.
Outcome CheckNormalSignal(const Signal& signal, const std::vector<TapeBlock>& blocks,
                          const NormalOptions& options);

struct ExpectedBlock {
    uint16_t address = 0;
    std::vector<uint8_t> bytes;
    // 0..7: address is an offset in this RAM bank (a 128K's bank, whatever
    // is paged in at the exit; on the 48K banks 5, 2 and 0 are the RAM at
    // $4000, $8000 and $C000); -1: an address as the CPU sees memory then.
    // Bytes in a bank are not taken as code the machine may run.
    int bank = -1;
};

struct LoaderExpectations {
    // PC reaching it ends the check (the program's USR or restore jump); -1:
    // the machine is expected to end in BASIC instead (the editor with
    // "0 OK", or BASIC still running the loaded program).
    int32_t startAddress = -1;
    std::vector<ExpectedBlock> blocks;  // compared with memory at the exit
    std::string romPath;                // empty: kDefaultRom
    Model model = Model::k48;
    bool contention = true;            // the ULA's memory and I/O contention
    double tailSeconds = 2.0;          // time allowed past the signal's end
    std::vector<uint16_t> extraStops;  // more addresses that end the check (reported as kReachedStart)
    // The tape brings no loader routine (a Normal tape): BASIC still running
    // when the signal has ended is the program's own BASIC going on.
    bool withoutRoutine = false;
    // A snapshot: the processor state the program must find at its start
    // (R as the program's first instruction sees it, IFF1, IM, every pair).
    bool compareRegisters = false;
    Registers registers;
};

// A whole Spectrum: power on, LOAD "" typed, the tape played from the ROM's
// first LD-BYTES on, everything run until an exit. ok when the expected exit
// is reached and every expected block matches.
Outcome CheckLoaderSignal(const Signal& signal, const LoaderExpectations& expectations);

// A Normal tape loaded as a user loads it. Every block is first read by
// LD-BYTES and compared (CheckNormalSignal). When the tape begins with a BASIC
// program's header, the one LOAD "" takes, the whole Spectrum then runs LOAD ""
// on the same signal: the program's own BASIC loads the rest and must go
// where it says (its RANDOMIZE USR) or end in BASIC, with its blocks in memory:
// programEnd, made by ExpectationsFromProgram from the program as ReadProgram
// read the tape (its ROM, contention and tail are taken from options). A tape
// that begins otherwise, or a program whose start is not known (no USR read
// from its BASIC) that runs its own code on past the tape's end, keeps the
// block-by-block verdict; message then says why the run was not compared.
Outcome CheckNormalLoad(const Signal& signal, const std::vector<TapeBlock>& blocks, LoaderExpectations programEnd,
                        const NormalOptions& options);

// What a conversion of a program read by ReadProgram should leave: every
// selected block as an expected block (a BASIC program at 23755 up to its
// variables, which its own CLEAR or RUN may delete), and the address the
// machine should reach. Without a selected BASIC block that is loaderUsr
// replaced by a selected block's Entry as the loader builder does (never
// when it is 7997; 0: back to BASIC). With one, the loader hands over to
// BASIC, which runs the program's own line: the program's Usr (0: it stays
// in BASIC); the screen is then not compared (BASIC's CLEAR, CLS and
// reports write on it).
void ExpectationsFromProgram(const ZxProgram& program, uint16_t loaderUsr, LoaderExpectations& expectations);
// The same with loaderUsr = the program's Usr.
void ExpectationsFromProgram(const ZxProgram& program, LoaderExpectations& expectations);
// The same for a conversion with request: its USR, and its POKEs written into
// the expected bytes.
void ExpectationsFromRequest(const ZxProgram& program, const LoaderRequest& request,
                             LoaderExpectations& expectations);
// What the conversion of a snapshot (SnapshotKind 1 or 2) with settings and
// request should leave at the snapshot's PC: its registers, and every byte of
// its RAM (POKEs written in) but the screen bytes the restore carries, which
// the load cannot put back (see PlanSnapshot); a 128K snapshot is compared
// bank by bank on an emulated 128K. 0, or -1 with a message when the
// snapshot cannot be converted with these settings.
int ExpectationsFromSnapshot(const ZxProgram& program, const LoaderRequest& request,
                             const ConversionSettings& settings, LoaderExpectations& expectations,
                             Messages& msgs);

// The first register of got that differs from want (PC, SP, the pairs, I, R,
// IM, IFF1), as "SP is $8F02, not $8F00"; empty when none does.
std::string RegisterDifference(const Registers& got, const Registers& want);

// The ROM image (16384 bytes). 0, or -1 with a message.
int ReadRom(std::vector<uint8_t>& rom, Messages& msgs, const std::string& path);

}  // namespace vemo::check
