// Machine: memory map, port $FE with the EAR signal, frame interrupts.
#include "check/machine.h"

#include <algorithm>
#include <cstring>

#include "check/check.h"

namespace vemo::check {

Machine::Machine(Model model, const std::vector<uint8_t>& rom) : model_(model), ram_(8 * 16384, 0) {
    rom_.fill(0xFF);
    if (!rom.empty()) std::memcpy(rom_.data(), rom.data(), std::min(rom.size(), rom_.size()));
    cpu_ = z80ex_create(MemRead, this, MemWrite, this, PortRead, this, PortWrite, this, IntRead, this);
    Page();
    // As the ROM leaves the CPU after start-up.
    SetReg(regIM, 1);
    SetReg(regI, 0x3F);
    SetReg(regIY, 23610);
}

Machine::~Machine() {
    if (cpu_) z80ex_destroy(cpu_);
}

void Machine::Page() {
    // The 48K has RAM at $4000, $8000, $C000; the 128K's fixed banks are the
    // same (5 at $4000, 2 at $8000), so a 48K program sees the same bytes.
    slot_[0] = rom_.data();
    slot_[1] = ram_.data() + 5 * 16384;
    slot_[2] = ram_.data() + 2 * 16384;
    const int top = model_ == Model::k128 ? (port7ffd_ & 7) : 0;
    slot_[3] = ram_.data() + static_cast<size_t>(top) * 16384;
}

void Machine::WritePort7FFD(uint8_t value) {
    if (model_ != Model::k128 || (port7ffd_ & 0x20)) return;  // bit 5 locks paging until reset
    port7ffd_ = value;
    Page();
}

uint8_t Machine::Peek(uint16_t a) const { return slot_[a >> 14][a & 0x3FFF]; }

uint16_t Machine::Peek16(uint16_t a) const {
    return static_cast<uint16_t>(Peek(a) | Peek(static_cast<uint16_t>(a + 1)) << 8);
}

void Machine::Poke(uint16_t a, uint8_t v) {
    if (a >= 0x4000) slot_[a >> 14][a & 0x3FFF] = v;
}

void Machine::Poke16(uint16_t a, uint16_t v) {
    Poke(a, static_cast<uint8_t>(v));
    Poke(static_cast<uint16_t>(a + 1), static_cast<uint8_t>(v >> 8));
}

void Machine::Load(uint16_t address, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) Poke(static_cast<uint16_t>(address + i), bytes[i]);
}

std::vector<uint8_t> Machine::AddressSpace() const {
    std::vector<uint8_t> m(65536);
    for (int s = 0; s < 4; ++s) std::memcpy(m.data() + 16384 * s, slot_[static_cast<size_t>(s)], 16384);
    return m;
}

uint16_t Machine::Reg(Z80_REG_T r) const { return z80ex_get_reg(cpu_, r); }

void Machine::SetReg(Z80_REG_T r, uint16_t value) { z80ex_set_reg(cpu_, r, value); }

Registers Machine::GetRegisters() const {
    Registers g;
    g.AF = Reg(regAF);
    g.BC = Reg(regBC);
    g.DE = Reg(regDE);
    g.HL = Reg(regHL);
    g.AF_ = Reg(regAF_);
    g.BC_ = Reg(regBC_);
    g.DE_ = Reg(regDE_);
    g.HL_ = Reg(regHL_);
    g.IX = Reg(regIX);
    g.IY = Reg(regIY);
    g.PC = Reg(regPC);
    g.SP = Reg(regSP);
    g.I = static_cast<uint8_t>(Reg(regI));
    g.R = static_cast<uint8_t>((Reg(regR) & 0x7F) | (Reg(regR7) & 0x80));
    g.IM = static_cast<uint8_t>(Reg(regIM));
    g.IFF1 = static_cast<uint8_t>(Reg(regIFF1));
    g.IFF2 = static_cast<uint8_t>(Reg(regIFF2));
    return g;
}

void Machine::Push(uint16_t value) {
    const uint16_t sp = static_cast<uint16_t>(Reg(regSP) - 2);
    SetReg(regSP, sp);
    Poke16(sp, value);
}

