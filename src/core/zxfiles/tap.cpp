// TAP reader, and the header/data pairing the TZX reader shares.
//
// A TAP file is a run of tape blocks: a 16-bit length L, then L bytes (flag,
// data, checksum). Flag 0 is a header, FFh a data block; checksums are not
// checked, since a program with a bad one still converts.
#include "zxfiles/readers.h"

namespace vemo::zxfiles {

TapePairing::TapePairing(ZxProgram& program, Messages& msgs, uint16_t programEntryBase)
    : program_(program), msgs_(msgs), entryBase_(programEntryBase) {
    program_.Blocks[0] = ZxBlock{};
}

void TapePairing::Header(ByteView file, size_t h) {
    // A second header in a row replaces the first: i does not advance.
    ZxBlock& b = program_.Blocks[index_];
    b = ZxBlock{};
    b.Selected = 1;
    b.Type = static_cast<uint8_t>(file.U8(h) + '0');
    b.Length = file.U16(h + 11);
    b.Start = file.U16(h + 13);
    b.Entry = 0;
    if (b.Type == '0') {
        b.Start = kBasicStart;
        const uint16_t line = file.U16(h + 13);
        b.AutoStart = line == 0 ? 0xFFFE : line;
        b.ProgramLength = file.U16(h + 15);
    }
    if (program_.Name[0] == '\0')
        for (int k = 0; k < 10; ++k) program_.Name[k] = static_cast<char>(file.U8(h + 1 + k));
    if (b.Start + b.Length > kHighestProgramAddress) msgs_.Warning(text::kBlockOverrides);
}

bool TapePairing::Data(ByteView file, size_t data, uint16_t blockLength) {
    ZxBlock& b = program_.Blocks[index_];
    if (b.Type == kEndOfTable) {
        b = ZxBlock{};
        b.Type = '5';
        b.Start = 0;
        b.Length = blockLength;
        b.Selected = 0;
        b.Entry = 0;
        msgs_.Warning(text::kWithoutHeader);
    }
    // The header's length wins over the block's own size; it may reach into
    // the blocks that follow, but never past the end of the file.
    if (!file.Has(data, b.Length)) return false;
    b.Data = file.At(data);
    if (b.Type == '0') {
        BasicScan(ByteView(b.Data, b.Length), program_.Clear, program_.Usr);
        b.Entry = static_cast<uint16_t>(b.Length + entryBase_);
    } else if (b.Start <= program_.Usr && program_.Usr < b.Start + b.Length) {
        b.Entry = static_cast<uint16_t>(program_.Usr);  // the block holding the USR address runs there
    }
    ++index_;
    program_.Blocks[index_] = ZxBlock{};
    return true;
}

void TapePairing::Finish() {
    // A header left waiting at the end of the file does not count.
    program_.Blocks[index_] = ZxBlock{};
    program_.BlockCount = index_;
    if (index_ > kLoaderBlockLimit) msgs_.Warning(text::kMoreThanSeven);
}

int ReadTap(ZxProgram& program, Messages& msgs) {
    const ByteView file(program.FileBuffer.data(), program.FileBuffer.size());
    TapePairing table(program, msgs, kBasicStart + 1);
    int result = 0;
    size_t pos = 0;
    while (pos < file.Size()) {
        const size_t length = file.Has(pos, 2) ? file.U16(pos) : 0;
        const size_t body = pos + 2;
        const uint8_t flag = file.U8(body);
        // A length of 0, one running past the end, a header too short for its
        // 17 bytes, a data block without its checksum, or another flag.
        bool bad = length == 0 || !file.Has(body, length);
        if (!bad && flag == 0x00) bad = length < 18;
        else if (!bad && flag == 0xFF) bad = length < 2;
        else if (!bad) bad = true;
        if (!bad && table.Full()) break;  // the table holds 31 blocks
        if (!bad && flag == 0x00) table.Header(file, body + 1);
        if (!bad && flag == 0xFF) bad = !table.Data(file, body + 1, static_cast<uint16_t>(length - 2));
        if (bad) {
            msgs.Error("format error in .tap file format");
            result = Code(Result::BadFormat);
            break;
        }
        pos = body + length;
    }
    table.Finish();
    return result;
}

}  // namespace vemo::zxfiles
