/*
 * Finds and converts the files of a batch. It picks a folder's inputs by extension and names each
 * WAV output. Each input is converted into one fixed temporary path, then moved or copied to its
 * output. ConvertBatchFile runs the per-file steps in order: check the output path, create the
 * temporary exclusively, convert on the Normal or the fast road, then PlaceOutput. The BatchRow it
 * returns carries the text of each column. Encoder arguments and tenth-of-second lengths are
 * formatted here too.
 */
#include "batch.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "output.h"
#include "zxcode/zxcode.h"
#include "zxwav/zxwav.h"

namespace vemo {

namespace fs = std::filesystem;

std::string FileMask(int conversor) {
    return conversor == kNormal ? "*.tap;*.tzx" : "*.tap;*.tzx;*.sna;*.z80;*.hex;*.sbb";
}

std::vector<std::string> BatchFiles(const std::string& folder, int conversor) {
    static const char* kAll[] = {".tap", ".tzx", ".sna", ".z80", ".hex", ".sbb"};
    // The first two extensions are .tap and .tzx, matching FileMask for Normal.
    const int count = conversor == kNormal ? 2 : 6;
    std::vector<std::string> files;
    std::error_code ec;
    // On an unreadable folder, ec ends the loop and the list is empty.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_regular_file(ec)) continue;
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        for (int i = 0; i < count; ++i)
            if (ext == kAll[i]) files.push_back(e.path().string());
    }
    // Sorted as plain strings, so "B.tap" comes before "a.tap".
    std::sort(files.begin(), files.end());
    return files;
}

std::string OutputWavName(const std::string& inputPath, const std::string& tag) {
    // "dir/game.tap" with tag "_x" gives "game.tap_x.wav".
    return fs::path(inputPath).filename().string() + tag + ".wav";
}

bool PlaceOutput(const std::string& temp, const std::string& output, std::string* error,
                 const std::vector<std::string>& inputs) {
    if (!OutputAllowed(output, inputs, error)) return false;
    std::error_code ec;
    // remove() is true only when an output existed and was deleted. Only then is the temporary
    // renamed. Otherwise it is copied and the temporary stays for the next file.
    if (fs::remove(output, ec) && !ec) {
        fs::rename(temp, output, ec);
        if (!ec) return true;
    }
    ec.clear();
    fs::copy_file(temp, output, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        if (error) *error = "cannot write " + output + ": " + ec.message();
        return false;
    }
    return true;
}

std::vector<std::string> LameArguments(const std::string& wavPath, int bitrate) {
    std::vector<std::string> args = {wavPath, "-m", "m", "-f", "-b", std::to_string(bitrate)};
    if (bitrate == 24) args.insert(args.end(), {"--resample", "22.05"});
    else if (bitrate == 32 || bitrate == 48) args.insert(args.end(), {"--resample", "44.1"});
    return args;
}

std::string FormatTenths(double seconds, char decimalPoint) {
    // The 1e-9 keeps 12.3, stored as 12.2999..., at 123 tenths.
    const long long tenths = static_cast<long long>(std::trunc(seconds * 10.0 + 1e-9));
    std::string t = std::to_string(tenths / 10);
    // For -0.5: tenths is -5 and -5/10 is 0, so "0" becomes "-0" and the result is "-0.5".
    if (tenths < 0 && tenths / 10 == 0) t = "-0";
    if (tenths % 10) t += decimalPoint + std::to_string(std::llabs(tenths % 10));
    return t;
}

BatchRow ConvertBatchFile(BatchJob& job, ZxProgram& program, const std::string& inputPath) {
    BatchRow row;
    row.file = inputPath;
    Messages msgs;
    ConversionSettings& s = job.settings;
    const std::string name = OutputWavName(inputPath, job.infoTag);
    const std::string output = (fs::path(job.outputDir) / name).string();
    std::string error;
    // Checked before the temporary is created, so a refused output leaves nothing behind.
    if (!OutputAllowed(output, {inputPath}, &error)) {
        row.res = error;
        return row;
    }
    // The temporary name is fixed, so it is made afresh: never written
    // through a link someone left there.
    const int fd = CreateExclusive(job.tempPath, true, &error);
    if (fd < 0) {
        row.res = error;
        return row;
    }
    OutputTarget temp(job.tempPath);
    temp.fd = fd;
    // Closes the descriptor on every return, the early ones included.
    struct CloseAtEnd {
        int fd;
        ~CloseAtEnd() { close(fd); }
    } closeAtEnd{fd};
    AudioSink sink(s);
    int result;
    if (s.Conversor != kNormal) {
        if (ReadProgram(program, msgs, inputPath) != 0) {
            row.res = msgs.ErrorText.empty() ? msgs.WarningText : msgs.ErrorText;
            return row;
        }
        LoaderRequest request;
        // A Clear of 0 takes the default loader CLEAR. Usr is cut to 16 bits.
        request.LoaderClear = program.Clear == 0 ? kDefaultLoaderClear : static_cast<uint16_t>(program.Clear);
        request.LoaderUsr = static_cast<uint16_t>(program.Usr);
        row.program = program.NameString();
        row.usr = std::to_string(request.LoaderUsr);
        row.clear = std::to_string(request.LoaderClear);
        row.blocks = std::to_string(program.BlockCount);
        // Set from the read's warnings. The conversion's messages go to conv, and only its errors
        // reach the row.
        row.res = msgs.WarningText.empty() ? "OK" : msgs.WarningText;
        // Batch applies no user edits: the blocks go as the read selected them.
        request.BlockScheme = DeriveBlockScheme(s);
        Messages conv;
        result = ConvertFast(sink, conv, program, request, temp);
        if (result != 0) {
            row.res = conv.ErrorText;
            return row;
        }
    } else {
        result = ConvertNormal(sink, msgs, inputPath, temp);
        // Errors are preferred over warnings.
        row.res = !msgs.ErrorText.empty() ? msgs.ErrorText : !msgs.WarningText.empty() ? msgs.WarningText : "OK";
        if (result != 0) return row;
    }
    row.length = FormatTenths(sink.OutputDuration);
    // The caption switches to the output name before placing, so a failed place shows that name
    // with its error.
    row.file = name;
    if (!PlaceOutput(job.tempPath, output, &error, {inputPath})) {
        row.res = error;
        return row;
    }
    row.output = output;
    row.ok = true;
    return row;
}

}  // namespace vemo
