// The texts of the main window's "File Info" panel, shared by the desktop
// program and vemo-cli info.
#include <cstdio>

#include "zxfiles/zxfiles.h"

namespace vemo {

// Type '0' gets the BASIC layout with auto-start line and vars; every other type shows start and
// length. snprintf cuts anything past 95 characters.
std::string BlockLine(const ZxBlock& block) {
    char line[96];
    if (block.Type == '0') {
        // "long" is shown 60 less than the header's length.
        std::snprintf(line, sizeof line, "%c -Basic auto: %u long: %d vars: %u", static_cast<char>(block.Type),
                      unsigned{block.AutoStart}, static_cast<int>(block.Length) - 60,
                      unsigned{block.ProgramLength});
    } else {
        std::snprintf(line, sizeof line, "%c -Bytes dir: %u long: %u", static_cast<char>(block.Type),
                      unsigned{block.Start}, unsigned{block.Length});
    }
    return line;
}

// Counts leading blocks up to the first whose Type has bit 7 set, capped by kLoaderBlockLimit and
// the table size.
int ListedBlockCount(const ZxProgram& program) {
    int n = 0;
    while (n < kLoaderBlockLimit && n < static_cast<int>(program.Blocks.size()) &&
           (program.Blocks[n].Type & 0x80) == 0)
        ++n;
    return n;
}

SnapshotLabels SnapshotPanel(const ZxProgram& program) {
    const auto& r = program.SnapshotRegisters;
    char pc[16], sp[16], port[24];
    // Registers are stored low byte first: r[27]=00h, r[28]=80h gives "PC: $8000".
    std::snprintf(pc, sizeof pc, "PC: $%04X", unsigned(r[27] | r[28] << 8));
    std::snprintf(sp, sizeof sp, "SP: $%04X", unsigned(r[24] | r[25] << 8));
    std::snprintf(port, sizeof port, "out ($7FFD): $%02X", unsigned{program.Port7FFD});
    // Any SnapshotKind other than 1 is labelled 128k.
    return {program.SnapshotKind == 1 ? "Snapshot 48k" : "Snapshot 128k", pc, sp, port};
}

std::string MemoText(const Messages& msgs) {
    // An error hides any warning, and "0k" shows only when neither is set.
    if (!msgs.ErrorText.empty()) return msgs.ErrorText;
    if (!msgs.WarningText.empty()) return msgs.WarningText;
    return "0k";
}

}  // namespace vemo
