// vemo-cli batch: every file of a folder, one line per file, as the batch window shows it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "batch.h"
#include "command.h"
#include "settings/ini.h"

// The calling process's environment, handed to posix_spawnp so the encoder runs with the same
// variables as vemo-cli.
extern char** environ;

namespace vemo::cli {
namespace {

// Starts the encoder with an argument list (no shell). 0 and the pid, or an errno.
int StartEncoder(const std::string& program, const std::vector<std::string>& args, pid_t& pid) {
    // argv points into program and args, so those strings must stay alive until posix_spawnp
    // returns. The list starts with the program name and ends with the null pointer that
    // posix_spawnp requires.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The encoder's stdout and stderr both go to /dev/null, so its output never mixes with the
    // tab-separated rows on stdout or with the progress line on stderr.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp searches PATH when program holds no slash, which is how the default "lame" is
    // found. It returns an errno value instead of setting errno, and the caller passes that value
    // to strerror.
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// Handles the batch subcommand. It parses the options, checks both folders, converts each file in
// turn, and can start one MP3 encoder per converted WAV without waiting for it. Every encoder is
// awaited at the end. Exit status is 2 for bad usage, 1 if any file or encoder failed, and 0
// otherwise.
int RunBatch(const Args& argsIn) {
    // This is a copy because the Take* helpers remove what they consume from the list of
    // arguments.
    Args args = argsIn;
    if (WantsHelp(args)) {
        std::printf(
            "usage: vemo-cli batch FOLDER [-o OUTDIR] [--mp3] [--lame PATH] [--info]\n"
            "                [--ini FILE] [--set KEY=VALUE]...\n"
            "Converts every file of FOLDER that the conversion type reads (Normal: .tap .tzx;\n"
            "HiSpeed and Ma Non Troppo: also .sna .z80 .hex .sbb) into OUTDIR (default: the\n"
            "current folder) as NAME.EXT.wav, one line per file:\n"
            "  file  program  usr  clear  blocks  length  res\n"
            "  --mp3        also encode each WAV to MP3 with LAME (waits for the encoders at the end)\n"
            "  --lame PATH  the encoder (default: profile Files/Lame when it exists, else lame)\n"
            "  --info       append the technique tag to output names (as Ops/InfoinFile; default\n"
            "               from the profile)\n"
            "Exit status 0 when every file converted, 1 otherwise.\n");
        return 0;
    }
    SettingsOptions opts;
    if (!TakeSettingsOptions(args, opts)) return 2;
    bool bad = false;
    std::string outDir = ".", lame;
    // bad collects a problem from any TakeValue call. It is checked once, after every option has
    // been taken.
    TakeValue(args, "-o", outDir, bad);
    const bool haveLame = TakeValue(args, "--lame", lame, bad);
    const bool mp3 = TakeFlag(args, "--mp3");
    const bool info = TakeFlag(args, "--info");
    if (bad) return 2;
    std::string folder;
    // The single remaining argument becomes the folder; "FOLDER" is the name that TakeInput's
    // message uses for it.
    if (!TakeInput(args, "batch", folder, "FOLDER")) return 2;
    // A folder that is not there (or is a file) is a mistake, not an empty batch.
    for (const std::string& f : {folder, outDir}) {
        std::error_code ec;
        // The error_code overload turns a missing or unreadable path into false instead of an
        // exception. Both the input folder and outDir are checked; outDir defaults to ".".
        if (!std::filesystem::is_directory(f, ec)) {
            std::fprintf(stderr, "vemo-cli batch: %s is not a folder\n", f.c_str());
            return 2;
        }
    }
    ConversionSettings s;
    std::string iniPath;
    // iniPath receives the profile that was used, which is opened again below for Files/Lame and
    // Ops/InfoinFile.
    if (!LoadEffectiveSettings(opts, s, &iniPath)) return 2;
    IniFile ini(iniPath);
    if (!haveLame) {
        lame = ini.ReadString("Files", "Lame", "");
        // A configured encoder path is used only if that file exists; otherwise "lame" is searched
        // for on PATH.
        if (lame.empty() || !std::filesystem::exists(lame)) lame = "lame";
    }
    // --info can only turn the tag on. Without it the profile decides, and a missing key counts as
    // true.
    const bool tag = info || ini.ReadBool("Ops", "InfoinFile", true);

    const auto files = BatchFiles(folder, s.Conversor);
    // The progress line is drawn only on a terminal, where its carriage return and erase codes
    // make sense.
    const bool tty = isatty(STDERR_FILENO);
    std::fprintf(stderr, "Conversion: %s  %s  bitrate %d kbps\n", kConversionNames[s.Conversor],
                 SettingsSummary(s).c_str(), s.Mp3Bitrate);
    // Every file is converted through the same temporary path inside outDir. The tag is an empty
    // string when tagging is off.
    BatchJob job{s, outDir, tag ? s.FileNameTag : std::string(), (std::filesystem::path(outDir) / "temp.wzx").string()};
    // The temporary file is registered so that an interrupt in the middle of a conversion removes
    // it.
    RemoveOnSignal(job.tempPath);
    // One ZxProgram is reused for every file of the batch.
    ZxProgram program;
    std::vector<std::pair<pid_t, std::string>> encoders;
    int failures = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        // \r goes back to the start of the line and \033[K clears the rest, so each file's
        // progress overwrites the previous one.
        if (tty) std::fprintf(stderr, "\r[%zu/%zu] %s\033[K", i + 1, files.size(), Printable(files[i]).c_str());
        BatchRow row = ConvertBatchFile(job, program, files[i]);
        // An encoder is started only for a file that converted. It runs while the next files
        // convert and is awaited only after the loop.
        if (row.ok && mp3) {
            pid_t pid = 0;
            const int rc = StartEncoder(lame, LameArguments(row.output, s.Mp3Bitrate), pid);
            if (rc != 0) {
                // A failed spawn marks that file's row as failed, and the errno text replaces its
                // result column.
                row.res = std::string("Error trying lame.exe. ") + std::strerror(rc);
                row.ok = false;
            } else {
                encoders.emplace_back(pid, row.output);
            }
        }
        // Each file adds at most one failure: a file whose spawn failed is counted here, and one
        // whose encoder started is counted only in the wait loop.
        if (!row.ok) ++failures;
        // The progress line is erased before the row is printed, so on a terminal the row never
        // shares a line with it.
        if (tty) std::fprintf(stderr, "\r\033[K");
        // Seven tab-separated columns follow the help's header. OneLine flattens the result text
        // so each file keeps to a single line.
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\n", Printable(row.file).c_str(), Printable(row.program, true).c_str(),
                    row.usr.c_str(), row.clear.c_str(), row.blocks.c_str(), row.length.c_str(),
                    Printable(OneLine(row.res)).c_str());
        // The flush after every row lets a reader on a pipe see each file as soon as it finishes.
        std::fflush(stdout);
    }
    std::error_code ec;
    // The error_code overload means a missing temporary file is not an error.
    std::filesystem::remove(job.tempPath, ec);  // what a failed conversion left behind
    // An empty path clears the registration, so a later signal removes nothing.
    RemoveOnSignal("");
    // Encoders are awaited in the order they started. A waitpid error, an abnormal end or a
    // nonzero exit each counts as one failure.
    for (const auto& [pid, wav] : encoders) {
        int status = 0;
        if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "vemo-cli batch: the MP3 encoder failed on %s\n", wav.c_str());
            ++failures;
        }
    }
    // The totals go to stderr, which leaves stdout holding only the rows.
    std::fprintf(stderr, "%zu files, %d failed\n", files.size(), failures);
    return failures ? 1 : 0;
}

// A static Command giving the subcommand name, its one-line description and its handler.
const Command reg{"batch", "Convert every file of a folder", RunBatch};

}  // namespace
}  // namespace vemo::cli
