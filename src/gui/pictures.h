// The pictures of the settings dialog and the About box, drawn from the
// program's own pulse generators: each wave-form picture (24 x 24) plots two
// cycles that an AudioSink writes with that wave form, and each technique
// picture (50 x 190) plots the sync and what that technique's own encoder
// sends for two sample bytes at its default speed and wave form, wrapped into
// rows like lines of text, as far as it fits. A technique whose encoder is
// not built yet has an empty picture.
//
//   QPixmap cubic = vemo::gui::WaveFormPicture(2);
//   QPixmap fsk = vemo::gui::TechniquePicture(2);
#pragma once

#include <QPixmap>
#include <vector>

namespace vemo::gui {

constexpr int kWavePictureSize = 24;
constexpr int kTechniquePictureWidth = 50;
constexpr int kTechniquePictureHeight = 190;

// Signed sample values (8-bit output, polarity +1) of the cycles shown;
// empty for a technique without an encoder.
std::vector<int> WaveFormSamples(int waveForm);
std::vector<int> TechniqueSamples(int method);

QPixmap WaveFormPicture(int waveForm);
QPixmap TechniquePicture(int method);
// The program's 64 x 64 icon: a tape cassette whose window shows a cubic wave.
QPixmap ProgramIcon();

}  // namespace vemo::gui
