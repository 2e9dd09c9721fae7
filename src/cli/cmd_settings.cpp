// vemo-cli settings: the effective settings and the status-bar summary.
#include <cstdio>

#include "command.h"
#include "settings/ini.h"

namespace vemo::cli {
namespace {

// Handles the settings subcommand. It prints the profile path, any profile problems, every
// effective setting and the summary, and with --save writes the settings back to the same profile.
int RunSettings(const Args& argsIn) {
    Args args = argsIn;
    if (WantsHelp(args)) {
        std::printf(
            "usage: vemo-cli settings [--ini FILE] [--set KEY=VALUE]... [--save]\n"
            "Prints the effective conversion settings derived from the profile (and any --set),\n"
            "then the settings summary the main window shows. --save writes the stored\n"
            "settings, with the --set values, back to the profile. A --set value the\n"
            "settings do not offer is refused (exit 2); a profile value they do not offer\n"
            "is read by the profile's rules and reported on standard error.\n");
        return 0;
    }
    SettingsOptions opts;
    if (!TakeSettingsOptions(args, opts)) return 2;
    const bool save = TakeFlag(args, "--save");
    // settings takes no input file, so anything left over after the options is refused.
    if (!args.empty()) {
        std::fprintf(stderr, "vemo-cli settings: unexpected argument '%s'\n", args[0].c_str());
        return 2;
    }
    ConversionSettings s;
    std::string ini;
    // ini receives the path of the profile that was actually read.
    if (!LoadEffectiveSettings(opts, s, &ini)) return 2;
    std::printf("Profile: %s\n", ini.c_str());
    // A profile's odd values are read by the profile's rules (a default, or
    // brought into range); they are reported, not refused.
    for (const std::string& p : ProfileProblems(IniFile(ini)))
        std::fprintf(stderr, "vemo-cli settings: profile %s; read by the profile's rules\n", p.c_str());
    std::printf("Conversion: %s\n", kConversionNames[s.Conversor]);
    std::printf("Method: %d %s\n", s.Method, TechniqueOf(s.Method).listName);
    // The speed label and the bit rate are both derived from SampleRate and Muestras.
    std::printf("Muestras: %d (%s samples/bit, %d bps)\n", s.Muestras, SpeedLabel(s.Muestras).c_str(),
                BitRate(s.SampleRate, s.Muestras));
    std::printf("SampleRate: %d\n", s.SampleRate);
    std::printf("WaveForm: %d %s\n", s.WaveForm, kWaveFormNames[s.WaveForm]);
    // %+d prints the sign, so the two polarities show as +1 or -1.
    std::printf("Polarity: %+d\nRightPolarity: %+d\nRateDivisor: %d\n", s.Polarity, s.RightPolarity,
                s.RateDivisor);
    std::printf("Stereo16: %d\nAccelerate: %d\nFinal: %d\nCargador: %d\nCheckLoadErrors: %d\n", s.Stereo16,
                s.Accelerate, s.Final, s.Cargador, s.CheckLoadErrors);
    // BlockScheme is printed as DeriveBlockScheme computes it from the settings.
    std::printf("Bloques: %d\nBlockScheme: %d\n", s.Bloques, DeriveBlockScheme(s));
    std::printf("Mp3Bitrate: %d\nFileNameTag: %s\n", s.Mp3Bitrate, s.FileNameTag.c_str());
    std::printf("%s\n", SettingsSummary(s).c_str());
    if (save) {
        // The settings are written back to the same profile they were read from, --set values
        // included. A failed write gives status 1 after everything has already been printed.
        IniFile file(ini);
        if (!SaveSettings(s, file)) {
            std::fprintf(stderr, "Unable to write to %s\n", ini.c_str());
            return 1;
        }
    }
    return 0;
}

const Command reg{"settings", "Show the effective settings (and optionally save them)", RunSettings};

}  // namespace
}  // namespace vemo::cli
