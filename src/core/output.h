// Output files that never harm what is already on disk.
//
// A conversion writes its signal under a temporary name in the output's own
// folder and puts it in place only when it succeeded. What may be replaced is
// a regular file that is not one of the inputs; a device node, a FIFO or a
// folder at the output name is refused, and so is the input itself, also when
// reached through a symbolic or hard link. The temporary file is created
// exclusively (O_CREAT | O_EXCL), so a link planted at its name is never
// followed and no existing file is written into.
//
//   std::string why;
//   if (!vemo::OutputAllowed("game.wav", {"game.tap"}, &why)) fail(why);
//   vemo::TempOutput temp;
//   if (!temp.Create("game.wav", &why)) fail(why);
//   int r = vemo::ConvertNormal(sink, msgs, "game.tap", temp.Target());
//   if (r == 0 && temp.Commit({"game.tap"}, &why)) ...;   // else the destructor removes it
#pragma once

#include <string>
#include <vector>

#include "zxwav/zxwav.h"

namespace vemo {

// True when writing output may go ahead: no entry at that name (a dangling
// link counts as none), or a regular file (links followed) that is none of
// the inputs (same device and inode). Else false with *why a one-line reason.
bool OutputAllowed(const std::string& output, const std::vector<std::string>& inputs, std::string* why);

// Creates path exclusively for writing (mode 0666 less the umask) and returns
// the descriptor, or -1 with *why. With replace, an existing regular file or
// link at path is unlinked first (never followed), so a fixed temporary name
// ("temp.wav") is written afresh each time; anything else there is refused.
int CreateExclusive(const std::string& path, bool replace, std::string* why);

// A temporary file beside an output, "OUTPUT.part<PID>-<N>", created
// exclusively and removed by the destructor unless Commit renamed it.
class TempOutput {
public:
    TempOutput() = default;
    ~TempOutput();
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    bool Create(const std::string& output, std::string* why);
    // Where the sink writes: the temporary path and its open descriptor.
    OutputTarget Target() const;
    const std::string& Path() const { return path_; }
    // Renames the temporary file to output after checking OutputAllowed again.
    bool Commit(const std::vector<std::string>& inputs, std::string* why);
    // Removes the temporary file now.
    void Remove();

private:
    std::string path_, output_;
    int fd_ = -1;
};

}  // namespace vemo
