/*
 * A batch conversion dialog: AddFile queues paths as rows of the tree, and Run walks those rows,
 * converting each through ConvertBatchFile, writing what was read and the result into the row's
 * columns, and optionally starting the MP3 encoder on each output. BatchStopped is the state every
 * method shares. Run clears it when it starts and sets it when it ends, while Button1Click and
 * closeEvent set it to cancel. While it is false, the single button means Cancel; once it is true,
 * the button means OK and hides the dialog. Cancelling works because Run pumps events between
 * files.
 */
#include "progresoform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "batch.h"

namespace vemo::gui {

// The argument list comes from LameArguments, and the process is detached with its output
// discarded. The caller never learns how the encoding ends, only whether the program could be
// started.
bool StartLame(const QString& lame, const QString& wavPath, int bitrate, QString* error) {
    QStringList args;
    for (const std::string& a : LameArguments(wavPath.toStdString(), bitrate)) args << QString::fromStdString(a);
    // An argument list, never a shell command line: a path may hold any character.
    QProcess process;
    process.setProgram(lame);
    process.setArguments(args);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached()) return true;
    if (error) *error = process.errorString();
    return false;
}

TProgresoFrm::TProgresoFrm(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("ProgresoFrm");
    setWindowTitle("Converting files...");
    resize(598, 367);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setGeometry(8, 8, 582, 18);
    Label1 = new QLabel("Files converted", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 8, 300, 18);
    // The label has the same geometry as the progress bar, so it stays hidden under the bar until
    // Run hides the bar when the loop ends.
    Label1->lower();  // seen once the bar is hidden
    InfoLbl = new QLabel(this);
    InfoLbl->setObjectName("InfoLbl");
    InfoLbl->setGeometry(8, 30, 582, 68);
    InfoLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FilesLV = new QTreeWidget(this);
    FilesLV->setObjectName("FilesLV");
    FilesLV->setGeometry(8, 100, 582, 222);
    FilesLV->setRootIsDecorated(false);
    FilesLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FilesLV->setHeaderLabels({"file", "program", "usr", "clear", "blocks", "length", "res"});
    FilesLV->setColumnWidth(0, 280);
    FilesLV->setStyleSheet("QTreeView::item { border: 1px solid #d0d0d0; }");  // grid lines
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(256, 330, 86, 28);
    connect(Button1, &QPushButton::clicked, this, &TProgresoFrm::Button1Click);
}

// Windows line ends are turned into plain newlines before the label shows the text.
void TProgresoFrm::SetInfo(const QString& text) { InfoLbl->setText(QString(text).replace("\r\n", "\n")); }
void TProgresoFrm::ClearFiles() { FilesLV->clear(); }

void TProgresoFrm::AddFile(const QString& path) {
    auto* item = new QTreeWidgetItem(FilesLV);
    item->setText(0, path);
    // The path kept in UserRole is what Run converts. On success Run replaces column 0 with the
    // name read from the file, so the role is the only place the input path survives.
    item->setData(0, Qt::UserRole, path);
}

// Both kinds of batch run the same loop; the conversion type in the settings decides how each file
// is read.
void TProgresoFrm::ConvertBatchFast() { Run(); }
void TProgresoFrm::ConvertBatchNormal() { Run(); }

// One loop for both kinds: ConvertBatchFile reads and converts fast, or lets
// Normal conversion read the file itself, by the conversion type.
void TProgresoFrm::Run() {
    show();
    raise();
    setWindowTitle("Converting files...");
    Button1->setText("Cancel");
    Label1->setText("Files converted");
    ProgressBar1->show();
    BatchStopped = false;
    // Every file of one batch uses the same temp file in the output folder.
    const QString temp = QDir(OutputDir).filePath("temp.wzx");
    BatchJob job{app_.settings, OutputDir.toStdString(), InfoTag.toStdString(), temp.toStdString()};
    // The range is the row count and the value is set to i + 1 before each file. With 4 files, the
    // bar shows 1/4 while the first one converts and is full during the last.
    ProgressBar1->setRange(0, FilesLV->topLevelItemCount());
    ProgressBar1->setValue(0);
    // The flag is tested only before each file, so a cancel lets the file being converted finish.
    for (int i = 0; i < FilesLV->topLevelItemCount() && !BatchStopped; ++i) {
        QTreeWidgetItem* item = FilesLV->topLevelItem(i);
        ProgressBar1->setValue(i + 1);
        FilesLV->scrollToItem(item);
        // A Cancel click or a frame close is only handled here and in the processEvents at the end
        // of the loop body, because the loop otherwise keeps the event loop busy.
        QCoreApplication::processEvents();  // a click on "Cancel" is taken here
        const std::string input = item->data(0, Qt::UserRole).toString().toStdString();
        const BatchRow row = ConvertBatchFile(job, app_.program, input);
        const QString cols[6] = {row.program.c_str(), row.usr.c_str(), row.clear.c_str(),
                                 row.blocks.c_str(), row.length.c_str(), row.res.c_str()};
        // Columns 1 to 6 take the six result fields in order. Line breaks become spaces so that
        // each file stays on one row.
        for (int c = 0; c < 6; ++c) item->setText(c + 1, QString(cols[c]).replace("\r\n", " ").trimmed());
        if (row.ok) {
            item->setText(0, QString::fromStdString(row.file));
            if (Mp3Mode) {
                QString error;
                // The encoder only runs for rows that converted. If it cannot start, its error
                // replaces the result in column 6.
                if (!StartLame(LamePath, QString::fromStdString(row.output), app_.settings.Mp3Bitrate, &error))
                    item->setText(6, "Error trying lame.exe. " + error);
            }
        }
        QCoreApplication::processEvents();
    }
    ProgressBar1->hide();
    setWindowTitle("End of conversion");
    Button1->setText("OK");
    // Setting the flag here makes the next button click hide the dialog and lets a frame close go
    // through.
    BatchStopped = true;
}

void TProgresoFrm::Button1Click() {
    // When no batch is running, the button is OK and only hides the dialog.
    if (BatchStopped) {
        hide();
        return;
    }
    BatchStopped = true;
    Button1->setText("OK");
    // The label becomes visible only after Run hides the progress bar, that is once the current
    // file is done.
    Label1->setText("Conversion canceled");
}

void TProgresoFrm::closeEvent(QCloseEvent* e) {
    // Closing by the frame while a batch runs cancels it between two files.
    if (!BatchStopped) {
        Button1Click();
        // Ignoring the close keeps the dialog open until the loop notices the flag and ends.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace vemo::gui
