// A Z80 loader routine template as the build generates it from its .asm
// source (src/core/rutinas, see opening.inc and embed.cmake): the assembled
// bytes and every fact C++ needs, read from the template's own labels, so that
// nothing about a template is remembered in C++.
//
//   const vemo::TemplateImage& t = vemo::rutinas::fsk::image;
//   t.length;          // routine bytes from the stub's first byte to routine_end
//   t.tuneB.value();   // routine byte of the second tuning position
//   t.Symbol("low_jp");  // any label, as an absolute address
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

namespace vemo {

// One symbol of pasmo's table: a label's absolute address, or an equate's value.
struct TemplateSymbol {
    const char* name;
    int value;
};

struct TemplateImage {
    const char* name;              // the .asm file's name, "fsk_alt"
    const uint8_t* bytes;          // 5-byte header, stub, body
    int size;                      // bytes in the template
    const TemplateSymbol* symbols;  // every symbol the source declares
    int symbolCount;

    uint16_t runAddress;  // where the stub copies the body
    uint16_t entry;       // where the stub jumps
    uint16_t callEntry;   // where a call sequence calls (entry unless the source says call_entry)
    uint16_t rangeEnd;    // the one-block range stops below this address
    uint8_t copyPages;    // the stub copies copyPages * 256 + $E5 bytes

    // Routine bytes (routine byte 0 is the stub's first byte, at 23781).
    int length;                   // up to routine_end
    int exit;                     // the exit instruction (JP nn in the template)
    std::optional<int> endPage;   // the end-page operand, absent where the source names NONE
    std::optional<int> tuneA;     // first tuning position
    std::optional<int> tuneB;     // second tuning position
    int storesBelow;              // bytes the routine stores below a block's first address
    // The routine bytes that hold the routine's own pages (jump targets,
    // self-modified bytes, its tables): the ones a copy of the routine
    // $4000 lower has $40 less in, found by assembling it there too.
    const uint16_t* pageBytes;
    int pageByteCount;

    // The value of a symbol, or nullopt when the source declares no such name.
    std::optional<int> Symbol(const char* symbol) const {
        for (int i = 0; i < symbolCount; ++i)
            if (std::strcmp(symbols[i].name, symbol) == 0) return symbols[i].value;
        return std::nullopt;
    }
    // Last address a block loaded on its own may use, plus one: blocks stop
    // below the relocated routine.
    uint16_t BlockLimit() const { return static_cast<uint16_t>(runAddress - 1); }
    // Bytes the stub copies behind the stub itself: the body and whatever the
    // loader line appends, all of which must fit.
    int CopiedBytes() const { return copyPages * 256 + 0xE5; }
};

// Code the loader line appends behind any routine (src/core/rutinas/appended):
// assembled at 0 and position-independent, so every label is an offset.
struct AppendedImage {
    const char* name;
    const uint8_t* bytes;
    int size;
    const TemplateSymbol* symbols;
    int symbolCount;
};

}  // namespace vemo
