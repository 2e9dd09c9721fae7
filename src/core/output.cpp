/*
 * Guards every write of an output file. OutputAllowed checks what sits at the output name,
 * following links, and refuses anything but a regular file that shares no device and inode with an
 * input. CreateExclusive opens a new file with O_EXCL and O_NOFOLLOW, optionally unlinking an
 * existing regular file or link first. TempOutput combines them: Create picks a free numbered name
 * beside the output, Target hands its path and descriptor to the writer, and Commit rechecks,
 * closes and renames over the output. Remove, also run by the destructor, closes and unlinks
 * whatever temporary file is still held.
 */
#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vemo {

namespace {

// Builds the one-line reason "what path: system text" from a saved errno value.
std::string Reason(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

bool OutputAllowed(const std::string& output, const std::vector<std::string>& inputs, std::string* why) {
    struct stat out {};
    // stat follows links, so a dangling link gives ENOENT and counts as a free name; any other
    // failure, such as EACCES or ENOTDIR, refuses.
    if (stat(output.c_str(), &out) != 0) {
        if (errno == ENOENT) return true;  // a new name, or a link to nothing
        if (why) *why = Reason("cannot look at", output, errno);
        return false;
    }
    if (!S_ISREG(out.st_mode)) {
        if (why) *why = "will not write over " + output + ": it is " + KindOf(out.st_mode);
        return false;
    }
    for (const std::string& input : inputs) {
        struct stat in {};
        // An input that cannot be stat-ed is skipped rather than reported. Matching st_dev and
        // st_ino catches the input even when it is reached through a symbolic or hard link.
        if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
            if (why) *why = "will not write over " + output + ": it is the input file";
            return false;
        }
    }
    return true;
}

int CreateExclusive(const std::string& path, bool replace, std::string* why) {
    if (replace) {
        struct stat st {};
        // lstat sees a link as a link, so the link itself is unlinked and its target is left
        // untouched. When lstat fails there is nothing to remove.
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
                if (why) *why = "will not write over " + path + ": it is " + KindOf(st.st_mode);
                return -1;
            }
            // ENOENT is tolerated because the entry may have vanished between lstat and unlink.
            if (unlink(path.c_str()) != 0 && errno != ENOENT) {
                if (why) *why = Reason("cannot replace", path, errno);
                return -1;
            }
        }
    }
    // With O_EXCL and O_NOFOLLOW the open fails if anything appears at path in the meantime, a
    // link included. The 0666 mode is reduced by the umask.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno is saved and restored around building the message, so TempOutput::Create can still
        // test for EEXIST afterwards.
        const int error = errno;  // the caller may look at it (EEXIST)
        if (why) *why = Reason("cannot create", path, error);
        errno = error;
    }
    return fd;
}

TempOutput::~TempOutput() { Remove(); }

bool TempOutput::Create(const std::string& output, std::string* why) {
    // Drops any temporary file from an earlier Create, so calling Create twice does not leave a
    // stray file.
    Remove();
    // A name nobody else uses: a link or file planted at one of them makes
    // the creation fail (EEXIST), and the next number is tried.
    const std::string base = output + ".part" + std::to_string(getpid()) + "-";
    // At most 100 names are tried, and only EEXIST moves on to the next one. For example, when
    // "game.wav.part1234-0" is taken, "game.wav.part1234-1" is tried.
    for (int n = 0; n < 100; ++n) {
        std::string error;
        const std::string path = base + std::to_string(n);
        const int fd = CreateExclusive(path, false, &error);
        if (fd >= 0) {
            path_ = path;
            output_ = output;
            fd_ = fd;
            return true;
        }
        if (errno != EEXIST) {
            if (why) *why = error;
            return false;
        }
    }
    if (why) *why = "cannot create a temporary file beside " + output;
    return false;
}

OutputTarget TempOutput::Target() const {
    // The descriptor stays owned by this object, which closes it in Commit or Remove; the writer
    // must not close it.
    OutputTarget t(path_);
    t.fd = fd_;
    return t;
}

bool TempOutput::Commit(const std::vector<std::string>& inputs, std::string* why) {
    if (fd_ < 0) {
        if (why) *why = "no temporary file to put in place";
        return false;
    }
    // The output name is checked again because it may have changed since the first check. On
    // refusal the temporary file stays held and is removed later by Remove or the destructor.
    if (!OutputAllowed(output_, inputs, why)) return false;
    // A failing close is reported as a failed write. fd_ is reset on both paths so that Remove
    // never closes the descriptor a second time.
    if (close(fd_) != 0) {
        fd_ = -1;
        if (why) *why = Reason("cannot write", path_, errno);
        return false;
    }
    fd_ = -1;
    // When the rename fails, path_ stays set, so the destructor unlinks the temporary file.
    if (std::rename(path_.c_str(), output_.c_str()) != 0) {
        if (why) *why = Reason("cannot write", output_, errno);
        return false;
    }
    // After the rename the temporary name no longer belongs to this object, so Remove has nothing
    // left to unlink.
    path_.clear();
    return true;
}

void TempOutput::Remove() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!path_.empty()) unlink(path_.c_str());
    path_.clear();
}

}  // namespace vemo
