/*
 * A settings dialog that edits the conversion settings shared through App. The constructor builds
 * the widgets and loads the profile into app_.settings. Each show the program asks for copies the
 * settings into the widgets, and OK copies them back, derives the dependent values and saves them
 * to the profile. The wave and technique boxes, the MaNonTroppo panel and the Normal panel share
 * one area, and the conversion type decides which of them is visible. The technique decides which
 * speeds are offered: each speed item's text holds its rating mark, which drives both its painting
 * and whether it can be chosen.
 */
#include "settingsform.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <initializer_list>

#include "pictures.h"
#include "settings/ini.h"
#include "textos.h"
#include "widgets.h"

namespace vemo::gui {

namespace {

// These are the background colours of speed items marked "r", "g" and "o".
constexpr QColor kRed(0xFF, 0x00, 0x00);
constexpr QColor kGreen(0x00, 0xFF, 0x00);
constexpr QColor kYellow(0xFF, 0xFF, 0x00);

// The last entry of the speed list with this code (the list holds each once).
int SpeedIndex(int code) {
    for (int i = kSpeedCount - 1; i >= 0; --i)
        if (kSpeedCodes[i].code == code) return i;
    return -1;
}

QPlainTextEdit* ReadOnlyText(QWidget* parent, const char* name, QRect geometry) {
    auto* m = Make<QPlainTextEdit>(parent, name, geometry);
    m->setReadOnly(true);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m;
}

}  // namespace

TSettingsFrm::TSettingsFrm(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("SettingsFrm");
    setWindowTitle("Settings");
    setFixedSize(552, 363);
    // The profile is read once, at construction. The widgets take the values only when the dialog
    // is shown.
    Build();
    FormCreate();
}

void TSettingsFrm::Build() {
    Caption(this, "Conversion type:", {8, 10, 112, 18});
    ConversionCmbBx = Make<QComboBox>(this, "ConversionCmbBx", {120, 6, 110, 24});
    for (const char* n : kConversionNames) ConversionCmbBx->addItem(n);
    Memo1 = ReadOnlyText(this, "Memo1", {238, 4, 306, 62});

    OndaGB = Make<QGroupBox>(this, "OndaGB", {8, 70, 212, 210});
    OndaGB->setTitle("Wave settings");
    Caption(OndaGB, "Sample frequency", {8, 22, 116, 18});
    FrecuenciaCmbBx = Make<QComboBox>(OndaGB, "FrecuenciaCmbBx", {126, 20, 78, 22});
    FrecuenciaCmbBx->addItems({"44100", "48000"});
    Caption(OndaGB, "Wave form", {8, 46, 100, 18});
    FormaCmbBx = Make<OwnerDrawCombo>(OndaGB, "FormaCmbBx", {8, 64, 194, 30});
    FormaCmbBx->SetItemHeight(kWavePictureSize);
    for (const char* n : kWaveFormNames) FormaCmbBx->addItem(n);
    FormaCmbBx->SetDrawItem([this](QPainter& p, const QRect& r, int i, bool s) { FormaCmbBxDrawItem(p, r, i, s); });
    InvertidaChkBx = Make<QCheckBox>(OndaGB, "InvertidaChkBx", {8, 100, 196, 20});
    InvertidaChkBx->setText("Reverse polarity");
    FinalChkBx = Make<QCheckBox>(OndaGB, "FinalChkBx", {8, 121, 196, 20});
    FinalChkBx->setText("Final tone");
    CDChk = Make<QCheckBox>(OndaGB, "CDChk", {8, 142, 196, 20});
    CDChk->setText("16 bit Stereo  (CD)");
    InvRChkBx = Make<QCheckBox>(OndaGB, "InvRChkBx", {24, 163, 180, 20});
    InvRChkBx->setText("Reverse right channel");
    AcelerarChk = Make<QCheckBox>(OndaGB, "AcelerarChk", {8, 184, 196, 20});
    AcelerarChk->setText("Accelerate BASIC loader");
    // Never shown: it only carries the profile's "Divisor" through an OK.
    DivisorFChkBx = Make<QCheckBox>(OndaGB, "DivisorFChkBx", {120, 100, 80, 20});
    DivisorFChkBx->setText("1/2 Frequency");
    DivisorFChkBx->setVisible(false);

    GroupBox2 = Make<QGroupBox>(this, "GroupBox2", {226, 70, 318, 210});
    GroupBox2->setTitle("Encoding technic");
    MetodoCmbBx = Make<QComboBox>(GroupBox2, "MetodoCmbBx", {8, 20, 192, 22});
    for (int m = 0; m < kHiSpeedMethodCount; ++m) MetodoCmbBx->addItem(TechniqueOf(m).listName);
    MetodoCmbBx->setMaxVisibleItems(13);
    Caption(GroupBox2, "Samples/bit  (speed)", {8, 46, 192, 18});
    MPBCmbBx = Make<OwnerDrawCombo>(GroupBox2, "MPBCmbBx", {8, 64, 192, 22});
    MPBCmbBx->SetItemHeight(18);
    MPBCmbBx->setMaxVisibleItems(15);
    // Each item starts with "x", meaning not offered, and carries its speed code as data.
    // MetodoCmbBxChange replaces the text with the technique's rating mark, and the visible label
    // is painted from SpeedLabelText instead.
    for (int i = 0; i < kSpeedCount; ++i) MPBCmbBx->addItem("x", int(kSpeedCodes[i].code));
    MPBCmbBx->SetDrawItem([this](QPainter& p, const QRect& r, int i, bool s) { MPBCmbBxDrawItem(p, r, i, s); });
    Memo2 = ReadOnlyText(GroupBox2, "Memo2", {8, 92, 246, 110});
    Image1 = Make<QLabel>(GroupBox2, "Image1", {260, 14, kTechniquePictureWidth, kTechniquePictureHeight});

    GroupBox1 = Make<QGroupBox>(this, "GroupBox1", {8, 284, 400, 74});
    GroupBox1->setTitle("Loadig scheme");
    CargadorChk = Make<QCheckBox>(GroupBox1, "CargadorChk", {8, 22, 190, 20});
    CargadorChk->setText("Include BASIC loader");
    TapeErrorChkBx = Make<QCheckBox>(GroupBox1, "TapeErrorChkBx", {8, 46, 190, 20});
    TapeErrorChkBx->setText("Check Tape Loading Error");
    UnBloqueRB = Make<QRadioButton>(GroupBox1, "UnBloqueRB", {206, 16, 190, 18});
    UnBloqueRB->setText("All in one block");
    BloquesRB = Make<QRadioButton>(GroupBox1, "BloquesRB", {206, 34, 190, 18});
    BloquesRB->setText("Many blocks");
    OriginalRB = Make<QRadioButton>(GroupBox1, "OriginalRB", {206, 52, 190, 18});
    OriginalRB->setText("As original loading");

    // This panel and the Normal panel cover the same rectangle as the wave and technique boxes, so
    // raising one of them hides those boxes behind it.
    MaNonTrppoGB = Make<QGroupBox>(this, "MaNonTrppoGB", {8, 70, 536, 210});
    MaNonTrppoGB->setTitle("MaNonTrppo Settings");
    Caption(MaNonTrppoGB, "Sample Frecuency 48000Hz", {16, 24, 200, 18});
    Caption(MaNonTrppoGB, "Wav form: Cubica", {16, 46, 200, 18});
    Caption(MaNonTrppoGB, "Bit rate for mp3 conversion", {16, 80, 200, 18});
    RatioMACmbBx = Make<QComboBox>(MaNonTrppoGB, "RatioMACmbBx", {16, 100, 80, 22});
    RatioMACmbBx->addItems({"128", "96", "64"});
    const char* maNames[6] = {"AndanteRB", "AllegroRB", "VivaceRB", "PrestoRB", "MaestosoRB", "ScherzandoRB"};
    const char* maTexts[6] = {"Andante (4000 bps)", "Allegro Agitato (6000 bps)", "Vivace (8000 bps)",
                              "Presto (11000 bps)", "Allegro Maestoso (6000 bps)",
                              "Allegro Scherzando  (6000 bps)"};
    for (int i = 0; i < 6; ++i) {
        // Button i is turned into method kMaMethod[i] by AceptarBtnClick, and the stored 0..5
        // value picks the button back in FormShow.
        maButtons_[i] = Make<QRadioButton>(MaNonTrppoGB, maNames[i], {240, 24 + 26 * i, 280, 20});
        maButtons_[i]->setText(maTexts[i]);
    }

    NormalGB = Make<QGroupBox>(this, "NormalGB", {8, 70, 536, 210});
    NormalGB->setTitle("Normal conversion settings");
    Caption(NormalGB, "Sample Frecuency 44100Hz", {16, 24, 200, 18});
    Caption(NormalGB, "Wav form: Cubica", {16, 46, 200, 18});
    Caption(NormalGB, "Bit rate for mp3 conversion", {16, 80, 200, 18});
    RatioNORCmbBx = Make<QComboBox>(NormalGB, "RatioNORCmbBx", {16, 100, 80, 22});
    RatioNORCmbBx->addItems({"96", "64", "48", "32", "24"});

    auto* ok = Make<QPushButton>(this, "AceptarBtn", {420, 292, 124, 28});
    ok->setText("OK");
    ok->setDefault(true);
    auto* cancel = Make<QPushButton>(this, "CancelarBtn", {420, 326, 124, 28});
    cancel->setText("Cancel");

    // "activated" only fires on a user's choice, not on setCurrentIndex, which is why FormShow
    // calls the handlers itself.
    connect(ConversionCmbBx, &QComboBox::activated, this, &TSettingsFrm::ConversionCmbBxChange);
    connect(MetodoCmbBx, &QComboBox::activated, this, &TSettingsFrm::MetodoCmbBxChange);
    connect(MPBCmbBx, &QComboBox::activated, this, &TSettingsFrm::MPBCmbBxChange);
    connect(FrecuenciaCmbBx, &QComboBox::activated, this, &TSettingsFrm::FrecuenciaCmbBxChange);
    connect(CDChk, &QCheckBox::clicked, this, &TSettingsFrm::CDChkClick);
    connect(ok, &QPushButton::clicked, this, &TSettingsFrm::AceptarBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TSettingsFrm::CancelarBtnClick);
}

void TSettingsFrm::FormCreate() {
    IniFile ini(app_.iniPath);
    LoadSettings(app_.settings, ini);
}

void TSettingsFrm::showEvent(QShowEvent* e) {
    // A show coming from the window system, such as a restore from minimised, does not reload the
    // settings, so unsaved edits in the dialog survive it.
    if (!e->spontaneous()) FormShow();
    QDialog::showEvent(e);
}

void TSettingsFrm::FormShow() {
    const ConversionSettings& s = app_.settings;
    CargadorChk->setChecked(s.Cargador);
    TapeErrorChkBx->setChecked(s.control_chksum);
    // Any Bloques value other than 1, 2 or 3 leaves the radio buttons as they were.
    if (s.Bloques == 1) UnBloqueRB->setChecked(true);
    else if (s.Bloques == 2) BloquesRB->setChecked(true);
    else if (s.Bloques == 3) OriginalRB->setChecked(true);
    // Out-of-range stored values fall back: conversion type to index 1, technique to 5, and
    // MaNonTroppo method to button 3.
    ConversionCmbBx->setCurrentIndex(s.Conversor <= 2 ? s.Conversor : 1);
    MetodoCmbBx->setCurrentIndex(s.MetodoHI >= 0 && s.MetodoHI <= 12 ? s.MetodoHI : 5);
    maButtons_[s.MetodoMA >= 0 && s.MetodoMA <= 5 ? s.MetodoMA : 3]->setChecked(true);
    FrecuenciaCmbBx->setCurrentIndex(s.Frecuencia == 44100 ? 0 : 1);
    InvertidaChkBx->setChecked(s.Polarity == -1);
    FinalChkBx->setChecked(s.Final != 0);
    CDChk->setChecked(s.CD);
    InvRChkBx->setChecked(s.RightPolarity == -1);
    InvRChkBx->setEnabled(CDChk->isChecked());
    AcelerarChk->setChecked(s.Acelerar != 0);
    DivisorFChkBx->setChecked(s.RateDivisor == 2);
    // If the stored bit rate is not in the list, the box falls back to index 1, which is "64" here
    // and "96" for the MaNonTroppo list.
    RatioNORCmbBx->setCurrentIndex(1);
    if (int i = RatioNORCmbBx->findText(QString::number(s.RatioNOR)); i >= 0) RatioNORCmbBx->setCurrentIndex(i);
    RatioMACmbBx->setCurrentIndex(1);
    if (int i = RatioMACmbBx->findText(QString::number(s.RatioMA)); i >= 0) RatioMACmbBx->setCurrentIndex(i);
    // The technique handler installs its default speed and wave form; the
    // stored ones are restored after it, so the dialog opens as it was left.
    MetodoCmbBxChange();
    ConversionCmbBxChange();
    FormaCmbBx->setCurrentIndex(s.Forma >= 0 && s.Forma < kWaveFormCount ? s.Forma : 2);
    MPBCmbBx->setCurrentIndex(SpeedIndex(s.Muestras));
    MPBCmbBx->update();
}

void TSettingsFrm::ConversionCmbBxChange() {
    const int type = ConversionCmbBx->currentIndex();
    // The text index is clamped, so a box with no selection (-1) shows the first text.
    Memo1->setPlainText(DisplayText(kConversionText[type >= 0 && type <= 2 ? type : 0]));
    if (type == kHiSpeed) {
        NormalGB->hide();
        MaNonTrppoGB->hide();
        GroupBox1->show();
        // The stored technique decides, not the one just picked in the list.
        TapeErrorChkBx->setEnabled(TechniqueOf(app_.settings.MetodoHI).checksum);
    } else if (type == kMaNonTroppo) {
        NormalGB->hide();
        MaNonTrppoGB->show();
        MaNonTrppoGB->raise();
        GroupBox1->show();
        TapeErrorChkBx->setEnabled(true);
        BloquesRB->setEnabled(true);
        OriginalRB->setEnabled(false);
    } else {
        MaNonTrppoGB->hide();
        NormalGB->show();
        NormalGB->raise();
        GroupBox1->hide();  // the Normal panel covers the loading scheme too
    }
}

// All the enabling is reset first, so that limits set by the previous technique do not stay after
// another is picked. With no valid technique, every speed stays marked "x".
void TSettingsFrm::MetodoCmbBxChange() {
    TapeErrorChkBx->setEnabled(true);
    BloquesRB->setEnabled(true);
    OriginalRB->setEnabled(false);
    for (int i = 0; i < kSpeedCount; ++i) MPBCmbBx->setItemText(i, "x");
    const int m = MetodoCmbBx->currentIndex();
    if (m < 0 || m >= kHiSpeedMethodCount) return;
    const Technique& t = TechniqueOf(m);
    for (int i = 0; i < kSpeedCount; ++i)
        MPBCmbBx->setItemText(i, QString(QChar(static_cast<char>(t.offers.RatingOf(kSpeedCodes[i].code)))));
    if (!t.checksum) TapeErrorChkBx->setEnabled(false);
    if (!t.Allows(kManyBlocks)) BloquesRB->setEnabled(false);
    if (t.Allows(kAsOriginal)) OriginalRB->setEnabled(true);
    MPBCmbBx->setCurrentIndex(SpeedIndex(t.defaultCode));
    FormaCmbBx->setCurrentIndex(t.defaultWaveForm);
    Memo2->setPlainText(QString::fromUtf8(t.description));
    Image1->setPixmap(TechniquePicture(m));
    MPBCmbBx->update();
}

// When an unoffered speed is picked, the selection moves to the nearest offered speed above it in
// the list, or else to the first offered one. For example, picking index 5 when 4 is "x" and 3 is
// "g" selects 3. If none is offered, the selection stays.
void TSettingsFrm::MPBCmbBxChange() {
    int i = MPBCmbBx->currentIndex();
    if (i < 0 || SpeedMark(i) != "x") return;
    int target = -1;
    for (int j = i - 1; j >= 0 && target < 0; --j)
        if (SpeedMark(j) != "x") target = j;
    for (int j = 0; j < kSpeedCount && target < 0; ++j)
        if (SpeedMark(j) != "x") target = j;
    if (target >= 0) MPBCmbBx->setCurrentIndex(target);
}

void TSettingsFrm::FrecuenciaCmbBxChange() {
    MPBCmbBx->update();
    // The popup list is repainted as well, because each speed's label shows its bit rate for the
    // sample frequency.
    if (MPBCmbBx->view()) MPBCmbBx->view()->viewport()->update();
}

void TSettingsFrm::CDChkClick() { InvRChkBx->setEnabled(CDChk->isChecked()); }

QString TSettingsFrm::SpeedMark(int index) const {
    // An out-of-range index gives an empty mark, which is not "x". The drawing code then asks
    // SpeedLabelText, which also returns empty for such an index.
    return index >= 0 && index < MPBCmbBx->count() ? MPBCmbBx->itemText(index) : QString();
}

QString TSettingsFrm::SpeedLabelText(int index) const {
    if (index < 0 || index >= kSpeedCount) return {};
    const int f = FrecuenciaCmbBx->currentIndex() == 1 ? 48000 : 44100;
    const int code = kSpeedCodes[index].code;
    // Code 4 is labelled 1.3. The other codes show code × 0.25, so code 6 reads 1.5, with the
    // decimal separator of the locale.
    if (code == 4) return QString("%1  (%2 bps)").arg(QLocale().toString(1.3)).arg(BitRate(f, code));
    return QString("%1    (%2 bps)").arg(QLocale().toString(code * 0.25)).arg(BitRate(f, code));
}

void TSettingsFrm::MPBCmbBxDrawItem(QPainter& p, const QRect& r, int index, bool selected) {
    const QString mark = SpeedMark(index);
    // A selected item keeps the style's highlight and only unselected items get the mark colour.
    // Items marked "x" are painted with no text at all.
    if (!selected) {
        if (mark == "r") p.fillRect(r, kRed);
        else if (mark == "g") p.fillRect(r, kGreen);
        else if (mark == "o") p.fillRect(r, kYellow);
        if (mark == "r" || mark == "g" || mark == "o") p.setPen(Qt::black);
    }
    if (mark != "x") p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, SpeedLabelText(index));
}

