// AudioSink: the output file (WAV or TZX direct recording) and its header.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bytes.h"
#include "zxwav/zxwav.h"

namespace vemo {

namespace {

// The largest amount of data a TZX direct-recording block can state.
constexpr uint32_t kMaxTzxData = 0xFFFFFF;
// A RIFF file states its size in 32 bits, the 36 header bytes after the size field included.
constexpr uint64_t kMaxWavData = 0xFFFFFFFFull - 36;

}  // namespace

AudioSink::AudioSink(const ConversionSettings& settings)
    : settings_(settings), rate_(SignalRate::Of(settings)), wave_(settings.WaveForm) {
    out_.reserve(4096 * 4);
}

AudioSink::~AudioSink() {
    if (file_) std::fclose(file_);
}

void AudioSink::Put(const uint8_t* bytes, size_t n) {
    if (memory_) {
        memory_->insert(memory_->end(), bytes, bytes + n);
    } else if (file_) {
        if (std::fwrite(bytes, 1, n, file_) != n) writeFailed_ = true;
    }
}

int AudioSink::Open(const OutputTarget& target) { return Open(target, SignalRate::Of(settings_)); }

int AudioSink::Open(const OutputTarget& target, const SignalRate& signalRate) {
    if (open_) Close();
    rate_ = signalRate;
    tzx_ = target.tzx;
    wave_ = settings_.WaveForm;
    OutputDuration = -1.0;
    Amplitude = 115.0;
    bitAccumulator_ = 1;
    writeFailed_ = false;
    memory_ = nullptr;
    if (target.memory) {
        memory_ = target.memory;
        memory_->clear();
    } else {
        if (target.fd >= 0) {
            // As "wb" would: the file starts empty, also when written before.
            const int fd = dup(target.fd);
            const bool emptied = fd >= 0 && ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
            file_ = emptied ? fdopen(fd, "wb") : nullptr;
            if (!file_ && fd >= 0) close(fd);
        } else {
            file_ = std::fopen(target.path.c_str(), "wb");
        }
        if (!file_) return Code(Result::CannotOpenOutput);
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    }
    open_ = true;
    LoaderDuration = 0.0;
    dataBytes_ = 0;
    overflow_ = nullptr;
    const int rate = rate_.Output();
    // Longer than any tape, and bounded before the format's own size field
    // would wrap: a few hundred bytes of TZX pure tones can ask for days.
    const uint64_t frameBytes = tzx_ ? 1 : settings_.Stereo16 ? 4 : 1;
    const uint64_t perSecond = tzx_ ? (static_cast<uint64_t>(rate) + 7) / 8 : frameBytes * rate;
    limitBytes_ = std::min<uint64_t>(perSecond * kMaxSignalSeconds, tzx_ ? kMaxTzxData : kMaxWavData);
    limitText_ = perSecond * kMaxSignalSeconds <= limitBytes_ ? "signal longer than 2 hours"
                 : tzx_ ? "signal longer than a TZX direct-recording block holds (16 MB)"
                                       : "signal larger than a WAV file holds (4 GB)";
    std::memset(header_, 0, sizeof header_);
    if (tzx_) {
        std::memcpy(header_, "ZXTape!", 7);
        header_[7] = 0x1A;
        header_[8] = 1;
        header_[9] = 0x13;
        header_[10] = 0x30;
        header_[11] = 50;
        char text[64];
        std::snprintf(text, sizeof text, "Block from vemo encoding:%2.2i s/b:%2.2i", settings_.Method,
                      settings_.Muestras);
        std::memcpy(header_ + 12, text, std::min<size_t>(std::strlen(text), 50));
        header_[62] = 0x15;
        StoreLE16(header_ + 63, static_cast<uint32_t>(3500000.0 / rate + 0.5));
        StoreLE16(header_ + 65, 100);
        header_[67] = 8;
        headerSize_ = 71;
    } else {
        const uint16_t channels = settings_.Stereo16 ? 2 : 1;
        const uint16_t bits = settings_.Stereo16 ? 16 : 8;
        const uint16_t align = channels * bits / 8;
        std::memcpy(header_, "RIFF", 4);
        StoreLE32(header_ + 4, 40);
        std::memcpy(header_ + 8, "WAVEfmt ", 8);
        StoreLE32(header_ + 16, 16);
        StoreLE16(header_ + 20, 1);
        StoreLE16(header_ + 22, channels);
        StoreLE32(header_ + 24, static_cast<uint32_t>(rate));
        StoreLE32(header_ + 28, static_cast<uint32_t>(align * rate));
        StoreLE16(header_ + 32, align);
        StoreLE16(header_ + 34, bits);
        std::memcpy(header_ + 36, "data", 4);
        StoreLE32(header_ + 40, 0);
        headerSize_ = 44;
    }
    Put(header_, static_cast<size_t>(headerSize_));
    if (writeFailed_) return Code(Result::CannotWriteOutput);
    return 0;
}

int AudioSink::WriteSamples(const int* values, int count) {
    if (!open_ || count <= 0 || overflow_) return 0;
    const int pol = settings_.Polarity;
    out_.clear();
    if (tzx_) {
        for (int i = 0; i < count; ++i) {
            bitAccumulator_ = (bitAccumulator_ << 1) | (values[i] * pol > 0 ? 1u : 0u);
            // Eight bits behind the marker: 256..511. A byte of eight 0 samples is
            // exactly 256; waiting for more would fold a ninth sample into it and lose it.
            if (bitAccumulator_ >= 256) {
                out_.push_back(static_cast<uint8_t>(bitAccumulator_));
                bitAccumulator_ = 1;
            }
        }
    } else if (settings_.Stereo16) {
        const int right = settings_.RightPolarity;
        for (int i = 0; i < count; ++i) {
            // A positive value gives a negative 16-bit sample, the opposite of the
            // 8-bit form. Values are kept inside the 16-bit range (the Saw shape
            // can reach +/-128, which would wrap).
            int left = -(values[i] * 256 * pol);
            left = std::clamp(left, -32768, 32767);
            int r = std::clamp(left * right, -32768, 32767);
            uint8_t b[4] = {static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8),
                            static_cast<uint8_t>(r), static_cast<uint8_t>(r >> 8)};
            out_.insert(out_.end(), b, b + 4);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            // Unsigned 8-bit around 128; +128 would wrap to 0, so it is held at 255.
            int v = values[i] * pol + 128;
            out_.push_back(static_cast<uint8_t>(std::clamp(v, 0, 255)));
        }
    }
    if (dataBytes_ + out_.size() > limitBytes_) {
        overflow_ = limitText_;  // reported by Close; nothing more is written
        writeFailed_ = true;
        return 0;
    }
    Put(out_.data(), out_.size());
    dataBytes_ += static_cast<uint32_t>(out_.size());
    return static_cast<int>(out_.size());
}

