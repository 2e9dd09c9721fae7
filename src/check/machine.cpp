// Machine: memory map, contention, port $FE with the EAR signal and the
// keyboard, frame interrupts.
#include "check/machine.h"

#include <algorithm>
#include <cstring>

#include "check/check.h"

namespace vemo::check {

namespace {

// The first contended T-state of the frame and the length of a line.
constexpr uint32_t kFirstContended48 = 14335, kLine48 = 224;
constexpr uint32_t kFirstContended128 = 14361, kLine128 = 228;
constexpr uint8_t kPattern[8] = {6, 5, 4, 3, 2, 1, 0, 0};

}  // namespace

Machine::Machine(Model model, const std::vector<uint8_t>& rom, bool contention)
    : model_(model),
      contention_(contention),
      frame_(model == Model::k128 ? kFrame128 : kFrame48),
      intLength_(model == Model::k128 ? kIntLength128 : kIntLength),
      ram_(8 * 16384, 0),
      delay_(frame_, 0),
      stopMap_(8192, 0) {
    rom_.fill(0xFF);
    if (!rom.empty()) std::memcpy(rom_.data(), rom.data(), std::min(rom.size(), rom_.size()));
    keyRows_.fill(0x1F);
    const uint32_t first = model == Model::k128 ? kFirstContended128 : kFirstContended48;
    const uint32_t line = model == Model::k128 ? kLine128 : kLine48;
    for (uint32_t y = 0; y < 192; ++y)
        for (uint32_t x = 0; x < 128; ++x) delay_[first + y * line + x] = kPattern[x % 8];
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
    // Bank 5 at $4000 always; on the 128K the odd banks wherever they are.
    contendedSlot_ = {false, contention_, false, contention_ && (top & 1) != 0};
    irStale_ = true;
}

void Machine::WritePort7FFD(uint8_t value) {
    if (model_ != Model::k128 || (port7ffd_ & 0x20)) return;  // bit 5 locks paging until reset
    port7ffd_ = value;
    Page();
}

void Machine::Reset() {
    z80ex_reset(cpu_);
    irStale_ = true;
    port7ffd_ = 0;
    ay_.fill(0);
    aySelect_ = 0;
    Page();
}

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

void Machine::SetReg(Z80_REG_T r, uint16_t value) {
    z80ex_set_reg(cpu_, r, value);
    irStale_ = true;
}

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

void Machine::AttachSignal(const Signal* signal, uint64_t startAt) {
    signal_ = signal;
    signalStart_ = startAt;
    cursor_ = 0;
}

uint64_t Machine::SignalTime(uint64_t t) const {
    if (t < signalStart_) return 0;
    const uint64_t d = t - signalStart_;
    if (model_ != Model::k128) return d;
    return static_cast<uint64_t>(static_cast<unsigned __int128>(d) * kClockHz / kClockHz128);
}

bool Machine::EarLevel(uint64_t machineT) {
    if (!signal_ || machineT < signalStart_) return false;
    const uint64_t t = SignalTime(machineT);
    const std::vector<uint64_t>& e = signal_->edges;
    // Reads come in time order, so a cursor moves forward a few edges at a
    // time; a jump back (a new run) falls back to a binary search.
    if (cursor_ > e.size() || (cursor_ > 0 && e[cursor_ - 1] > t))
        cursor_ = static_cast<size_t>(std::upper_bound(e.begin(), e.end(), t) - e.begin());
    while (cursor_ < e.size() && e[cursor_] <= t) ++cursor_;
    return signal_->initialLevel != ((cursor_ & 1) != 0);
}

// ---- contention inside a step ----

void Machine::BeginStep(uint16_t bus) {
    opCursor_ = 0;
    bus_ = bus;
    busIR_ = false;
    cursorStale_ = false;
}

bool Machine::BusContended() {
    // After an opcode fetch the refresh address IR is on the bus.
    return busIR_ ? irContended_ : Contended(bus_);
}

void Machine::Internal(uint32_t upTo) {
    if (opCursor_ >= upTo) return;
    if (!BusContended()) {
        opCursor_ = upTo;
        return;
    }
    uint32_t waits = 0;
    while (opCursor_ < upTo + waits) {
        const uint8_t d = ContentionDelay(now_ + opCursor_);
        opCursor_ += d + 1u;
        waits += d;
    }
    if (waits) z80ex_w_states(cpu_, waits);
}

inline void Machine::MemoryCycle(uint16_t address, bool m1) {
    if (!Contended(address) && !BusContended()) {
        // Nothing here or before it waits: where it lies in the step is
        // only looked up when a later cycle needs it.
        cursorStale_ = true;
        bus_ = address;
        busIR_ = m1;
        return;
    }
    WaitingCycle(address, m1);
}

void Machine::WaitingCycle(uint16_t address, bool m1) {
    const bool contended = Contended(address);
    const uint32_t reported = static_cast<uint32_t>(z80ex_op_tstate(cpu_));
    if (cursorStale_) {
        // The cycles since the cursor was last known did not wait, and the bus
        // they left is not contended: the step is where libz80ex says.
        opCursor_ = std::max(opCursor_, reported);
        cursorStale_ = false;
    }
    Internal(reported);
    // A cycle reported before the end of the previous one (the second byte
    // of an immediate word) starts where the previous one ended.
    const uint32_t start = opCursor_;
    const uint8_t d = contended ? ContentionDelay(now_ + start) : 0;
    if (d) z80ex_w_states(cpu_, d);
    opCursor_ = start + d + (m1 ? 4u : 3u);
    bus_ = address;
    busIR_ = m1;
}

uint32_t Machine::IoCycle(uint16_t port) {
    // libz80ex calls us one T-state into the I/O cycle.
    const int reported = z80ex_op_tstate(cpu_);
    const uint32_t cycleStart = static_cast<uint32_t>(reported > 0 ? reported - 1 : 0);
    if (cursorStale_) {
        opCursor_ = std::max(opCursor_, cycleStart);
        cursorStale_ = false;
    }
    Internal(cycleStart);
    const uint32_t start = opCursor_;
    uint32_t t = start;
    const bool high = Contended(port), ula = (port & 1) == 0;
    if (contention_) {
        if (high) t += ContentionDelay(now_ + t);
        t += 1;
        if (ula) {
            t += ContentionDelay(now_ + t);
            t += 3;
        } else if (high) {
            for (int i = 0; i < 3; ++i) t += ContentionDelay(now_ + t) + 1u;
        } else {
            t += 3;
        }
        if (t - start > 4) z80ex_w_states(cpu_, t - start - 4);
    } else {
        t += 4;
    }
    opCursor_ = t;
    bus_ = port;
    busIR_ = false;
    return t - 1;  // the data is taken at the cycle's last T-state
}

uint64_t Machine::EndStep(int stepTstates) {
    uint32_t end = static_cast<uint32_t>(stepTstates);
    if (contention_ && !cursorStale_ && opCursor_ < end && BusContended()) {
        uint32_t extra = 0;
        while (opCursor_ < end + extra) {
            const uint8_t d = ContentionDelay(now_ + opCursor_);
            opCursor_ += d + 1u;
            extra += d;
        }
        end += extra;
    }
    return end;
}

// ---- callbacks ----

Z80EX_BYTE Machine::MemRead(Z80EX_CONTEXT*, Z80EX_WORD a, int m1, void* self) {
    Machine* m = static_cast<Machine*>(self);
    const uint8_t v = m->slot_[a >> 14][a & 0x3FFF];
    if (m->contention_) {
        // The refresh half of an opcode fetch puts IR on the bus; I changes
        // only by LD I,A (ED 47).
        if (m1) {
            if (v == 0x47 && m->lastFetch_ == 0xED) m->irStale_ = true;
            m->lastFetch_ = v;
        }
        m->MemoryCycle(a, m1 != 0);
    }
    return v;
}

void Machine::MemWrite(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* self) {
    Machine* m = static_cast<Machine*>(self);
    if (m->contention_) m->MemoryCycle(a, false);
    if (m->mirror_) (*m->mirror_)[a] = v;
    if (m->written_) (*m->written_)[a >> 3] |= static_cast<uint8_t>(1u << (a & 7));
    if (a >= 0x4000) m->slot_[a >> 14][a & 0x3FFF] = v;
}

Z80EX_BYTE Machine::PortRead(Z80EX_CONTEXT*, Z80EX_WORD port, void* self) {
    Machine* m = static_cast<Machine*>(self);
    const uint32_t at = m->IoCycle(port);
    uint8_t v = 0xFF;  // no device answers: the floating bus, read as idle
    if (m->model_ == Model::k128 && (port & 0xC002) == 0xC000)
        v = m->aySelect_ < m->ay_.size() ? m->ay_[m->aySelect_] : 0xFF;
    if (port & 1) return v;
    ++m->earReads_;
    if ((port & 0xC002) == 0xC000) ++m->soundChipEarReads_;
    if ((port & 0xFF) != 0xFE) ++m->sharedEarReads_;
    uint8_t keys = 0x1F;
    if (m->keyDown_)
        for (int row = 0; row < 8; ++row)
            if (!(port & (0x100u << row))) keys &= m->keyRows_[static_cast<size_t>(row)];
    return static_cast<uint8_t>(v & (0xA0 | keys | (m->EarLevel(m->now_ + at) ? 0x40 : 0x00)));
}

void Machine::PortWrite(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE v, void* self) {
    Machine* m = static_cast<Machine*>(self);
    m->IoCycle(port);
    if ((port & 1) == 0) {
        m->border_ = v & 7;
        m->feOr_ |= v;
        m->feAnd_ &= v;
    }
    // The 128K decodes $7FFD on A15 = 0 and A1 = 0, the sound chip's
    // register select ($FFFD) on A15 = A14 = 1, A1 = 0 and its data ($BFFD)
    // on A15 = 1, A14 = 0, A1 = 0.
    if ((port & 0x8002) == 0) m->WritePort7FFD(v);
    if (m->model_ == Model::k128) {
        if ((port & 0xC002) == 0xC000) m->aySelect_ = v;
        if ((port & 0xC002) == 0x8000 && m->aySelect_ < m->ay_.size()) m->ay_[m->aySelect_] = v;
    }
}

Z80EX_BYTE Machine::IntRead(Z80EX_CONTEXT*, void*) { return 0xFF; }  // idle data bus in IM 2

Machine::State Machine::Save() const {
    State s;
    s.ram = ram_;
    s.registers = GetRegisters();
    s.now = now_;
    s.nextInt = nextInt_;
    s.port7ffd = port7ffd_;
    s.ay = ay_;
    s.aySelect = aySelect_;
    s.border = border_;
    s.intAtStop = intAtStop_;
    return s;
}

void Machine::Restore(const State& s) {
    ram_ = s.ram;
    const Registers& g = s.registers;
    const std::pair<Z80_REG_T, uint16_t> regs[] = {
        {regAF, g.AF},   {regBC, g.BC},   {regDE, g.DE},   {regHL, g.HL}, {regAF_, g.AF_}, {regBC_, g.BC_},
        {regDE_, g.DE_}, {regHL_, g.HL_}, {regIX, g.IX},   {regIY, g.IY}, {regPC, g.PC},   {regSP, g.SP},
        {regI, g.I},     {regR, g.R},     {regR7, g.R},    {regIM, g.IM}, {regIFF1, g.IFF1}, {regIFF2, g.IFF2}};
    for (const auto& [r, v] : regs) SetReg(r, v);
    now_ = s.now;
    nextInt_ = s.nextInt;
    port7ffd_ = s.port7ffd;
    ay_ = s.ay;
    aySelect_ = s.aySelect;
    border_ = s.border;
    intAtStop_ = s.intAtStop;
    Page();
}

// ---- running ----

void Machine::SetStops(const std::vector<uint16_t>& stops) {
    std::fill(stopMap_.begin(), stopMap_.end(), 0);
    for (uint16_t s : stops) AddStop(s);
}

void Machine::AcceptInterrupt() {
    // The acknowledge cycle drives no memory address.
    BeginStep(0);
    now_ += EndStep(z80ex_int(cpu_));
    nextInt_ += frame_;
}

void Machine::Step() {
    if (intAtStop_) {
        // The interrupt held back at a stop: taken now, at the same T-state,
        // before the instruction there.
        intAtStop_ = false;
        if (z80ex_int_possible(cpu_)) {
            AcceptInterrupt();
            return;
        }
    }
    // A prefix (DD, FD, CB, ED) is a step of its own; finish the instruction.
    do {
        // I changes only at the end of LD I,A: what it is at the start of a
        // step holds for every refresh cycle of that step.
        if (irStale_) {
            irContended_ = Contended(static_cast<uint16_t>(z80ex_get_reg(cpu_, regI) << 8));
            irStale_ = false;
        }
        BeginStep(bus_);
        now_ += EndStep(z80ex_step(cpu_));
    } while (z80ex_last_op_type(cpu_) != 0);
    if (interrupts_ && now_ >= nextInt_) {
        if (now_ < nextInt_ + intLength_) {
            if (z80ex_int_possible(cpu_)) {
                // Arriving at a stop address, the run ends there first (the
                // machine as it reaches it, as a stop promises); the next
                // step takes the interrupt.
                const uint16_t pc = z80ex_get_reg(cpu_, regPC);
                if (stopMap_[pc >> 3] & (1u << (pc & 7)))
                    intAtStop_ = true;
                else
                    AcceptInterrupt();
            }
        } else {
            // The ULA releases INT after intLength_ T-states: an interrupt the
            // CPU could not take by then is lost.
            while (nextInt_ + intLength_ <= now_) nextInt_ += frame_;
        }
    }
}

StopReason Machine::Run(uint64_t limit) {
    for (;;) {
        const uint16_t pc = z80ex_get_reg(cpu_, regPC);
        if (stopMap_[pc >> 3] & (1u << (pc & 7))) return StopReason::kStopAddress;
        if (codeMap_ && pc >= 0x4000 && !((*codeMap_)[pc >> 3] & (1u << (pc & 7))))
            return StopReason::kOutsideCode;
        if (now_ >= limit) return StopReason::kTimeLimit;
        Step();
    }
}

StopReason Machine::Run(const std::vector<uint16_t>& stops, uint64_t limit) {
    SetStops(stops);
    return Run(limit);
}

}  // namespace vemo::check
