// TPlayerFrm: the main window. A folder browser (drive selector, directory
// list, file list with the conversion type's mask), the "File Info" panel of
// the file last read (name, CLEAR, RANDOMIZE USR, snapshot registers, blocks,
// messages, POKEs), the actions, and a status bar summarising the settings.
// The window's own options live in sections Form, Files and Ops of the profile.
//
//   vemo::gui::App app;  app.iniPath = ...;  app.exeDir = ...;
//   vemo::gui::TPlayerFrm player(app);   // reads its profile keys
//   player.SetDialogs(&settings, &about, &dir, &batch);
//   player.show();                        // FormShow: mask, panels, width
#pragma once

#include <QMainWindow>
#include <QString>

#include "app.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThread;
class QTimer;

namespace vemo::gui {

class DirectoryList;
class FileList;
class PanelStatusBar;
class TSettingsFrm;
class TAboutBox;
class TDirFrm;
class TProgresoFrm;
class Player;

class TPlayerFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TPlayerFrm(App& app, QWidget* parent = nullptr);
    ~TPlayerFrm() override;

    void SetDialogs(TSettingsFrm* settings, TAboutBox* about, TDirFrm* dir, TProgresoFrm* batch);

    // Fields the actions use.
    bool PlayMode = false;
    bool Mp3Mode = false;
    QString OutputWavPath;
    QString TempPath;

    // The settings summary of status panel 3.
    QString SettingsSummaryText() const;
    // The directory the browser shows, and choosing one (false when it cannot be entered).
    QString Directory() const;
    bool SetDirectory(const QString& path);
    // A file named on the command line (a file manager's "open with"): its
    // folder is shown and the file selected, which reads it. A file the list
    // does not show (its extension is not of the conversion type) is named in
    // the status label. False when it is not there or not listed.
    bool OpenFile(const QString& path);

public slots:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FileListBox1Change();
    void Settings1Click();
    void About1Click();
    void DirBtnClick();
    void LameBtnClick();
    void DriveComboBox1Change(int index);
    void DirectoryListBox1Change(const QString& path);
    void SelectedChkBxClick();
    // The actions.
    void PlayBtnClick();
    void StopBtnClick();
    void EmularBtnClick();
    void File2WAVBtnClick();
    void File2MP3BtnClick();
    // Converts the file with the current settings and edits into memory and
    // plays it into the emulated Spectrum on a worker thread (the window
    // stays live); the verdict in plain words in the status label and a
    // message box: "Loads in 26.2 s: ...", or "Does not load: " where and why.
    void CheckBtnClick();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Build();
    void BuildFileInfo();
    void PokeKeyEdited(int row, int column);
    void SetActionsEnabled(bool enabled);
    void RestoreButtons();
    // The File Info edits into the program model, request and settings.
    void ApplyEdits();
    void CheckDone(const std::string& verdict);
    // Converts the selected file (or, for the whole folder, every file) to
    // TempPath; 0 on success. Defined with the actions.
    // tzx: a TZX direct recording for an emulator instead of a WAV.
    int ConvertSelectedFile(bool tzx = false);
    QString OutputDirectory() const;
    void PlaybackFinished();
    void ShowPlaybackBar(bool show);
    void PrepareBatchList();
    void RunBatch();

    App& app_;
    TSettingsFrm* settingsFrm_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    TDirFrm* dirFrm_ = nullptr;
    TProgresoFrm* progresoFrm_ = nullptr;
    Player* player_ = nullptr;
    bool endNotified_ = false;
    bool playing_ = false;
    bool fileLoaded_ = false;  // the selected file was read
    QThread* checkThread_ = nullptr;  // a load check under way
    double lastOutputDuration_ = 0;
    double lastLoaderDuration_ = 0;

    QComboBox* DriveComboBox1;
    DirectoryList* DirectoryListBox1;
    FileList* FileListBox1;
    QLabel* Label6;
    QProgressBar* ProgressBar1;
    QLabel* LoaderLbl;
    QLabel* DuraLbl;
    QPushButton* PlayBtn;
    QPushButton* StopBtn;
    QPushButton* EmularBtn;
    QPushButton* CheckBtn;
    QCheckBox* SelectedChkBx;
    QCheckBox* InfoChkBx;
    QPushButton* File2WAVBtn;
    QLineEdit* OutputEdt;
    QPushButton* DirBtn;
    QPushButton* File2MP3Btn;
    QLineEdit* LameEdt;
    QPushButton* LameBtn;
    QLabel* BitRateLbl;
    QGroupBox* GroupBox1;
    QLineEdit* NombreEdt;
    QLineEdit* ClearEdt;
    QLineEdit* UsrEdt;
    QGroupBox* SnapGB;
    QLabel* PCLbl;
    QLabel* SPLbl;
    QLabel* CurrentLbl;
    QListWidget* TrozosCLB;
    QPlainTextEdit* Memo1;
    QCheckBox* PokeadorChkBx;
    QTableWidget* PokesVLE;
    PanelStatusBar* StatusBarra;
    QTimer* Timer1;
};

}  // namespace vemo::gui
