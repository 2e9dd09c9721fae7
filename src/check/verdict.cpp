// What a person is told about a check, and the expectations of a fast
// conversion as the user edited it: shared by the command line and the window.
#include <cstdio>

#include "check/check.h"
#include "zxcode/zxcode.h"

namespace vemo::check {

void ExpectationsFromRequest(const ZxProgram& program, const LoaderRequest& request, LoaderExpectations& ex) {
    ExpectationsFromProgram(program, request.LoaderUsr, ex);
    // As original, the BASIC is loaded with its LOADs rewritten, and no POKE
    // is made.
    if (request.BlockScheme == kAsOriginal) {
        for (ExpectedBlock& b : ex.blocks)
            if (b.address == kProgAddress) RewriteLoads(b.bytes.data(), static_cast<uint32_t>(b.bytes.size()));
        return;
    }
    // POKEs change what the loaded memory must hold.
    for (const Poke& p : request.PokeTable) {
        if (p.Address == 0) break;
        for (ExpectedBlock& b : ex.blocks) {
            const long off = long{p.Address} - b.address;
            if (off >= 0 && off < static_cast<long>(b.bytes.size())) b.bytes[static_cast<size_t>(off)] = p.Value;
        }
    }
}

std::string InPlainWords(const Outcome& o) {
    if (!o.ok) return "Does not load: " + o.message;
    char text[96];
    switch (o.exit) {
        case Exit::kReachedStart:
            std::snprintf(text, sizeof text, "Loads in %.1f s: the program starts", o.seconds);
            break;
        case Exit::kReturnedToBasic:
            std::snprintf(text, sizeof text, "Loads in %.1f s, back in BASIC", o.seconds);
            break;
        default:
            std::snprintf(text, sizeof text, "Loads in %.1f s: every block read", o.seconds);
            break;
    }
    return text;
}

}  // namespace vemo::check
