// Results and messages: what every read and conversion reports.
//
// A read or a conversion returns a Result (0 success, a negative value with
// one meaning each) and appends message lines to ErrorText (failures) or
// WarningText (doubts that do not stop it). Message texts are the system's
// own, written once below or at the one place that words them, without line
// ends: Error() and Warning() store each as one line ending in "\r\n", the
// form the window's message box and panel show and `info --json` reports. A
// terminal wants plain lines: Lines() gives them.
//
//   vemo::Messages msgs;
//   msgs.Error(vemo::text::kOpeningInput);          // ErrorText: "error opening input file\r\n"
//   for (const std::string& line : vemo::Lines(msgs.ErrorText)) std::puts(line.c_str());
#pragma once

#include <string>
#include <vector>

namespace vemo {

// One meaning per value. The command-line tool exits with the value's
// magnitude (ExitStatus), so the numbers are part of its interface.
enum class Result : int {
    Ok = 0,
    CannotOpenInput = -1,     // the input file cannot be opened (or has no signature a reader needs)
    NoMemory = -2,            // the input does not fit in memory
    CannotReadInput = -3,     // the input could not be read whole
    CannotOpenOutput = -4,    // the output file cannot be created
    BadFormat = -5,           // the input is not in its format (or of no type a reader knows)
    CannotWriteOutput = -6,   // the output could not be written whole (a full disk)
    OutputTooLong = -7,       // the output is longer than its format (or the sink's limit) allows
    InputTooLarge = -9,       // the input is larger than any Spectrum file
    TooManyBlocks = -10,      // more blocks than the loader's call sequence holds
    NoBlocksSelected = -11,   // nothing to load
    TechniqueNotBuilt = -13,  // the technique's routine or encoder is not built yet
    SnapshotNoRoom = -14,     // the routine leaves no room for the snapshot's saved range
    CannotRewrite = -15,      // as-original loading: the tape's BASIC cannot load its blocks itself
    NoSuchBlock = -16,        // an edit names a block the list does not have
    CannotLoad = -17,         // a selected block could not load where it belongs (the ROM, the routine)
    ClearTooLow = -18,        // the CLEAR is below the lowest the loader line accepts
};
constexpr int Code(Result r) { return static_cast<int>(r); }
// The command line's exit status for a result: its magnitude.
constexpr int ExitStatus(int result) { return result < 0 ? -result : result; }

// Texts used in more than one place.
namespace text {
inline constexpr char kNotEnoughMemory[] = "not enough memory";
inline constexpr char kOpeningInput[] = "error opening input file";
inline constexpr char kReadingInput[] = "error reading input file";
inline constexpr char kOpeningOutput[] = "error opening output file";
inline constexpr char kWritingOutput[] = "error writing output file";
inline constexpr char kOpeningFile[] = "format opening file";   // a read that cannot start
inline constexpr char kReadingFile[] = "error reading file";
inline constexpr char kTapFormat[] = "error .tap file format";
inline constexpr char kTzxFormat[] = "error .tzx file format";
inline constexpr char kBlockOverrides[] = "block overrides address $ff3c";
inline constexpr char kMoreThanSeven[] = "more than 7 seven blocks";
inline constexpr char kWithoutHeader[] = "block without header";
inline constexpr char kClearOverrides[] = "CLEAR overirdes $ff3c";
inline constexpr char kSnapshotNoRoom[] = "routine too large for a snapshot";
inline constexpr char kSnapshot128Fixed[] =
    "this technique cannot load a 128K snapshot: its routine cannot move below the banks; choose another technique";
}  // namespace text

// The stored line end of a message.
inline constexpr char kLineEnd[] = "\r\n";

// The lines of a message text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

struct Messages {
    std::string ErrorText;
    std::string WarningText;

    void Clear() {
        ErrorText.clear();
        WarningText.clear();
    }
    void Error(const std::string& line) { Append(ErrorText, line); }
    void Warning(const std::string& line) { Append(WarningText, line); }
    // Once: a doubt several steps may find is told once.
    void WarningOnce(const std::string& line) {
        if (!HasLine(WarningText, line)) Warning(line);
    }
    static bool HasLine(const std::string& text, const std::string& line) {
        for (const std::string& l : Lines(text))
            if (l == line) return true;
        return false;
    }

private:
    static void Append(std::string& to, const std::string& line) {
        to += line;
        // A text that already ends its line (older callers) gets no second end.
        if (line.size() < 2 || line.compare(line.size() - 2, 2, kLineEnd) != 0) to += kLineEnd;
    }
};

}  // namespace vemo
