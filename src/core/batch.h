// Output files of a conversion and the batch loop shared by the desktop
// program and vemo-cli: output names, the delete-then-rename-or-copy placing
// of a temporary file, the MP3 encoder's argument list, and the per-file step
// of a batch with the row the batch window shows.
//
//   vemo::BatchJob job{settings, "/out", "", "/out/temp.wzx"};
//   for (const auto& file : vemo::BatchFiles("/tapes", settings.Conversor))
//       vemo::BatchRow row = vemo::ConvertBatchFile(job, program, file);
//       // row.res is "OK", the warnings or the failure; row.output the WAV written
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"
#include "zxfiles/zxfiles.h"

namespace vemo {

// "*.tap;*.tzx" for Normal, all six extensions otherwise (as the file list's mask).
std::string FileMask(int conversor);
// The files of a folder the mask matches (extension without regard to case), sorted by name.
std::vector<std::string> BatchFiles(const std::string& folder, int conversor);

// The input's file name with its extension, the tag, then ".wav".
std::string OutputWavName(const std::string& inputPath, const std::string& tag);

// Puts a finished temporary file at its output path: an existing output is
// deleted and the temporary renamed; when there was none (or it could not be
// deleted) the temporary is copied over and stays. False with *error set when
// the output could not be written, or when output is something other than a
// regular file or is one of inputs (see OutputAllowed): nothing is touched then.
bool PlaceOutput(const std::string& temp, const std::string& output, std::string* error,
                 const std::vector<std::string>& inputs = {});

// The MP3 encoder's arguments (no shell): the WAV, "-m", "m", "-f", "-b",
// the bit rate, and "--resample" with 22.05 at 24 kbps or 44.1 at 32 and 48.
std::vector<std::string> LameArguments(const std::string& wavPath, int bitrate);

// Seconds truncated to tenths in the shortest form: 12.34 -> "12.3", 12.0 -> "12".
std::string FormatTenths(double seconds, char decimalPoint = '.');

struct BatchJob {
    ConversionSettings& settings;
    std::string outputDir;
    std::string infoTag;   // FileNameTag when "Info in output file name" is set, else empty
    std::string tempPath;  // outputDir + "/temp.wzx" (a WAV despite its extension)
};

// One line of the batch window: the columns after "file".
struct BatchRow {
    std::string file;      // the caption: the input path, then the output name once written
    std::string program, usr, clear, blocks, length, res;
    std::string output;    // full output path, empty when nothing was written
    bool ok = false;       // an output was written
};

// Converts one file of a batch (the fast loop for HiSpeed and Ma Non Troppo,
// the Normal loop otherwise) and places its output. The MP3 step is the
// caller's: it starts the encoder on row.output.
BatchRow ConvertBatchFile(BatchJob& job, ZxProgram& program, const std::string& inputPath);

}  // namespace vemo
