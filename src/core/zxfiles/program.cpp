// ZxProgram and ReadProgram: the model, the file load and the dispatch by
// extension, the fallback name and the CLEAR check common to every reader.
#include <cctype>
#include <cstring>

#include "readfile.h"
#include "zxfiles/readers.h"
#include "zxfiles/zxfiles.h"

namespace vemo {

ZxProgram::ZxProgram() : MemoryBanks(8 * 16384, 0), Image(65536, 0) {}

namespace zxfiles {
}  // namespace zxfiles

namespace {

using Reader = int (*)(ZxProgram&, Messages&);

struct Dispatch {
    const char* extension;
    Reader reader;
};

constexpr Dispatch kReaders[] = {
    {".hex", zxfiles::ReadHex}, {".tap", zxfiles::ReadTap}, {".tzx", zxfiles::ReadTzx},
    {".sna", zxfiles::ReadSna}, {".z80", zxfiles::ReadZ80}, {".sbb", zxfiles::ReadSbb},
};

// The last path component; both separators count, since profiles and
// command lines may carry Windows paths.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension with its dot, as the file name spells it (".TZX"); empty when
// the name has no dot. "game.tzx.bak" has ".bak".
std::string ExtensionOf(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

bool SameIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void ResetModel(ZxProgram& program, Messages& msgs) {
    msgs.Clear();
    program.Blocks.fill(ZxBlock{});
    program.BlockCount = 0;
    program.Clear = 0;
    program.Usr = 0;
    std::memset(program.Name, 0, sizeof program.Name);
    program.SnapshotKind = 0;
    program.SbbMode = false;
    program.Port7FFD = 0;
    program.SnapshotRegisters.fill(0);
    program.Paging = PagingSteps{};
    program.FileSize = 0;
    program.FileBuffer.clear();
    program.FileBuffer.shrink_to_fit();
}

// Runs the reader for the extension, then what every read ends with.
int ReadLoaded(ZxProgram& program, Messages& msgs, const std::string& fileName) {
    const std::string ext = ExtensionOf(fileName);
    int result = Code(Result::BadFormat);  // an extension of none of the six: no message
    for (const Dispatch& d : kReaders)
        if (SameIgnoringCase(ext, d.extension)) {
            result = d.reader(program, msgs);
            break;
        }
    if (program.Name[0] == '\0') {
        std::memset(program.Name, 0, sizeof program.Name);
        std::strncpy(program.Name, fileName.c_str(), 10);
    }
    if (program.Clear > kHighestProgramAddress) msgs.Warning(text::kClearOverrides);
    return result;
}

}  // namespace

int ReadProgram(ZxProgram& program, Messages& msgs, const std::string& path) {
    ResetModel(program, msgs);
    if (path.empty()) {
        msgs.Error(text::kOpeningFile);
        return Code(Result::CannotOpenInput);
    }
    // Exactly the file's bytes: a reader that strayed past them would show up
    // under AddressSanitizer instead of reading a spare byte.
    std::vector<uint8_t> bytes;
    if (const int r = ReadInputFile(path, bytes, msgs, text::kOpeningFile, text::kReadingFile); r != 0) return r;
    program.FileSize = static_cast<int32_t>(bytes.size());
    program.FileBuffer = std::move(bytes);
    return ReadLoaded(program, msgs, FileNameOf(path));
}

int ReadProgramFromBuffer(ZxProgram& program, Messages& msgs, std::vector<uint8_t> bytes,
                          const std::string& fileName) {
    ResetModel(program, msgs);
    program.FileSize = static_cast<int32_t>(bytes.size());
    program.FileBuffer = std::move(bytes);
    return ReadLoaded(program, msgs, FileNameOf(fileName));
}

}  // namespace vemo
