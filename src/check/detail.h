// Internal to the check: the pieces the Normal and the loader checks share.
#pragma once

#include <cstdint>
#include <string>

#include "check/check.h"

namespace vemo::check {

// LD-BYTES returns here: the address after LOAD's call of LD-BYTES for a
// data block in the 48K ROM. Never executed by LD-BYTES itself, so reaching
// it means the routine returned.
constexpr uint16_t kLdBytesSentinel = 0x0805;

struct RomLoad {
    enum Result { kLoaded, kFailed, kError, kTimedOut } result = kTimedOut;
    uint8_t errorCode = 0;  // kError: the byte after RST 8
    uint64_t at = 0;        // T-state of the return (or of the stop)
};

// System variables, screen attributes and CPU state of a 48K after start-up.
void StartUpState(Machine& m);
// Puts the machine in the state the ROM reaches after power-on, waiting in
// its editor for a key (made once per ROM, model and contention, then
// copied). False when the ROM never asked the keyboard for a key.
bool PowerOn(Machine& m, const std::vector<uint8_t>& rom);
// Types LOAD "" ENTER on the keyboard; true when the ROM then entered
// LD-BYTES (PC is at $0556, keys released).
bool TypeLoad(Machine& m);
// The K channel's input routine: where the editor waits for a key (0 when
// the channel table is not in place).
uint16_t EditorInput(const Machine& m);
// One LD-BYTES call with the stack at sp; runs until it returns or deadline.
RomLoad LdBytes(Machine& m, uint8_t flag, uint16_t length, uint16_t address, uint16_t sp, uint64_t deadline);

// Ends a check: the exit, its one-line message, and the machine's state then
// (registers, time, memory; the eight banks too on a 128K).
inline Outcome& Finish(Outcome& o, const Machine& m, Exit e, std::string message) {
    o.exit = e;
    o.message = std::move(message);
    o.registers = m.GetRegisters();
    o.tstates = m.SignalTime(m.Now());
    o.seconds = static_cast<double>(o.tstates) / kClockHz;
    o.memory = m.AddressSpace();
    if (o.model == Model::k128) o.banks.assign(m.Bank(0), m.Bank(0) + 8 * 16384);
    return o;
}

inline uint64_t Deadline(const Signal& s, double tailSeconds) {
    return s.end + static_cast<uint64_t>(tailSeconds * kClockHz);
}

}  // namespace vemo::check
