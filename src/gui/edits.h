// Taking the main window's "File Info" edits into the program model and the
// loader request before a conversion: the name, CLEAR and USR (decimal, or
// hexadecimal after "$" or "0x"), the checked blocks, and up to twenty POKEs.
//
//   vemo::UserEdits e;  e.clearText = "$FDBE";  e.checked = {true, false};
//   std::vector<std::string> notes;
//   vemo::gui::ApplyWindowEdits(e, prog, request, settings, notes);  // notes: "Too many pokes"
#pragma once

#include <string>
#include <vector>

#include "zxcode/zxcode.h"

namespace vemo::gui {

// Reads an integer as the toolkit's conversion does: optional blanks and
// sign, decimal digits, or hexadecimal after "$" or "0x".
bool ParseWindowInteger(const std::string& text, long long& value);

// The window's part of a conversion, done in the window until the loader
// side offers it (zxcode's ApplyUserEdits has the same contract). One
// "Too many pokes" note per POKE row beyond the twentieth.
void ApplyWindowEdits(const UserEdits& edits, ZxProgram& program, LoaderRequest& request,
                      ConversionSettings& settings, std::vector<std::string>& notes);

}  // namespace vemo::gui
