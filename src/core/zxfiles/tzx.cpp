// TZX reader: Standard Speed Data blocks (ID 10h) carry the program into the
// model with the TAP reader's pairing; every other block of the format is
// stepped over by its length. Blocks that hold data the model cannot carry
// (turbo, pure data, CSW, generalized data) leave a warning.
#include <cstdint>
#include <cstring>

#include "tzx.h"
#include "zxfiles/readers.h"

namespace vemo::zxfiles {
namespace {

struct Step {
    uint64_t size = 0;     // bytes from the ID byte to the next block; 0 for an unknown ID
    bool nonStandard = false;
};

// Blocks that hold data the model cannot carry: turbo, pure data, CSW, generalized data.
Step StepOf(ByteView f, size_t o) {
    const uint8_t id = f.U8(o);
    return {TzxBlockSize(f, o), id == 0x11 || id == 0x14 || id == 0x18 || id == 0x19};
}

}  // namespace

int ReadTzx(ZxProgram& program, Messages& msgs) {
    const ByteView file(program.FileBuffer.data(), program.FileBuffer.size());
    TapePairing table(program, msgs, kBasicStart);
    // Without its signature the file is no TZX (an empty one, or another
    // format renamed), and whatever follows would be read as blocks.
    if (!file.Has(0, 8) || std::memcmp(file.At(0), "ZXTape!\x1A", 8) != 0) {
        msgs.Error("error in .tzx file format: no ZXTape! signature");
        table.Finish();
        return Code(Result::BadFormat);
    }
    int result = 0;
    size_t off = kTzxHeaderSize;
    while (off < file.Size()) {
        const Step step = StepOf(file, off);
        bool bad = step.size == 0 || !file.Has(off, step.size);
        if (!bad && file.U8(off) == 0x10 && step.size > 5) {
            // Tape block from offset 5: flag, then a header or the data.
            const size_t d = step.size - 5;
            const uint8_t flag = file.U8(off + 5);
            if ((flag == 0x00 && d < 18) || (flag == 0xFF && d < 2)) {
                bad = true;  // too short for its 17 header bytes, or for flag and checksum
            } else if ((flag == 0x00 || flag == 0xFF) && table.Full()) {
                break;  // the table holds 31 blocks
            } else if (flag == 0x00) {
                table.Header(file, off + 6);
            } else if (flag == 0xFF) {
                bad = !table.Data(file, off + 6, static_cast<uint16_t>(d - 2));
            }
            // Any other flag: stepped over without a word.
        }
        if (bad) {
            msgs.Error("error in .tzx file format");
            result = Code(Result::BadFormat);
            break;
        }
        if (step.nonStandard) msgs.Warning("non standard block in tzx");
        off += static_cast<size_t>(step.size);
    }
    table.Finish();
    return result;
}

}  // namespace vemo::zxfiles