double AudioSink::Elapsed() const {
    if (tzx_) return dataBytes_ * 8.0 / rate_.Output();
    const double align = settings_.Stereo16 ? 4.0 : 1.0;
    const double rate = static_cast<double>(rate_.sampleRate) * rate_.multiplier / (rate_.divisor == 0 ? 1 : rate_.divisor);
    return (dataBytes_ / align) / rate;
}

int ReportClose(Messages& msgs, const AudioSink& sink, int closed) {
    msgs.Error(closed == Code(Result::OutputTooLong) && sink.Overflow() ? sink.Overflow() : text::kWritingOutput);
    return closed;
}

int AudioSink::Close() {
    if (!open_) return 0;
    // Final tone: 1000 smooth cycles of 24 samples fading to about 0.7 %.
    if (settings_.Final || settings_.Stereo16 || settings_.Method >= 13) {
        for (int i = 0; i < 1000; ++i) {
            Amplitude = 100000.0 * Amplitude / (i + 100000.0);
            EmitSmoothCycleOfLength(24.0);
        }
    }
    int result = 0;
    if (tzx_) {
        header_[68] = static_cast<uint8_t>(dataBytes_);
        header_[69] = static_cast<uint8_t>(dataBytes_ >> 8);
        header_[70] = static_cast<uint8_t>(dataBytes_ >> 16);
    } else {
        StoreLE32(header_ + 4, dataBytes_ + 36);
        StoreLE32(header_ + 40, dataBytes_);
    }
    OutputDuration = Elapsed();
    if (memory_) {
        std::memcpy(memory_->data(), header_, static_cast<size_t>(headerSize_));
    } else if (file_) {
        if (std::fseek(file_, 0, SEEK_SET) != 0 ||
            std::fwrite(header_, 1, static_cast<size_t>(headerSize_), file_) != static_cast<size_t>(headerSize_))
            result = Code(Result::CannotWriteOutput);
        if (std::fclose(file_) != 0) writeFailed_ = true;
        file_ = nullptr;
    }
    // A short sample write (a full disk, say) would leave a file that looks
    // good but is cut: it is reported as a failed header write.
    if (writeFailed_ && result == 0)
        result = overflow_ ? Code(Result::OutputTooLong) : Code(Result::CannotWriteOutput);
    open_ = false;
    memory_ = nullptr;
    return result;
}

}  // namespace vemo
