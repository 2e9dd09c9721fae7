// Machine: a ZX Spectrum on the libz80ex Z80 core, with the EAR input
// following a recorded signal at the T-state of every port read.
//
// What is modelled: the Z80 (libz80ex); the 48K memory map (ROM read-only,
// 48 KB RAM) or the 128K map (RAM banks paged at $C000 through port $7FFD;
// slot 0 keeps the 48K ROM); port $FE (EAR in bit 6, the keyboard half-rows
// in bits 0-4 selected by the high address byte, bits 5 and 7 high; writes
// set the border); the frame interrupt (INT held low for 32 T-states at the
// start of each 69,888-T frame on the 48K, 36 of 70,908 on the 128K); the
// 128K's 3.5469 MHz clock; and the ULA's contention, on unless switched off.
//
// Contention, as exact as the core lets us be. The ULA stops the CPU's clock
// when the CPU puts a contended address on the bus while it fetches the
// screen: 128 T-states of each of the 192 screen lines, from T-state 14,335
// of the 48K frame (14,361 on the 128K, 228-T lines), delays 6,5,4,3,2,1,0,0
// repeating. Contended: $4000-$7FFF, and on the 128K the odd banks at $C000.
//   - Memory cycles (opcode fetches, reads, writes) are delayed at their
//     first T-state; libz80ex calls us there and takes the delay as wait
//     states (z80ex_w_states).
//   - Internal T-states (no memory cycle, e.g. the 5 of JR, the 2 + 5 of
//     LDIR, the 1 of INC (HL)) are contended on the address that is still on
//     the bus: the last one driven, or IR after an opcode fetch. libz80ex
//     does not report them, so each step's T-states not covered by a memory
//     or I/O cycle are taken as internal, in order, between the reported
//     cycles. libz80ex reports the second operand byte of a 16-bit immediate
//     at the first one's T-state; the cycle is placed after the previous one.
//     Known difference: DJNZ's one internal T-state on IR is counted after
//     its displacement read (on PC + 1 instead of IR).
//   - I/O cycles: high byte contended and port even: C:1, C:3; high byte
//     contended, odd: C:1 four times; high byte not contended, even (the ULA
//     port): N:1, C:3; otherwise no delay. The port is read at the cycle's
//     fourth T-state, after its delays: that is when EAR is sampled.
// Not modelled: the screen, sound output, the floating bus (odd ports read
// $FF), the snow effect, and the 128K's ROM 0 (the 48K ROM stays paged).
//
// Time is counted in T-states of the machine's clock from power-on. A signal
// is attached at a T-state (the moment PLAY is pressed) and is read in real
// time: on the 128K, whose clock is 1.34 % faster, a signal T-state (of
// 3.5 MHz) lasts 3546900 / 3500000 machine T-states.
//
//   vemo::check::Machine m(vemo::check::Model::k48, rom);
//   m.AttachSignal(&signal, m.Now());             // EAR follows it from now on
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

constexpr uint32_t kClockHz = 3500000;     // 48K; the signal's T-states are of this clock
constexpr uint32_t kClockHz128 = 3546900;  // 128K
constexpr uint32_t kFrame48 = 69888;       // T-states from one frame interrupt to the next, 48K
constexpr uint32_t kFrame128 = 70908;      // 128K
constexpr uint32_t kIntLength = 32;        // T-states the ULA holds INT low, 48K
constexpr uint32_t kIntLength128 = 36;     // 128K

enum class Model { k48, k128 };

enum class StopReason {
    kStopAddress,  // PC reached one of the stop addresses (before executing it)
    kTimeLimit,    // the clock passed the limit
    kOutsideCode,  // PC reached RAM that the code map does not allow
};

// Every register as one record (AF' etc. with a trailing underscore).
struct Registers {
    uint16_t AF = 0, BC = 0, DE = 0, HL = 0;
    uint16_t AF_ = 0, BC_ = 0, DE_ = 0, HL_ = 0;
    uint16_t IX = 0, IY = 0, PC = 0, SP = 0;
    uint8_t I = 0, R = 0, IM = 0, IFF1 = 0, IFF2 = 0;
};

// A key of the keyboard matrix: half-row (0: CAPS SHIFT..V read with A8 low,
// ... 7: SPACE..B with A15 low) and bit (0 the outermost key).
struct Key {
    uint8_t row = 0, bit = 0;
};
namespace keys {
constexpr Key kEnter{6, 0}, kJ{6, 3}, kP{5, 0}, kSymbolShift{7, 1}, kCapsShift{0, 0}, kSpace{7, 0};
}

