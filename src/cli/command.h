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

// Message texts on a terminal: plain lines, each ended by '\n' (the stored
// texts end their lines in "\r\n").
void PrintLines(FILE* to, const std::string& text);
// The errors, then the warnings, on standard error.
void PrintMessages(const Messages& msgs);
// The first line of a message text, and all its lines joined by "; ".
std::string FirstLine(const std::string& text);
std::string OneLine(const std::string& text);

}  // namespace vemo::cli
