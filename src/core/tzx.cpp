#include "tzx.h"

namespace vemo {

uint64_t TzxBlockSize(const ByteView& f, size_t o) {
    switch (f.U8(o)) {
        case 0x10: return 5u + f.U16(o + 3);                    // standard speed data
        case 0x11: return 19u + uint64_t{f.U24(o + 16)};        // turbo speed data
        case 0x12: return 5;                                    // pure tone
        case 0x13: return 2u + 2u * f.U8(o + 1);                // pulse sequence
        case 0x14: return 11u + uint64_t{f.U24(o + 8)};         // pure data
        case 0x15: return 9u + uint64_t{f.U24(o + 6)};          // direct recording
        case 0x18: return 5u + uint64_t{f.U32(o + 1)};          // CSW recording
        case 0x19: return 5u + uint64_t{f.U32(o + 1)};          // generalized data
        case 0x20: return 3;                                    // pause or stop the tape
        case 0x21: return 2u + f.U8(o + 1);                     // group start
        case 0x22: return 1;                                    // group end
        case 0x24: return 3;                                    // loop start
        case 0x25: return 1;                                    // loop end
        case 0x26: return 3u + 2u * uint64_t{f.U16(o + 1)};     // call sequence
        case 0x27: return 1;                                    // return from sequence
        case 0x28: return 3u + f.U16(o + 1);                    // select block
        case 0x2A: return 5;                                    // stop the tape if in 48K mode
        case 0x2B: return 6;                                    // set signal level
        case 0x30: return 2u + f.U8(o + 1);                     // text description
        case 0x31: return 3u + f.U8(o + 2);                     // message
        case 0x32: return 3u + f.U16(o + 1);                    // archive info
        case 0x33: return 2u + 3u * f.U8(o + 1);                // hardware type
        case 0x34: return 9;                                    // emulation info
        case 0x35: return 21u + uint64_t{f.U32(o + 17)};        // custom info
        case 0x40: return 5u + uint64_t{f.U24(o + 2)};          // snapshot
        case 0x5A: return 10;                                   // glue
        default: return 0;
    }
}

}  // namespace vemo
