// ConvertNormal: the standard ROM signal of a TAP or TZX file.
#include <cctype>
#include <cstring>
#include <vector>

#include "readfile.h"
#include "tzx.h"
#include "zxfiles/zxfiles.h"
#include "zxwav/zxwav.h"

namespace vemo {

namespace {

bool HasExtension(const std::string& path, const char* ext) {
    const size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
    return true;
}

// True when the tape holds a block that makes signal: an empty tape, or a TZX
// of nothing but descriptions, would give a silent file that looks converted.
bool HasSignal(const std::vector<uint8_t>& tape, bool tap) {
    if (tap) return !tape.empty();
    const ByteView v(tape.data(), tape.size());
    for (size_t o = kTzxHeaderSize; o < v.Size();) {
        const uint64_t size = TzxBlockSize(v, o);
        if (size == 0 || !v.Has(o, size)) return false;
        if (v.U8(o) >= 0x10 && v.U8(o) <= 0x15) return true;
        o += static_cast<size_t>(size);
    }
    return false;
}

}  // namespace

int ConvertNormal(AudioSink& sink, Messages& msgs, const std::string& input, const OutputTarget& output) {
    msgs.Clear();
    std::vector<uint8_t> tape;
    if (const int r = ReadInputFile(input, tape, msgs, text::kOpeningInput, text::kReadingInput); r != 0) return r;
    // The ROM signal exists only for tapes.
    const bool tap = HasExtension(input, ".tap");
    if (!tap && !HasExtension(input, ".tzx")) {
        msgs.Error("Normal conversion reads .tap and .tzx files only");
        return Code(Result::BadFormat);
    }
    // One verdict on a file: what the reader refuses (and the file panel
    // shows as an error) is not converted either, with the reader's message.
    {
        ZxProgram model;
        Messages read;
        if (ReadProgramFromBuffer(model, read, tape, input) != 0) {
            if (read.ErrorText.empty()) msgs.Error(tap ? text::kTapFormat : text::kTzxFormat);
            else msgs.ErrorText += read.ErrorText;
            return Code(Result::BadFormat);
        }
    }
    if (!HasSignal(tape, tap)) {
        msgs.Error("no blocks in the tape: nothing to convert");
        return Code(Result::BadFormat);
    }

    // Normal conversion always writes at 44100 Hz. The pulse lengths are
    // samples at that rate and are not scaled, so the rate divisor is held at 1
    // too: a halved header rate would play the ROM timing at half speed.
    int result;
    if (sink.Open(output, SignalRate{44100, 1, 1}) != 0) {
        sink.Close();
        msgs.Error(text::kOpeningOutput);
        result = Code(Result::CannotOpenOutput);
    } else {
        if (tap)
            result = EncodeTapNormal(sink, msgs, tape.data(), tape.size());
        else
            result = EncodeTzxNormal(sink, msgs, tape.data(), tape.size());
        // A block the walk cannot play as the ROM saved it (a flag other
        // than 00h or FFh has no standard pilot) fails without a line of its own.
        if (result != 0 && msgs.ErrorText.empty()) msgs.Error(text::kTzxFormat);
        const int closed = sink.Close();
        if (closed != 0 && result == 0) result = ReportClose(msgs, sink, closed);
    }
    return result;
}

}  // namespace vemo
