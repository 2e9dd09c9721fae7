// SNA reader. The 27-byte header holds the registers; a 48K file is followed
// by RAM 4000h-FFFFh, with PC on the stack. A 128K file adds PC, the last
// value written to port 7FFDh and the banks not already stored.
#include "zxfiles/readers.h"

namespace vemo::zxfiles {
namespace {

constexpr size_t kSna48Size = 49179;
constexpr size_t kSna128Size = 131103;        // five more banks: the paged one was bank 0,1,3,4,6 or 7
constexpr size_t kSna128LongSize = 147487;    // six more banks: bank 5 or 2 was paged
constexpr size_t kRam = 27;
constexpr size_t kExtension = 49179;          // PC, port 7FFDh, TR-DOS flag
constexpr size_t kMoreBanks = 49183;

void ReadRegisters(ByteView h, std::array<uint8_t, kSnapshotRegistersSize>& r) {
    auto word = [&](int to, size_t from) {
        r[to] = h.U8(from);
        r[to + 1] = h.U8(from + 1);
    };
    word(0, 1);    // HL'
    word(2, 3);    // DE'
    word(4, 5);    // BC'
    word(6, 7);    // AF', F' first
    word(8, 15);   // IY
    word(10, 17);  // IX
    word(12, 9);   // HL
    word(14, 11);  // DE
    r[16] = ModeByte(h.U8(25));
    r[17] = static_cast<uint8_t>(((h.U8(19) & 0x04) ? 0x80 : 0) | (h.U8(26) & 7));  // IFF2, border
    r[18] = h.U8(20);  // R
    r[19] = h.U8(0);   // I
    word(20, 13);  // BC
    word(22, 21);  // AF, F first
    word(24, 23);  // SP
}

}  // namespace

int ReadSna(ZxProgram& program, Messages& msgs) {
    const ByteView file(program.FileBuffer.data(), program.FileBuffer.size());
    StartSnapshot(program, 48568);
    auto& r = program.SnapshotRegisters;
    ReadRegisters(file, r);

    if (file.Size() == kSna48Size) {
        CopyBank(program.Bank(5), file, kRam);
        CopyBank(program.Bank(2), file, kRam + kBankSize);
        CopyBank(program.Bank(0), file, kRam + 2 * kBankSize);
        // RETN: a 48K SNA keeps PC on the snapshot's stack.
        r[26] = 0xED;
        r[27] = r[28] = 0x45;
        program.Port7FFD = 0;
        program.SnapshotKind = 1;
        AssembleMemoryImage(program);
        return 0;
    }
    if (file.Size() != kSna128Size && file.Size() != kSna128LongSize) {
        msgs.Error("error in .sna file format");
        return Code(Result::BadFormat);
    }
    CopyBank(program.Bank(5), file, kRam);
    CopyBank(program.Bank(2), file, kRam + kBankSize);
    program.SnapshotKind = 2;
    r[26] = 0xC3;
    r[27] = file.U8(kExtension);
    r[28] = file.U8(kExtension + 1);
    program.Port7FFD = file.U8(kExtension + 2);
    const int paged = program.Port7FFD & 7;
    CopyBank(program.Bank(paged), file, kRam + 2 * kBankSize);
    Start128K(program);

    BankNumbering numbering(program.Port7FFD);
    size_t next = kMoreBanks;
    for (int bank : {0, 1, 3, 4, 6, 7}) {
        if (bank != paged) {
            CopyBank(program.Bank(bank), file, next);
            next += kBankSize;
        }
        SetBankBlock(program, numbering.BlockOf(bank), bank, true);
    }
    AssembleMemoryImage(program);
    return 0;
}

}  // namespace vemo::zxfiles
