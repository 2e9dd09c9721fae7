// Machine: a bare ZX Spectrum on the libz80ex Z80 core, with the EAR input
// following a recorded signal at the exact T-state of every port read.
//
// What is modelled: the Z80 (libz80ex), the 48K memory map (ROM read-only,
// 48 KB RAM) or the 128K map (RAM banks paged at $C000 through port $7FFD;
// slot 0 keeps the 48K ROM), port $FE (EAR in bit 6, no key pressed in bits
// 0-4, bits 5 and 7 high: $FF with EAR high, $BF with EAR low; writes set
// the border), and the 50 Hz frame interrupt (the INT line held for 32
// T-states at the start of each frame). What is not: memory and I/O
// contention (a loader that counts T-states sees a slightly faster machine
// than a real one when it runs from contended RAM at $4000-$7FFF), the
// screen, sound output and the floating bus (odd ports read $FF).
//
// Time is counted in T-states of the 3.5 MHz clock from the start of the
// signal; the 128K's 3.5469 MHz is not modelled (tape emulators do not
// rescale tape timing for it either).
//
//   vemo::check::Machine m(vemo::check::Model::k48, rom);
//   m.AttachSignal(&signal);                      // EAR follows it from T-state 0
//   m.Load(0x8000, code.data(), code.size());
//   m.Call(0x8000, 0xBF00, 0xFFF0);               // SP, and a return address as sentinel
//   if (m.Run({0xFFF0}, 10 * vemo::check::kClockHz) == vemo::check::StopReason::kStopAddress)
//       std::printf("returned at T-state %llu, HL = %u\n", (unsigned long long)m.Now(), m.Reg(regHL));
#pragma once

#include <z80ex/z80ex.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vemo::check {

struct Signal;

constexpr uint32_t kClockHz = 3500000;
constexpr uint32_t kFrame48 = 69888;   // T-states from one frame interrupt to the next, 48K
constexpr uint32_t kFrame128 = 70908;  // 128K
constexpr uint32_t kIntLength = 32;    // T-states the ULA holds INT low

enum class Model { k48, k128 };

enum class StopReason {
    kStopAddress,  // PC reached one of the stop addresses (before executing it)
    kTimeLimit,    // the clock passed the limit
};

// Every register as one record (AF' etc. with a trailing underscore).
struct Registers {
    uint16_t AF = 0, BC = 0, DE = 0, HL = 0;
    uint16_t AF_ = 0, BC_ = 0, DE_ = 0, HL_ = 0;
    uint16_t IX = 0, IY = 0, PC = 0, SP = 0;
    uint8_t I = 0, R = 0, IM = 0, IFF1 = 0, IFF2 = 0;
};

class Machine {
public:
    // rom: 16384 bytes (a shorter image is padded with $FF, a longer one cut).
    Machine(Model model, const std::vector<uint8_t>& rom);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Model GetModel() const { return model_; }

    // ---- memory as the CPU sees it (ROM writes are ignored) ----
    uint8_t Peek(uint16_t address) const;
    uint16_t Peek16(uint16_t address) const;
    void Poke(uint16_t address, uint8_t value);
    void Poke16(uint16_t address, uint16_t value);
    // Copies bytes into the address space from address up (wrapping at 64K;
    // bytes that land on ROM are dropped, as on the machine).
    void Load(uint16_t address, const uint8_t* bytes, size_t count);
    // The 64 KB address space as currently paged.
    std::vector<uint8_t> AddressSpace() const;
    // 128K: RAM bank n (0..7), 16384 bytes. 48K: banks 5, 2 and 0 are the
    // RAM at $4000, $8000 and $C000.
    const uint8_t* Bank(int n) const { return ram_.data() + 16384 * static_cast<size_t>(n & 7); }
    // The last value written to port $7FFD (128K), and paging locked (bit 5).
    uint8_t Port7FFD() const { return port7ffd_; }
    void WritePort7FFD(uint8_t value);
    uint8_t Border() const { return border_; }

    // When set, every memory write is also stored here at its address,
    // ROM included (64 KB; the caller owns it). Lets a check see bytes that a
    // load wrote over the ROM, where the machine itself keeps nothing.
    void SetWriteMirror(std::vector<uint8_t>* mirror) { mirror_ = mirror; }

    // ---- registers ----
    uint16_t Reg(Z80_REG_T r) const;
    void SetReg(Z80_REG_T r, uint16_t value);
    Registers GetRegisters() const;
    void Push(uint16_t value);
    // PC = address, with returnAddress pushed below sp (SP = sp - 2).
    void Call(uint16_t address, uint16_t sp, uint16_t returnAddress);

    // ---- time and signal ----
    uint64_t Now() const { return now_; }
    // Moves the clock (forward: the CPU "was busy elsewhere", as when the
    // BASIC interpreter runs between a load and a USR call).
    void SetNow(uint64_t t) { now_ = t; }
    void AttachSignal(const Signal* signal);
    // Frame interrupts (IM 1/2 as the CPU is set); off by default.
    void EnableFrameInterrupts(bool on) { interrupts_ = on; }

    // Runs until PC is at a stop address at an instruction boundary, or the
    // clock reaches the limit.
    StopReason Run(const std::vector<uint16_t>& stops, uint64_t limit);

    // Port reads of $FE made so far (for tests and statistics).
    uint64_t EarReads() const { return earReads_; }

private:
    static Z80EX_BYTE MemRead(Z80EX_CONTEXT*, Z80EX_WORD addr, int, void* self);
    static void MemWrite(Z80EX_CONTEXT*, Z80EX_WORD addr, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE PortRead(Z80EX_CONTEXT*, Z80EX_WORD port, void* self);
    static void PortWrite(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE IntRead(Z80EX_CONTEXT*, void* self);

    bool EarLevel(uint64_t t);
    void Page();

    Model model_;
    Z80EX_CONTEXT* cpu_ = nullptr;
    std::array<uint8_t, 16384> rom_{};
    std::vector<uint8_t> ram_;        // 8 banks of 16 KB (48K uses 5, 2, 0)
    std::array<uint8_t*, 4> slot_{};  // what each 16 KB slot of the address space shows
    std::vector<uint8_t>* mirror_ = nullptr;
    uint8_t port7ffd_ = 0;
    uint8_t border_ = 7;
    uint64_t now_ = 0;      // T-state at the start of the current instruction step
    uint64_t nextInt_ = 0;  // T-state of the next frame interrupt
    bool interrupts_ = false;
    const Signal* signal_ = nullptr;
    size_t cursor_ = 0;  // edges before this index are at or before the last read
    uint64_t earReads_ = 0;
};

}  // namespace vemo::check
