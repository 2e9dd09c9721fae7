// Z80 reader. Version 1 (PC at offset 6 not zero) is a 48K snapshot whose RAM
// follows the 30-byte header, run-length coded when bit 5 of byte 12 is set.
// Versions 2 and 3 carry PC, the hardware mode and port 7FFDh in an
// additional header, then memory blocks of 16 KB pages (page n is RAM bank
// n - 3 on a 128K machine; on a 48K one page 8 is 4000h, 4 is 8000h and 5 is
// C000h).
#include <algorithm>
#include <cstring>

#include "zxfiles/readers.h"

namespace vemo::zxfiles {
namespace {

constexpr size_t kV1Ram = 30;
constexpr size_t kV1RamSize = 49152;
// A page of one repeated byte codes as 65 runs of four bytes: a page that was
// never written (all zeros) then needs no loading at all.
constexpr uint16_t kEmptyPageLength = 260;

// Byte 12: bit 0 R's bit 7, bits 1-3 the border, bit 5 version 1 memory
// compressed. The format says 255 is to be read as 1 (old files).
uint8_t Flags12(ByteView h) { return h.U8(12) == 0xFF ? 1 : h.U8(12); }

void ReadRegisters(ByteView h, std::array<uint8_t, kSnapshotRegistersSize>& r) {
    auto word = [&](int to, size_t from) {
        r[to] = h.U8(from);
        r[to + 1] = h.U8(from + 1);
    };
    word(0, 19);   // HL'
    word(2, 17);   // DE'
    word(4, 15);   // BC'
    r[6] = h.U8(22);  // F'
    r[7] = h.U8(21);  // A'
    word(8, 23);   // IY
    word(10, 25);  // IX
    word(12, 4);   // HL
    word(14, 13);  // DE
    const uint8_t flags = Flags12(h);
    r[16] = ModeByte(h.U8(29) & 3);
    r[17] = static_cast<uint8_t>((h.U8(27) ? 0x80 : 0) | ((flags >> 1) & 7));  // IFF1, border
    // R: bits 0-6 at offset 11, bit 7 in bit 0 of the flags byte. Restoring
    // R without it would change what LD A,R gives the program.
    r[18] = static_cast<uint8_t>((h.U8(11) & 0x7F) | (flags & 1) << 7);
    r[19] = h.U8(10);  // I
    word(20, 2);   // BC
    r[22] = h.U8(1);  // F
    r[23] = h.U8(0);  // A
    word(24, 8);   // SP
    r[26] = 0xC3;  // JP PC
}

bool AllZero(const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

int ReadVersion1(ZxProgram& program, ByteView file) {
    program.SnapshotKind = 1;
    program.Port7FFD = 0;
    uint8_t* image = program.MemoryImage();
    const size_t available = file.Size() > kV1Ram ? file.Size() - kV1Ram : 0;
    if (Flags12(file) & 0x20) {
        // The end marker 00 ED ED 00 needs no rule: its 00 is copied (past
        // the 48 KB it is dropped) and the rest is a run of zero length.
        ExpandRle(image, kV1RamSize, file, kV1Ram, available);
    } else if (available > 0) {
        std::memcpy(image, file.At(kV1Ram), std::min(kV1RamSize, available));
    }
    std::memcpy(program.Bank(5), image, kBankSize);
    std::memcpy(program.Bank(2), image + kBankSize, kBankSize);
    std::memcpy(program.Bank(0), image + 2 * kBankSize, kBankSize);
    return 0;
}

}  // namespace

size_t ExpandRle(uint8_t* dest, size_t destSize, ByteView file, size_t offset, size_t length) {
    const size_t end = offset + std::min(length, file.Size() > offset ? file.Size() - offset : 0);
    size_t s = offset, d = 0;
    while (s < end && d < destSize) {
        if (s + 3 <= end && file.U8(s) == 0xED && file.U8(s + 1) == 0xED) {
            // ED ED n v; the version 1 end marker's ED ED 00 may be the last
            // three bytes, a run of nothing.
            const size_t n = std::min<size_t>(file.U8(s + 2), destSize - d);
            std::memset(dest + d, s + 3 < end ? file.U8(s + 3) : 0, n);
            d += n;
            s = std::min(s + 4, end);
        } else {
            dest[d++] = file.U8(s++);  // any other byte, a single EDh among them
        }
    }
    return d;
}

size_t DecompressPage(uint8_t* dest, size_t destSize, ByteView file, size_t offset, size_t length) {
    if (length == 0xFFFF) {
        const size_t available = file.Size() > offset ? file.Size() - offset : 0;
        const size_t n = std::min({kBankSize, destSize, available});
        if (n > 0) std::memcpy(dest, file.At(offset), n);
        return n;
    }
    return ExpandRle(dest, destSize, file, offset, length);
}

int ReadZ80(ZxProgram& program, Messages& msgs) {
    const ByteView file(program.FileBuffer.data(), program.FileBuffer.size());
    // Shorter than its own header (an empty file, say) is no snapshot at all;
    // memory cut short is read as far as it goes.
    const bool version1 = file.U16(6) != 0;
    if (!file.Has(0, kV1Ram) || (!version1 && !file.Has(0, 32 + size_t{file.U16(30)}))) {
        msgs.Error("error in .z80 file format");
        return -5;
    }
    StartSnapshot(program, 65295);
    auto& r = program.SnapshotRegisters;
    ReadRegisters(file, r);

    if (version1) {
        r[27] = file.U8(6);
        r[28] = file.U8(7);
        return ReadVersion1(program, file);
    }
    r[27] = file.U8(32);
    r[28] = file.U8(33);
    const uint16_t extraLength = file.U16(30);
    const uint8_t mode = file.U8(34);
    // Modes 0 and 1 (with Interface 1) are 48K machines in both versions; in
    // version 3 (additional header of 54 or 55 bytes) so is mode 3 (with M.G.T.).
    const bool is48K = mode == 0 || mode == 1 || (mode == 3 && extraLength >= 54);
    program.Port7FFD = is48K ? 0 : file.U8(35);
    program.SnapshotKind = is48K ? 1 : 2;
    if (!is48K) Start128K(program);

    BankNumbering numbering(program.Port7FFD);
    bool seen[8] = {};
    size_t off = 32 + size_t{extraLength};
    while (file.Has(off, 3)) {
        const uint16_t length = file.U16(off);
        const int page = file.U8(off + 2);
        const size_t data = off + 3;
        // FFFFh marks a page stored as 16384 plain bytes.
        off = data + (length == 0xFFFF ? kBankSize : length);
        int bank = -1;
        if (is48K) bank = page == 8 ? 5 : page == 4 ? 2 : page == 5 ? 0 : -1;
        else if (page >= 3 && page <= 10) bank = page - 3;
        if (bank < 0) continue;  // a page that names no RAM bank
        std::memset(program.Bank(bank), 0, kBankSize);
        DecompressPage(program.Bank(bank), kBankSize, file, data, length);
        seen[bank] = true;
        const int block = numbering.BlockOf(bank);
        if (is48K || block < 0) continue;
        const bool empty = length == kEmptyPageLength && AllZero(program.Bank(bank), kBankSize);
        SetBankBlock(program, block, bank, !empty);
    }
    if (!is48K) {
        // Banks the file does not hold still get their block, unselected.
        for (int bank : {7, 0, 1, 3, 4, 6})
            if (!seen[bank]) SetBankBlock(program, numbering.BlockOf(bank), bank, false);
    }
    AssembleMemoryImage(program);
    return 0;
}

}  // namespace vemo::zxfiles
