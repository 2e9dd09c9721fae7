// A prepared loader routine run straight on the emulated 48K (contention on),
// fed the encoder's signal for one block: no BASIC, no loader line, so a
// tuning window can be swept over many values and signal phases in seconds.
// The whole-machine proof is the load matrix; this measures margins.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "check/check.h"
#include "check/machine.h"
#include "load_matrix.h"
#include "loadutil.h"
#include "zxcode/routines.h"
#include "zxcode/snapshot.h"

namespace vemo::test {

// The signal of one data block (leader, sync, units, end mark) as the
// Spectrum's EAR sees it.
inline check::Signal BlockSignal(const LoadCase& c, const std::vector<uint8_t>& data, uint16_t at) {
    ConversionSettings s = CaseSettings(c);
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    EXPECT_EQ(sink.Open(OutputTarget::Memory(wav)), 0);
    BlockEncoding enc = EncodingFor(s);
    EXPECT_EQ(EncodeDataBlock(sink, enc, data.data(), at, static_cast<uint16_t>(data.size())), 0);
    EXPECT_EQ(sink.Close(), 0);
    check::Signal sig;
    Messages msgs;
    check::SignalFormat f;
    f.polarity = c.polarity;
    EXPECT_EQ(check::ReadSignal(sig, msgs, ByteView(wav.data(), wav.size()), f), 0) << msgs.ErrorText;
    return sig;
}

struct DirectRun {
    bool returned = false;  // the routine came back through its exit
    bool intact = false;    // every byte of the block in place
    bool zero = false;      // Z flag at the exit
    uint8_t portFeOr = 0, portFeAnd = 0xFF;  // what the routine wrote to port $FE
    uint64_t soundChipReads = 0;             // its reads of $FE a 128K's sound chip answers too
    uint64_t sharedReads = 0;                // its reads of the ULA with a low byte other than $FE
};

// Runs the routine (its exit made a RET) entered with HL = at - 1; the signal
// starts `phase` T-states after the routine does. `lowered`: the routine is
// relocated and run $4000 below its place, as a 128K snapshot's loader runs
// it (its own place then holds zeros). `held`: a key held down all along.
inline DirectRun RunDirect(RoutineBuffer routine, const check::Signal& sig, const std::vector<uint8_t>& data,
                           uint16_t at, uint64_t phase, bool lowered = false, const check::Key* held = nullptr) {
    static const std::vector<uint8_t> rom = ReadFile(check::kDefaultRom);
    const TemplateImage& t = routine.Image();
    const uint16_t shift = lowered ? 0x4000 : 0;
    if (lowered) RelocateRoutine(&routine.RoutineByte(0), t);
    routine.RoutineByte(routine.ExitPos) = 0xC9;
    check::Machine m(check::Model::k48, rom);
    m.Load(static_cast<uint16_t>(t.runAddress - shift), routine.Code() + kStubSize,
           static_cast<size_t>(routine.RoutineLength - kStubSize));
    constexpr uint16_t kReturn = 0xF100;
    m.SetReg(regHL, static_cast<uint16_t>(at - 1));
    m.Call(static_cast<uint16_t>(t.entry - shift), 0xF000, kReturn);
    m.AttachSignal(&sig, m.Now() + phase);
    if (held) m.PressKey(*held);
    DirectRun r;
    r.returned = m.Run({kReturn}, m.Now() + phase + sig.end + 2 * check::kClockHz) ==
                 check::StopReason::kStopAddress;
    r.intact = r.returned;
    for (size_t i = 0; i < data.size() && r.intact; ++i)
        r.intact = m.Peek(static_cast<uint16_t>(at + i)) == data[i];
    r.zero = (m.Reg(regAF) & 0x40) != 0;
    r.portFeOr = m.PortFeOr();
    r.portFeAnd = m.PortFeAnd();
    r.soundChipReads = m.SoundChipEarReads();
    r.sharedReads = m.SharedEarReads();
    return r;
}

// Loads at every one of `phases` signal phases spread over a frame. A case
// with polarity -1 is written direct and seen inverted by the EAR.
inline bool LoadsAtEveryPhase(const RoutineBuffer& routine, const LoadCase& c, int phases = 6, bool lowered = false) {
    const std::vector<uint8_t> data = Pattern(300, static_cast<unsigned>(c.code));
    const uint16_t at = 32768;
    LoadCase direct = c;
    direct.polarity = 1;
    check::Signal sig = BlockSignal(direct, data, at);
    if (c.polarity < 0) sig.initialLevel = !sig.initialLevel;
    for (int k = 0; k < phases; ++k)
        if (!RunDirect(routine, sig, data, at, static_cast<uint64_t>(k) * 11651, lowered).intact) return false;
    return true;
}

}  // namespace vemo::test
