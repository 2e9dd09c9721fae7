/*
 * Turns the command line's program edits into checked values, lays them over what a read program
 * shows, and sends one input down the Normal or the fast conversion road. TakeProgramEdits runs
 * first on the arguments and removes what it takes. EditsOver is called later by the fast road,
 * once the program is read. ConvertInput checks that the input can be read before either road
 * runs, and on the Normal road it copies the sink's durations into the result.
 */
#include "conversion.h"

#include <cstdio>
#include <cstdlib>

#include "readfile.h"

namespace vemo::cli {

// ReadEditValue's number in n only proves the range. Each edit keeps the text as typed. Every
// option except --poke is taken at most once.
bool TakeProgramEdits(Args& args, ProgramEdits& e) {
    bool bad = false;
    std::string v;
    long long n = 0;
    // Prints the reason and yields false, so "return refuse(...)" ends the whole parse with
    // failure.
    auto refuse = [](const char* what, const std::string& got) {
        std::fprintf(stderr, "vemo-cli: %s, got '%s'\n", what, got.c_str());
        return false;
    };
    if (TakeValue(args, "--name", v, bad)) {
        // The limit counts bytes, so a name in multibyte UTF-8 reaches it before 10 characters.
        if (v.size() > 10) return refuse("--name wants at most 10 characters", v);
        e.hasName = true;
        e.name = v;
    }
    if (TakeValue(args, "--clear", v, bad)) {
        if (!ReadEditValue(v, 0, 65535, n)) return refuse("--clear wants an address 0..65535", v);
        e.hasClear = true;
        e.clear = v;
    }
    if (TakeValue(args, "--usr", v, bad)) {
        if (!ReadEditValue(v, 0, 65535, n)) return refuse("--usr wants an address 0..65535 (0: none)", v);
        e.hasUsr = true;
        e.usr = v;
    }
    if (TakeValue(args, "--blocks", v, bad)) {
        e.hasBlocks = true;
        size_t pos = 0;
        // Items are split at commas, and empty items are skipped. For "0,2": the first pass takes
        // "0", then pos=2 takes "2", and npos breaks. For "1," the last pass has pos == size, gets
        // an empty item and stops. An empty --blocks value still sets hasBlocks with no blocks.
        while (pos <= v.size()) {
            size_t comma = v.find(',', pos);
            std::string item = v.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            if (!item.empty()) {
                char* end = nullptr;
                long b = std::strtol(item.c_str(), &end, 10);
                // A non-empty *end refuses trailing text such as "3x".
                if (*end || b < 0 || b > 30) return refuse("--blocks wants block numbers 0..30", item);
                e.blocks.push_back(static_cast<int>(b));
            }
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
    }
    // A "bad" already set by an earlier option that lacked its value also skips this loop.
    while (!bad && TakeValue(args, "--poke", v, bad)) {
        const size_t eq = v.find('=');
        long long a = 0, value = 0;
        // The value is split at its first '='. "30000=300" fails on VALUE, "abc" has no '=', and
        // address 0 is refused.
        if (eq == std::string::npos || !ReadEditValue(v.substr(0, eq), 1, 65535, a) ||
            !ReadEditValue(v.substr(eq + 1), 0, 255, value))
            return refuse("--poke wants ADDR=VALUE, ADDR 1..65535 and VALUE 0..255", v);
        e.pokes.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    }
    // False when any option lacked its value, even though the others were already taken.
    return !bad;
}

bool EditsOver(const ProgramEdits& edits, const ZxProgram& program, UserEdits& ue, std::string* why) {
    // Starting from EditsFromProgram keeps every field the command line does not name at the
    // program's own value.
    ue = EditsFromProgram(program);
    if (edits.hasName) ue.name = edits.name;
    if (edits.hasClear) ue.clearText = edits.clear;
    if (edits.hasUsr) ue.usrText = edits.usr;
    if (edits.hasBlocks) {
        // --blocks replaces the selection: every block is cleared, then each listed index is set.
        // A duplicate is set twice, which does no harm.
        for (size_t i = 0; i < ue.checked.size(); ++i) ue.checked[i] = false;
        for (int b : edits.blocks) {
            if (b < 0 || static_cast<size_t>(b) >= ue.checked.size()) {
                if (why) *why = "no block " + std::to_string(b) + " in the list";
                // ue is left partly edited here; the caller treats the false as failure.
                return false;
            }
            ue.checked[static_cast<size_t>(b)] = true;
        }
    }
    // Pokes always replace what the program showed. With no --poke, makePokes is false and the
    // rows are empty.
    ue.makePokes = !edits.pokes.empty();
    ue.pokeRows = edits.pokes;
    return true;
}

ConversionResult ConvertInput(ConversionSettings& s, Messages& msgs, const std::string& input,
                              const ProgramEdits& edits, const OutputTarget& target) {
    // The readers' "cannot open" does not say why; a folder or a device is named.
    std::string why;
    if (!InputReadable(input, &why)) {
        msgs.Error(why);
        // -1 is Code(Result::CannotOpenInput).
        return ConversionResult{-1};
    }
    // On the Normal road the edits are not used.
    if (s.Conversor != kNormal) return ConvertInputFast(s, msgs, input, edits, target);
    ConversionResult r;
    AudioSink sink(s);
    r.code = ConvertNormal(sink, msgs, input, target);
    r.duration = sink.OutputDuration;
    r.loaderDuration = sink.LoaderDuration;
    return r;
}

}  // namespace vemo::cli
