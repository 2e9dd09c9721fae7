// Outcome texts.
#include <cstdio>

#include "check/check.h"

namespace vemo::check {

const char* ExitName(Exit e) {
    switch (e) {
        case Exit::kReturnedToBasic: return "returned to BASIC";
        case Exit::kReachedStart: return "reached the start address";
        case Exit::kErrorReport: return "error report";
        case Exit::kTimedOut: return "timed out";
        case Exit::kAllBlocksRead: return "all blocks read";
        case Exit::kBlockFailed: return "block failed";
        case Exit::kSetupFailed: return "setup failed";
    }
    return "?";
}

std::string Summary(const Outcome& o) {
    if (!o.ok) return "FAIL " + o.message;
    char text[96];
    std::snprintf(text, sizeof text, "OK loaded %d blocks in %.1f s (emulated %s)", o.blocksLoaded, o.seconds,
                  o.model == Model::k128 ? "128K" : "48K");
    return text;
}

}  // namespace vemo::check
