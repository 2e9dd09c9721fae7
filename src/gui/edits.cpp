/*
 * Carries the main window's File Info edits into a conversion: ParseWindowInteger reads each
 * number field, and ApplyWindowEdits writes the name, CLEAR and USR, marks which blocks load and
 * packs the valid POKE rows into the request.
 */
#include "edits.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vemo::gui {

bool ParseWindowInteger(const std::string& text, long long& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int d;
        if (std::isdigit(c)) d = c - '0';
        else if (base == 16 && std::isxdigit(c)) d = std::tolower(c) - 'a' + 10;
        else return false;
        // For "$FDBE" the value runs 15, 253, 4059, 64958.
        v = v * base + d;
        if (v > 0xFFFFFFFFLL) return false;  // beyond a 32-bit integer: not a number to the toolkit
    }
    value = negative ? -v : v;
    return true;
}

void ApplyWindowEdits(const UserEdits& edits, ZxProgram& program, LoaderRequest& request,
                      ConversionSettings& settings, std::vector<std::string>& notes) {
    std::memset(program.Name, 0, sizeof program.Name);
    std::strncpy(program.Name, edits.name.c_str(), 10);

    long long v = 0;
    // Text that does not parse gives 64958 for CLEAR and 0 for USR; a parsed value is kept modulo
    // 65536, so "-1" becomes 65535.
    request.LoaderClear = ParseWindowInteger(edits.clearText, v) ? static_cast<uint16_t>(v) : 64958;
    request.LoaderUsr = ParseWindowInteger(edits.usrText, v) ? static_cast<uint16_t>(v) : 0;

    // Only bytes and BASIC blocks load; a checked array or headerless block stays out.
    bool basicSelected = false;
    const int lines = std::min<int>(static_cast<int>(edits.checked.size()), kLoaderBlockLimit);
    for (int i = 0; i < lines; ++i) {
        ZxBlock& b = program.Blocks[i];
        b.Selected = 0;
        if (edits.checked[i] && (b.Type == '3' || b.Type == '0')) {
            b.Selected = 1;
            if (b.Type == '0') basicSelected = true;
        }
    }
    // The table is closed right after the edited rows, so blocks past the checked list or the
    // loader limit drop out.
    program.Blocks[lines].Type = kEndOfTable;
    // Scheme 3 falls back to 2 when no BASIC block is chosen.
    if (settings.BlockScheme == 3 && !basicSelected) settings.BlockScheme = 2;

    int j = 0;
    if (edits.makePokes) {
        for (size_t k = 0; k < edits.pokeRows.size(); ++k) {
            if (k >= static_cast<size_t>(kMaxPokes)) {
                notes.push_back("Too many pokes");
                continue;
            }
            long long address = -1, value = -1;
            if (!ParseWindowInteger(edits.pokeRows[k].first, address)) address = -1;
            if (!ParseWindowInteger(edits.pokeRows[k].second, value)) value = -1;
            // Rows with an unreadable or out-of-range address or value are skipped without a note;
            // j counts only kept rows, so the table stays packed.
            if (address < 0 || address > 65535 || value < 0 || value > 255) continue;
            request.PokeTable[j].Address = static_cast<uint16_t>(address);
            request.PokeTable[j].Value = static_cast<uint8_t>(value);
            ++j;
        }
    }
    // An all-zero entry ends the kept POKEs, also when none were kept.
    request.PokeTable[j] = Poke{};
}

}  // namespace vemo::gui
