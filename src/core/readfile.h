// Whole-file reads with a size limit, for every file vemo takes in: a tape,
// a snapshot, a recorded signal, a ROM image. A Spectrum file is small; a
// name that leads to a folder, a device that never ends (/dev/zero) or a
// file of gigabytes is refused with a reason instead of filling the memory.
//
//   std::vector<uint8_t> bytes;
//   std::string why;
//   if (vemo::ReadWholeFile("game.tap", vemo::kMaxInputFileSize, bytes, &why) != 0)
//       std::fprintf(stderr, "%s\n", why.c_str());   // "game.tap is a folder", ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vemo {

class Messages;

// Tapes, snapshots and the program's own formats: a 128K snapshot is 128 KB,
// a long tape a few megabytes (a TZX direct-recording block states at most 16 MB).
constexpr size_t kMaxInputFileSize = 16u << 20;

// Reads path whole (a regular file, or a pipe up to the limit).
// 0; -1 cannot be opened, or is a folder or a device; -2 no memory; -3 a read failed;
// -9 more than limit bytes. *why names the file and the cause.
int ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string* why);

// A Spectrum file read whole for a conversion: 0, or a Result with its line in
// msgs: CannotOpenInput (openText), CannotReadInput (readText), InputTooLarge
// ("file larger than 16 MB"), NoMemory.
int ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, Messages& msgs, const char* openText,
                  const char* readText);

// True when path names something ReadWholeFile may read: it exists and is
// neither a folder nor a device. Else false with *why ("x.tap: is a folder").
bool InputReadable(const std::string& path, std::string* why);

// "16 MB", "1 GB": a limit as a message shows it.
std::string SizeText(size_t bytes);

}  // namespace vemo
