// The loader check: the BASIC loader at ROM speed, then its routine.
#include <cstdio>

#include "check/detail.h"
#include "zxfiles/zxfiles.h"

namespace vemo::check {

namespace {

// The machine stack while LOAD runs, below RAMTOP ($FF57) after start-up,
// and where LOAD "" puts the header it reads (any free place will do).
constexpr uint16_t kRomStack = 0xFF4E;
constexpr uint16_t kHeaderAt = 0xFE00;
// The machine stack when RANDOMIZE USR VAL "23781" enters the routine, as
// measured in Fuse with the OpenSE ROM after CLEAR VAL "24999": from RAMTOP
// down, the GO SUB end marker $3E, the error return that ERR_SP points at,
// STMT-RET ($1B76), the frames of the statement loop, SCANNING and the
// calculator, and STACK-BC ($2D2B) on top, where the routine's RET goes.
constexpr uint16_t kErrorReturn = 0x1301;
constexpr uint16_t kStatementFrames[] = {0x1B76, 0x1B52, 0x1C10, 0x1C85, 0x000A,
                                         0x003A, 0x10ED, 0x0000, 0x336C};

// The statements of the loader line: CLEAR VAL "n": RANDOMIZE USR VAL "m":
// REM. Returns false when the text is not that.
struct LoaderLine {
    uint32_t clear = 0;
    uint32_t usr = 0;
};

bool ParseQuotedNumber(const Machine& m, uint16_t& a, uint16_t end, uint32_t& value) {
    if (a >= end || m.Peek(a) != '"') return false;
    ++a;
    value = 0;
    int digits = 0;
    while (a < end && m.Peek(a) >= '0' && m.Peek(a) <= '9' && digits < 6) {
        value = value * 10 + static_cast<uint32_t>(m.Peek(a) - '0');
        ++a;
        ++digits;
    }
    if (digits == 0 || a >= end || m.Peek(a) != '"') return false;
    ++a;
    return true;
}

bool ParseLoaderLine(const Machine& m, uint16_t programLength, LoaderLine& line) {
    if (programLength < 8) return false;
    const uint16_t textLength = m.Peek16(kProgAddress + 2);
    uint16_t a = kProgAddress + 4;
    const uint32_t endLong = static_cast<uint32_t>(a) + textLength;
    if (endLong > static_cast<uint32_t>(kProgAddress) + programLength) return false;
    const uint16_t end = static_cast<uint16_t>(endLong);
    auto take = [&](uint8_t b) {
        if (a >= end || m.Peek(a) != b) return false;
        ++a;
        return true;
    };
    // CLEAR VAL "n" : RANDOMIZE USR VAL "m"
    return take(0xFD) && take(0xB0) && ParseQuotedNumber(m, a, end, line.clear) && take(':') && take(0xF9) &&
           take(0xC0) && take(0xB0) && ParseQuotedNumber(m, a, end, line.usr);
}

}  // namespace

Outcome CheckLoaderSignal(const Signal& signal, const LoaderExpectations& ex) {
    Outcome o;
    o.model = ex.model;
    Messages msgs;
    std::vector<uint8_t> rom;
    if (ReadRom(rom, msgs, ex.romPath) != 0) {
        o.message = msgs.ErrorText.substr(0, msgs.ErrorText.find('\r'));
        return o;
    }
    Machine m(ex.model, rom);
    StartUpState(m);
    m.AttachSignal(&signal);
    m.EnableFrameInterrupts(true);
    const uint64_t deadline = Deadline(signal, ex.tailSeconds);

    auto finish = [&](Exit e, std::string message) -> Outcome& { return Finish(o, m, e, std::move(message)); };
    auto at = [&]() {
        char text[48];
        std::snprintf(text, sizeof text, " at %.2f s", static_cast<double>(m.Now()) / kClockHz);
        return std::string(text);
    };

    // LOAD "": headers are read until one of a program loads; a failed
    // header or one of another type is passed over, as the ROM does.
    uint16_t programLength = 0, autostart = 0;
    for (;;) {
        const RomLoad h = LdBytes(m, 0x00, 17, kHeaderAt, kRomStack, deadline);
        if (h.result == RomLoad::kTimedOut)
            return finish(Exit::kTimedOut, "no BASIC loader header before the signal ended");
        if (h.result == RomLoad::kError) {
            o.errorCode = h.errorCode;
            return finish(Exit::kErrorReport, "loader header: " + ErrorName(h.errorCode) + at());
        }
        if (h.result == RomLoad::kLoaded && m.Peek(kHeaderAt) == 0) {
            programLength = m.Peek16(kHeaderAt + 11);
            autostart = m.Peek16(kHeaderAt + 13);
            break;
        }
    }
    o.failedBlock = 1;
    if (programLength > 0xFF00 - kProgAddress) return finish(Exit::kSetupFailed, "loader program too long");
    const RomLoad d = LdBytes(m, 0xFF, programLength, kProgAddress, kRomStack, deadline);
    if (d.result == RomLoad::kTimedOut)
        return finish(Exit::kTimedOut, "no BASIC loader program before the signal ended");
    if (d.result != RomLoad::kLoaded) {
        // LOAD reports a bad program block as error R.
        o.errorCode = d.result == RomLoad::kError ? d.errorCode : 0x1A;
        return finish(Exit::kErrorReport, "loader program: " + ErrorName(o.errorCode) + at());
    }
    o.ldBytesReturn = d.at;
    if (autostart >= 10000) return finish(Exit::kSetupFailed, "the loader program does not run by itself");
    LoaderLine line;
    if (!ParseLoaderLine(m, programLength, line))
        return finish(Exit::kSetupFailed,
                      "the loader program is not CLEAR VAL \"n\": RANDOMIZE USR VAL \"m\"");

    // What LOAD leaves behind: the variables area ($80), an empty edit line.
    const uint16_t vars = static_cast<uint16_t>(kProgAddress + programLength);
    m.Poke(vars, 0x80);
    m.Poke(static_cast<uint16_t>(vars + 1), 0x0D);
    m.Poke(static_cast<uint16_t>(vars + 2), 0x80);
    m.Poke16(23627, vars);                             // VARS
    m.Poke16(23641, static_cast<uint16_t>(vars + 1));  // E_LINE
    m.Poke16(23643, static_cast<uint16_t>(vars + 1));  // K_CUR
    m.Poke16(23649, static_cast<uint16_t>(vars + 3));  // WORKSP
    m.Poke16(23651, static_cast<uint16_t>(vars + 3));  // STKBOT
    m.Poke16(23653, static_cast<uint16_t>(vars + 3));  // STKEND
    const uint32_t stkend = vars + 3u;
    // CLEAR refuses a RAMTOP that leaves no room above the work space.
    if (line.clear <= stkend + 50 || line.clear > 0xFFFF) {
        o.errorCode = 0x15;
        return finish(Exit::kErrorReport, "CLEAR " + std::to_string(line.clear) + ": M RAMTOP no good");
    }
    if (line.usr > 0xFFFF) return finish(Exit::kSetupFailed, "USR address out of range");
    o.failedBlock = -1;

    // CLEAR n: RAMTOP = n, the GO SUB end marker $3E at n, the machine stack
    // below it with the error return that ERR_SP points at; the screen cleared.
    const uint16_t ramtop = static_cast<uint16_t>(line.clear);
    m.Poke16(23730, ramtop);
    m.Poke(ramtop, 0x3E);
    m.SetReg(regSP, static_cast<uint16_t>(ramtop - 1));
    m.Push(kErrorReturn);
    m.Poke16(23613, m.Reg(regSP));  // ERR_SP
    for (uint16_t a = 0x4000; a < 0x5800; ++a) m.Poke(a, 0);
    for (uint16_t a = 0x5800; a < 0x5B00; ++a) m.Poke(a, 0x38);
    // RANDOMIZE USR: the interpreter's frames, then USR's own: it pushes
    // STACK-BC and enters the routine by RET with BC = the address.
    for (uint16_t w : kStatementFrames) m.Push(w);
    m.Push(kUsrReturn);
    m.SetReg(regPC, static_cast<uint16_t>(line.usr));
    m.SetReg(regBC, static_cast<uint16_t>(line.usr));
    m.SetReg(regHL, kUsrReturn);
    m.SetReg(regIY, 23610);
    m.SetReg(regIM, 1);
    m.SetReg(regIFF1, 1);
    m.SetReg(regIFF2, 1);
    m.SetNow(d.at + ex.basicDelay);
    o.routineEntry = m.Now();

    std::vector<uint16_t> stops{0x0008, kUsrReturn};
    if (ex.startAddress >= 0) stops.push_back(static_cast<uint16_t>(ex.startAddress));
    stops.insert(stops.end(), ex.extraStops.begin(), ex.extraStops.end());
    const StopReason why = m.Run(stops, deadline);
    const uint16_t pc = m.Reg(regPC);
    Exit e;
    std::string what;
    char text[96];
    if (why == StopReason::kTimeLimit) {
        e = Exit::kTimedOut;
        std::snprintf(text, sizeof text, "no exit before the signal ended (PC $%04X)", pc);
        what = text;
    } else if (ex.startAddress >= 0 && pc == static_cast<uint16_t>(ex.startAddress)) {
        e = Exit::kReachedStart;
        what = "reached the start address " + std::to_string(pc);
    } else if (pc == 0x0008) {
        e = Exit::kErrorReport;
        o.errorCode = m.Peek(m.Peek16(m.Reg(regSP)));
        what = ErrorName(o.errorCode);
    } else if (pc == kUsrReturn) {
        e = Exit::kReturnedToBasic;
        what = "returned to BASIC";
    } else {
        e = Exit::kReachedStart;
        what = "reached " + std::to_string(pc);
    }
    const Exit wanted = ex.startAddress >= 0 ? Exit::kReachedStart : Exit::kReturnedToBasic;
    if (e != wanted) {
        if (wanted == Exit::kReachedStart)
            what += ", expected a jump to " + std::to_string(ex.startAddress);
        else if (e == Exit::kReachedStart)
            what += ", expected a return to BASIC";
        return finish(e, what + at());
    }

    const std::vector<uint8_t> space = m.AddressSpace();
    for (size_t i = 0; i < ex.blocks.size(); ++i) {
        const ExpectedBlock& b = ex.blocks[i];
        for (size_t k = 0; k < b.bytes.size(); ++k) {
            const size_t a = (b.address + k) & 0xFFFF;
            if (space[a] != b.bytes[k]) {
                o.failedBlock = static_cast<int>(i);
                o.firstDifference = static_cast<int32_t>(a);
                std::snprintf(text, sizeof text, "block %zu (%zu bytes at %u) differs at address %zu", i,
                              b.bytes.size(), static_cast<unsigned>(b.address), a);
                return finish(e, text + at());
            }
        }
        ++o.blocksLoaded;
    }
    o.ok = true;
    return finish(e, what + at());
}

void ExpectationsFromProgram(const ZxProgram& p, LoaderExpectations& ex) {
    ex.blocks.clear();
    // The loader jumps where the loader builder points it: the program's USR,
    // replaced by the entry of a selected block that has one (the last such
    // block wins), except that 7997 is never replaced.
    int32_t start = p.Usr;
    for (const ZxBlock& b : p.Blocks) {
        if (b.Type == kEndOfTable) break;
        if (!b.Selected) continue;
        if (start != 7997 && b.Entry != 0) start = b.Entry;
        if (!b.Data) continue;
        ExpectedBlock e;
        e.address = b.Type == '0' ? kProgAddress : b.Start;
        e.bytes.assign(b.Data, b.Data + b.Length);
        ex.blocks.push_back(std::move(e));
    }
    ex.startAddress = start > 0 && start <= 0xFFFF ? start : -1;
}

}  // namespace vemo::check
