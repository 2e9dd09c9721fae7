// HEX and SBB readers: two small formats of this program's own.
//
// A HEX file is the 6144-byte pixel area of a Spectrum screen as 12288
// hexadecimal digits; it loads at 4000h and runs the ROM at 7997 (1F3Dh),
// which waits for a key with the picture shown.
// An SBB file is a container of code blocks: "SB", a byte, "Z", 32 unused
// bytes, CLEAR and USR, then blocks of a 28-byte head and their data.
#include "zxfiles/readers.h"

namespace vemo::zxfiles {
namespace {

constexpr size_t kScreenPixels = 6144;
constexpr size_t kSbbBlocks = 40;
constexpr size_t kSbbHead = 28;

int HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;  // any other character, and a digit missing at the end of the file
}

}  // namespace

int ReadHex(ZxProgram& program, Messages& msgs) {
    const ByteView file(program.FileBuffer.data(), program.FileBuffer.size());
    // Missing digits at the end count as 0, but an empty file is no picture.
    if (file.Size() == 0) {
        msgs.Error("error in .hex file format");
        return Code(Result::BadFormat);
    }
    uint8_t* pixels = program.Bank(5);  // the bank that holds RAM 4000h
    for (size_t i = 0; i < kScreenPixels; ++i)
        pixels[i] = static_cast<uint8_t>(16 * HexValue(file.U8(2 * i)) + HexValue(file.U8(2 * i + 1)));
    program.Clear = 60000;
    program.Usr = 7997;
    ZxBlock& b = program.Blocks[0];
    b = ZxBlock{};
    b.Selected = 1;
    b.Type = '3';
    b.Start = 16384;
    b.Length = kScreenPixels;
    b.Entry = 7997;
    b.Data = pixels;
    program.Blocks[1] = ZxBlock{};
    program.BlockCount = 1;
    return 0;
}

int ReadSbb(ZxProgram& program, Messages& msgs) {
    const ByteView file(program.FileBuffer.data(), program.FileBuffer.size());
    if (!file.Has(0, 2) || file.U8(0) != 'S' || file.U8(1) != 'B') {
        msgs.Warning("not sb file");
        return Code(Result::CannotOpenInput);
    }
    if (!file.Has(3, 1) || file.U8(3) != 'Z') {
        msgs.Warning("non zx data");
        return Code(Result::CannotOpenInput);
    }
    program.SnapshotKind = 0;
    program.Clear = file.U16(36);
    program.Usr = file.U16(38);
    int i = 0;
    size_t off = kSbbBlocks;
    // A block whose head or data does not fit ends the reading.
    while (off < file.Size() && i < kMaxBlocks && file.Has(off, kSbbHead)) {
        const uint16_t length = file.U16(off + 16);
        if (!file.Has(off + kSbbHead, length)) break;
        const uint8_t kind = file.U8(off + 20);
        ZxBlock& b = program.Blocks[i];
        b = ZxBlock{};
        b.Selected = 1;
        b.Type = '3';
        b.Length = length;
        b.Start = file.U16(off + 22);
        b.Entry = 0;
        b.Data = file.At(off + kSbbHead);
        if (program.Usr == 0) program.Usr = file.U16(off + 25);
        if (kind == '6' || kind == '7') program.SbbMode = true;
        else if (b.Start + b.Length > kHighestProgramAddress) msgs.Warning(text::kBlockOverrides);
        ++i;
        off += kSbbHead + length;
    }
    program.Blocks[i] = ZxBlock{};
    program.BlockCount = i;
    if (i > kLoaderBlockLimit) msgs.Warning(text::kMoreThanSeven);
    return 0;
}

}  // namespace vemo::zxfiles
