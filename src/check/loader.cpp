// The whole-machine check: LOAD "" on a powered-on Spectrum, the tape
// played, everything after it run by the ROM and the tape's own code.
#include <cstdio>

#include "check/detail.h"
#include "zxfiles/zxfiles.h"

namespace vemo::check {

namespace {

constexpr uint16_t kErrorRestart = 0x0008;  // RST 8: every ROM report starts here
constexpr uint16_t kErrNr = 23610, kPpc = 23621, kSubPpc = 23623, kVars = 23627, kProg = 23635,
                   kRamtop = 23730;
constexpr uint16_t kScreenEnd = 0x5B00, kSysVars = 0x5C00;

// Code the machine may run in RAM: the expected blocks (a BASIC block with
// the 60-byte tail a loader appends), the BASIC program in memory (the loader
// line with its routine and call sequence), whatever was written since the
// tape started (loaded, or copied like the relocated routine), and what the
// ROM keeps in the printer buffer.
class CodeMap {
public:
    explicit CodeMap(const LoaderExpectations& ex) : bits_(8192, 0), written_(8192, 0) {
        for (const ExpectedBlock& b : ex.blocks)
            if (b.bank < 0) Allow(b.address, b.address + b.bytes.size() + (b.address == kProgAddress ? 60 : 0));
    }
    // The printer buffer's bytes the ROM filled before the tape started: a
    // ROM may keep routines of its own there (OpenSE BASIC does, at $5B00).
    void AllowRomsOwn(const Machine& m) {
        for (uint16_t a = kScreenEnd; a < kSysVars; ++a)
            if (m.Peek(a) != 0) Allow(a, a + 1u);
    }
    const std::vector<uint8_t>* Map() const { return &bits_; }
    std::vector<uint8_t>* Written() { return &written_; }
    // PC stopped at a RAM address outside the map: true (and the address or
    // the program is allowed from now on) when it is code by the rules above.
    bool Admit(const Machine& m, uint16_t pc) {
        const uint16_t prog = m.Peek16(kProg), vars = m.Peek16(kVars);
        if (pc >= prog && pc < vars) {
            Allow(prog, vars);
            return true;
        }
        if (written_[pc >> 3] & (1u << (pc & 7))) {
            Allow(pc, pc + 1u);
            return true;
        }
        return false;
    }

private:
    void Allow(size_t from, size_t to) {
        for (size_t a = from; a < to && a < 65536; ++a) bits_[a >> 3] |= static_cast<uint8_t>(1u << (a & 7));
    }
    std::vector<uint8_t> bits_;
    std::vector<uint8_t> written_;
};

std::string At(const Machine& m) {
    char text[48];
    std::snprintf(text, sizeof text, " at %.2f s", static_cast<double>(m.SignalTime(m.Now())) / kClockHz);
    return text;
}

}  // namespace

std::string RegisterDifference(const Registers& g, const Registers& w) {
    const struct {
        const char* name;
        unsigned got, want;
    } regs[] = {{"PC", g.PC, w.PC},    {"SP", g.SP, w.SP},    {"AF", g.AF, w.AF},    {"BC", g.BC, w.BC},
                {"DE", g.DE, w.DE},    {"HL", g.HL, w.HL},    {"AF'", g.AF_, w.AF_}, {"BC'", g.BC_, w.BC_},
                {"DE'", g.DE_, w.DE_}, {"HL'", g.HL_, w.HL_}, {"IX", g.IX, w.IX},    {"IY", g.IY, w.IY},
                {"I", g.I, w.I},       {"R", g.R, w.R},       {"IM", g.IM, w.IM},    {"IFF1", g.IFF1, w.IFF1}};
    for (const auto& r : regs)
        if (r.got != r.want) {
            char text[64];
            std::snprintf(text, sizeof text, "%s is $%02X, not $%02X", r.name, r.got, r.want);
            return text;
        }
    return "";
}

Outcome CheckLoaderSignal(const Signal& signal, const LoaderExpectations& ex) {
    Outcome o;
    o.model = ex.model;
    Messages msgs;
    std::vector<uint8_t> rom;
    if (ReadRom(rom, msgs, ex.romPath) != 0) {
        o.message = msgs.ErrorText.substr(0, msgs.ErrorText.find('\r'));
        return o;
    }
    Machine m(ex.model, rom, ex.contention);
    auto finish = [&](Exit e, std::string message) -> Outcome& { return Finish(o, m, e, std::move(message)); };
    if (!PowerOn(m, rom)) return finish(Exit::kSetupFailed, "the ROM did not reach its editor after power-on");
    const uint16_t editor = EditorInput(m);
    if (!TypeLoad(m)) return finish(Exit::kSetupFailed, "the ROM did not start LOAD \"\" typed on the keyboard");
    // PLAY: the tape starts when LOAD first listens to it.
    m.AttachSignal(&signal, m.Now());
    const uint64_t deadline =
        m.Now() + static_cast<uint64_t>((signal.Seconds() + ex.tailSeconds) * static_cast<double>(m.ClockHz()));

    CodeMap code(ex);
    code.AllowRomsOwn(m);
    m.SetCodeMap(code.Map());
    m.SetWrittenMap(code.Written());
    std::vector<uint16_t> stops{kErrorRestart, kLdBytes, kRoutineAddress, editor};
    if (ex.startAddress >= 0) stops.push_back(static_cast<uint16_t>(ex.startAddress));
    stops.insert(stops.end(), ex.extraStops.begin(), ex.extraStops.end());
    m.SetStops(stops);
    auto isStop = [&](uint16_t a) {
        for (uint16_t s : stops)
            if (s == a) return true;
        return false;
    };

    int lastReport = -1;  // RST 8 byte of the last report, -1 none
    std::string reportWhere;
    int ldReturn = -1;  // where the LD-BYTES call under way returns, -1 none
    Exit e;
    std::string what;
    char text[128];
    for (;;) {
        const StopReason why = m.Run(deadline);
        const uint16_t pc = m.Reg(regPC);
        if (why == StopReason::kOutsideCode) {
            if (code.Admit(m, pc)) {
                m.Step();
                continue;
            }
            std::snprintf(text, sizeof text, "crashed: PC $%04X is in RAM that holds no loaded code", pc);
            m.SetCodeMap(nullptr);
            m.SetWrittenMap(nullptr);
            return finish(Exit::kCrash, text + At(m));
        }
        if (why == StopReason::kTimeLimit) {
            if (ldReturn >= 0) {
                e = Exit::kTimedOut;
                what = "no exit before the signal ended: LOAD waits in LD-BYTES for a block that never came";
            } else if (pc < 0x4000 && ex.startAddress < 0 && (o.routineEntry != 0 || ex.withoutRoutine)) {
                e = Exit::kReturnedToBasic;
                what = "back in BASIC, running the program";
            } else {
                e = Exit::kTimedOut;
                std::snprintf(text, sizeof text, "no exit before the signal ended (PC $%04X)", pc);
                what = text;
            }
            break;
        }
        if (ex.startAddress >= 0 && pc == static_cast<uint16_t>(ex.startAddress)) {
            e = Exit::kReachedStart;
            what = "reached the start address " + std::to_string(pc);
            break;
        }
        bool handled = false;
        if (pc == kErrorRestart) {
            lastReport = m.Peek(m.Peek16(m.Reg(regSP)));
            std::snprintf(text, sizeof text, ", %u:%u", m.Peek16(kPpc), m.Peek(kSubPpc));
            reportWhere = text;
            handled = true;
        }
        if (pc == kLdBytes) {
            if (ldReturn >= 0 && !isStop(static_cast<uint16_t>(ldReturn))) m.RemoveStop(static_cast<uint16_t>(ldReturn));
            ldReturn = m.Peek16(m.Reg(regSP));
            m.AddStop(static_cast<uint16_t>(ldReturn));
            handled = true;
        }
        if (ldReturn >= 0 && pc == static_cast<uint16_t>(ldReturn)) {
            o.ldBytesReturn = m.SignalTime(m.Now());
            if (!isStop(pc)) m.RemoveStop(pc);
            ldReturn = -1;
            handled = true;
        }
        if (pc == kRoutineAddress) {
            if (o.routineEntry == 0) o.routineEntry = m.SignalTime(m.Now());
            handled = true;
        }
        if (pc == editor) {
            // Back in the editor: the report the ROM printed. ERR_NR holds it
            // ($FF for "0 OK"; some ROMs set bit 7 once it is shown); the
            // last RST 8 covers a ROM that clears it before asking for a key.
            const uint8_t errNr = m.Peek(kErrNr);
            const uint8_t report =
                errNr != 0xFF ? static_cast<uint8_t>(errNr & 0x7F) : static_cast<uint8_t>(lastReport);
            o.errorCode = report;
            if (report == 0xFF) {
                e = Exit::kReturnedToBasic;
                what = "returned to BASIC: 0 OK";
            } else {
                e = Exit::kErrorReport;
                what = ReportText(report) + reportWhere;
            }
            break;
        }
        if (isStop(pc) && !handled) {
            e = Exit::kReachedStart;
            what = "reached " + std::to_string(pc);
            break;
        }
        m.Step();
    }
    m.SetCodeMap(nullptr);
    m.SetWrittenMap(nullptr);

    const Exit wanted = ex.startAddress >= 0 ? Exit::kReachedStart : Exit::kReturnedToBasic;
    if (e != wanted) {
        if (wanted == Exit::kReachedStart && e != Exit::kTimedOut && e != Exit::kErrorReport)
            what += ", expected a jump to " + std::to_string(ex.startAddress);
        else if (e == Exit::kReachedStart)
            what += ", expected a return to BASIC";
        if (e != Exit::kErrorReport) o.errorCode = 0;
        return finish(e, what + At(m));
    }

    if (ex.compareRegisters) {
        const std::string wrong = RegisterDifference(m.GetRegisters(), ex.registers);
        if (!wrong.empty()) return finish(e, what + ", but " + wrong + At(m));
    }
    const std::vector<uint8_t> space = m.AddressSpace();
    for (size_t i = 0; i < ex.blocks.size(); ++i) {
        const ExpectedBlock& b = ex.blocks[i];
        const bool inBank = b.bank >= 0;
        for (size_t k = 0; k < b.bytes.size(); ++k) {
            const size_t a = inBank ? (b.address + k) & 0x3FFF : (b.address + k) & 0xFFFF;
            if ((inBank ? m.Bank(b.bank)[a] : space[a]) != b.bytes[k]) {
                o.failedBlock = static_cast<int>(i);
                o.firstDifference = static_cast<int32_t>(a);
                if (inBank)
                    std::snprintf(text, sizeof text, "bank %d differs at offset $%04zX", b.bank, a);
                else
                    std::snprintf(text, sizeof text, "block %zu (%zu bytes at %u) differs at address %zu", i,
                                  b.bytes.size(), static_cast<unsigned>(b.address), a);
                return finish(e, text + At(m));
            }
        }
        ++o.blocksLoaded;
    }
    o.ok = true;
    return finish(e, what + At(m));
}

void ExpectationsFromProgram(const ZxProgram& p, uint16_t loaderUsr, LoaderExpectations& ex) {
    ex.blocks.clear();
    bool basic = false;
    for (const ZxBlock& b : p.Blocks) {
        if (b.Type == kEndOfTable) break;
        if (b.Selected && b.Type == '0') basic = true;
    }
    // The loader jumps where the loader builder points it: the USR, replaced
    // by the entry of a selected block that has one (the last such block
    // wins), except that 7997 is never replaced.
    int32_t start = loaderUsr;
    for (const ZxBlock& b : p.Blocks) {
        if (b.Type == kEndOfTable) break;
        if (!b.Selected) continue;
        if (start != 7997 && b.Entry != 0) start = b.Entry;
        if (!b.Data) continue;
        ExpectedBlock e;
        e.address = b.Type == '0' ? kProgAddress : b.Start;
        size_t length = b.Length;
        if (b.Type == '0' && b.ProgramLength > 0 && b.ProgramLength < b.Length) length = b.ProgramLength;
        // BASIC run after the load writes on the screen.
        if (basic && b.Type != '0' && b.Start >= 0x4000 && b.Start + length <= kScreenEnd) continue;
        e.bytes.assign(b.Data, b.Data + length);
        ex.blocks.push_back(std::move(e));
    }
    // A loaded BASIC program takes over: the machine goes where it goes.
    if (basic) start = loaderUsr == 7997 ? 7997 : p.Usr;
    ex.startAddress = start > 0 && start <= 0xFFFF ? start : -1;
}

void ExpectationsFromProgram(const ZxProgram& p, LoaderExpectations& ex) {
    ExpectationsFromProgram(p, static_cast<uint16_t>(p.Usr), ex);
}

}  // namespace vemo::check
