// vemo-cli info: what the main window's "File Info" panel shows of a file,
// or with --json the whole program model for scripts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "command.h"
#include "readfile.h"
#include "zxfiles/zxfiles.h"

namespace vemo::cli {
namespace {

// CRC-32 (IEEE, reflected, as zip and PNG use) of a block's data, so that a
// script can tell blocks apart without dumping them.
uint32_t Crc32(const uint8_t* data, size_t n) {
    // This is the standard reflected CRC-32. 0u - (crc & 1u) is all ones when the low bit is set
    // and zero otherwise, so the polynomial is XORed in without a branch. The register starts at
    // all ones and is inverted at the end, so empty data gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);  // bytes as Latin-1 code points
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void PrintPanel(const ZxProgram& p, const Messages& msgs) {
    std::printf("Program: %s\n", Printable(p.Name, true).c_str());
    // Like the edit boxes: a value of 0 (none found) shows nothing.
    auto shown = [](int32_t v) { return v ? " " + std::to_string(static_cast<uint32_t>(v)) : std::string(); };
    std::printf("CLEAR:%s\n", shown(p.Clear).c_str());
    std::printf("RANDOMIZE USR:%s\n", shown(p.Usr).c_str());
    if (p.SnapshotKind != 0) {
        const SnapshotLabels s = SnapshotPanel(p);
        std::printf("%s\n%s\n%s\n%s\n", s.Caption.c_str(), s.Pc.c_str(), s.Sp.c_str(), s.Port.c_str());
    }
    std::printf("Blocks:\n");
    // The panel lists ListedBlockCount blocks, while the JSON lists all BlockCount of them.
    for (int i = 0; i < ListedBlockCount(p); ++i)
        std::printf("[%c] %s\n", p.Blocks[i].Selected ? 'x' : ' ', BlockLine(p.Blocks[i]).c_str());
    PrintLines(stdout, MemoText(msgs));
}

// Builds the whole JSON text in one string and writes it with a single fputs.
void PrintJson(const ZxProgram& p, const Messages& msgs, int result) {
    std::string j = "{\n";
    j += "  \"Result\": " + std::to_string(result) + ",\n";
    j += "  \"Name\": " + Json(p.Name) + ",\n";
    j += "  \"Clear\": " + std::to_string(p.Clear) + ",\n";
    j += "  \"Usr\": " + std::to_string(p.Usr) + ",\n";
    j += "  \"FileSize\": " + std::to_string(p.FileSize) + ",\n";
    j += "  \"BlockCount\": " + std::to_string(p.BlockCount) + ",\n";
    j += "  \"Blocks\": [";
    for (int i = 0; i < p.BlockCount; ++i) {
        const ZxBlock& b = p.Blocks[i];
        char crc[16];
        // A block without data gets the checksum 00000000 instead of a CRC computed over a null
        // pointer.
        std::snprintf(crc, sizeof crc, "%08x", b.Data ? Crc32(b.Data, b.Length) : 0u);
        // A comma goes before every block but the first; the closing at 573 keeps an empty list as
        // [].
        j += i ? ",\n" : "\n";
        // Selected is printed as a number, and Type as a one-character JSON string.
        j += "    {\"Selected\": " + std::to_string(b.Selected) + ", \"Type\": " +
             Json(std::string(1, static_cast<char>(b.Type))) + ", \"Start\": " + std::to_string(b.Start) +
             ", \"Length\": " + std::to_string(b.Length) + ", \"AutoStart\": " + std::to_string(b.AutoStart) +
             ", \"ProgramLength\": " + std::to_string(b.ProgramLength) +
             ", \"Entry\": " + std::to_string(b.Entry) + ", \"Crc32\": \"" + crc + "\", \"Line\": " +
             Json(BlockLine(b)) + "}";
    }
    j += p.BlockCount ? "\n  ],\n" : "],\n";
    j += "  \"SnapshotKind\": " + std::to_string(p.SnapshotKind) + ",\n";
    j += "  \"Port7FFD\": " + std::to_string(p.Port7FFD) + ",\n";
    j += "  \"SnapshotRegisters\": [";
    for (size_t i = 0; i < p.SnapshotRegisters.size(); ++i)
        j += (i ? ", " : "") + std::to_string(p.SnapshotRegisters[i]);
    j += "],\n  \"PagingSteps\": {\"Steps\": [";
    for (size_t i = 0; i < p.Paging.Steps.size(); ++i)
        j += std::string(i ? ", " : "") + "{\"Value\": " + std::to_string(p.Paging.Steps[i].Value) +
             ", \"Active\": " + (p.Paging.Steps[i].Active ? "true" : "false") + "}";
    j += "], \"FinalValue\": " + std::to_string(p.Paging.FinalValue) +
         ", \"FinalJump\": " + std::to_string(p.Paging.FinalJump) + "},\n";
    j += std::string("  \"SbbMode\": ") + (p.SbbMode ? "true" : "false") + ",\n";
    j += "  \"ErrorText\": " + Json(msgs.ErrorText) + ",\n";
    j += "  \"WarningText\": " + Json(msgs.WarningText) + "\n}\n";
    std::fputs(j.c_str(), stdout);
}

// Handles the info subcommand. It reads the file into a program model and prints either the panel
// view or the JSON. On failure it prints one reason on stderr and returns the reader's exit
// status.
int RunInfo(const Args& argsIn) {
    Args args = argsIn;
    if (WantsHelp(args)) {
        std::printf(
            "usage: vemo-cli info INPUT [--json] [--ini FILE]\n"
            "Reads a TAP, TZX, SNA, Z80, HEX or SBB file and prints what the main window's\n"
            "\"File Info\" panel shows: program name, CLEAR, RANDOMIZE USR, the snapshot\n"
            "registers, the block list ([x] marks a selected block) and the errors or\n"
            "warnings (\"0k\" when there are none).\n"
            "  --json   the whole program model instead, one key per field\n"
            "Exit status 0 when the file was read, else the reader's code without its sign.\n");
        return 0;
    }
    const bool json = TakeFlag(args, "--json");
    SettingsOptions ignored;  // every command takes --ini and --set; a read needs no settings
    if (!TakeSettingsOptions(args, ignored)) return 2;
    std::string input;
    if (!TakeInput(args, "info", input)) return 2;
    ZxProgram program;
    Messages msgs;
    std::string why;
    // An input that InputReadable rejects is never parsed; result becomes -1 and why holds the
    // reason.
    const int result = InputReadable(input, &why) ? ReadProgram(program, msgs, input) : -1;
    if (result != 0) {
        if (why.empty()) {
            for (const std::string& line : Lines(msgs.ErrorText + msgs.WarningText)) why += line + "\n";
        } else {
            // The first input.size() + 2 characters of why are dropped, because the message
            // printed below puts the input path and ": " in front of it itself.
            why = why.substr(input.size() + 2) + "\n";
        }
        // kUnknownExtension is the fallback when neither the reader nor InputReadable gave any
        // text.
        if (why.empty()) why = std::string(kUnknownExtension) + "\n";
        std::fprintf(stderr, "vemo-cli info: %s: %s", input.c_str(), why.c_str());
        return ExitStatus(result);
    }
    // result is always 0 here, because every nonzero result returned above, so the JSON "Result"
    // is 0.
    if (json) PrintJson(program, msgs, result);
    else PrintPanel(program, msgs);
    return 0;
}

const Command reg{"info", "Show what a file holds, as the File Info panel does", RunInfo};

}  // namespace
}  // namespace vemo::cli