class Machine {
public:
    // rom: 16384 bytes (a shorter image is padded with $FF, a longer one cut).
    Machine(Model model, const std::vector<uint8_t>& rom, bool contention = true);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Model GetModel() const { return model_; }
    bool Contention() const { return contention_; }
    uint32_t ClockHz() const { return model_ == Model::k128 ? kClockHz128 : kClockHz; }
    uint32_t FrameLength() const { return frame_; }
    // The ULA's delay for a contended cycle starting at T-state t.
    uint8_t ContentionDelay(uint64_t t) {
        // Times move forward a few T-states at a time: keep the frame's start
        // instead of dividing.
        if (t < frameBase_ || t - frameBase_ >= 2ull * frame_) frameBase_ = t - t % frame_;
        uint64_t off = t - frameBase_;
        if (off >= frame_) {
            frameBase_ += frame_;
            off -= frame_;
        }
        return delay_[static_cast<size_t>(off)];
    }

    // ---- memory as the CPU sees it (ROM writes are ignored) ----
    uint8_t Peek(uint16_t address) const { return slot_[address >> 14][address & 0x3FFF]; }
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
    // Every value written to port $FE so far, OR-ed and AND-ed together: a
    // loader keeps MIC (bit 3) set and the EAR output (bit 4) clear, since on
    // the real boards both outputs feed the input line and move its level.
    uint8_t PortFeOr() const { return feOr_; }
    uint8_t PortFeAnd() const { return feAnd_; }

    // When set, every memory write is also stored here at its address,
    // ROM included (64 KB; the caller owns it). Lets a check see bytes that a
    // load wrote over the ROM, where the machine itself keeps nothing.
    void SetWriteMirror(std::vector<uint8_t>* mirror) { mirror_ = mirror; }
    // When set, every memory write sets its address's bit here (8 KB, one
    // bit an address; the caller owns it): what was loaded or copied.
    void SetWrittenMap(std::vector<uint8_t>* written) { written_ = written; }

    // ---- registers ----
    uint16_t Reg(Z80_REG_T r) const;
    void SetReg(Z80_REG_T r, uint16_t value);
    Registers GetRegisters() const;
    void Push(uint16_t value);
    // PC = address, with returnAddress pushed below sp (SP = sp - 2).
    void Call(uint16_t address, uint16_t sp, uint16_t returnAddress);
    // The CPU's reset line, as at power-on (the RAM keeps what it holds).
    void Reset();

    // ---- keyboard ----
    void PressKey(Key k) {
        keyRows_[k.row & 7] &= static_cast<uint8_t>(~(1u << k.bit));
        keyDown_ = true;
    }
    void ReleaseKeys() {
        keyRows_.fill(0x1F);
        keyDown_ = false;
    }

    // ---- time and signal ----
    uint64_t Now() const { return now_; }
    // Moves the clock (forward: the CPU "was busy elsewhere").
    void SetNow(uint64_t t) { now_ = t; }
    // EAR follows signal from machine T-state startAt on (low before it and
    // after the signal's end as the signal leaves it).
    void AttachSignal(const Signal* signal, uint64_t startAt = 0);
    uint64_t SignalStart() const { return signalStart_; }
    // Machine T-states since the signal started, in the signal's T-states.
    uint64_t SignalTime(uint64_t machineT) const;
    // Frame interrupts (IM 1/2 as the CPU is set); off by default.
    void EnableFrameInterrupts(bool on) { interrupts_ = on; }

    // Stop addresses for Run: PC reaching one of them ends the run before
    // the instruction there executes.
    void SetStops(const std::vector<uint16_t>& stops);
    void AddStop(uint16_t a) { stopMap_[a >> 3] |= static_cast<uint8_t>(1u << (a & 7)); }
    void RemoveStop(uint16_t a) { stopMap_[a >> 3] &= static_cast<uint8_t>(~(1u << (a & 7))); }
    // Code map: one bit per address; PC at a RAM address whose bit is clear
    // ends a run with kOutsideCode (ROM always runs). nullptr: no map.
    void SetCodeMap(const std::vector<uint8_t>* map) { codeMap_ = map; }

    // Runs until PC is at a stop address at an instruction boundary, leaves
    // the code map, or the clock reaches the limit.
    StopReason Run(uint64_t limit);
    StopReason Run(const std::vector<uint16_t>& stops, uint64_t limit);
    // One whole instruction (prefixes included), then a pending interrupt;
    // except where the instruction arrives at a stop address: the interrupt
    // is then held back so that the run ends on the machine as it reaches
    // the stop, and the next step takes it (at the same T-state) instead of
    // an instruction.
    void Step();

