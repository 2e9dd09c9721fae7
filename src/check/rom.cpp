// The ROM's side of a load: the ROM image, the system variables a 48K has
// after start-up, and a call of LD-BYTES as the ROM's LOAD makes it.
#include <cstdio>
#include <cstring>

#include "check/detail.h"
#include "readfile.h"
#include "zxcode/loader.h"

namespace vemo::check {

int ReadRom(std::vector<uint8_t>& rom, Messages& msgs, const std::string& path) {
    const std::string p = path.empty() ? kDefaultRom : path;
    std::string why;
    const int r = ReadWholeFile(p, 16384, rom, &why);
    if (r != 0 && r != -9) {
        msgs.Error("cannot read the ROM " + why + "\r\n");
        return -1;
    }
    if (r == -9 || rom.size() != 16384) {
        rom.clear();
        msgs.Error("cannot read a 16384-byte ROM from " + p + "\r\n");
        return -1;
    }
    return 0;
}

void StartUpState(Machine& m) {
    // The system variables of a 48K after start-up: the table the loader
    // builder puts into a one-block image.
    m.Load(23552, vemo::kDefaultSystemVariables.data(), vemo::kDefaultSystemVariables.size());
    // The screen as CLS leaves it: paper white, ink black (ATTR_P $38).
    for (uint16_t a = 0x5800; a < 0x5B00; ++a) m.Poke(a, 0x38);
    m.SetReg(regIY, 23610);
    m.SetReg(regIM, 1);
    m.SetReg(regI, 0x3F);
}

RomLoad LdBytes(Machine& m, uint8_t flag, uint16_t length, uint16_t address, uint16_t sp, uint64_t deadline) {
    // As LOAD calls it: A = flag, carry set (load, not verify), DE = length,
    // IX = where the bytes go.
    m.SetReg(regAF, static_cast<uint16_t>(flag << 8 | 0x01));
    m.SetReg(regDE, length);
    m.SetReg(regIX, address);
    m.Call(kLdBytes, sp, kLdBytesSentinel);
    RomLoad r;
    const StopReason why = m.Run({kLdBytesSentinel, 0x0008}, deadline);
    r.at = m.Now();
    if (why == StopReason::kTimeLimit) {
        r.result = RomLoad::kTimedOut;
    } else if (m.Reg(regPC) == 0x0008) {
        r.result = RomLoad::kError;
        r.errorCode = m.Peek(m.Peek16(m.Reg(regSP)));
    } else {
        r.result = (m.Reg(regAF) & 0x01) ? RomLoad::kLoaded : RomLoad::kFailed;
    }
    return r;
}

}  // namespace vemo::check
