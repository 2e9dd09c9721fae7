// Snapshots converted to fast tapes and loaded by the emulated Spectrum: at
// the snapshot's PC the machine must be the snapshot, as libspectrum reads
// the file: every register, the interrupt mode and state, the border, the
// paging and every byte of RAM but the screen bytes the restore engine took.
// A few kinds here; every file with every built template in slow_snapshot.
#include <gtest/gtest.h>

#include "loadutil.h"
#include "snapshot_files.h"

namespace vemo::test {
namespace {

TEST(SnapshotLoad, EachKindEndsOnTheSnapshotsState) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    // A 48K SNA (PC on its stack), a 128K Z80 with an empty page, the second
    // screen shown with interrupts on: the default technique at its speed.
    const Technique& t = TechniqueOf(Method::Fsk);
    for (const char* name : {"sna48.sna", "v3_128k.z80", "shadow-ei-bank2.z80"}) {
        const std::string what = std::string(name) + " " + t.listName;
        const std::vector<uint8_t> file = SnapshotFile(name);
        const SnapLoad l = LoadSnapshot(file, name, SnapSettings(static_cast<int>(t.method), t.defaultCode));
        EXPECT_TRUE(l.outcome.ok) << what << ": " << check::Summary(l.outcome);
        EXPECT_EQ(l.differences, "") << what;
    }
}

// A CLEAR the loader line cannot run is moved below the routine's copy: the
// line then runs CLEAR and RANDOMIZE USR VAL with room to spare (a CLEAR just
// above the line stopped it with "4 Out of memory").
TEST(SnapshotLoad, ALowClearStillLoads) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    LoaderRequest edits;
    edits.LoaderClear = 23800;
    const SnapLoad l = LoadSnapshot(SnapshotFile("sna48.sna"), "sna48.sna", SnapSettings(2, 12), &edits);
    EXPECT_TRUE(l.outcome.ok) << check::Summary(l.outcome);
    EXPECT_EQ(l.differences, "");
}

}  // namespace
}  // namespace vemo::test
