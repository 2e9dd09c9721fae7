// The conversion road shared by the convert, check and batch commands:
// settings in, one input file, one output target out.
#pragma once

#include <string>
#include <vector>

#include "command.h"
#include "messages.h"
#include "zxfiles/zxfiles.h"
#include "zxwav/zxwav.h"

namespace vemo::cli {

// What the main window lets a user edit before a fast conversion.
struct ProgramEdits {
    bool hasClear = false, hasUsr = false, hasBlocks = false;
    std::string clear, usr;                       // read as the toolkit reads integers
    std::vector<int> blocks;                      // selected block indexes
    std::vector<std::string> pokes;               // "ADDR=VALUE"
};

// Takes --clear, --usr, --poke (repeatable) and --blocks out of args.
bool TakeProgramEdits(Args& args, ProgramEdits& edits);

struct ConversionResult {
    int code = 0;                 // 0, or the driver's negative code
    double duration = 0;          // OutputDuration
    double loaderDuration = 0;    // LoaderDuration
};

// Normal conversion reads the file itself; HiSpeed and Ma Non Troppo read it
// into the program model, apply the edits and build the loader tape.
ConversionResult ConvertInput(ConversionSettings& s, Messages& msgs, const std::string& input,
                              const ProgramEdits& edits, const OutputTarget& target);

// The window lists seven blocks and converts only those; on the command line
// leaving out a selected block after the seventh silently would report a
// partial tape as done. True (with the message) unless --blocks chose them.
bool RefuseLeftOutBlocks(const ZxProgram& program, const ProgramEdits& edits, Messages& msgs);

// The fast road (HiSpeed and Ma Non Troppo), in fast.cpp.
ConversionResult ConvertInputFast(ConversionSettings& s, Messages& msgs, const std::string& input,
                                  const ProgramEdits& edits, const OutputTarget& target);

}  // namespace vemo::cli
