// zxcode: loader construction and fast conversion. The Z80 loader routines
// (assembled from rutinas/*.asm at build time), their tuning per technique and
// speed, the one-line BASIC loader and its block layout, snapshot restore, and
// ConvertFast, which writes a whole fast-loading tape.
//
//   vemo::ZxProgram prog;  vemo::ReadProgram(prog, msgs, "game.tap");
//   vemo::LoaderRequest req;
//   vemo::UserEdits edits = vemo::EditsFromProgram(prog);   // what the window shows
//   edits.clearText = "24999";
//   vemo::ApplyUserEdits(edits, prog, req, settings, msgs);
//   vemo::AudioSink sink(settings);
//   int r = vemo::ConvertFast(sink, msgs, prog, req, "game_fast.wav");
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "messages.h"
#include "settings/settings.h"
#include "zxfiles/zxfiles.h"
#include "zxwav/zxwav.h"

namespace vemo {

struct Poke {
    uint16_t Address = 0;  // 0 ends the table
    uint8_t Value = 0;
};
constexpr int kMaxPokes = 20;

// CLEAR when the edit box holds no number.
constexpr uint16_t kDefaultLoaderClear = 64958;

// What the user interface hands loader construction before a fast conversion.
struct LoaderRequest {
    uint8_t BlockScheme = kOneBlock;  // as DeriveBlockScheme gives it for the settings and selection
    uint16_t LoaderClear = kDefaultLoaderClear;
    uint16_t LoaderUsr = 0;
    std::array<Poke, kMaxPokes + 1> PokeTable{};  // ended by an entry with address 0
};

// The main window's "File Info" edits, as texts, the way the window holds them.
struct UserEdits {
    std::string name;                 // NombreEdt
    std::string clearText;            // ClearEdt
    std::string usrText;              // UsrEdt
    std::vector<bool> checked;        // one per listed block line (at most seven)
    bool makePokes = false;           // PokeadorChkBx
    std::vector<std::pair<std::string, std::string>> pokeRows;  // PokesVLE rows (key, value)
};

// Reads an integer as the toolkit's conversion does: optional blanks and sign,
// decimal digits, or hexadecimal after "$" or "0x". False when it is not one.
bool ParseToolkitInteger(const std::string& text, long long& value);
// The same reading within [lo, hi]: how the command line takes an edit, which
// it refuses when the window would quietly take something else.
bool ReadEditValue(const std::string& text, long long lo, long long hi, long long& value);


// The edits the window starts from after a read: name, CLEAR and USR as shown,
// each listed block checked as selected.
UserEdits EditsFromProgram(const ZxProgram& program);

// Takes the edits into the model and the request, exactly as the main window's
// conversion does. Returns how many POKE rows were beyond the twentieth (one
// "Too many pokes" message each).
int ApplyUserEdits(const UserEdits& edits, ZxProgram& program, LoaderRequest& request,
                   const ConversionSettings& settings);

// Writes the whole fast-loading tape of the loaded program: the BASIC loader at
// ROM speed, then every block in the chosen technique. 0, or a Result with
// its message: the sink's open result (CannotOpenOutput, "error opening output
// file") or close result (CannotWriteOutput, OutputTooLong). Refused before
// anything is written: TooManyBlocks, more than seven selected blocks in the
// many-blocks scheme ("more than 7 seven blocks"); NoBlocksSelected, none, or
// none that carries the program's code; TechniqueNotBuilt, a technique whose
// routine or encoder is not built yet; SnapshotNoRoom, a snapshot with a
// routine placed too low for its saved range ("routine too large for a
// snapshot"); CannotLoad, a block the loader cannot put in place (see
// RefuseUnloadable); CannotRewrite, as-original loading of a tape whose BASIC
// cannot load the selected blocks itself (see AsOriginal in convert.cpp);
// ClearTooLow, a CLEAR the
// loader can neither run nor move the stack to ("CLEAR n too low for the
// loader: the lowest is m", or "..., and the blocks leave no room for its
// stack"; see ClearPlan: a CLEAR below what the loader line runs is run
// higher and the stack moved to it after the load; a snapshot raises it
// instead, with a warning). A snapshot ignores the block scheme and USR: its
// loader always ends in the restore engine (see snapshot.h). Warnings: a
// CLEAR above $FF3C, a one-block range that covers the stack below CLEAR.
//
// What a fast tape of the selected blocks could not load, as ConvertFast
// refuses it: 0; TooManyBlocks, a selected block beyond the tenth entry;
// CannotLoad, a block that loads into the ROM or reaches the routine at $FF3D
// (it would arrive cut: "block overrides address $ff3c"); NoBlocksSelected, no selected block of code while
// others are left out (a BASIC loader alone would wait for the rest). The
// load check refuses the same programs. A snapshot is never refused here.
int RefuseUnloadable(const ZxProgram& program, const ConversionSettings& settings, const LoaderRequest& request,
                     Messages& msgs);

int ConvertFast(AudioSink& sink, Messages& msgs, ZxProgram& program, LoaderRequest& request,
                const OutputTarget& output);

// As-original loading runs the tape's own BASIC loader; this turns each of
// its LOAD statements into an LPRINT that prints one character, which the
// printer channel's output routine answers by loading the next block:
//   LOAD "" CODE, LOAD "name" SCREEN$ ...  ->  LPRINT ,;:::...
//   LOAD "" (a program, DATA)             ->  LPRINT ';:::...
// (the trailing ';' keeps LPRINT from printing a newline, the colons are
// empty statements over the rest). A LOAD counts where it is the first byte
// of its statement (spaces skipped) or follows THEN; never inside quotes,
// after REM, or in a number's hidden binary form, whose five bytes are
// skipped. The walk stops at a line that runs past length or does not end
// in $0D. program holds the lines only (the program length, no variables).
// Returns the number of statements rewritten.
int RewriteLoads(uint8_t* program, uint32_t length);

}  // namespace vemo
