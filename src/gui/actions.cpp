// The main window's actions: play, stop, "=>Emu", "=> WAV", "=> MP3" and the
// whole-folder batch. One conversion routine serves them all.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include "batch.h"
#include "output.h"
#include "player.h"
#include "playerform.h"
#include "progresoform.h"
#include "widgets.h"
#include "zxwav/zxwav.h"

namespace vemo::gui {

namespace {

// Seconds truncated to tenths in the shortest form, with the system's decimal separator.
QString Tenths(double seconds) {
    // FormatTenths takes the separator as one char, so only the first character of the locale's
    // decimal point, as Latin-1, is passed.
    return QString::fromStdString(FormatTenths(seconds, QLocale().decimalPoint().at(0).toLatin1()));
}

}  // namespace

void TPlayerFrm::SetActionsEnabled(bool enabled) {
    // Stop is left out because play and stop handle it themselves.
    for (QPushButton* b : {PlayBtn, EmularBtn, File2WAVBtn, File2MP3Btn, CheckBtn}) b->setEnabled(enabled);
}

// After an action: the buttons as a selection change leaves them (enabling
// Play on a folder with no file read would convert nothing).
void TPlayerFrm::RestoreButtons() {
    PlayBtn->setEnabled(fileLoaded_);
    EmularBtn->setEnabled(fileLoaded_);
    CheckBtn->setEnabled(fileLoaded_);
    // WAV and MP3 stay usable without a loaded file when SelectedChkBx is clear, because they then
    // run the batch over the folder instead.
    File2WAVBtn->setEnabled(fileLoaded_ || !SelectedChkBx->isChecked());
    File2MP3Btn->setEnabled(fileLoaded_ || !SelectedChkBx->isChecked());
}

void TPlayerFrm::ApplyEdits() {
    UserEdits edits;
    // The name is cut to its first 10 characters.
    edits.name = NombreEdt->text().left(10).toStdString();
    edits.clearText = ClearEdt->text().toStdString();
    edits.usrText = UsrEdt->text().toStdString();
    // There is one checked flag per list row, in row order.
    for (int i = 0; i < TrozosCLB->count(); ++i) edits.checked.push_back(TrozosCLB->item(i)->checkState() == Qt::Checked);
    edits.makePokes = PokeadorChkBx->isChecked();
    for (int r = 0; r < PokesVLE->rowCount(); ++r) {
        // An empty cell, where item returns null, becomes an empty string, so every table row adds
        // a pair.
        auto text = [&](int c) { return PokesVLE->item(r, c) ? PokesVLE->item(r, c)->text().toStdString() : std::string(); };
        edits.pokeRows.emplace_back(text(0), text(1));
    }
    const int tooManyPokes = ApplyUserEdits(edits, app_.program, app_.request, app_.settings);
    // The count returned by ApplyUserEdits sets how many times the message shows; for example, 2
    // shows "Too many pokes" twice.
    for (int i = 0; i < tooManyPokes; ++i) app_.ShowMessage("Too many pokes");
}

int TPlayerFrm::ConvertSelectedFile(bool tzx) {
    ConversionSettings& s = app_.settings;
    // The edits are applied first so that a fast conversion sees the window's current name, blocks
    // and pokes.
    ApplyEdits();

    const QString out = OutputEdt->text();
    TempPath = QDir(out).filePath(tzx ? "temp.tzx" : "temp.wav");
    // Made afresh for every conversion: never written through a link left at that name.
    std::string notCreated;
    // A negative descriptor means the file could not be made; the reason is in notCreated and the
    // result is -4.
    const int fd = CreateExclusive(TempPath.toStdString(), true, &notCreated);
    if (fd < 0) {
        app_.ShowMessage(notCreated);
        return -4;
    }
    // The sink writes through its own duplicate of fd, so this function closes fd itself once the
    // conversion returns, whatever the result.
    OutputTarget temp(TempPath.toStdString());
    temp.fd = fd;
    temp.tzx = tzx;
    AudioSink sink(s);
    app_.msgs.Clear();
    int r;
    // The fast path works from the program model and request already read, while Normal reads the
    // selected file again from disk.
    if (s.Conversor != kNormal)
        r = ConvertFast(sink, app_.msgs, app_.program, app_.request, temp);
    else
        r = ConvertNormal(sink, app_.msgs, FileListBox1->FilePath().toStdString(), temp);
    ::close(fd);
    if (r != 0) {
        app_.ShowMessage(app_.msgs.ErrorText);
        return r;
    }
    // The durations are kept for the playback bar and the WAV message.
    lastOutputDuration_ = sink.OutputDuration;
    lastLoaderDuration_ = sink.LoaderDuration;
    if (tzx) {
        // The TZX is opened where it was written, under the temporary name.
        QDesktopServices::openUrl(QUrl::fromLocalFile(TempPath));
        return 0;
    }
    // Play plays the temporary file as it is, so no final name is made.
    if (PlayMode) return 0;
    const std::string tag = InfoChkBx->isChecked() ? s.FileNameTag : std::string();
    // The final name gets the settings' tag only while InfoChkBx is checked.
    OutputWavPath = QDir(out).filePath(QString::fromStdString(OutputWavName(FileListBox1->FilePath().toStdString(), tag)));
    std::string error;
    if (!PlaceOutput(TempPath.toStdString(), OutputWavPath.toStdString(), &error,
                     {FileListBox1->FilePath().toStdString()})) {
        // When PlaceOutput fails, the result is -6 and its error text is shown.
        app_.ShowMessage(error);
        return -6;
    }
    if (Mp3Mode) {
        QString why;
        // A lame failure only warns: the WAV is already placed and the result stays 0.
        if (!StartLame(LameEdt->text(), OutputWavPath, s.Mp3Bitrate, &why))
            app_.ShowMessage("Error trying lame.exe\r\n" + why.toStdString());
    }
    return 0;
}

// ---- play ----

void TPlayerFrm::PlayBtnClick() {
    // The browser is locked so that the selection cannot change during conversion and playback.
    for (QWidget* w : std::initializer_list<QWidget*>{DriveComboBox1, DirectoryListBox1, FileListBox1})
        w->setEnabled(false);
    SetActionsEnabled(false);
    // PlayMode makes ConvertSelectedFile stop before placing a WAV, and it is cleared straight
    // after.
    PlayMode = true;
    Label6->setText("Creating wav...");
    // processEvents repaints the label before the conversion blocks the event loop.
    QCoreApplication::processEvents();
    const int r = ConvertSelectedFile();
    PlayMode = false;
    if (r != 0) {
        Label6->setText("error creating wav");
        for (QWidget* w : std::initializer_list<QWidget*>{DriveComboBox1, DirectoryListBox1, FileListBox1})
            w->setEnabled(true);
        RestoreButtons();
        return;
    }
    Label6->setText("Playing...");
    QCoreApplication::processEvents();
    StopBtn->setEnabled(true);
    // The player is made once and reused, so its signals are connected only once.
    if (!player_) {
        player_ = new Player(this);
        connect(player_, &Player::Notify, this, &TPlayerFrm::PlaybackFinished);
        connect(player_, &Player::LengthChanged, this, [this](qint64 ms) { ProgressBar1->setMaximum(int(ms)); });
    }
    // Clearing endNotified_ lets PlaybackFinished run exactly once for this playback.
    endNotified_ = false;
    playing_ = true;
    if (!player_->Open(TempPath)) {
        Label6->setText("Error Open mediaPlayer...");
        // playing_ stays true and Stop stays enabled, so Stop reaches PlaybackFinished and returns
        // the window to idle.
        return;  // Stop leads back
    }
    if (!player_->Play()) {
        Label6->setText("Error Play mediaPlayer...");
        return;
    }
    Timer1->start();
    ShowPlaybackBar(true);
    // The first update runs at once instead of waiting for the first timer tick.
    Timer1Timer();
}

void TPlayerFrm::ShowPlaybackBar(bool show) {
    ProgressBar1->setVisible(show);
    LoaderLbl->setVisible(show);
    DuraLbl->setVisible(show);
    if (!show) return;
    const double out = lastOutputDuration_;
    // The loader label's width is the loader's share of the bar; for example, a 400-pixel bar with
    // a 3 s loader in 12 s gives 100 pixels. When the duration is not positive, the width is 0
    // rather than a division by zero.
    LoaderLbl->setFixedWidth(out > 0 ? int(ProgressBar1->width() * lastLoaderDuration_ / out) : 0);
    LoaderLbl->setText(Tenths(lastLoaderDuration_));
    DuraLbl->setText(Tenths(out));
    if (player_ && player_->Length() > 0) ProgressBar1->setMaximum(int(player_->Length()));
    else ProgressBar1->setMaximum(int(out * 1000));
    LoaderLbl->raise();
}

void TPlayerFrm::Timer1Timer() {
    if (!player_) return;
    const qint64 pos = player_->Position();
    Label6->setText(QString::number(pos));
    // The bar runs 500 ms ahead, clamped to the maximum; for example, position 11800 with maximum
    // 12000 gives 12000.
    ProgressBar1->setValue(int(std::min<qint64>(pos + 500, ProgressBar1->maximum())));
}

void TPlayerFrm::StopBtnClick() {
    if (!playing_) return;
    if (player_) player_->Stop();
    // A player that never opened the file sends no notification: end here.
    if (!player_ || player_->Stopped()) PlaybackFinished();
}

void TPlayerFrm::PlaybackFinished() {
    if (!playing_ || endNotified_) return;
    // Reaching the end counts only when the length is known; the player is then stopped here.
    const bool atEnd = player_ && player_->Playing() && player_->Length() > 0 &&
                       player_->Position() >= player_->Length();
    if (atEnd) player_->Stop();
    // A notification while the player still runs without error, and before the end, is ignored.
    if (!atEnd && player_ && !player_->Stopped() && player_->ErrorText().isEmpty()) return;
    // The first error only changes the label and leaves playing_ set. A later Stop finds the label
    // changed and goes on to idle.
    if (player_ && !player_->ErrorText().isEmpty() && Label6->text() == "Playing...") {
        Label6->setText("Error Play mediaPlayer...");
        return;  // Stop leads back to idle
    }
    // endNotified_ is set before Close, so notifications that arrive while the player closes
    // return at once.
    endNotified_ = true;
    playing_ = false;
    if (player_) player_->Close();
    Timer1->stop();
    ShowPlaybackBar(false);
    Label6->setText("Stopped");
    for (QWidget* w : std::initializer_list<QWidget*>{DriveComboBox1, DirectoryListBox1, FileListBox1})
        w->setEnabled(true);
    RestoreButtons();
    StopBtn->setEnabled(false);
}

// ---- emulator, WAV, MP3 ----

void TPlayerFrm::EmularBtnClick() {
    SetActionsEnabled(false);
    Label6->setText("Creating tzx...");
    QCoreApplication::processEvents();
    // On success the label is left empty.
    Label6->setText(ConvertSelectedFile(true) != 0 ? "error creating tzx" : "");
    RestoreButtons();
}

void TPlayerFrm::File2WAVBtnClick() {
    SetActionsEnabled(false);
    PlayMode = false;
    Mp3Mode = false;
    if (SelectedChkBx->isChecked()) {
        if (ConvertSelectedFile() == 0)
            app_.ShowMessage(QFileInfo(OutputWavPath).fileName().toStdString() + "\r\n Duración: " +
                             Tenths(lastOutputDuration_).toStdString() + "segs. \r\n");
    } else {
        RunBatch();
    }
    RestoreButtons();
}

void TPlayerFrm::File2MP3BtnClick() {
    PlayMode = false;
    Mp3Mode = true;
    SetActionsEnabled(false);
    if (SelectedChkBx->isChecked()) ConvertSelectedFile();
    else RunBatch();
    // Mp3Mode is cleared afterwards, so a later Play never starts lame.
    Mp3Mode = false;
    RestoreButtons();
}

void TPlayerFrm::PrepareBatchList() {
    const ConversionSettings& s = app_.settings;
    QString info = "Conversion: " + StatusBarra->PanelText(0);
    if (s.Conversor != kNormal) {
        info += "\r\n tecniq " + StatusBarra->PanelText(1) + " ";
        // Panel 2 is added only for the HiSpeed conversion.
        if (s.Conversor == kHiSpeed) info += StatusBarra->PanelText(2);
    } else {
        info += "\r\n ";
    }
    info += "\r\n " + StatusBarra->PanelText(3) + "\r\n " + BitRateLbl->text();
    progresoFrm_->SetInfo(info);
    progresoFrm_->ClearFiles();
    for (int i = 0; i < FileListBox1->count(); ++i)
        progresoFrm_->AddFile(QDir(Directory()).filePath(FileListBox1->item(i)->text()));
}

void TPlayerFrm::RunBatch() {
    // Without a progress form the batch does nothing, and the caller still restores the buttons.
    if (!progresoFrm_) return;
    progresoFrm_->Mp3Mode = Mp3Mode;
    if (Mp3Mode) progresoFrm_->LamePath = LameEdt->text();
    progresoFrm_->OutputDir = OutputEdt->text();
    progresoFrm_->InfoTag = InfoChkBx->isChecked() ? QString::fromStdString(app_.settings.FileNameTag) : QString();
    PrepareBatchList();
    // While a batch runs nothing else may read or convert: the browser and
    // the menu wait for it.
    for (QWidget* w : std::initializer_list<QWidget*>{DriveComboBox1, DirectoryListBox1, FileListBox1, static_cast<QWidget*>(menuBar())})
        w->setEnabled(false);
    if (app_.settings.Conversor != kNormal) progresoFrm_->ConvertBatchFast();
    else progresoFrm_->ConvertBatchNormal();
    // The browser and menu are enabled again once the batch call returns.
    for (QWidget* w : std::initializer_list<QWidget*>{DriveComboBox1, DirectoryListBox1, FileListBox1, static_cast<QWidget*>(menuBar())})
        w->setEnabled(true);
}

}  // namespace vemo::gui
