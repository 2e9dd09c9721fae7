// vemo-cli: the command-line front end over vemo's core.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "settings/ini.h"

namespace vemo::cli {

// Set first thing in main(), before any handler runs. LoadEffectiveSettings reads it to find the
// default profile.
std::string g_argv0;

namespace {
// A function-local static is built on first use. Command objects constructed during static
// initialization in other files can therefore register, whatever order those files initialize in.
std::vector<const Command*>& Registry() {
    static std::vector<const Command*> r;
    return r;
}
}  // namespace

Command::Command(const char* n, const char* s, Handler h) : name(n), summary(s), handler(h) {
    // Registry order is construction order, which is unspecified across files. Usage lists the
    // commands in that order.
    Registry().push_back(this);
}

const std::vector<const Command*>& Commands() { return Registry(); }

bool WantsHelp(const Args& args) {
    // Every argument is scanned, so "-h" given as another option's value also counts.
    for (const auto& a : args)
        if (a == "-h" || a == "--help") return true;
    return false;
}

// Takes only the first match, in either the "--name VALUE" or the "--name=VALUE" form; repeated
// calls take later ones. The value is never checked, so "--name --poke" yields "--poke". The value
// is missing only when the name comes last. "--name=" yields an empty value.
bool TakeValue(Args& args, const std::string& name, std::string& value, bool& bad) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "vemo-cli: %s needs a value\n", name.c_str());
                bad = true;
                return false;
            }
            value = args[i + 1];
            // Both the name and its value are erased, so the remaining arguments keep their order
            // for TakeInput.
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return true;
        }
        if (args[i].rfind(name + "=", 0) == 0) {
            value = args[i].substr(name.size() + 1);
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

bool TakeInput(const Args& args, const char* command, std::string& input, const char* what) {
    for (const auto& a : args)
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "vemo-cli %s: unknown option '%s' (see --help)\n", command, a.c_str());
            return false;
        }
    // An empty argument is refused like a missing one.
    if (args.size() != 1 || args[0].empty()) {
        std::fprintf(stderr, "vemo-cli %s: want one %s, got %zu (see --help)\n", command, what, args.size());
        return false;
    }
    input = args[0];
    return true;
}

std::string Printable(const std::string& text, bool spectrumText) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // At the end, next is 0, so a trailing C2 byte is kept as is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        int escape = -1;
        // Example: ESC (1B) becomes "\x1B". With spectrumText, A9 becomes "\xA9".
        if (c < 0x20 || c == 0x7F || (spectrumText && c >= 0x80)) escape = 1;
        else if (!spectrumText && c == 0xC2 && next >= 0x80 && next <= 0x9F) escape = 2;  // U+0080..U+009F
        if (escape < 0) {
            out += static_cast<char>(c);
            continue;
        }
        for (int k = 0; k < escape; ++k) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i + static_cast<size_t>(k)]));
            out += hex;
        }
        // Skips the second byte of a two-byte escape; the loop's ++i moves past the first.
        i += static_cast<size_t>(escape - 1);
    }
    return out;
}

bool TakeFlag(Args& args, const std::string& name) {
    // Removes only the first exact match; no "=" form is accepted.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == name) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

void PrintLines(FILE* to, const std::string& text) {
    for (const std::string& line : Lines(text)) std::fprintf(to, "%s\n", line.c_str());
}

void PrintMessages(const Messages& msgs) {
    PrintLines(stderr, msgs.ErrorText);
    PrintLines(stderr, msgs.WarningText);
}

std::string FirstLine(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    // Empty text has no lines, so the result is "".
    return lines.empty() ? std::string() : lines.front();
}

std::string OneLine(const std::string& text) {
    std::string out;
    for (const std::string& line : Lines(text))
        if (!line.empty()) out += (out.empty() ? "" : "; ") + line;
    return out;
}

bool TakeSettingsOptions(Args& args, SettingsOptions& opts) {
    bool bad = false;
    std::string v;
    // Taken once. A second --ini stays in args, and TakeInput reports it as an unknown option.
    if (TakeValue(args, "--ini", v, bad)) opts.iniPath = v;
    while (!bad && TakeValue(args, "--set", v, bad)) {
        const size_t eq = v.find('=');
        // Split at the first '=', so a value may itself hold '='. An empty key is refused; an
        // empty value is kept.
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "vemo-cli: --set wants KEY=VALUE, got '%s'\n", v.c_str());
            return false;
        }
        opts.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    }
    return !bad;
}

bool LoadEffectiveSettings(const SettingsOptions& opts, ConversionSettings& s, std::string* iniUsed) {
    // With no --ini, the default path is derived from argv[0].
    const std::string path = opts.iniPath.empty() ? DefaultIniPath(g_argv0) : opts.iniPath;
    if (iniUsed) *iniUsed = path;
    IniFile ini(path);
    LoadStoredSettings(s, ini);
    // Sets apply in command-line order, so a later --set of the same key wins. The first refusal
    // stops everything. An empty return from SetOfferedKey means accepted.
    for (const auto& [key, value] : opts.sets) {
        const std::string refused = SetOfferedKey(s, key, value);
        if (refused.empty()) continue;
        if (refused.rfind("unknown", 0) == 0)
            std::fprintf(stderr,
                         "vemo-cli: %s (keys of section Ops: Conversor, Frecuencia, Forma, Invertida, Final, CD, "
                         "Inv_derecho, Acelerar, Divisor, MetodoHI, MetodoMA, Muestras, control_chksum, "
                         "Cargador, Bloques, RatioNOR, RatioMA)\n",
                         refused.c_str());
        else
            std::fprintf(stderr, "vemo-cli: --set %s\n", refused.c_str());
        return false;
    }
    // Runs once after every --set, so derived values see the final keys.
    Rederive(s);
    return true;
}

}  // namespace vemo::cli

namespace {

void Usage(FILE* to) {
    std::fprintf(to,
                 "usage: vemo-cli COMMAND [options]\n"
                 "Turns ZX Spectrum files into the audio signal a Spectrum loads.\n\ncommands:\n");
    for (const auto* c : vemo::cli::Commands()) std::fprintf(to, "  %-10s %s\n", c->name, c->summary);
    std::fprintf(to, "\n'vemo-cli COMMAND --help' tells more. Every command takes --ini FILE.\n");
}

}  // namespace

int main(int argc, char** argv) {
    vemo::cli::g_argv0 = argc > 0 ? argv[0] : "vemo-cli";
    // Help is checked only in argv[1]. "vemo-cli convert --help" goes to the handler. With no
    // command at all, usage goes to stderr with status 2.
    if (argc < 2 || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version") || !std::strcmp(argv[1], "-V")) {
        std::printf("vemo-cli %s\n", VEMO_VERSION);
        return 0;
    }
    for (const auto* c : vemo::cli::Commands()) {
        if (argv[1] == std::string(c->name)) {
            // Only the arguments after the command name. The handler's return is the exit status
            // as it stands.
            vemo::cli::Args args(argv + 2, argv + argc);
            return c->handler(args);
        }
    }
    std::fprintf(stderr, "vemo-cli: unknown command '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
}
