// The block layout of the TZX tape format, shared by everything that walks a
// TZX file: the reader into the program model, Normal conversion, and the
// load check's tape reading.
//
//   vemo::ByteView v(buf.data(), buf.size());
//   for (size_t o = vemo::kTzxHeaderSize; o < v.Size();) {
//       const uint64_t size = vemo::TzxBlockSize(v, o);
//       if (size == 0 || !v.Has(o, size)) break;   // unknown id, or cut short
//       ...
//       o += size;
//   }
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes.h"

namespace vemo {

// "ZXTape!", 1Ah, major and minor version.
constexpr size_t kTzxHeaderSize = 10;

// Bytes from the id byte at offset o to the next block, as the format lays the
// block out; 0 for an id outside the format (16h, 17h, 23h and every unknown
// one). Every size covers the length field it is computed from (a field cut
// off by the end of the file reads as zero), so checking that the whole block
// lies inside the buffer also checks its fixed part. 64-bit: a 32-bit length
// plus the fixed part cannot wrap.
uint64_t TzxBlockSize(const ByteView& v, size_t o);

}  // namespace vemo
