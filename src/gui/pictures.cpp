#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "settings/settings.h"
#include "settings/techniques.h"
#include "zxwav/zxwav.h"

namespace vemo::gui {

namespace {

constexpr int kWavHeader = 44;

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
    if (method < 0 || method >= kHiSpeedMethodCount) return {};
    const Technique& t = TechniqueOf(method);
    if (!t.encode) return {};  // not built yet: nothing to draw
    // The technique's own encoder at its default speed and wave form, after
    // the sync the routine waits for; the picture shows as much as fits.
    BlockEncoding enc;
    enc.method = method;
    enc.code = t.defaultCode;
    enc.sampleRate = 44100;
    return Render(PictureSettings(method, t.defaultCode, t.defaultWaveForm), [&](AudioSink& sink) {
        EmitHiSpeedSync(sink);
        t.encode(sink, enc, kSampleBytes.data(), 0x8000, static_cast<uint16_t>(kSampleBytes.size()));
    });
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
