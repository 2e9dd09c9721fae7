// Snapshots converted to fast tapes and loaded by the emulated Spectrum: the
// machine at the snapshot's PC must be the snapshot.
#include <gtest/gtest.h>

#include "loadutil.h"
#include "snapshot_util.h"

namespace vemo::test {
namespace {

SnapState Patterned(bool is128, unsigned seed) {
    SnapState s;
    s.is128 = is128;
    for (size_t i = 0; i < s.banks.size(); ++i)
        s.banks[i] = static_cast<uint8_t>((i * 7 + (i >> 9) * 3 + seed * 11) & 0xFF);
    check::Registers& r = s.regs;
    r.AF = 0x1122; r.BC = 0x3344; r.DE = 0x5566; r.HL = 0x7788;
    r.AF_ = 0x99AA; r.BC_ = 0xBBCC; r.DE_ = 0xDDEE; r.HL_ = 0x1223;
    r.IX = 0x3456; r.IY = 0x4567; r.I = 0x3F; r.R = 0xDA;
    r.SP = 0x8F00; r.PC = 0x9123; r.IM = 1; r.IFF1 = r.IFF2 = 1;
    s.border = 3;
    return s;
}

TEST(SnapshotLoad, Smoke48) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    SnapState s = Patterned(false, 1);
    const std::vector<uint8_t> file = WriteSnapState(s, ".z80");
    const SnapState want = SnapStateOf(file, "x.z80");
    SnapConversion c;
    ConvertSnapshotFile(c, file, "x.z80", SnapSettings(2, 12));
    check::LoaderExpectations ex;
    ex.startAddress = want.regs.PC;
    const check::Outcome o = check::CheckLoaderSignal(SignalOf(c.wav, 1), ex);
    EXPECT_TRUE(o.ok) << check::Summary(o);
    EXPECT_EQ(Differences(o, want, c.plan), "");
}

TEST(SnapshotLoad, Smoke128) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    SnapState s = Patterned(true, 2);
    s.port7ffd = 0x13;
    const std::vector<uint8_t> file = WriteSnapState(s, ".z80");
    const SnapState want = SnapStateOf(file, "x.z80");
    SnapConversion c;
    ConvertSnapshotFile(c, file, "x.z80", SnapSettings(2, 12));
    check::LoaderExpectations ex;
    ex.startAddress = want.regs.PC;
    ex.model = check::Model::k128;
    const check::Outcome o = check::CheckLoaderSignal(SignalOf(c.wav, 1), ex);
    EXPECT_TRUE(o.ok) << check::Summary(o);
    EXPECT_EQ(Differences(o, want, c.plan), "");
}

}  // namespace
}  // namespace vemo::test