    // Port reads of $FE made so far (for tests and statistics).
    uint64_t EarReads() const { return earReads_; }
    // Reads of $FE whose address a 128K's sound chip answers too (A15 = A14
    // = 1, A1 = 0), counted on either model: its register masks the EAR bit.
    uint64_t SoundChipEarReads() const { return soundChipEarReads_; }
    // Reads of the ULA (A0 = 0) whose low address byte has another line low,
    // which other hardware decodes: A1 the 128K's sound chip (with A15, A14),
    // A2 a printer, A3 and A4 an Interface 1, A5 a joystick interface. Any of
    // them answering beside the ULA garbles the EAR bit; $FE is the one safe
    // low byte.
    uint64_t SharedEarReads() const { return sharedEarReads_; }

    // Everything a later run needs to go on from here: RAM, registers, clock
    // and frame phase, paging, border. Taken at an instruction boundary.
    struct State {
        std::vector<uint8_t> ram;
        Registers registers;
        uint64_t now = 0, nextInt = 0;
        uint8_t port7ffd = 0, border = 7;
        std::array<uint8_t, 16> ay{};
        uint8_t aySelect = 0;
        bool intAtStop = false;
    };
    State Save() const;
    void Restore(const State& s);

private:
    static Z80EX_BYTE MemRead(Z80EX_CONTEXT*, Z80EX_WORD addr, int m1, void* self);
    static void MemWrite(Z80EX_CONTEXT*, Z80EX_WORD addr, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE PortRead(Z80EX_CONTEXT*, Z80EX_WORD port, void* self);
    static void PortWrite(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* self);
    static Z80EX_BYTE IntRead(Z80EX_CONTEXT*, void* self);

    bool EarLevel(uint64_t machineT);
    void Page();
    bool Contended(uint16_t address) const { return contendedSlot_[address >> 14]; }
    // Contention bookkeeping inside one libz80ex step (see the header).
    void BeginStep(uint16_t bus);
    void Internal(uint32_t upTo);  // internal T-states up to op T-state upTo
    void MemoryCycle(uint16_t address, bool m1);
    void WaitingCycle(uint16_t address, bool m1);  // a memory cycle that may wait
    bool BusContended();
    uint32_t IoCycle(uint16_t port);  // returns the op T-state at which the port is read
    uint64_t EndStep(int stepTstates);
    void AcceptInterrupt();

    Model model_;
    bool contention_;
    uint32_t frame_;
    uint32_t intLength_;
    Z80EX_CONTEXT* cpu_ = nullptr;
    std::array<uint8_t, 16384> rom_{};
    std::vector<uint8_t> ram_;        // 8 banks of 16 KB (48K uses 5, 2, 0)
    std::array<uint8_t*, 4> slot_{};  // what each 16 KB slot of the address space shows
    std::array<bool, 4> contendedSlot_{};
    std::vector<uint8_t> delay_;  // per T-state of the frame
    std::vector<uint8_t>* mirror_ = nullptr;
    std::vector<uint8_t>* written_ = nullptr;
    uint8_t port7ffd_ = 0;
    // The 128K's sound chip: its registers and the one selected. It answers
    // reads of any port with A15 = A14 = 1 and A1 = 0, beside the ULA when A0
    // = 0 too (both drive the bus: a 0 from either wins), so a loader whose
    // port address has A1 = 0 reads the chip's register there.
    std::array<uint8_t, 16> ay_{};
    uint8_t aySelect_ = 0;
    uint8_t border_ = 7;
    uint8_t feOr_ = 0, feAnd_ = 0xFF;
    std::array<uint8_t, 8> keyRows_{};
    bool keyDown_ = false;  // a key of keyRows_ is down
    uint64_t frameBase_ = 0;  // start of the frame ContentionDelay last looked in
    uint64_t now_ = 0;      // T-state at the start of the current instruction step
    uint64_t nextInt_ = 0;  // T-state of the next frame interrupt
    bool interrupts_ = false;
    bool intAtStop_ = false;  // an interrupt due at the stop the last step arrived at
    const Signal* signal_ = nullptr;
    uint64_t signalStart_ = 0;
    size_t cursor_ = 0;  // edges before this index are at or before the last read
    uint64_t earReads_ = 0;
    uint64_t soundChipEarReads_ = 0;
    uint64_t sharedEarReads_ = 0;
    std::vector<uint8_t> stopMap_;
    const std::vector<uint8_t>* codeMap_ = nullptr;
    // Within a step: op T-states accounted for, and the address on the bus.
    uint32_t opCursor_ = 0;
    uint16_t bus_ = 0;
    bool busIR_ = false;       // bus_ is IR (the refresh address after an opcode fetch)
    bool irContended_ = false; // I names a contended page
    bool irStale_ = true;      // I may have changed since irContended_ was set
    uint8_t lastFetch_ = 0;    // the last opcode byte fetched (contention only)
    bool cursorStale_ = false; // cycles since opCursor_ neither waited nor left a contended bus
};

}  // namespace vemo::check
