// What the SNA and Z80 readers share: the model of a snapshot, the numbering
// of a 128K machine's banks as loader blocks, and the paging they load under.
//
// The loader puts RAM 4000h-FFFFh in place as block 0 (banks 5, 2 and the one
// paged at C000h); a 128K snapshot then loads each further bank at C000h with
// port 7FFDh switched to it. Bank 7 (the second screen) goes first as block 1,
// the bank that must end up paged in goes last as block 6.
#include <algorithm>
#include <cstring>

#include "zxfiles/readers.h"

namespace vemo::zxfiles {

void StartSnapshot(ZxProgram& program, int32_t clear) {
    std::fill(program.MemoryBanks.begin(), program.MemoryBanks.end(), uint8_t{0});
    std::fill(program.Image.begin(), program.Image.end(), uint8_t{0});
    program.Clear = clear;
    program.Usr = kRestoreEngine;
    program.Blocks.fill(ZxBlock{});
    ZxBlock& b = program.Blocks[0];
    b.Selected = 1;
    b.Type = '3';
    b.Start = 0x4000;
    b.Length = 0xC000;
    b.Entry = static_cast<uint16_t>(kRestoreEngine);
    b.Data = program.MemoryImage();
    program.BlockCount = 1;
    program.Paging = PagingSteps{};
}

void Start128K(ZxProgram& program) {
    const uint8_t port = program.Port7FFD;
    PagingSteps& p = program.Paging;
    p = PagingSteps{};
    p.Steps[0] = {port, true};
    // Bit 3 shows the screen in bank 7: the restore then runs from bank 7's
    // copy of the engine at C91Dh, with bank 7 paged in.
    const bool shadowScreen = (port & 0x08) != 0;
    p.FinalValue = shadowScreen ? static_cast<uint8_t>((port & 0xF8) | 7) : port;
    p.FinalJump = shadowScreen ? 51485 : 18717;
    program.Blocks[7] = ZxBlock{};
    program.BlockCount = 7;
}

int BankNumbering::BlockOf(int bank) {
    if (bank == 5 || bank == 2 || bank < 0 || bank > 7) return -1;
    if (assigned_[bank] != 0) return assigned_[bank];
    int block;
    if (bank == 7) block = 1;
    else if (bank == paged_) block = 6;
    else block = next_++;
    assigned_[bank] = block;
    return block;
}

void SetBankBlock(ZxProgram& program, int block, int bank, bool selected) {
    ZxBlock& b = program.Blocks[block];
    b = ZxBlock{};
    b.Selected = selected ? 1 : 0;
    b.Type = '3';
    b.Start = 0xC000;
    b.Length = 0x4000;
    b.Entry = 0;
    // Bank 7 is loaded from the top of the memory image, where the loader
    // construction puts it once block 0 no longer needs that space.
    b.Data = bank == 7 ? program.MemoryImage() + 2 * kBankSize : program.Bank(bank);
    PagingSteps::Step& step = program.Paging.Steps[block];
    step.Active = selected;
    step.Value = selected ? static_cast<uint8_t>((program.Port7FFD & 0xF8) | bank) : 0;
}

void AssembleMemoryImage(ZxProgram& program) {
    uint8_t* image = program.MemoryImage();
    std::memcpy(image, program.Bank(5), kBankSize);
    std::memcpy(image + kBankSize, program.Bank(2), kBankSize);
    std::memcpy(image + 2 * kBankSize, program.Bank(program.Port7FFD & 7), kBankSize);
}

void CopyBank(uint8_t* dest, ByteView file, size_t offset) {
    if (offset >= file.Size()) return;
    std::memcpy(dest, file.At(offset), std::min(kBankSize, file.Size() - offset));
}

}  // namespace vemo::zxfiles
