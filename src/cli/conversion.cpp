#include "conversion.h"

#include <cstdio>

#include "readfile.h"

namespace vemo::cli {

bool TakeProgramEdits(Args& args, ProgramEdits& e) {
    bool bad = false;
    std::string v;
    if (TakeValue(args, "--clear", v, bad)) {
        e.hasClear = true;
        e.clear = v;
    }
    if (TakeValue(args, "--usr", v, bad)) {
        e.hasUsr = true;
        e.usr = v;
    }
    if (TakeValue(args, "--blocks", v, bad)) {
        e.hasBlocks = true;
        size_t pos = 0;
        while (pos <= v.size()) {
            size_t comma = v.find(',', pos);
            std::string item = v.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            if (!item.empty()) {
                char* end = nullptr;
                long n = std::strtol(item.c_str(), &end, 10);
                if (*end || n < 0 || n > 30) {
                    std::fprintf(stderr, "vemo-cli: --blocks wants block numbers 0..30, got '%s'\n", item.c_str());
                    return false;
                }
                e.blocks.push_back(static_cast<int>(n));
            }
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
    }
    while (!bad && TakeValue(args, "--poke", v, bad)) e.pokes.push_back(v);
    return !bad;
}

ConversionResult ConvertInput(ConversionSettings& s, Messages& msgs, const std::string& input,
                              const ProgramEdits& edits, const OutputTarget& target) {
    // The readers' "cannot open" does not say why; a folder or a device is named.
    std::string why;
    if (!InputReadable(input, &why)) {
        msgs.Error(why + "\r\n");
        return ConversionResult{-1};
    }
    if (s.Conversor != kNormal) return ConvertInputFast(s, msgs, input, edits, target);
    ConversionResult r;
    AudioSink sink(s);
    r.code = ConvertNormal(sink, msgs, input, target);
    r.duration = sink.OutputDuration;
    r.loaderDuration = sink.LoaderDuration;
    return r;
}

}  // namespace vemo::cli
