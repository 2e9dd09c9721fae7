// vemo-cli check: converts a file (or takes a signal already written) and
// plays it into an emulated Spectrum to see whether it loads.
#ifdef VEMO_HAVE_CHECK

#include <cstdio>
#include <cstdlib>

#include "check/check.h"
#include "conversion.h"
#include "readfile.h"
#include "zxcode/zxcode.h"
#include "zxfiles/zxfiles.h"

namespace vemo::cli {
namespace {


// Base 0 accepts decimal, 0x hex and leading-zero octal: "010" gives 8. The whole text must be
// consumed, so "12x" and "" fail. The range check is inclusive, and an overflowing value
// (LONG_MAX) falls outside both ranges used here.
bool ParseNumber(const std::string& text, long lo, long hi, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0' && value >= lo && value <= hi;
}

// Prints the single verdict line and returns 0 when the program loaded, 1 otherwise.
int Report(const check::Outcome& o) {
    std::printf("%s\n", check::Summary(o).c_str());
    return o.ok ? 0 : 1;
}

// For Normal conversion, reads the input again both as raw tape blocks to compare against what the
// ROM reads and as a program model, which gives what memory should hold when the program starts.
int CheckNormal(const std::string& input, const check::Signal& sig, const std::string& rom, bool contention) {
    std::vector<uint8_t> tape;
    std::string why;
    // A file over kMaxInputFileSize or one that cannot be read yields a nonzero result, and why
    // holds the reason.
    if (ReadWholeFile(input, kMaxInputFileSize, tape, &why) != 0) {
        std::printf("CANNOT CHECK cannot read %s\n", why.c_str());
        return 2;
    }
    std::vector<check::TapeBlock> blocks;
    Messages msgs;
    const int r = check::ReadTapeBlocks(blocks, msgs, ByteView(tape.data(), tape.size()), input);
    // Any failure to split the tape into blocks leaves nothing to compare, so the status is 2
    // rather than a verdict.
    if (r == -6) {
        std::printf("CANNOT CHECK %s\n", FirstLine(msgs.ErrorText).c_str());
        return 2;
    }
    if (r != 0) {
        std::printf("CANNOT CHECK %s\n", FirstLine(msgs.ErrorText).c_str());
        return 2;
    }
    ZxProgram prog;
    // The same input is read a second time, now as the program model.
    if (ReadProgram(prog, msgs, input) != 0) {
        std::printf("CANNOT CHECK cannot read the program: %s\n", FirstLine(msgs.ErrorText).c_str());
        return 2;
    }
    check::NormalOptions opts;
    opts.romPath = rom;
    opts.contention = contention;
    check::LoaderExpectations programEnd;
    // programEnd receives what the program's end state must look like for the run to count as
    // loaded.
    check::ExpectationsFromProgram(prog, programEnd);
    const check::Outcome o = check::CheckNormalLoad(sig, blocks, programEnd, opts);
    const int status = Report(o);
    // Why LOAD "" was not run or not compared, after the verdict line.
    if (o.ok && o.exit == check::Exit::kAllBlocksRead && !o.message.empty()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", o.message.c_str());
    }
    return status;
}

// For the fast conversions, builds the loader request exactly as convert would and derives from it
// where the loader must end up. ex arrives from RunCheck with its model, ROM and contention
// already set.
int CheckFast(const std::string& input, const check::Signal& sig, const ProgramEdits& edits,
              const ConversionSettings& s, check::LoaderExpectations& ex) {
    ZxProgram prog;
    Messages msgs;
    if (ReadProgram(prog, msgs, input) != 0) {
        std::printf("CANNOT CHECK cannot read the program: %s\n", FirstLine(msgs.ErrorText).c_str());
        return 2;
    }
    // The edits as convert takes them: the same selection rules (bytes and
    // BASIC only, the listed lines), the same CLEAR, USR and POKE reading.
    UserEdits ue;
    std::string why;
    // Edits that cannot be applied to this program leave nothing to check (status 2), not a failed
    // load.
    if (!EditsOver(edits, prog, ue, &why)) {
        std::printf("CANNOT CHECK %s\n", why.c_str());
        return 2;
    }
    // Blocks the edits leave out that a conversion would refuse count as a failed load (status 1).
    if (RefuseLeftOutBlocks(prog, edits, msgs)) {
        std::printf("FAIL %s\n", FirstLine(msgs.ErrorText).c_str());
        return 1;
    }
    LoaderRequest request;
    // request is filled from the edits and the settings.
    ApplyUserEdits(ue, prog, request, s);
    // What a conversion refuses to write cannot have loaded, whatever the signal.
    if (RefuseUnloadable(prog, s, request, msgs) != 0) {
        std::printf("FAIL %s\n", FirstLine(msgs.ErrorText).c_str());
        return 1;
    }
    // Where the loader goes, as the loader builder points it (a selected
    // BASIC block hands over to BASIC, which goes where the program says),
    // and what memory holds then, POKEs included.
    if (prog.SnapshotKind != 0) {
        // A snapshot starts at its own PC with its own registers and RAM, on
        // the machine it was taken on.
        // A 48K snapshot may also be checked on the 128K (--machine 128).
        const check::Model asked = ex.model;
        if (check::ExpectationsFromSnapshot(prog, request, s, ex, msgs) != 0) {
            std::printf("FAIL %s\n", FirstLine(msgs.ErrorText).c_str());
            return 1;
        }
        // Only SnapshotKind 1 gets the asked model back; every other kind keeps the model that
        // ExpectationsFromSnapshot set.
        if (prog.SnapshotKind == 1) ex.model = asked;
    } else {
        check::ExpectationsFromRequest(prog, request, ex);
    }
    // The signal is played against ex, and its outcome becomes the verdict and the exit status.
    return Report(check::CheckLoaderSignal(sig, ex));
}

// Handles the check subcommand. It parses the options, builds the signal either from --signal or
// from an in-memory conversion, then hands it to CheckNormal or CheckFast depending on the
// conversion type.
int RunCheck(const Args& argsIn) {
    Args args = argsIn;
    if (WantsHelp(args)) {
        std::printf(
            "usage: vemo-cli check INPUT [--ini FILE] [--set KEY=VALUE]... [--signal FILE]\n"
            "                [--rom FILE] [--machine 48|128] [--no-contention] [--as-recorded]\n"
            "                [--name NAME] [--clear N] [--usr N] [--poke ADDR=VALUE]... [--blocks 0,2,3]\n"
            "Converts INPUT with the settings (in memory, no file written) and plays the\n"
            "signal into an emulated Spectrum. Normal: every block is read by the ROM's\n"
            "LD-BYTES and compared; then, when the tape begins with a BASIC program, a\n"
            "whole Spectrum loads it with LOAD \"\" and its BASIC runs on. HiSpeed: a whole\n"
            "Spectrum is switched on, LOAD \"\" is typed, and the ROM's BASIC and the\n"
            "loader run. Either way the run goes on until the program starts (its memory\n"
            "compared), a ROM report, a crash or the signal's end. A snapshot must reach\n"
            "its PC with its registers and RAM (all but the screen bytes its restore\n"
            "uses), a 128K snapshot on an emulated 128K. The ULA's memory and I/O\n"
            "contention is modelled.\n"
            "  --signal FILE  check this WAV or TZX (as vemo wrote it) against INPUT instead\n"
            "  --rom FILE     48K ROM image (default /usr/share/spectrum-roms/opense.rom)\n"
            "  --machine M    48 (default) or 128 for the fast part (a 128K snapshot: 128)\n"
            "  --no-contention  run without the ULA's memory and I/O contention (for comparison)\n"
            "  --as-recorded  EAR high where the recorded sample is above the centre,\n"
            "                 instead of the level the generator meant (Invertida)\n"
            "  --speed-ppm N  play the signal N parts per million fast (negative: slow)\n"
            "  --sample-tstates N  a WAV sample lasts N T-states (an emulator plays\n"
            "                 44100 Hz at 79), instead of exactly 3500000 / rate\n"
            "Prints one line: \"OK loaded N blocks in S s (emulated 48K)\" or \"FAIL ...\".\n"
            "Exit status 0 loads, 1 does not, 2 cannot be checked (\"CANNOT CHECK ...\": an\n"
            "input that cannot be read or converted, a signal file of a format it does not\n"
            "take, a tape the ROM alone cannot read) or bad usage.\n");
        return 0;
    }
    SettingsOptions opts;
    ProgramEdits edits;
    // The || stops at the first failure, so program edits are not taken when the settings options
    // are bad; both cases return 2.
    if (!TakeSettingsOptions(args, opts) || !TakeProgramEdits(args, edits)) return 2;
    bool bad = false;
    std::string signalPath, rom, machine, speed, sampleT;
    const bool haveSignal = TakeValue(args, "--signal", signalPath, bad);
    TakeValue(args, "--rom", rom, bad);
    const bool haveMachine = TakeValue(args, "--machine", machine, bad);
    const bool noContention = TakeFlag(args, "--no-contention");
    const bool asRecorded = TakeFlag(args, "--as-recorded");
    const bool haveSpeed = TakeValue(args, "--speed-ppm", speed, bad);
    const bool haveSampleT = TakeValue(args, "--sample-tstates", sampleT, bad);
    if (bad) return 2;
    std::string input;
    if (!TakeInput(args, "check", input)) return 2;
    // ex collects the ROM, model and contention here; only CheckFast uses it, while CheckNormal
    // gets rom and contention as arguments.
    check::LoaderExpectations ex;
    ex.romPath = rom;
    if (haveMachine) {
        if (machine != "48" && machine != "128") {
            std::fprintf(stderr, "vemo-cli check: --machine wants 48 or 128\n");
            return 2;
        }
        // Without --machine, ex.model keeps the default of LoaderExpectations.
        ex.model = machine == "128" ? check::Model::k128 : check::Model::k48;
    }
    ex.contention = !noContention;

    ConversionSettings s;
    if (!LoadEffectiveSettings(opts, s)) return 2;

    check::SignalFormat fmt;
    // Polarity 0 means reading EAR from the recorded sample's side of the centre, as --as-recorded
    // asks; otherwise the settings' polarity gives the level the generator meant.
    fmt.polarity = asRecorded ? 0 : s.Polarity;
    long n = 0;
    if (haveSpeed) {
        // Read as N ppm fast, -499999 plays at 0.500001 of the true speed and 999999 at 1.999999,
        // so the speed stays above half and below double.
        if (!ParseNumber(speed, -499999, 999999, n)) {
            std::fprintf(stderr, "vemo-cli check: --speed-ppm wants -499999..999999\n");
            return 2;
        }
        fmt.speedPpm = static_cast<int>(n);
    }
    if (haveSampleT) {
        // For example, 44100 Hz exactly would be 3500000 / 44100 ≈ 79.4 T-states per sample;
        // --sample-tstates 79 imitates an emulator that rounds this down.
        if (!ParseNumber(sampleT, 1, 100000, n)) {
            std::fprintf(stderr, "vemo-cli check: --sample-tstates wants 1..100000\n");
            return 2;
        }
        fmt.tstatesPerSample = static_cast<int>(n);
    }
    check::Signal sig;
    Messages msgs;
    // With --signal the written file is checked, but the input is still read for the comparison.
    if (haveSignal) {
        if (check::ReadSignalFile(sig, msgs, signalPath, fmt) != 0) {
            std::printf("CANNOT CHECK %s\n", FirstLine(msgs.ErrorText).c_str());
            return 2;
        }
    } else {
        std::vector<uint8_t> wav;
        // The conversion writes into the memory buffer wav, so no file is created.
        const ConversionResult r = ConvertInput(s, msgs, input, edits, OutputTarget::Memory(wav));
        if (r.code != 0) {
            // A tape refused because it could not load is a verdict; any other
            // failure leaves nothing to check.
            const bool wouldNotLoad = r.code == Code(Result::TooManyBlocks) || r.code == Code(Result::NoBlocksSelected) ||
                                      r.code == Code(Result::CannotLoad) || r.code == Code(Result::ClearTooLow);
            std::printf("%s%s\n", wouldNotLoad ? "FAIL " : "CANNOT CHECK conversion: ",
                        FirstLine(msgs.ErrorText).c_str());
            // All of the messages follow the verdict line.
            PrintMessages(msgs);
            return wouldNotLoad ? 1 : 2;
        }
        // The in-memory WAV is read with the same format options that a signal file would get.
        if (check::ReadSignal(sig, msgs, ByteView(wav.data(), wav.size()), fmt) != 0) {
            std::printf("CANNOT CHECK %s\n", FirstLine(msgs.ErrorText).c_str());
            return 2;
        }
    }
    // Warnings go to stderr before the verdict line is printed.
    PrintLines(stderr, msgs.WarningText);
    // Normal conversion is checked block by block through the ROM; HiSpeed and Ma Non Troppo take
    // the whole-loader path with ex.
    if (s.Conversor == kNormal) return CheckNormal(input, sig, rom, !noContention);
    return CheckFast(input, sig, edits, s, ex);
}

// A static Command giving the subcommand name, its one-line description and its handler.
const Command reg{"check", "Check in an emulated Spectrum that a file's signal loads", RunCheck};

}  // namespace
}  // namespace vemo::cli

#endif  // VEMO_HAVE_CHECK
