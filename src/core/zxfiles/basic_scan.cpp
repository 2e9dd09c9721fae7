// The BASIC scan: finds the CLEAR and RANDOMIZE USR addresses in a program so
// that the generated loader can reproduce them.
//
// A stored line is its number (2 bytes, high first), its text length T (2
// bytes, little-endian) and T bytes ending in 0Dh. Keywords are single bytes
// from 80h; a number written in the text is followed by 0Eh and its five-byte
// binary form. The scan reads the digits of the text, not the binary form, so
// it also finds CLEAR VAL "24999" (committed by a following ':').
#include <string>

#include "zxfiles/readers.h"

namespace vemo::zxfiles {
namespace {

constexpr uint8_t kNumberMarker = 0x0E;
constexpr uint8_t kEndOfLine = 0x0D;
constexpr uint8_t kQuote = 0x22;
constexpr uint8_t kUsr = 0xC0;
constexpr uint8_t kRem = 0xEA;
constexpr uint8_t kClear = 0xFD;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

struct Statement {
    int position = 1;
    std::string digits;  // at most five
    bool inQuotes = false;
    bool clearSeen = false;
    bool usrSeen = false;

    void Digit(uint8_t c) {
        if (digits.size() < 5) digits += static_cast<char>(c);
    }
};

void ScanLine(ByteView text, int32_t& clear, int32_t& usr) {
    Statement s;
    for (size_t k = 0; k < text.Size(); ++k) {
        const uint8_t c = text.U8(k);
        if (s.inQuotes) {
            if (c == kQuote) s.inQuotes = false;
            else if (IsDigit(c)) s.Digit(c);
        } else if (c >= 0x80) {
            if (c == kUsr && s.position != 1) {
                s.usrSeen = true;
                s.digits.clear();
            } else if (c == kRem) {
                return;
            } else if (c == kClear && s.position == 1) {
                s.clearSeen = true;
                s.digits.clear();
            }
        } else if (c == kQuote) {
            s.inQuotes = true;
        } else if (c == ':' || c == kNumberMarker || c == kEndOfLine) {
            // Only five-digit numbers count (10000 to 99999); the digit string
            // is carried over into the next statement. The end of the line
            // commits too: the commonest loader ends in RANDOMIZE USR VAL
            // "24000", whose quoted digits no marker follows.
            if (s.digits.size() == 5) {
                if (s.clearSeen) clear = std::stoi(s.digits);
                if (s.usrSeen) usr = std::stoi(s.digits);
            }
            s.position = 0;
            s.clearSeen = s.usrSeen = false;
        } else if (IsDigit(c)) {
            s.Digit(c);
        }
        ++s.position;
    }
}

}  // namespace

bool BasicLoadsMore(ByteView program) {
    constexpr uint8_t kLoad = 0xEF;
    size_t off = 0;
    while (program.Has(off, 4)) {
        const size_t textLength = program.U16(off + 2);
        const size_t text = off + 4;
        if (textLength == 0 || !program.Has(text, textLength)) break;
        bool inQuotes = false, first = true;
        for (size_t k = 0; k < textLength; ++k) {
            const uint8_t c = program.U8(text + k);
            if (inQuotes) {
                inQuotes = c != kQuote;
                continue;
            }
            if (c == kRem) break;
            if (c == kQuote) inQuotes = true;
            if (c == kLoad && first) return true;
            if (c == kNumberMarker) k += 5;  // the number's binary form
            first = c == ':' || c == 0xCB;  // a new statement, or THEN
        }
        off = text + textLength;
    }
    // Machine code in the block that calls or jumps to LD-BYTES ($0556).
    for (size_t i = 0; program.Has(i, 3); ++i) {
        const uint8_t op = program.U8(i);
        if ((op == 0xCD || op == 0xC3) && program.U8(i + 1) == 0x56 && program.U8(i + 2) == 0x05) return true;
    }
    return false;
}

void BasicScan(ByteView program, int32_t& clear, int32_t& usr) {
    clear = 0;
    usr = 0;
    size_t off = 0;
    while (program.Has(off, 4)) {
        const size_t textLength = program.U16(off + 2);
        const size_t text = off + 4;
        if (textLength == 0 || !program.Has(text, textLength)) return;
        if (program.U8(text + textLength - 1) != kEndOfLine) return;
        ScanLine(ByteView(program.At(text), textLength), clear, usr);
        off = text + textLength;
    }
}

}  // namespace vemo::zxfiles

namespace vemo {
bool BasicLoadsMore(const ZxBlock& block) {
    return block.Data && zxfiles::BasicLoadsMore(ByteView(block.Data, block.Length));
}
}  // namespace vemo
