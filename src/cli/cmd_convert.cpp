// vemo-cli convert: one file to WAV (or TZX direct recording).
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "conversion.h"
#include "output.h"
#include "settings/ini.h"

namespace vemo::cli {
namespace {

// Handles the convert subcommand. It parses the options, picks the output name, converts into a
// temporary file and moves that file into place only when the conversion succeeds. Exit status is
// 2 for usage, 4 for an output problem, the conversion's exit status on failure, and 0 otherwise.
int RunConvert(const Args& argsIn) {
    Args args = argsIn;
    if (WantsHelp(args)) {
        std::printf(
            "usage: vemo-cli convert INPUT [-o OUTPUT] [--tzx] [--ini FILE] [--set KEY=VALUE]...\n"
            "                [--name NAME] [--clear N] [--usr N] [--poke ADDR=VALUE]... [--blocks 0,2,3]\n"
            "Converts a TAP, TZX, SNA, Z80, HEX or SBB file into the signal a Spectrum loads.\n"
            "  -o OUTPUT    output file (default: INPUT's file name, its extension, the\n"
            "               technique tag when Ops/InfoinFile is set, then .wav or .tzx)\n"
            "  --tzx        write a TZX file holding one direct-recording block\n"
            "  --set K=V    a key of profile section Ops with a value the settings offer:\n"
            "               Conversor (0 Normal, 1 HiSpeed, 2 Ma Non Troppo), Frecuencia,\n"
            "               Forma, Invertida, Final, CD, Inv_derecho, Acelerar, Divisor,\n"
            "               MetodoHI, MetodoMA, Muestras, control_chksum, Cargador, Bloques,\n"
            "               RatioNOR, RatioMA\n"
            "  --name, --clear, --usr, --poke, --blocks   the edits the main window offers (fast\n"
            "               conversion); numbers as the window reads them (decimal, $hex, 0xhex);\n"
            "               a value it would read as something else is refused (exit status 2)\n"
            "A failed conversion leaves no output file. Exit status 0, or the failure's code.\n");
        return 0;
    }
    SettingsOptions opts;
    ProgramEdits edits;
    if (!TakeSettingsOptions(args, opts) || !TakeProgramEdits(args, edits)) return 2;
    bool bad = false;
    std::string output;
    // -o and --output are synonyms; --output is looked for only when -o is absent.
    const bool haveOutput = TakeValue(args, "-o", output, bad) || TakeValue(args, "--output", output, bad);
    const bool tzx = TakeFlag(args, "--tzx");
    if (bad) return 2;
    std::string input;
    if (!TakeInput(args, "convert", input)) return 2;

    ConversionSettings s;
    std::string iniPath;
    // iniPath is needed below to read Ops/InfoinFile when the output name is left to the default.
    if (!LoadEffectiveSettings(opts, s, &iniPath)) return 2;

    namespace fs = std::filesystem;
    if (!haveOutput) {
        IniFile ini(iniPath);
        // filename() drops the folder, so the default output lands in the current folder:
        // "games/Foo.tap" becomes "Foo.tap", then the tag if any, then ".wav".
        output = fs::path(input).filename().string();
        // A profile without the key counts as true, so the tag is appended.
        if (ini.ReadBool("Ops", "InfoinFile", true)) output += s.FileNameTag;
        output += tzx ? ".tzx" : ".wav";
    }

    // Written under a temporary name beside the output and renamed only on
    // success: a failed conversion never leaves a file that looks good, and
    // nothing but a regular file other than the input is ever replaced.
    std::string why;
    TempOutput temp;
    // OutputAllowed checks the output against the input list before any temporary file is created.
    // Either failure gives status 4.
    if (!OutputAllowed(output, {input}, &why) || !temp.Create(output, &why)) {
        std::fprintf(stderr, "vemo-cli convert: %s\n", why.c_str());
        return 4;
    }
    // The temporary file is registered before converting, so an interrupt removes a half-written
    // file.
    RemoveOnSignal(temp.Path());
    Messages msgs;
    OutputTarget target = temp.Target();
    // The TZX choice is set on this copy of the target only.
    target.tzx = tzx;
    ConversionResult r = ConvertInput(s, msgs, input, edits, target);
    if (r.code != 0) {
        // The temporary file is deleted before the signal registration is cleared, so no moment
        // passes in which an interrupt would leave it behind.
        temp.Remove();
        RemoveOnSignal("");
        PrintMessages(msgs);
        return ExitStatus(r.code);
    }
    // The input list is passed again so that moving the file into place is checked against
    // replacing the input.
    const bool placed = temp.Commit({input}, &why);
    // The registration is cleared whether or not the move succeeded.
    RemoveOnSignal("");
    if (!placed) {
        std::fprintf(stderr, "vemo-cli convert: %s\n", why.c_str());
        return 4;
    }
    PrintLines(stderr, msgs.WarningText);
    // The output name and the signal's length in seconds with one decimal, separated by a tab.
    std::printf("%s\t%.1f s\n", Printable(output).c_str(), r.duration);
    return 0;
}

const Command reg{"convert", "Convert a file to WAV or TZX", RunConvert};

}  // namespace
}  // namespace vemo::cli
