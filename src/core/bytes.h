// ByteView: the one bounds-checked way the readers and walkers look into a
// file buffer. Every access names its offset; nothing past the end is read.
//
//   vemo::ByteView v(buf.data(), buf.size());
//   if (!v.Has(off, 5)) return FormatError();
//   uint16_t len = v.U16(off + 3);
#pragma once

#include <cstddef>
#include <cstdint>

namespace vemo {

class ByteView {
public:
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    // True when [offset, offset + length) lies inside the buffer.
    bool Has(size_t offset, size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    // Accessors return 0 for bytes outside the buffer; callers check Has() first
    // where a short read matters.
    uint8_t U8(size_t o) const { return o < size_ ? data_[o] : 0; }
    uint16_t U16(size_t o) const { return static_cast<uint16_t>(U8(o) | U8(o + 1) << 8); }
    uint32_t U24(size_t o) const { return U16(o) | static_cast<uint32_t>(U8(o + 2)) << 16; }
    uint32_t U32(size_t o) const { return U16(o) | static_cast<uint32_t>(U16(o + 2)) << 16; }
    const uint8_t* At(size_t o) const { return data_ + (o < size_ ? o : size_); }

private:
    const uint8_t* data_;
    size_t size_;
};

// Little-endian stores into a buffer the caller owns (file headers, patched code).
inline void StoreLE16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
    StoreLE16(p, v);
    StoreLE16(p + 2, v >> 16);
}

}  // namespace vemo
