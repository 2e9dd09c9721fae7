// The window's load check: the selected file converted with the current
// settings and edits into memory (nothing is written), then played into the
// emulated Spectrum on a worker thread while the window stays live. The
// worker has its own copies of the signal and of what memory must hold.
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <memory>

#include "check/check.h"
#include "playerform.h"
#include "readfile.h"
#include "widgets.h"
#include "zxwav/zxwav.h"

namespace vemo::gui {

namespace {

struct CheckJob {
    bool normal = false;
    check::Signal signal;
    std::vector<check::TapeBlock> blocks;    // Normal: the tape's blocks, read by the ROM
    check::LoaderExpectations expectations;  // where LOAD "" must lead, what memory holds then
    check::Outcome outcome;

    void Run() {
        outcome = normal ? check::CheckNormalLoad(signal, blocks, expectations, {})
                         : check::CheckLoaderSignal(signal, expectations);
    }
};

std::string FirstLineOf(const std::string& text) { return text.substr(0, text.find('\r')); }

}  // namespace

void TPlayerFrm::CheckBtnClick() {
    if (checkThread_ || !fileLoaded_) return;
    for (QWidget* w : std::initializer_list<QWidget*>{DriveComboBox1, DirectoryListBox1, FileListBox1})
        w->setEnabled(false);
    SetActionsEnabled(false);
    Label6->setText("Checking...");
    QCoreApplication::processEvents();

    ApplyEdits();
    const ConversionSettings& s = app_.settings;
    const std::string path = FileListBox1->FilePath().toStdString();
    auto job = std::make_shared<CheckJob>();
    job->normal = s.Conversor == kNormal;
    std::vector<uint8_t> wav;
    AudioSink sink(s);
    app_.msgs.Clear();
    const int r = job->normal ? ConvertNormal(sink, app_.msgs, path, OutputTarget::Memory(wav))
                              : ConvertFast(sink, app_.msgs, app_.program, app_.request, OutputTarget::Memory(wav));
    if (r != 0) return CheckDone("Does not load: " + FirstLineOf(app_.msgs.ErrorText));
    Messages m;
    check::SignalFormat format;
    format.polarity = s.Polarity;
    if (check::ReadSignal(job->signal, m, ByteView(wav.data(), wav.size()), format) != 0)
        return CheckDone("Cannot check: " + FirstLineOf(m.ErrorText));
    if (job->normal) {
        std::vector<uint8_t> tape;
        std::string why;
        if (ReadWholeFile(path, kMaxInputFileSize, tape, &why) != 0) return CheckDone("Cannot check: " + why);
        if (check::ReadTapeBlocks(job->blocks, m, ByteView(tape.data(), tape.size()), path) != 0)
            return CheckDone("Cannot check: " + FirstLineOf(m.ErrorText));
        // The whole tape as read, whatever the window's edits (Normal plays it all).
        ZxProgram whole;
        if (ReadProgram(whole, m, path) != 0) return CheckDone("Cannot check: " + FirstLineOf(m.ErrorText));
        check::ExpectationsFromProgram(whole, job->expectations);
    } else if (app_.program.SnapshotKind != 0) {
        // The snapshot's own state at its PC, on the machine it was taken on.
        if (check::ExpectationsFromSnapshot(app_.program, app_.request, s, job->expectations, m) != 0)
            return CheckDone("Does not load: " + FirstLineOf(m.ErrorText));
    } else {
        check::ExpectationsFromRequest(app_.program, app_.request, job->expectations);
    }
    checkThread_ = QThread::create([job] { job->Run(); });
    checkThread_->setParent(this);
    connect(checkThread_, &QThread::finished, this, [this, job] {
        checkThread_->deleteLater();
        checkThread_ = nullptr;
        CheckDone(check::InPlainWords(job->outcome));
    });
    checkThread_->start();
}

void TPlayerFrm::CheckDone(const std::string& verdict) {
    for (QWidget* w : std::initializer_list<QWidget*>{DriveComboBox1, DirectoryListBox1, FileListBox1})
        w->setEnabled(true);
    RestoreButtons();
    Label6->setText(QString::fromStdString(verdict));
    app_.ShowMessage(verdict);
}

}  // namespace vemo::gui
