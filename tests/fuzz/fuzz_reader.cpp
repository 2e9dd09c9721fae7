// libFuzzer target for one reader, chosen at build time by the file name it
// reads the input as (VEMO_FUZZ_FILE_NAME, e.g. "fuzz.tzx").
//
// Threat model: input files come from anywhere (tape archives, downloads), so
// every reader must survive any bytes: no read or write outside the file
// buffer, the banks or the memory image, no undefined behaviour, and a model
// whose every block points at Length readable bytes. Besides the sanitizers,
// the target checks those invariants and aborts when one breaks.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zxfiles/zxfiles.h"

namespace {

bool Inside(const uint8_t* p, size_t n, const uint8_t* base, size_t size) {
    const auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(base);
    return a >= b && a + n <= b + size;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One model for the whole run: each read must replace the last one's
    // contents completely, as in the desktop program.
    static vemo::ZxProgram program;
    vemo::Messages msgs;
    const int result =
        vemo::ReadProgramFromBuffer(program, msgs, std::vector<uint8_t>(data, data + size), VEMO_FUZZ_FILE_NAME);
    Check(result == 0 || result == -1 || result == -5);
    Check(result != -5 || !msgs.ErrorText.empty());
    Check(program.BlockCount >= 0 && program.BlockCount <= vemo::kMaxBlocks);
    Check(program.Blocks[program.BlockCount].Type == vemo::kEndOfTable);
    unsigned sum = 0;
    for (int i = 0; i < program.BlockCount; ++i) {
        const vemo::ZxBlock& b = program.Blocks[i];
        if (b.Length == 0) continue;
        Check(b.Data != nullptr);
        Check(Inside(b.Data, b.Length, program.FileBuffer.data(), program.FileBuffer.size()) ||
              Inside(b.Data, b.Length, program.MemoryBanks.data(), program.MemoryBanks.size()) ||
              Inside(b.Data, b.Length, program.Image.data(), program.Image.size()));
        // Touch the first and last byte so that the sanitizer sees the reach.
        sum += b.Data[0] + b.Data[b.Length - 1];
        sum += static_cast<unsigned>(vemo::BlockLine(b).size());
    }
    if (program.SnapshotKind != 0) sum += static_cast<unsigned>(vemo::SnapshotPanel(program).Pc.size());
    sum += static_cast<unsigned>(vemo::MemoText(msgs).size());
    __asm__ volatile("" : : "r"(sum));  // keep the reads
    return 0;
}
