// TProgresoFrm: the batch window. Converts every file of the main window's
// file list with the current settings, one line per file (what was read and
// the result), with a Cancel that takes effect between two files.
//
//   batch.OutputDir = "/out";  batch.Mp3Mode = false;
//   batch.SetInfo("Conversion: NORMAL ...");
//   batch.AddFile("/tapes/a.tap");
//   batch.ConvertBatchNormal();   // returns when the loop has ended
#pragma once

#include <QDialog>
#include <QString>

#include "app.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vemo::gui {

class TProgresoFrm : public QDialog {
    Q_OBJECT
public:
    explicit TProgresoFrm(App& app, QWidget* parent = nullptr);

    QString OutputDir;
    QString LamePath;
    QString InfoTag;
    bool Mp3Mode = false;
    bool BatchStopped = true;

    void SetInfo(const QString& text);
    void ClearFiles();
    void AddFile(const QString& path);

    void ConvertBatchFast();
    void ConvertBatchNormal();

public slots:
    void Button1Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Run();

    App& app_;
    QProgressBar* ProgressBar1;
    QLabel* Label1;
    QLabel* InfoLbl;
    QTreeWidget* FilesLV;
    QPushButton* Button1;
};

// Starts the MP3 encoder on a WAV without waiting for it; false with the
// system's error text when it cannot be started.
bool StartLame(const QString& lame, const QString& wavPath, int bitrate, QString* error);

}  // namespace vemo::gui
