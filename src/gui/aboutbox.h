// TAboutBox and TDirFrm: the two small dialogs of the main window.
//
// The About box names the program and its version and tells what it is for.
// The output-directory dialog lets the user pick a folder; it keeps the
// folder it shows between uses.
//
//   vemo::gui::TDirFrm dir(mainWindow);
//   if (dir.exec() == QDialog::Accepted) output = dir.Directory();
#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;

namespace vemo::gui {

class DirectoryList;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    // The about text as set into Memo1 when the box is created.
    static QString AboutText();
public slots:
    void OKButtonClick();
};

class TDirFrm : public QDialog {
    Q_OBJECT
public:
    explicit TDirFrm(QWidget* parent = nullptr);
    QString Directory() const;
    bool SetDirectory(const QString& path);
public slots:
    void AceptarBtnClick();
    void CancelBtnClick();

private:
    QComboBox* DriveComboBox1;
    DirectoryList* DirectoryListBox1;
};

// The home folder and the mounted volumes, as a drive selector offers them.
void FillDrives(QComboBox* combo);

}  // namespace vemo::gui
