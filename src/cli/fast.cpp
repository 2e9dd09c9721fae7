// The fast road of the command-line tool: read the program, take the user's
// edits through the same code the main window uses, write the loader tape.
#include <cstdio>

#include "conversion.h"
#include "zxcode/zxcode.h"
#include "zxfiles/zxfiles.h"

namespace vemo::cli {

ConversionResult ConvertInputFast(ConversionSettings& s, Messages& msgs, const std::string& input,
                                  const ProgramEdits& edits, const OutputTarget& target) {
    ConversionResult r;
    ZxProgram program;
    r.code = ReadProgram(program, msgs, input);
    if (r.code != 0) {
        if (msgs.ErrorText.empty()) msgs.Error("cannot read " + input);
        return r;
    }
    UserEdits ue;
    std::string why;
    if (!EditsOver(edits, program, ue, &why)) {
        msgs.Error(why);
        r.code = Code(Result::NoSuchBlock);
        return r;
    }
    LoaderRequest request;
    const int tooMany = ApplyUserEdits(ue, program, request, s);
    for (int i = 0; i < tooMany; ++i) std::fprintf(stderr, "Too many pokes\n");
    // The read's warnings stay; the conversion appends its own.
    const std::string readWarnings = msgs.WarningText;
    AudioSink sink(s);
    r.code = ConvertFast(sink, msgs, program, request, target);
    if (msgs.WarningText.find(readWarnings) == std::string::npos)
        msgs.WarningText = readWarnings + msgs.WarningText;
    r.duration = sink.OutputDuration;
    r.loaderDuration = sink.LoaderDuration;
    return r;
}

}  // namespace vemo::cli
