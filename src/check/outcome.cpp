// Outcome texts.
#include <cstdio>

#include "check/check.h"

namespace vemo::check {

// Maps each Exit to the short phrase shown to a person; the switch names all eight enumerators
// listed here.
const char* ExitName(Exit e) {
    switch (e) {
        case Exit::kReturnedToBasic: return "returned to BASIC";
        case Exit::kReachedStart: return "reached the start address";
        case Exit::kErrorReport: return "error report";
        case Exit::kTimedOut: return "timed out";
        case Exit::kAllBlocksRead: return "all blocks read";
        case Exit::kBlockFailed: return "block failed";
        case Exit::kSetupFailed: return "setup failed";
        case Exit::kCrash: return "crash";
    }
    // Reached only for a value outside those enumerators, such as one cast from an integer.
    return "?";
}

std::string Summary(const Outcome& o) {
    // A failed outcome shows only its message; the block count, time and emulated model appear
    // only on success.
    if (!o.ok) return "FAIL " + o.message;
    char text[96];
    std::snprintf(text, sizeof text, "OK loaded %d blocks in %.1f s (emulated %s)", o.blocksLoaded, o.seconds,
                  o.model == Model::k128 ? "128K" : "48K");
    return text;
}

std::string ReportText(uint8_t code) {
    // The byte after RST 8 is the report number minus one: reports 0-9, then
    // A = 10 ..., so "R" (27) is $1A and "M" (22) is $15; "0 OK" is $FF.
    static const char* const kReports[] = {
        "0 OK",                  "1 NEXT without FOR",    "2 Variable not found", "3 Subscript wrong",
        "4 Out of memory",       "5 Out of screen",       "6 Number too big",     "7 RETURN without GO SUB",
        "8 End of file",         "9 STOP statement",      "A Invalid argument",   "B Integer out of range",
        "C Nonsense in BASIC",   "D BREAK - CONT repeats", "E Out of DATA",       "F Invalid file name",
        "G No room for line",    "H STOP in INPUT",       "I FOR without NEXT",   "J Invalid I/O device",
        "K Invalid colour",      "L BREAK into program",  "M RAMTOP no good",     "N Statement lost",
        "O Invalid stream",      "P FN without DEF",      "Q Parameter error",    "R Tape loading error",
    };
    // The cast back to uint8_t makes $FF wrap to 0, so "0 OK" sits at index 0 without a special
    // case.
    const unsigned n = static_cast<uint8_t>(code + 1);
    // The table has 28 entries, so codes $FF and $00 to $1A are named; $1B gives 28 and any higher
    // code also falls through to the hex text.
    if (n < sizeof kReports / sizeof kReports[0]) return kReports[n];
    char text[32];
    std::snprintf(text, sizeof text, "report code $%02X", code);
    return text;
}

}  // namespace vemo::check
