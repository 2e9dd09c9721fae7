// TZX reader: Standard Speed Data blocks (ID 10h) carry the program into the
// model with the TAP reader's pairing; every other block of the format is
// stepped over by its length. Blocks that hold data the model cannot carry
// (turbo, pure data, CSW, generalized data) leave a warning.
#include <cstdint>

#include "zxfiles/readers.h"

namespace vemo::zxfiles {
namespace {

constexpr size_t kTzxHeader = 10;  // "ZXTape!" 1Ah major minor: not checked

struct Step {
    uint64_t size = 0;     // bytes from the ID byte to the next block
    bool known = true;
    bool nonStandard = false;
};

// Sizes as the TZX format lays the blocks out. Every size covers the length
// field it is computed from, so one bounds check of the whole block suffices.
Step StepOf(ByteView f, size_t o) {
    switch (f.U8(o)) {
        case 0x10: return {5u + f.U16(o + 3)};
        case 0x11: return {19u + uint64_t{f.U24(o + 16)}, true, true};
        case 0x12: return {5};
        case 0x13: return {2u + 2u * f.U8(o + 1)};
        case 0x14: return {11u + uint64_t{f.U24(o + 8)}, true, true};
        case 0x15: return {9u + uint64_t{f.U24(o + 6)}};
        case 0x18: return {5u + uint64_t{f.U32(o + 1)}, true, true};
        case 0x19: return {5u + uint64_t{f.U32(o + 1)}, true, true};
        case 0x20: return {3};
        case 0x21: return {2u + f.U8(o + 1)};
        case 0x22: return {1};
        case 0x24: return {3};
        case 0x25: return {1};
        case 0x26: return {3u + 2u * uint64_t{f.U16(o + 1)}};
        case 0x27: return {1};
        case 0x28: return {3u + f.U16(o + 1)};
        case 0x2A: return {5};
        case 0x2B: return {6};
        case 0x30: return {2u + f.U8(o + 1)};
        case 0x31: return {3u + f.U8(o + 2)};
        case 0x32: return {3u + f.U16(o + 1)};
        case 0x33: return {2u + 3u * f.U8(o + 1)};
        case 0x34: return {9};
        case 0x35: return {21u + uint64_t{f.U32(o + 17)}};
        case 0x40: return {5u + uint64_t{f.U24(o + 2)}};
        case 0x5A: return {10};
        default: return {0, false};  // 16h, 17h, 23h and every unknown ID
    }
}

}  // namespace

int ReadTzx(ZxProgram& program, Messages& msgs) {
    const ByteView file(program.FileBuffer.data(), program.FileBuffer.size());
    TapePairing table(program, msgs, kBasicStart);
    int result = 0;
    size_t off = kTzxHeader;
    while (off < file.Size()) {
        const Step step = StepOf(file, off);
        bool bad = !step.known || !file.Has(off, step.size);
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
            msgs.Error("error in .tzx file format\r\n");
            result = -5;
            break;
        }
        if (step.nonStandard) msgs.Warning("non standard block in tzx\r\n");
        off += static_cast<size_t>(step.size);
    }
    table.Finish();
    return result;
}

}  // namespace vemo::zxfiles