void Machine::Call(uint16_t address, uint16_t sp, uint16_t returnAddress) {
    SetReg(regSP, sp);
    Push(returnAddress);
    SetReg(regPC, address);
}

void Machine::AttachSignal(const Signal* signal) {
    signal_ = signal;
    cursor_ = 0;
}

bool Machine::EarLevel(uint64_t t) {
    if (!signal_) return false;
    const std::vector<uint64_t>& e = signal_->edges;
    // Reads come in time order, so a cursor moves forward a few edges at a
    // time; a jump back (a new run) falls back to a binary search.
    if (cursor_ > e.size() || (cursor_ > 0 && e[cursor_ - 1] > t))
        cursor_ = static_cast<size_t>(std::upper_bound(e.begin(), e.end(), t) - e.begin());
    while (cursor_ < e.size() && e[cursor_] <= t) ++cursor_;
    return signal_->initialLevel != ((cursor_ & 1) != 0);
}

Z80EX_BYTE Machine::MemRead(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* self) {
    const Machine* m = static_cast<Machine*>(self);
    return m->slot_[a >> 14][a & 0x3FFF];
}

void Machine::MemWrite(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* self) {
    Machine* m = static_cast<Machine*>(self);
    if (m->mirror_) (*m->mirror_)[a] = v;
    if (a >= 0x4000) m->slot_[a >> 14][a & 0x3FFF] = v;
}

Z80EX_BYTE Machine::PortRead(Z80EX_CONTEXT* cpu, Z80EX_WORD port, void* self) {
    Machine* m = static_cast<Machine*>(self);
    if (port & 1) return 0xFF;  // no device answers: the floating bus, read as idle
    ++m->earReads_;
    // z80ex tells how far into the current step the read happens (the first
    // T-state of the I/O cycle: 8 into IN A,(n), 5 into the second step of
    // IN r,(C) after its ED prefix step).
    const uint64_t t = m->now_ + static_cast<uint64_t>(z80ex_op_tstate(cpu));
    return m->EarLevel(t) ? 0xFF : 0xBF;
}

void Machine::PortWrite(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE v, void* self) {
    Machine* m = static_cast<Machine*>(self);
    if ((port & 1) == 0) m->border_ = v & 7;
    // The 128K decodes $7FFD on A15 = 0 and A1 = 0.
    if ((port & 0x8002) == 0) m->WritePort7FFD(v);
}

Z80EX_BYTE Machine::IntRead(Z80EX_CONTEXT*, void*) { return 0xFF; }  // idle data bus in IM 2

StopReason Machine::Run(const std::vector<uint16_t>& stops, uint64_t limit) {
    // One bit per address: the test before every instruction stays one load.
    std::vector<uint8_t> stopMap(8192, 0);
    for (uint16_t s : stops) stopMap[s >> 3] |= static_cast<uint8_t>(1u << (s & 7));
    const uint64_t frame = model_ == Model::k128 ? kFrame128 : kFrame48;
    for (;;) {
        const uint16_t pc = z80ex_get_reg(cpu_, regPC);
        if (stopMap[pc >> 3] & (1u << (pc & 7))) return StopReason::kStopAddress;
        if (now_ >= limit) return StopReason::kTimeLimit;
        // A prefix (DD, FD, CB, ED) is a step of its own; the stop test above
        // must only see instruction boundaries, so finish the instruction.
        do {
            now_ += static_cast<uint64_t>(z80ex_step(cpu_));
        } while (z80ex_last_op_type(cpu_) != 0);
        if (interrupts_ && now_ >= nextInt_) {
            if (now_ < nextInt_ + kIntLength) {
                if (z80ex_int_possible(cpu_)) {
                    now_ += static_cast<uint64_t>(z80ex_int(cpu_));
                    nextInt_ += frame;
                }
            } else {
                // The ULA releases INT 32 T-states into the frame: an
                // interrupt the CPU could not take by then is lost.
                while (nextInt_ + kIntLength <= now_) nextInt_ += frame;
            }
        }
    }
}

}  // namespace vemo::check
