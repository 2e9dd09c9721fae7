// The fast road of the command-line tool: read the program, take the user's
// edits through the same code the main window uses, write the loader tape.
#include <cstdio>

#include "conversion.h"
#include "zxcode/zxcode.h"
#include "zxfiles/zxfiles.h"

namespace vemo::cli {

bool RefuseLeftOutBlocks(const ZxProgram& program, const ProgramEdits& edits, Messages& msgs) {
    if (edits.hasBlocks) return false;
    for (int i = kLoaderBlockLimit; i < program.BlockCount; ++i)
        if (program.Blocks[static_cast<size_t>(i)].Selected) {
            msgs.Error("more than 7 seven blocks: the blocks after the seventh would be left out "
                       "(choose up to seven of the first seven with --blocks)");
            return true;
        }
    return false;
}

ConversionResult ConvertInputFast(ConversionSettings& s, Messages& msgs, const std::string& input,
                                  const ProgramEdits& edits, const OutputTarget& target) {
    ConversionResult r;
    ZxProgram program;
    r.code = ReadProgram(program, msgs, input);
    if (r.code != 0) {
        // The SBB refusals are warnings; an unknown extension says nothing.
        if (msgs.ErrorText.empty()) {
            msgs.ErrorText = msgs.WarningText.empty() ? std::string(kUnknownExtension) + kLineEnd : msgs.WarningText;
            msgs.WarningText.clear();
        }
        return r;
    }
    if (RefuseLeftOutBlocks(program, edits, msgs)) {
        r.code = Code(Result::TooManyBlocks);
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
