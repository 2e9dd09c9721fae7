// As-original loading: the tape's own BASIC loader, its LOAD statements
// rewritten into LPRINTs, loads the blocks through the printer channel.
#include <algorithm>

#include "bytes.h"
#include "rutinas_gen.h"
#include "zxcode/loader.h"
#include "zxcode/zxcode.h"

namespace vemo {

namespace {
// BASIC token codes and markers that RewriteLoads matches in a line's text.
constexpr uint8_t kLoad = 0xEF, kLprint = 0xE0, kRem = 0xEA, kThen = 0xCB, kCode = 0xAF, kScreen = 0xAA;
constexpr uint8_t kQuote = 0x22, kNumberMarker = 0x0E, kEndOfLine = 0x0D;
constexpr int kNumberBytes = 5;  // the binary form that follows a number's digits
}  // namespace

// Walks each stored line (two bytes, a little-endian text length, then text ending in 0Dh) and
// rewrites every LOAD statement in place; returns the count rewritten. It stops at the first line
// whose length is zero, runs past the buffer, or does not end in 0Dh.
int RewriteLoads(uint8_t* program, uint32_t length) {
    int rewritten = 0;
    uint32_t line = 0;
    // The length >= 4 test keeps length - 4 from wrapping for short buffers.
    while (length >= 4 && line <= length - 4) {
        const uint32_t textLength = program[line + 2] | static_cast<uint32_t>(program[line + 3]) << 8;
        const uint32_t text = line + 4;
        if (textLength == 0 || textLength > length - text || program[text + textLength - 1] != kEndOfLine) break;
        const uint32_t end = text + textLength;
        // The statement being scanned: where its first byte is, whether it
        // is a LOAD, and whether CODE or SCREEN$ followed.
        uint32_t first = text;
        bool atStart = true, isLoad = false, codeOrScreen = false, inQuotes = false;
        for (uint32_t k = text; k < end; ++k) {
            const uint8_t c = program[k];
            if (inQuotes) {
                inQuotes = c != kQuote;
                continue;
            }
            // Anything after REM is comment text: the rest of the line is not scanned.
            if (c == kRem) break;
            if (c == ':' || c == kEndOfLine || c == kThen) {
                // A LOAD keeps its length: for LOAD "" CODE (EF 22 22 20 AF) the bytes become
                // LPRINT , ; : :, so the line length and later offsets do not move.
                if (isLoad) {
                    program[first] = kLprint;
                    if (first + 1 < k) program[first + 1] = codeOrScreen ? ',' : '\'';
                    if (first + 2 < k) program[first + 2] = ';';
                    for (uint32_t j = first + 3; j < k; ++j) program[j] = ':';
                    ++rewritten;
                }
                atStart = true;
                isLoad = codeOrScreen = false;
                continue;
            }
            if (atStart) {
                if (c == ' ') continue;
                atStart = false;
                first = k;
                isLoad = c == kLoad;
            } else if (c == kCode || c == kScreen) {
                codeOrScreen = true;
            }
            if (c == kQuote) inQuotes = true;
            // The number's binary form may hold any byte, a ':' or a quote too.
            if (c == kNumberMarker) k = std::min(k + kNumberBytes, end - 1);
        }
        line = end;
    }
    return rewritten;
}

// Bytes the as-original code adds to the loader line: the output routine, a two-byte table entry
// per block, and the hook. This matches what AppendAsOriginal appends.
int LoaderBuilder::AsOriginalLength(int blocks) {
    namespace ao = rutinas::as_original;
    return ao::printer_out_end + 2 * blocks + (ao::hook_end - ao::hook);
}

bool LoaderBuilder::AsOriginalFits(int blocks) const {
    namespace ao = rutinas::as_original;
    const TemplateImage& t = Routine.Image();
    // The hook is not counted here: it runs in place in the line and is not copied with the
    // routine.
    const int relocated = Routine.RoutineLength - kStubSize + ao::printer_out_end + 2 * blocks;
    // Without an APPEND_LIMIT symbol the relocated code may reach 65536.
    const int limit = t.Symbol("APPEND_LIMIT").value_or(65536);
    return relocated <= t.CopiedBytes() && t.runAddress + relocated <= limit;
}

uint16_t LoaderBuilder::AppendAsOriginal(const std::vector<uint16_t>& firstAddresses, uint16_t basicTail) {
    namespace ao = rutinas::as_original;
    const AppendedImage& image = ao::image;
    const uint16_t entry = Routine.Image().callEntry;
    // The output routine and its table, relocated behind the routine.
    const uint16_t out = NextAppendedAddress();
    const uint16_t table = static_cast<uint16_t>(out + ao::printer_out_end);
    std::vector<uint8_t> code(image.bytes, image.bytes + ao::printer_out_end);
    StoreLE16(&code[ao::next_operand], table);
    // The operand at out + next_operand is the one that was just patched with the table address.
    StoreLE16(&code[ao::store_operand], static_cast<uint16_t>(out + ao::next_operand));
    StoreLE16(&code[ao::call_operand], entry);
    for (uint16_t first : firstAddresses) {
        // Each entry holds the block's first address minus one, low byte first.
        code.push_back(static_cast<uint8_t>((first - 1) & 0xFF));
        code.push_back(static_cast<uint8_t>((first - 1) >> 8));
    }
    AppendToLine(code.data(), static_cast<int>(code.size()));
    // The hook, run in place: the line's text starts at PROG + 4.
    const uint16_t hookAddress = static_cast<uint16_t>(kProgAddress + kLineTextOffset + LineLength());
    std::vector<uint8_t> hook(image.bytes + ao::hook, image.bytes + ao::hook_end);
    hook[ao::hook_out - ao::hook] = static_cast<uint8_t>(out & 0xFF);
    hook[ao::hook_out_high - ao::hook] = static_cast<uint8_t>(out >> 8);
    StoreLE16(&hook[ao::hook_tail - ao::hook], basicTail);
    StoreLE16(&hook[ao::hook_entry - ao::hook], entry);
    AppendToLine(hook.data(), static_cast<int>(hook.size()));
    return hookAddress;
}

const ClearPlan& LoaderBuilder::PlanAsOriginalClear(int appendedLength) {
    Plan = ClearPlan{};
    Plan.lineClear = request_.LoaderClear;
    Planned = true;
    // Without the loader line (Cargador off) the requested CLEAR stands as it is.
    if (!settings_.Cargador) return Plan;
    const uint32_t user = request_.LoaderClear;
    const uint32_t floor = LowestClear(appendedLength);
    // The user's CLEAR is kept only if it is at least the floor and its stack is already free;
    // otherwise the highest free top from the floor up is used, and 0 means none exists.
    if (user >= floor && FreeStackTop(user, false) == user) return Plan;
    const uint32_t top = FreeStackTop(floor, true);
    if (top == 0)
        Plan.lowest = kNoClearWorks;
    else
        Plan.lineClear = static_cast<uint16_t>(top);
    return Plan;
}

}  // namespace vemo
