// The conversion road shared by the convert, check and batch commands:
// settings in, one input file, one output target out.
#pragma once

#include <string>
#include <vector>

#include "command.h"
#include "messages.h"
#include "zxcode/zxcode.h"
#include "zxfiles/zxfiles.h"
#include "zxwav/zxwav.h"

namespace vemo::cli {

// What the main window lets a user edit before a fast conversion, as the
// command line gives it (each value already checked readable).
struct ProgramEdits {
    bool hasName = false, hasClear = false, hasUsr = false, hasBlocks = false;
    std::string name, clear, usr;                 // read as the toolkit reads integers
    std::vector<int> blocks;                      // selected block indexes
    std::vector<std::pair<std::string, std::string>> pokes;  // ADDR, VALUE
};

// Takes --name, --clear, --usr, --poke (repeatable) and --blocks out of args.
// A value the window would quietly read as something else (--usr -1, --clear
// 99999, --poke 30000=300, --poke abc) is refused with a message: false.
bool TakeProgramEdits(Args& args, ProgramEdits& edits);

// The edits the window would hold after the user typed these: what the
// program read shows, with the command line's edits over it. False (with
// *why) for a block the list does not have.
bool EditsOver(const ProgramEdits& edits, const ZxProgram& program, UserEdits& out, std::string* why);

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
