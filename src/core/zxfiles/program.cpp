// ZxProgram and ReadProgram: the model and the dispatch by extension.
#include "zxfiles/zxfiles.h"

namespace vemo {

ZxProgram::ZxProgram() : MemoryBanks(8 * 16384, 0), Image(65536, 0) {}

int ReadProgram(ZxProgram& program, Messages& msgs, const std::string& path) {
    msgs.Clear();
    program.Blocks[0] = ZxBlock{};
    program.BlockCount = 0;
    program.FileBuffer.clear();
    program.FileBuffer.shrink_to_fit();
    (void)path;
    return -5;  // readers are added by their own work
}

}  // namespace vemo
