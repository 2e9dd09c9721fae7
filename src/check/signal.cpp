// Signal: a WAV or TZX recording turned into the EAR edges a Spectrum sees.
//
// A Spectrum's EAR input only sees the signal against a threshold: what
// reaches the CPU is a level in bit 6 of port $FE and the moments it changes.
// The level is taken against the centre of the sample range.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "check/check.h"
#include "readfile.h"

namespace vemo::check {

bool Signal::LevelAt(uint64_t t) const {
    const size_t n = static_cast<size_t>(std::upper_bound(edges.begin(), edges.end(), t) - edges.begin());
    return initialLevel != ((n & 1) != 0);
}

void Signal::AddEdge(uint64_t t) {
    if (!edges.empty() && t <= edges.back()) {
        if (t == edges.back())
            edges.pop_back();  // two changes at once: no change
        else
            return;  // out of order: refused
    } else {
        edges.push_back(t);
    }
    end = std::max(end, t);
}

namespace {

// Builds the edge list from one level per sample.
class EdgeBuilder {
public:
    // A sample lasts num / den T-states, played speedPpm parts per million fast.
    EdgeBuilder(Signal& s, uint64_t num, uint64_t den, int speedPpm)
        : s_(s),
          num_(static_cast<unsigned __int128>(num) * 1000000),
          den_(static_cast<unsigned __int128>(den) * static_cast<uint64_t>(1000000 + speedPpm)) {
        s_.edges.clear();
        s_.end = 0;
    }
    // T-state at which sample i starts, rounded down.
    uint64_t TimeOf(uint64_t i) const { return static_cast<uint64_t>(i * num_ / den_); }
    void Sample(bool level) {
        if (i_ == 0)
            s_.initialLevel = level;
        else if (level != last_) {
            // Two changes within one T-state (samples shorter than a T-state)
            // are no change at all at the resolution the CPU can see.
            const uint64_t t = TimeOf(i_);
            if (!s_.edges.empty() && s_.edges.back() == t)
                s_.edges.pop_back();
            else
                s_.edges.push_back(t);
        }
        last_ = level;
        ++i_;
    }
    void Finish() { s_.end = TimeOf(i_); }

private:
    Signal& s_;
    unsigned __int128 num_, den_;
    uint64_t i_ = 0;
    bool last_ = false;
};

int FormatError(Messages& msgs, const std::string& what) {
    msgs.Error(what + "\r\n");
    return -5;
}

int ReadWav(Signal& sig, Messages& msgs, ByteView v, const SignalFormat& f) {
    if (!v.Has(0, 12) || std::memcmp(v.At(8), "WAVE", 4) != 0) return FormatError(msgs, "not a WAV file");
    size_t off = 12;
    bool haveFmt = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    while (v.Has(off, 8)) {
        const uint32_t size = v.U32(off + 4);
        const size_t body = off + 8;
        if (std::memcmp(v.At(off), "fmt ", 4) == 0) {
            if (size < 16 || !v.Has(body, 16)) return FormatError(msgs, "WAV format chunk too short");
            format = v.U16(body);
            channels = v.U16(body + 2);
            rate = v.U32(body + 4);
            bits = v.U16(body + 14);
            haveFmt = true;
        } else if (std::memcmp(v.At(off), "data", 4) == 0) {
            if (!haveFmt) return FormatError(msgs, "WAV data before its format chunk");
            if (format != 1 || (bits != 8 && bits != 16) || channels == 0 || rate == 0)
                return FormatError(msgs, "WAV is not 8-bit or 16-bit PCM");
            if (rate > kClockHz) return FormatError(msgs, "WAV sample rate above 3.5 MHz");
            // A header whose size was never patched (a writer that died) or
            // that claims more than the file holds: take what is there.
            size_t avail = v.Size() - body;
            size_t bytes = std::min<size_t>(size, avail);
            if (size != avail && size > avail) msgs.Warning("WAV data shorter than its header says\r\n");
            const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
            const size_t frames = bytes / frameBytes;
            const int pol = f.polarity;
            EdgeBuilder eb(sig, f.tstatesPerSample > 0 ? static_cast<uint64_t>(f.tstatesPerSample) : kClockHz,
                           f.tstatesPerSample > 0 ? 1 : rate, f.speedPpm);
            sig.edges.reserve(frames / 8);
            const uint8_t* p = v.At(body);
            for (size_t i = 0; i < frames; ++i, p += frameBytes) {
                bool level;
                if (bits == 8) {
                    // vemo writes value * Polarity + 128.
                    level = pol < 0 ? p[0] < 128 : p[0] > 128;
                } else {
                    const int16_t s = static_cast<int16_t>(p[0] | p[1] << 8);
                    // vemo writes -(value * Polarity * 256).
                    level = pol > 0 ? s < 0 : s > 0;
                }
                eb.Sample(level != f.invert);
            }
            eb.Finish();
            return 0;
        }
        if (size > v.Size()) break;
        off = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return FormatError(msgs, "WAV file without data");
}

int ReadTzx(Signal& sig, Messages& msgs, ByteView v, const SignalFormat& f) {
    if (!v.Has(0, 10) || std::memcmp(v.At(0), "ZXTape!\x1A", 8) != 0)
        return FormatError(msgs, "not a TZX file");
    size_t off = 10;
    while (v.Has(off, 1)) {
        const uint8_t id = v.U8(off);
        size_t size = 0;
        switch (id) {
            case 0x30: size = 2 + static_cast<size_t>(v.U8(off + 1)); break;
            case 0x32: size = 3 + static_cast<size_t>(v.U16(off + 1)); break;
            case 0x20: size = 3; break;
            case 0x21: size = 2 + static_cast<size_t>(v.U8(off + 1)); break;
            case 0x22: size = 1; break;
            case 0x15: {
                if (!v.Has(off, 9)) return FormatError(msgs, "TZX direct recording block cut short");
                const uint16_t tps = v.U16(off + 1);
                const uint8_t lastBits = v.U8(off + 5);
                const uint32_t count = v.U24(off + 6);
                if (!v.Has(off + 9, count)) return FormatError(msgs, "TZX direct recording block cut short");
                if (tps == 0) return FormatError(msgs, "TZX direct recording at 0 T-states a sample");
                EdgeBuilder eb(sig, tps, 1, f.speedPpm);
                const uint8_t* p = v.At(off + 9);
                // vemo stores bit = (value * Polarity > 0).
                const bool flip = (f.polarity < 0) != f.invert;
                for (uint32_t i = 0; i < count; ++i) {
                    const int used = (i + 1 == count && lastBits >= 1 && lastBits <= 8) ? lastBits : 8;
                    for (int b = 0; b < used; ++b) eb.Sample(((p[i] >> (7 - b)) & 1) != flip);
                }
                eb.Finish();
                return 0;
            }
            default: {
                char text[80];
                std::snprintf(text, sizeof text, "TZX block 0x%02X before the direct recording", id);
                return FormatError(msgs, text);
            }
        }
        off += size;
    }
    return FormatError(msgs, "TZX file without a direct recording block");
}

}  // namespace

int ReadSignal(Signal& signal, Messages& msgs, ByteView bytes, const SignalFormat& format) {
    signal = Signal{};
    if (format.speedPpm <= -500000 || format.speedPpm >= 1000000) {
        msgs.Error("playback speed out of range\r\n");
        return -5;
    }
    if (bytes.Has(0, 4) && std::memcmp(bytes.At(0), "RIFF", 4) == 0)
        return ReadWav(signal, msgs, bytes, format);
    if (bytes.Has(0, 7) && std::memcmp(bytes.At(0), "ZXTape!", 7) == 0)
        return ReadTzx(signal, msgs, bytes, format);
    return FormatError(msgs, "signal is neither a WAV nor a TZX file");
}

int ReadSignalFile(Signal& signal, Messages& msgs, const std::string& path, const SignalFormat& format) {
    std::vector<uint8_t> data;
    std::string why;
    if (const int r = ReadWholeFile(path, kMaxSignalFileSize, data, &why); r != 0) {
        msgs.Error((r == -1 ? "cannot open " : "cannot read ") + why + "\r\n");
        return -1;
    }
    return ReadSignal(signal, msgs, ByteView(data.data(), data.size()), format);
}

}  // namespace vemo::check
