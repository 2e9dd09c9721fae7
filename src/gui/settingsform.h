// TSettingsFrm: the settings dialog. Its creation loads the conversion
// settings from the profile; "OK" takes the stored fields from the controls,
// derives the effective ones and writes the profile; "Cancel" changes nothing.
// Each technique offers only the speeds its loader supports, coloured by how
// reliable they are, and brings its own default speed and wave form.
//
//   vemo::gui::TSettingsFrm settings(app, mainWindow);  // loads app.settings
//   if (settings.exec() == QDialog::Accepted) { /* applied and saved */ }
#pragma once

#include <QDialog>
#include <array>

#include "app.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace vemo::gui {

class OwnerDrawCombo;

class TSettingsFrm : public QDialog {
    Q_OBJECT
public:
    TSettingsFrm(App& app, QWidget* parent = nullptr);

    // The one-letter mark of each speed entry: "g", "o", "r" or "x".
    QString SpeedMark(int index) const;
    // The label a speed entry shows at the frequency being chosen ("3    (14700 bps)").
    QString SpeedLabelText(int index) const;

public slots:
    void FormCreate();
    void FormShow();
    void ConversionCmbBxChange();
    void MetodoCmbBxChange();
    void MPBCmbBxChange();
    void FrecuenciaCmbBxChange();
    void CDChkClick();
    void AceptarBtnClick();
    void CancelarBtnClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Build();
    void MPBCmbBxDrawItem(QPainter& p, const QRect& r, int index, bool selected);
    void FormaCmbBxDrawItem(QPainter& p, const QRect& r, int index, bool selected);

    App& app_;
    QComboBox* ConversionCmbBx;
    QPlainTextEdit* Memo1;
    QGroupBox* OndaGB;
    QComboBox* FrecuenciaCmbBx;
    OwnerDrawCombo* FormaCmbBx;
    QCheckBox* InvertidaChkBx;
    QCheckBox* FinalChkBx;
    QCheckBox* CDChk;
    QCheckBox* InvRChkBx;
    QCheckBox* AcelerarChk;
    QCheckBox* DivisorFChkBx;
    QGroupBox* GroupBox2;
    QComboBox* MetodoCmbBx;
    OwnerDrawCombo* MPBCmbBx;
    QPlainTextEdit* Memo2;
    QLabel* Image1;
    QGroupBox* GroupBox1;
    QCheckBox* CargadorChk;
    QCheckBox* TapeErrorChkBx;
    QRadioButton* UnBloqueRB;
    QRadioButton* BloquesRB;
    QRadioButton* OriginalRB;
    QGroupBox* MaNonTrppoGB;
    std::array<QRadioButton*, 6> maButtons_{};  // Andante .. Scherzando, MetodoMA 0..5
    QComboBox* RatioMACmbBx;
    QGroupBox* NormalGB;
    QComboBox* RatioNORCmbBx;
};

}  // namespace vemo::gui
