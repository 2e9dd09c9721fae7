/*
 * Reads whole input files within a size limit. ReadWholeFile opens the file, checks its kind on
 * the open descriptor and refuses folders and devices, and rejects a regular file over the limit
 * before reading anything. It then reads 64 KB chunks until end of file, checking the limit on
 * each chunk so that size-less pipes stay bounded, and leaves bytes empty on any failure.
 * ReadInputFile turns its codes into Result values and messages, and InputReadable makes the same
 * kind check by name without opening the file.
 */
#include "readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "messages.h"

namespace vemo {

int ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, Messages& msgs, const char* openText,
                  const char* readText) {
    // No system reason is collected here, because the messages come from the caller's texts. Any
    // code other than 0, -1, -3 or -9 (in practice -2) is reported as lack of memory.
    switch (ReadWholeFile(path, kMaxInputFileSize, bytes, nullptr)) {
        case 0: return 0;
        case -1: msgs.Error(openText); return Code(Result::CannotOpenInput);
        case -3: msgs.Error(readText); return Code(Result::CannotReadInput);
        case -9: msgs.Error("file larger than " + SizeText(kMaxInputFileSize)); return Code(Result::InputTooLarge);
        default: msgs.Error(text::kNotEnoughMemory); return Code(Result::NoMemory);
    }
}

std::string SizeText(size_t bytes) {
    // Picks the largest unit that divides the size exactly: 16u << 20 gives "16 MB", while 1536 is
    // not a whole number of KB and gives "1536 bytes".
    if (bytes >= (1u << 30) && bytes % (1u << 30) == 0) return std::to_string(bytes >> 30) + " GB";
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

namespace {

// Why a file of this kind is not read, or nullptr.
const char* Refusal(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    // A device is no file to convert, and some never end (/dev/zero).
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return nullptr;
}

}  // namespace

bool InputReadable(const std::string& path, std::string* why) {
    struct stat st {};
    // A failed stat yields the system error text as the refusal, so a missing file is also not
    // readable. FIFOs and sockets pass this check.
    const char* refusal = stat(path.c_str(), &st) != 0 ? std::strerror(errno) : Refusal(st.st_mode);
    if (refusal && why) *why = path + ": " + refusal;
    return refusal == nullptr;
}

int ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string* why) {
    bytes.clear();
    // Every failure path clears bytes and frees its capacity, so a caller never sees a partial
    // file.
    auto fail = [&](int code, const std::string& text) {
        if (why) *why = path + ": " + text;
        bytes.clear();
        bytes.shrink_to_fit();
        return code;
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(-1, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    // fstat on the descriptor checks the file actually opened, not whatever the name points to
    // later.
    if (fstat(fd, &st) != 0) return fail(-3, std::strerror(errno));
    if (const char* refusal = Refusal(st.st_mode)) return fail(-1, refusal);
    const std::string tooLarge = "larger than " + SizeText(limit) + ", more than any file vemo reads";
    // For a regular file the limit is enforced before any memory is reserved.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) return fail(-9, tooLarge);
    try {
        // reserve may throw bad_alloc, which the handler below turns into -2.
        if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<size_t>(st.st_size));
        // Pipes and devices have no size: read until the end or the limit.
        uint8_t chunk[1 << 16];
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0) {
                // A read interrupted by a signal is simply retried.
                if (errno == EINTR) continue;
                return fail(-3, std::strerror(errno));
            }
            if (n == 0) break;
            // The limit is checked before appending, so bytes never grows past it: a pipe of
            // exactly limit bytes is accepted, and one more byte gives -9.
            if (bytes.size() + static_cast<size_t>(n) > limit) return fail(-9, tooLarge);
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        return fail(-2, "not enough memory");
    }
    return 0;
}

}  // namespace vemo
