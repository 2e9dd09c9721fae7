// vemo-cli commands. Each command lives in its own file and registers itself:
//
//   static vemo::cli::Command reg{"info", "Show what a file holds", RunInfo};
//
// main() looks the command up by name and hands it the arguments after it.
#pragma once

#include <string>
#include <vector>

#include <cstdio>

#include "messages.h"
#include "settings/settings.h"

namespace vemo::cli {

using Args = std::vector<std::string>;
using Handler = int (*)(const Args& args);

struct Command {
    Command(const char* name, const char* summary, Handler handler);
    const char* name;
    const char* summary;
    Handler handler;
};

const std::vector<const Command*>& Commands();

// argv[0] as main() received it: the profile file is found beside the executable.
extern std::string g_argv0;

// Options every command shares: --ini FILE and --set KEY=VALUE (repeatable).
struct SettingsOptions {
    std::string iniPath;
    std::vector<std::pair<std::string, std::string>> sets;
};

// Takes --ini/--set out of args (the rest stays, in order). On a malformed
// option prints the reason and returns false.
bool TakeSettingsOptions(Args& args, SettingsOptions& opts);
// Loads the profile, applies every --set, derives. False (with a message)
// for an unknown key or a value the settings do not offer.
bool LoadEffectiveSettings(const SettingsOptions& opts, ConversionSettings& s, std::string* iniUsed = nullptr);
// True when args holds -h or --help.
bool WantsHelp(const Args& args);
// Takes "--name VALUE" out of args; false when absent. Sets bad on a missing value.
bool TakeValue(Args& args, const std::string& name, std::string& value, bool& bad);
bool TakeFlag(Args& args, const std::string& name);
// The one INPUT left in args once the options are taken. Else prints why
// (an option the command does not know, or not exactly one file) and returns false.
bool TakeInput(const Args& args, const char* command, std::string& input, const char* what = "INPUT file");

// Text from a file (a tape's name, a file name) made safe to print on one
// terminal line: control characters (ESC, BEL, newline, tab, DEL and the C1
// range, also as UTF-8) become \xNN, so nothing reaches the terminal as a
// command and a row stays one row. With spectrumText every byte from 80h up
// is escaped too (a tape name is the Spectrum's character set, not UTF-8).
std::string Printable(const std::string& text, bool spectrumText = false);

// What the readers' silent -5 means: the extension is none of theirs.
constexpr const char* kUnknownExtension =
    "not a file vemo reads (the extension is none of .tap .tzx .sna .z80 .hex .sbb)";

// The file removed if SIGINT, SIGTERM or SIGHUP ends the program (the
// temporary output being written); an empty path forgets it.
void RemoveOnSignal(const std::string& path);

// Message texts on a terminal: plain lines, each ended by '\n' (the stored
// texts end their lines in "\r\n").
void PrintLines(FILE* to, const std::string& text);
// The errors, then the warnings, on standard error.
void PrintMessages(const Messages& msgs);
// The first line of a message text, and all its lines joined by "; ".
std::string FirstLine(const std::string& text);
std::string OneLine(const std::string& text);

}  // namespace vemo::cli
