// The main window's edits taken into the program model and the loader request.
#include <cctype>
#include <string>

#include "zxcode/zxcode.h"

namespace vemo {

// Skips leading spaces and tabs, takes an optional sign, then a "$" or "0x" prefix for hex. It
// needs at least one digit, and any other character fails the parse, trailing spaces included. For
// example, " -$1F" gives -31, while "0x" or "-" alone gives false.
bool ParseToolkitInteger(const std::string& text, long long& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches text that is empty, or holds nothing after its sign or prefix.
    if (i >= text.size()) return false;
    unsigned long long v = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int d;
        if (std::isdigit(c))
            d = c - '0';
        else if (base == 16 && std::isxdigit(c))
            d = std::tolower(c) - 'a' + 10;
        else
            return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Checking after each digit stops the 64-bit accumulator from ever wrapping before the
        // limit is seen.
        if (v > 0xFFFFFFFFull) return false;  // beyond the toolkit's 32-bit integers
    }
    value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

// The bounds are inclusive. On failure, value is left untouched.
bool ReadEditValue(const std::string& text, long long lo, long long hi, long long& value) {
    long long v = 0;
    if (!ParseToolkitInteger(text, v) || v < lo || v > hi) return false;
    value = v;
    return true;
}

UserEdits EditsFromProgram(const ZxProgram& program) {
    UserEdits e;
    e.name = program.NameString();
    // A zero CLEAR or USR becomes empty text, which ApplyUserEdits then fails to parse and
    // replaces with its default.
    if (program.Clear != 0) e.clearText = std::to_string(static_cast<uint32_t>(program.Clear));
    if (program.Usr != 0) e.usrText = std::to_string(static_cast<uint32_t>(program.Usr));
    // Gives one checkbox per block, up to the first end marker (type bit 7 set) or
    // kLoaderBlockLimit.
    for (int i = 0; i < kLoaderBlockLimit && !(program.Blocks[static_cast<size_t>(i)].Type & 0x80); ++i)
        e.checked.push_back(program.Blocks[static_cast<size_t>(i)].Selected != 0);
    return e;
}

int ApplyUserEdits(const UserEdits& edits, ZxProgram& program, LoaderRequest& request,
                   const ConversionSettings& settings) {
    // 1. The name, at most 10 characters.
    std::fill(std::begin(program.Name), std::end(program.Name), '\0');
    // copy adds no terminator, so the fill above zeroes the rest. A 10-character name fills the
    // field without one.
    edits.name.copy(program.Name, 10);
    // 2. CLEAR and USR, low 16 bits.
    long long v = 0;
    // The cast keeps only the low 16 bits: 65537 becomes 1, and -1 becomes 65535.
    request.LoaderClear = ParseToolkitInteger(edits.clearText, v) ? static_cast<uint16_t>(v) : kDefaultLoaderClear;
    request.LoaderUsr = ParseToolkitInteger(edits.usrText, v) ? static_cast<uint16_t>(v) : 0;
    // 3. Selection: only bytes and BASIC blocks load.
    const size_t lines = std::min<size_t>(edits.checked.size(), kLoaderBlockLimit);
    bool basic = false;
    for (size_t i = 0; i < lines; ++i) {
        ZxBlock& b = program.Blocks[i];
        b.Selected = 0;
        // A checked block of any other type is still deselected.
        if (edits.checked[i] && (b.Type == '3' || b.Type == '0')) {
            b.Selected = 1;
            if (b.Type == '0') basic = true;
        }
    }
    // 4. The blocks after the listed lines are left out.
    program.Blocks[lines].Type = kEndOfTable;
    // 5. As-original loading needs a BASIC block to rewrite; without one the
    // technique's other scheme (many blocks, or one where it has no other).
    request.BlockScheme = DeriveBlockScheme(settings);
    // Derives the scheme again with Bloques forced to kManyBlocks.
    if (request.BlockScheme == kAsOriginal && !basic) {
        ConversionSettings other = settings;
        other.Bloques = kManyBlocks;
        request.BlockScheme = DeriveBlockScheme(other);
    }
    // 6. POKEs.
    int tooMany = 0, j = 0;
    if (edits.makePokes) {
        for (size_t k = 0; k < edits.pokeRows.size(); ++k) {
            // Rows past kMaxPokes are only counted.
            if (k >= static_cast<size_t>(kMaxPokes)) {
                ++tooMany;  // "Too many pokes"
                continue;
            }
            long long a = -1, val = -1;
            if (!ParseToolkitInteger(edits.pokeRows[k].first, a)) a = -1;
            if (!ParseToolkitInteger(edits.pokeRows[k].second, val)) val = -1;
            // Rows out of range or unparsable are dropped silently and are not counted.
            if (a < 0 || a > 65535 || val < 0 || val > 255) continue;
            request.PokeTable[static_cast<size_t>(j)].Address = static_cast<uint16_t>(a);
            request.PokeTable[static_cast<size_t>(j)].Value = static_cast<uint8_t>(val);
            ++j;
        }
    }
    // An empty Poke ends the table, written at index j, which is at most kMaxPokes.
    request.PokeTable[static_cast<size_t>(j)] = Poke{};
    return tooMany;
}

}  // namespace vemo