void TSettingsFrm::FormaCmbBxDrawItem(QPainter& p, const QRect& r, int index, bool) {
    if (index < 0 || index >= kWaveFormCount) return;
    // The picture is centred vertically, and the name starts 30 px in, to the right of it.
    p.drawPixmap(r.left(), r.top() + (r.height() - kWavePictureSize) / 2, WaveFormPicture(index));
    p.drawText(r.adjusted(30, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, kWaveFormNames[index]);
}

void TSettingsFrm::AceptarBtnClick() {
    ConversionSettings& s = app_.settings;
    s.Conversor = static_cast<uint8_t>(ConversionCmbBx->currentIndex());
    s.Frecuencia = FrecuenciaCmbBx->currentIndex() != 0 ? 48000 : 44100;
    s.RateMultiplier = 1;
    s.Forma = FormaCmbBx->currentIndex();
    s.Polarity = InvertidaChkBx->isChecked() ? -1 : 1;
    s.RightPolarity = InvRChkBx->isChecked() ? -1 : 1;
    s.Final = FinalChkBx->isChecked() ? 1 : 0;
    s.CD = CDChk->isChecked();
    s.Acelerar = AcelerarChk->isChecked() ? 1 : 0;
    s.Cargador = CargadorChk->isChecked();
    s.control_chksum = TapeErrorChkBx->isChecked();
    // The box is never shown, so only its enabled state counts here.
    s.RateDivisor = DivisorFChkBx->isEnabled() && DivisorFChkBx->isChecked() ? 2 : 1;
    s.Kolmogorov = false;
    // control_chksum keeps the box's tick even when it is disabled, while CheckLoadErrors needs
    // the box to be enabled as well.
    s.CheckLoadErrors = TapeErrorChkBx->isEnabled() && TapeErrorChkBx->isChecked();
    // Original takes precedence over Many blocks; when neither is checked the result is 1.
    s.Bloques = OriginalRB->isChecked() ? 3 : BloquesRB->isChecked() ? 2 : 1;
    s.MetodoHI = MetodoCmbBx->currentIndex();
    // When the speed box has no selection, the previous speed code is kept.
    if (int i = MPBCmbBx->currentIndex(); i >= 0) s.Muestras = kSpeedCodes[i].code;
    // Button 4 is skipped in the loop because it gives the default, 17. For example, Vivace
    // (button 2) gives 15.
    s.MetodoMA = 17;  // Allegro Maestoso unless another button is checked
    static constexpr int kMaMethod[6] = {13, 14, 15, 16, 17, 18};
    for (int i = 0; i < 6; ++i)
        if (maButtons_[i]->isChecked() && i != 4) s.MetodoMA = kMaMethod[i];
    bool ok = false;
    s.RatioNOR = RatioNORCmbBx->currentText().toInt(&ok);
    // A box text that does not parse gives 32 for Normal and 128 for MaNonTroppo.
    if (!ok) s.RatioNOR = 32;
    s.RatioMA = RatioMACmbBx->currentText().toInt(&ok);
    if (!ok) s.RatioMA = 128;
    DeriveSettings(s, true);  // MetodoMA still 13..18 here
    // The method is stored back as a button index 0..5, the form FormShow expects. For example,
    // Presto is 16 and becomes 3.
    s.MetodoMA -= 13;
    IniFile ini(app_.iniPath);
    if (!SaveSettings(s, ini)) {
        app_.ShowMessage("Unable to write to " + app_.iniPath);
        return;  // applied, not saved: the dialog stays open
    }
    accept();
}

void TSettingsFrm::CancelarBtnClick() { reject(); }

}  // namespace vemo::gui
