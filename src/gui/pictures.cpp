#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "settings/settings.h"
#include "zxwav/zxwav.h"

namespace vemo::gui {

namespace {

constexpr int kWavHeader = 44;

// Default speed code and wave form of each HiSpeed technique, as the
// settings dialog installs them.
struct TechniqueLook {
    int code;
    int waveForm;
};
constexpr std::array<TechniqueLook, 13> kLooks{{
    {12, 0}, {14, 0}, {12, 2}, {12, 2}, {11, 0}, {9, 2}, {12, 0},
    {10, 0}, {16, 0}, {14, 0}, {16, 4}, {16, 4}, {10, 4},
}};

// Two sample bytes whose symbols cover 0..3 and both bit values.
constexpr std::array<uint8_t, 2> kSampleBytes{0xB4, 0x1E};

ConversionSettings PictureSettings(int method, int code, int waveForm) {
    ConversionSettings s;
    s.SampleRate = 44100;
    s.Method = static_cast<uint8_t>(method);
    s.Muestras = static_cast<uint8_t>(code);
    s.WaveForm = static_cast<uint8_t>(waveForm);
    s.Stereo16 = false;  // 8-bit mono: a byte per sample, no final tone
    s.Final = 0;
    s.Polarity = 1;
    return s;
}

std::vector<int> SamplesOf(const std::vector<uint8_t>& wav) {
    std::vector<int> out;
    for (size_t i = kWavHeader; i < wav.size(); ++i) out.push_back(int(wav[i]) - 128);
    return out;
}

template <typename Fn>
std::vector<int> Render(ConversionSettings s, Fn draw) {
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    if (sink.Open(OutputTarget::Memory(wav)) != 0) return {};
    draw(sink);
    sink.Close();
    return SamplesOf(wav);
}

std::vector<int> Bits() {
    std::vector<int> bits;
    for (uint8_t b : kSampleBytes)
        for (int i = 7; i >= 0; --i) bits.push_back((b >> i) & 1);
    return bits;
}

std::vector<int> Symbols() {
    std::vector<int> syms;
    for (uint8_t b : kSampleBytes)
        for (int i = 6; i >= 0; i -= 2) syms.push_back((b >> i) & 3);
    return syms;
}

// The data cycles of each technique at its default speed, as its encoder
// sends them (start cycles and the sync included, leader and end mark left out).
void EmitTechnique(AudioSink& sink, int method) {
    sink.EmitCycle(8, 8);
    sink.EmitCycle(4, 2);
    switch (method) {
        case 0:  // ROM, code 12: the high pulse carries the bit
            for (int b : Bits()) sink.EmitCycleOfLength(b ? 4 : 2);
            break;
        case 1:  // Milks, code 14: symbol s is cycle (s+2, s+2)
            sink.EmitCycle(3, 3);
            for (int s : Symbols()) sink.EmitCycle(s + 2, s + 2);
            break;
        case 2:  // FSK, code 12: whole cycle 2 or 4
            sink.EmitCycle(4, 2);
            for (int b : Bits()) sink.EmitCycleOfLength(b ? 4 : 2);
            break;
        case 3:  // Shavings Slow, code 12: cycle 3, 5, 7, 9
            sink.EmitCycleOfLength(6);
            for (int s : Symbols()) sink.EmitCycleOfLength(3 + 2 * s);
            break;
        case 4:  // Shavings Delta, code 11: low half r+1, high half 2
            sink.EmitCycle(6, 2);
            sink.EmitCycle(2, 2);
            sink.EmitCycle(2, 2);
            for (int s : Symbols()) sink.EmitCycle(s + 2, 2);
            break;
        case 5:  // Shavings Raudo, code 9: cycle s+3
            sink.EmitCycle(3, 2);
            sink.EmitCycleOfLength(4);
            for (int s : Symbols()) sink.EmitCycleOfLength(s + 3);
            break;
        case 6: {  // Ultra, code 12: each half carries a bit, 2 or 4
            sink.EmitCycle(4, 2);
            auto bits = Bits();
            for (size_t i = 0; i + 1 < bits.size(); i += 2)
                sink.EmitCycle(bits[i] ? 4 : 2, bits[i + 1] ? 4 : 2);
            break;
        }
        case 7: {  // Non Plus Ultra, code 10: each half carries a symbol, 2s+2
            sink.EmitCycle(4, 2);
            auto syms = Symbols();
            for (size_t i = 0; i + 1 < syms.size(); i += 2)
                sink.EmitCycle(2 * syms[i] + 2, 2 * syms[i + 1] + 2);
            break;
        }
        case 8:  // Fi, code 16: constant cycle, 1 = (3, 1), 0 = (1, 3)
            sink.EmitCycle(2, 3);
            for (int b : Bits()) b ? sink.EmitCycle(3, 1) : sink.EmitCycle(1, 3);
            break;
        case 9: {  // Fi Quadruple, code 14: (2,4) (4,2) (3,5) (5,3)
            static constexpr int kHalves[4][2] = {{2, 4}, {4, 2}, {3, 5}, {5, 3}};
            sink.EmitCycle(3, 2);
            for (int s : Symbols()) sink.EmitCycle(kHalves[s][0], kHalves[s][1]);
            break;
        }
        case 10:
        case 11: {  // Manchester (differential), code 16: half-bits of U = 2 samples
            const int U = 2;
            sink.EmitCycle(4, 2 * U);
            int prev = 0, pend = 0, phase = 1;
            for (int b : Bits()) {
                if (method == 10) {
                    if (b && prev) { sink.EmitCycle((pend + 1) * U, U); pend = 0; }
                    else if (b) pend = 1;
                    else if (prev) { sink.EmitCycle((pend + 1) * U, 2 * U); pend = 0; }
                    else sink.EmitCycle(U, U);
                } else if (b != prev) {
                    sink.EmitCycle((pend + 1) * U, U);  // with X = 0 both phases give this cycle
                    pend = 0;
                } else {
                    if (phase) pend = 1;
                    else { sink.EmitCycle((pend + 1) * U, 2 * U); pend = 0; }
                    phase = !phase;
                }
                prev = b;
            }
            break;
        }
        case 12: {  // Escurrido, code 10: F = S = 2, run lengths of zero symbols
            const int F = 2, S = 2;
            sink.EmitCycle(3 * F, S);
            sink.EmitCycle(2 * F, S);
            sink.EmitCycle(2 * F, S);
            int last = 2, zeros = 0;
            for (int s : Symbols()) {
                if (s == 0) {
                    if (++zeros == 3) { sink.EmitCycle(last * F, zeros * S); last = 4; zeros = 0; }
                } else {
                    sink.EmitCycle(last * F, (zeros + 1) * S);
                    last = s;
                    zeros = 0;
                }
            }
            sink.EmitCycle(last * F, (zeros + 1) * S);
            break;
        }
        default:
            break;
    }
}

// Plots samples as steps (each sample one flat segment), the way the signal
// leaves the sound card before any filtering.
void PlotSteps(QPainter& p, const std::vector<int>& samples, size_t from, size_t count, double x0,
               double pxPerSample, double yMid, double yScale) {
    QPainterPath path;
    for (size_t i = 0; i < count && from + i < samples.size(); ++i) {
        double y = yMid - samples[from + i] * yScale;
        double x = x0 + i * pxPerSample;
        if (i == 0) path.moveTo(x, y);
        else path.lineTo(x, y);
        path.lineTo(x + pxPerSample, y);
    }
    p.drawPath(path);
}

}  // namespace

std::vector<int> WaveFormSamples(int waveForm) {
    return Render(PictureSettings(0, 11, waveForm), [waveForm](AudioSink& sink) {
        for (int i = 0; i < 2; ++i) {
            if (waveForm == 6) sink.EmitCycleOfLength(12);  // "Pulse" is a shape of whole cycles
            else sink.EmitCycle(6, 6);
        }
    });
}

std::vector<int> TechniqueSamples(int method) {
    if (method < 0 || method >= static_cast<int>(kLooks.size())) return {};
    const TechniqueLook look = kLooks[method];
    return Render(PictureSettings(method, look.code, look.waveForm),
                  [method](AudioSink& sink) { EmitTechnique(sink, method); });
}

QPixmap WaveFormPicture(int waveForm) {
    QPixmap pix(kWavePictureSize, kWavePictureSize);
    pix.fill(Qt::white);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(0, 12, 23, 12);
    p.setPen(QPen(QColor(0, 0, 0xA0), 1));
    const auto samples = WaveFormSamples(waveForm);
    PlotSteps(p, samples, 0, samples.size(), 0, 1.0, 12, 10.0 / 128);
    return pix;
}

QPixmap TechniquePicture(int method) {
    QPixmap pix(kTechniquePictureWidth, kTechniquePictureHeight);
    pix.fill(Qt::white);
    QPainter p(&pix);
    const auto samples = TechniqueSamples(method);
    constexpr int kRowHeight = 27;
    constexpr int kRows = kTechniquePictureHeight / kRowHeight;
    constexpr int kTrace = kTechniquePictureWidth - 4;
    // As wide a sample as still lets every row fit: short signals get drawn larger.
    const double kPx = std::clamp(std::floor(double(kTrace) * kRows / std::max<size_t>(samples.size(), 1)), 2.0, 4.0);
    const size_t perRow = static_cast<size_t>(kTrace / kPx);
    int row = 0;
    for (size_t from = 0; from < samples.size() && (row + 1) * kRowHeight <= kTechniquePictureHeight;
         from += perRow, ++row) {
        const double mid = row * kRowHeight + kRowHeight / 2.0;
        p.setPen(QColor(0xD0, 0xD0, 0xD0));
        p.drawLine(QPointF(2, mid), QPointF(kTechniquePictureWidth - 2, mid));
        p.setPen(QPen(QColor(0, 0x60, 0), 1));
        PlotSteps(p, samples, from, perRow, 2, kPx, mid, 11.0 / 128);
    }
    return pix;
}

QPixmap ProgramIcon() {
    QPixmap pix(64, 64);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(3, 10, 58, 44), 5, 5);
    p.setBrush(QColor(230, 230, 220));
    p.drawRect(QRectF(9, 16, 46, 22));
    // The Spectrum's stripes along the cassette's label.
    const QColor stripes[4] = {QColor(220, 0, 0), QColor(240, 200, 0), QColor(0, 180, 0), QColor(0, 160, 220)};
    for (int i = 0; i < 4; ++i) p.fillRect(QRectF(38 + i * 4, 16, 4, 22), stripes[i]);
    p.setPen(QPen(QColor(0, 0, 160), 1.5));
    QPainterPath wave;
    const auto samples = WaveFormSamples(2);
    for (size_t i = 0; i < samples.size(); ++i) {
        QPointF pt(11 + i * 1.1, 27 - samples[i] * 8.0 / 128);
        i ? wave.lineTo(pt) : wave.moveTo(pt);
    }
    p.drawPath(wave);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    p.drawEllipse(QPointF(20, 46), 4, 4);
    p.drawEllipse(QPointF(44, 46), 4, 4);
    return pix;
}

}  // namespace vemo::gui
