// The blocks of a TAP or TZX file as the ROM would read them, to compare a
// Normal conversion's signal against. Every access goes through ByteView.
#include <cstdio>

#include "check/check.h"
#include "tzx.h"

namespace vemo::check {

bool TapeBlock::ChecksumGood() const {
    uint8_t x = flag;
    for (uint8_t b : payload) x ^= b;
    return x == checksum;
}

namespace {

int Fail(Messages& msgs, const char* what, size_t offset, int code) {
    char text[120];
    std::snprintf(text, sizeof text, "%s at offset %zu\r\n", what, offset);
    msgs.Error(text);
    return code;
}

// A ROM block of length bytes (flag, payload, checksum) at data.
int TakeBlock(std::vector<TapeBlock>& blocks, Messages& msgs, ByteView v, size_t data, size_t length) {
    if (length < 2) return Fail(msgs, "block without flag and checksum", data, -5);
    TapeBlock b;
    b.flag = v.U8(data);
    b.payload.assign(v.At(data + 1), v.At(data + 1) + (length - 2));
    b.checksum = v.U8(data + length - 1);
    blocks.push_back(std::move(b));
    return 0;
}

int ReadTap(std::vector<TapeBlock>& blocks, Messages& msgs, ByteView v) {
    size_t off = 0;
    while (off < v.Size()) {
        if (!v.Has(off, 2)) return Fail(msgs, "TAP ends inside a block length", off, -5);
        const size_t length = v.U16(off);
        if (!v.Has(off + 2, length)) return Fail(msgs, "TAP block runs past the end of the file", off, -5);
        if (int r = TakeBlock(blocks, msgs, v, off + 2, length); r != 0) return r;
        off += 2 + length;
    }
    return 0;
}

int ReadTzx(std::vector<TapeBlock>& blocks, Messages& msgs, ByteView v) {
    if (!v.Has(0, kTzxHeaderSize) || v.U8(7) != 0x1A) return Fail(msgs, "not a TZX file", 0, -5);
    size_t off = kTzxHeaderSize;
    while (off < v.Size()) {
        const uint8_t id = v.U8(off);
        switch (id) {
            case 0x10: case 0x11:                          // data the ROM reads
            case 0x20: case 0x21: case 0x22: case 0x2A:    // blocks that only pause or describe
            case 0x2B: case 0x30: case 0x31: case 0x32: case 0x33: case 0x35: case 0x5A:
                break;
            default: {
                // Pure tone, pulses, pure data, direct recording, generalized
                // data, loops, jumps, calls: a custom loader's signal or a
                // block order the ROM alone cannot follow.
                char text[120];
                std::snprintf(text, sizeof text, "TZX block 0x%02X cannot be read by the ROM alone", id);
                return Fail(msgs, text, off, -6);
            }
        }
        const uint64_t size = TzxBlockSize(v, off);
        if (!v.Has(off, size)) return Fail(msgs, "TZX block runs past the end of the file", off, -5);
        if (id == 0x10) {
            if (int r = TakeBlock(blocks, msgs, v, off + 5, v.U16(off + 3)); r != 0) return r;
        } else if (id == 0x11) {
            if (int r = TakeBlock(blocks, msgs, v, off + 19, v.U24(off + 16)); r != 0) return r;
        }
        off += static_cast<size_t>(size);
    }
    return 0;
}

}  // namespace

int ReadTapeBlocks(std::vector<TapeBlock>& blocks, Messages& msgs, ByteView bytes, const std::string& name) {
    blocks.clear();
    const char last = name.empty() ? '\0' : name.back();
    // The same rule as Normal conversion: a name ending in 'p' is a TAP.
    if (last == 'p' || last == 'P') return ReadTap(blocks, msgs, bytes);
    return ReadTzx(blocks, msgs, bytes);
}

}  // namespace vemo::check
