// The main window: building it, browsing, reading the selected file, the
// status bar and the window's profile keys. The actions are in actions.cpp.
#include "playerform.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include "aboutbox.h"
#include "batch.h"
#include "settings/ini.h"
#include "settingsform.h"
#include "widgets.h"

namespace vemo::gui {

namespace {

// Creates a push button through Make with the given object name and geometry and sets its caption.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* b = Make<QPushButton>(parent, name, geometry);
    b->setText(text);
    return b;
}

// Window widths: the narrow one fits the browser alone, for the NORMAL conversor whose File Info
// box is hidden; the wide one also shows that box.
constexpr int kNarrowWidth = 400;
constexpr int kWideWidth = 589;
constexpr int kHeight = 480;

}  // namespace

// Build must come first: FormCreate writes the profile's values into the widgets it creates. The
// starting width is replaced by FormShow once the conversor is known.
TPlayerFrm::TPlayerFrm(App& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName("PlayerFrm");
    setWindowTitle("vemo 4.3");
    Build();
    resize(588, kHeight);
    FormCreate();
}

TPlayerFrm::~TPlayerFrm() {
    // A check under way finishes first: its thread reads nothing of the window.
    if (checkThread_) checkThread_->wait();
}

// The dialogs are set after construction; until then each is null, and the menu and
// output-directory handlers check for that.
void TPlayerFrm::SetDialogs(TSettingsFrm* settings, TAboutBox* about, TDirFrm* dir, TProgresoFrm* batch) {
    settingsFrm_ = settings;
    aboutBox_ = about;
    dirFrm_ = dir;
    progresoFrm_ = batch;
}

void TPlayerFrm::Build() {
    auto* menu = menuBar();
    menu->setObjectName("MainMenu1");
    auto* settings = menu->addAction("Settings");
    settings->setObjectName("Settings1");
    auto* about = menu->addAction("About");
    about->setObjectName("About1");
    connect(settings, &QAction::triggered, this, &TPlayerFrm::Settings1Click);
    connect(about, &QAction::triggered, this, &TPlayerFrm::About1Click);

    auto* c = new QWidget(this);
    c->setObjectName("ClientArea");
    setCentralWidget(c);

    // Each drive entry's item data is read as its root path by DriveComboBox1Change and
    // DirectoryListBox1Change.
    DriveComboBox1 = Make<QComboBox>(c, "DriveComboBox1", {6, 6, 166, 24});
    FillDrives(DriveComboBox1);
    DirectoryListBox1 = Make<DirectoryList>(c, "DirectoryListBox1", {6, 34, 166, 196});
    FileListBox1 = Make<FileList>(c, "FileListBox1", {176, 6, 170, 224});
    Label6 = Make<QLabel>(c, "Label6", {6, 232, 340, 18});
    // The progress bar and the two labels share the row under the status text and start hidden.
    ProgressBar1 = Make<QProgressBar>(c, "ProgressBar1", {6, 252, 290, 16});
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    LoaderLbl = Make<QLabel>(c, "LoaderLbl", {6, 252, 60, 16});
    LoaderLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LoaderLbl->setAutoFillBackground(true);
    QPalette lp = LoaderLbl->palette();
    lp.setColor(QPalette::Window, QColor(0xFF, 0xC0, 0x60));
    LoaderLbl->setPalette(lp);
    LoaderLbl->hide();
    DuraLbl = Make<QLabel>(c, "DuraLbl", {298, 252, 48, 16});
    DuraLbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DuraLbl->hide();

    PlayBtn = Button(c, "PlayBtn", "Play", {6, 272, 80, 28});
    StopBtn = Button(c, "StopBtn", "Stop", {90, 272, 80, 28});
    EmularBtn = Button(c, "EmularBtn", "=>Emu", {174, 272, 80, 28});
    CheckBtn = Button(c, "CheckBtn", "Check", {262, 272, 84, 28});
    CheckBtn->setToolTip("Load the file, as converted now, in an emulated Spectrum");
    // Every action on one file stays disabled until FileListBox1Change has read a file.
    CheckBtn->setEnabled(false);
    PlayBtn->setEnabled(false);
    StopBtn->setEnabled(false);
    EmularBtn->setEnabled(false);
    SelectedChkBx = Make<QCheckBox>(c, "SelectedChkBx", {6, 302, 200, 20});
    SelectedChkBx->setText("Convert only selected file");
    // Only a default; FormCreate replaces it with the profile's value.
    SelectedChkBx->setChecked(true);
    InfoChkBx = Make<QCheckBox>(c, "InfoChkBx", {6, 322, 200, 20});
    InfoChkBx->setText("Info in output file name");

    Caption(c, "Output directory", {6, 344, 200, 16});
    OutputEdt = Make<QLineEdit>(c, "OutputEdt", {6, 360, 220, 24});
    DirBtn = Button(c, "DirBtn", "...", {228, 360, 26, 24});
    File2WAVBtn = Button(c, "File2WAVBtn", "=> WAV", {262, 358, 84, 28});
    Caption(c, "LAME mp3 encoder", {6, 386, 200, 16});
    BitRateLbl = Make<QLabel>(c, "BitRateLbl", {236, 322, 110, 20});
    LameEdt = Make<QLineEdit>(c, "LameEdt", {6, 402, 220, 24});
    LameBtn = Button(c, "LameBtn", "...", {228, 402, 26, 24});
    File2MP3Btn = Button(c, "File2MP3Btn", "=> MP3", {262, 400, 84, 28});

    BuildFileInfo();

    // Widths of the five status panels; FormShow fills panels 0 to 3.
    StatusBarra = new PanelStatusBar({77, 90, 60, 250, 25}, this);
    StatusBarra->setObjectName("StatusBarra");
    setStatusBar(StatusBarra);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // 200 ms interval; the timer is not started here.
    Timer1->setInterval(200);

    // activated fires only on a user's choice, so the setCurrentIndex in DirectoryListBox1Change
    // does not loop back here.
    connect(DriveComboBox1, &QComboBox::activated, this, &TPlayerFrm::DriveComboBox1Change);
    connect(DirectoryListBox1, &DirectoryList::DirectoryChanged, this, &TPlayerFrm::DirectoryListBox1Change);
    connect(FileListBox1, &FileList::SelectionChanged, this, &TPlayerFrm::FileListBox1Change);
    connect(SelectedChkBx, &QCheckBox::clicked, this, &TPlayerFrm::SelectedChkBxClick);
    connect(DirBtn, &QPushButton::clicked, this, &TPlayerFrm::DirBtnClick);
    connect(LameBtn, &QPushButton::clicked, this, &TPlayerFrm::LameBtnClick);
    connect(PlayBtn, &QPushButton::clicked, this, &TPlayerFrm::PlayBtnClick);
    connect(StopBtn, &QPushButton::clicked, this, &TPlayerFrm::StopBtnClick);
    connect(EmularBtn, &QPushButton::clicked, this, &TPlayerFrm::EmularBtnClick);
    connect(CheckBtn, &QPushButton::clicked, this, &TPlayerFrm::CheckBtnClick);
    connect(File2WAVBtn, &QPushButton::clicked, this, &TPlayerFrm::File2WAVBtnClick);
    connect(File2MP3Btn, &QPushButton::clicked, this, &TPlayerFrm::File2MP3BtnClick);
    connect(Timer1, &QTimer::timeout, this, &TPlayerFrm::Timer1Timer);

    // The browser starts where the program was started; the profile's folder
    // replaces it when it can be entered.
    DirectoryListBox1->SetDirectory(QDir::currentPath());
}

void TPlayerFrm::BuildFileInfo() {
    // Sits right of the browser, outside the narrow width; FormShow hides it for the NORMAL
    // conversor.
    GroupBox1 = Make<QGroupBox>(centralWidget(), "GroupBox1", {352, 2, 232, 426});
    GroupBox1->setTitle("File Info");
    QWidget* g = GroupBox1;
    Caption(g, "Program:", {6, 22, 70, 20});
    NombreEdt = Make<QLineEdit>(g, "NombreEdt", {120, 20, 104, 22});
    // Ten characters, as many as ApplyWindowEdits copies into the program name.
    NombreEdt->setMaxLength(10);
    Caption(g, "CLEAR", {6, 48, 70, 20});
    ClearEdt = Make<QLineEdit>(g, "ClearEdt", {140, 46, 84, 22});
    Caption(g, "RANDOMIZE USR", {6, 74, 130, 20});
    UsrEdt = Make<QLineEdit>(g, "UsrEdt", {140, 72, 84, 22});
    // Lies over the CLEAR and RANDOMIZE USR rows: a snapshot has neither.
    SnapGB = Make<QGroupBox>(g, "SnapGB", {4, 42, 224, 56});
    // Filled background so the rows beneath do not show through while it is raised.
    SnapGB->setAutoFillBackground(true);
    PCLbl = Make<QLabel>(SnapGB, "PCLbl", {6, 18, 100, 16});
    SPLbl = Make<QLabel>(SnapGB, "SPLbl", {110, 18, 100, 16});
    CurrentLbl = Make<QLabel>(SnapGB, "CurrentLbl", {6, 36, 160, 16});
    SnapGB->hide();
    Caption(g, "Blocks", {6, 100, 100, 16});
    // One checkable line per listed block, filled by FileListBox1Change.
    TrozosCLB = Make<QListWidget>(g, "TrozosCLB", {4, 116, 224, 140});
    QFont small = TrozosCLB->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    TrozosCLB->setFont(small);
    Memo1 = Make<QPlainTextEdit>(g, "Memo1", {4, 260, 224, 56});
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PokeadorChkBx = Make<QCheckBox>(g, "PokeadorChkBx", {6, 318, 170, 20});
    PokeadorChkBx->setText("Make POKEs");
    PokesVLE = Make<QTableWidget>(g, "PokesVLE", {4, 340, 224, 82});
    PokesVLE->setColumnCount(2);
    PokesVLE->setHorizontalHeaderLabels({"Address", "Value"});
    PokesVLE->verticalHeader()->hide();
    PokesVLE->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    PokesVLE->verticalHeader()->setDefaultSectionSize(20);
    // One starting row; it is set before cellChanged is connected, so it holds no accepted key for
    // PokeKeyEdited to restore.
    PokesVLE->setRowCount(1);
    PokesVLE->setItem(0, 0, new QTableWidgetItem("35136"));
    PokesVLE->setItem(0, 1, new QTableWidgetItem("0"));
    // Rows are added with Insert and deleted with Ctrl+Delete, or from the menu.
    auto* add = new QAction("Add row", PokesVLE);
    add->setShortcut(Qt::Key_Insert);
    // Widget shortcuts act only while the table has focus.
    add->setShortcutContext(Qt::WidgetShortcut);
    auto* del = new QAction("Delete row", PokesVLE);
    del->setShortcut(Qt::CTRL | Qt::Key_Delete);
    del->setShortcutContext(Qt::WidgetShortcut);
    PokesVLE->addAction(add);
    PokesVLE->addAction(del);
    // Right-clicking the table offers the same two actions.
    PokesVLE->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(add, &QAction::triggered, this, [this] {
        // New rows always go at the end, with empty cells, and get the focus.
        const int r = PokesVLE->rowCount();
        PokesVLE->insertRow(r);
        PokesVLE->setItem(r, 0, new QTableWidgetItem(""));
        PokesVLE->setItem(r, 1, new QTableWidgetItem(""));
        PokesVLE->setCurrentCell(r, 0);
    });
    connect(del, &QAction::triggered, this, [this] {
        // currentRow is -1 with no current cell, and then nothing is removed.
        if (PokesVLE->currentRow() >= 0) PokesVLE->removeRow(PokesVLE->currentRow());
    });
    connect(PokesVLE, &QTableWidget::cellChanged, this, &TPlayerFrm::PokeKeyEdited);
}

// Keys are unique: an address typed a second time is taken back.
void TPlayerFrm::PokeKeyEdited(int row, int column) {
    // Only the address column is a key; values may repeat.
    if (column != 0) return;
    QTableWidgetItem* item = PokesVLE->item(row, 0);
    if (!item) return;
    const QString key = item->text().trimmed();
    for (int r = 0; r < PokesVLE->rowCount(); ++r) {
        if (r == row || !PokesVLE->item(r, 0)) continue;
        // Keys compare trimmed, so " 100" clashes with "100", but "$64" and "100" do not; an empty
        // key never clashes.
        if (!key.isEmpty() && PokesVLE->item(r, 0)->text().trimmed() == key) {
            Label6->setText("Duplicate key: " + key);
            // Blocks cellChanged so the restoring setText does not re-enter this slot.
            QSignalBlocker block(PokesVLE);
            // Restores the last accepted text, kept in UserRole, which is empty for a cell never
            // accepted.
            item->setText(item->data(Qt::UserRole).toString());
            return;
        }
    }
    // Remembers the text as accepted, for a later clash to restore.
    item->setData(Qt::UserRole, item->text());
}

// ---- start-up and shutdown ----

void TPlayerFrm::FormCreate() {
    // Reads the window position, state, check boxes and paths from the profile at the path App
    // holds; defaults apply to missing keys.
    IniFile ini(app_.iniPath);
    move(ini.ReadInteger("Form", "Left", 100), ini.ReadInteger("Form", "Top", 100));
    setWindowState(ini.ReadBool("Form", "InitMax", false) ? Qt::WindowMaximized : Qt::WindowNoState);
    InfoChkBx->setChecked(ini.ReadBool("Ops", "InfoinFile", true));
    SelectedChkBx->setChecked(ini.ReadBool("Ops", "OnlySelected", true));
    // exeDir ends with a slash, so the defaults below append folder names directly.
    const std::string exe = app_.exeDir;
    // A folder that cannot be entered leaves the browser where it was, silently.
    SetDirectory(QString::fromStdString(ini.ReadString("Files", "Path", exe + "samples/screen_test/")));
    // The default output folder is output beside the program.
    OutputEdt->setText(QString::fromStdString(ini.ReadString("Files", "Output", exe + "output")));
    // LAME is a separate program; Debian installs it as /usr/bin/lame.
    const std::string lame = QFileInfo::exists("/usr/bin/lame") ? "/usr/bin/lame" : exe + "lame/lame";
    LameEdt->setText(QString::fromStdString(ini.ReadString("Files", "Lame", lame)));
}

// A non-spontaneous show comes from the program's own show call, not from the window system
// restoring the window, so FormShow runs only then.
void TPlayerFrm::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) FormShow();
    QMainWindow::showEvent(e);
}

// Fits the window to the settings in force: file mask, status panels, File Info box and width.
// Called at each show and after the settings dialog closes.
void TPlayerFrm::FormShow() {
    ConversionSettings& s = app_.settings;
    BitRateLbl->setText(QString("bitrate %1 kbps").arg(s.Mp3Bitrate));
    const QString mask = QString::fromStdString(FileMask(s.Conversor));
    const int width = s.Conversor == kNormal ? kNarrowWidth : kWideWidth;
    // Conversors above 2 leave the list, status bar and size untouched.
    if (s.Conversor <= 2) {
        FileListBox1->SetMask(mask);
        switch (s.Conversor) {
            case kNormal:
                StatusBarra->SetPanelText(0, "NORMAL");
                StatusBarra->SetPanelText(1, "only .tap .tzx");
                StatusBarra->SetPanelText(2, "");
                break;
            case kHiSpeed:
                StatusBarra->SetPanelText(0, "HiSpeed");
                StatusBarra->SetPanelText(1, TechniqueOf(s.Method).shortName);
                // The speed shown is derived by BitRate from the sample rate and the Muestras
                // code.
                StatusBarra->SetPanelText(2, QString("%1 bps").arg(BitRate(s.SampleRate, s.Muestras)));
                break;
            default:
                StatusBarra->SetPanelText(0, "Ma non troppo");
                StatusBarra->SetPanelText(1, TechniqueOf(s.Method).shortName);
                StatusBarra->SetPanelText(2, "");
                break;
        }
        // Panel 3 holds the settings summary for each of these conversors.
        StatusBarra->SetPanelText(3, SettingsSummaryText());
        GroupBox1->setVisible(s.Conversor != kNormal);
        // A maximized window keeps its size; otherwise only the width changes and the height
        // stays.
        if (!isMaximized()) resize(width, height());
    }
}

QString TPlayerFrm::SettingsSummaryText() const {
    return QString::fromStdString(SettingsSummary(app_.settings));
}

// FormClose runs before the base handler accepts the close, so the profile is written also for a
// close from the timer in main.
void TPlayerFrm::closeEvent(QCloseEvent* e) {
    FormClose();
    QMainWindow::closeEvent(e);
}

void TPlayerFrm::FormClose() {
    // Playback stops before anything else is released.
    StopBtnClick();
    // An empty path only releases the file buffer; its failure is of no interest.
    Messages ignored;
    ReadProgram(app_.program, ignored, "");
    IniFile ini(app_.iniPath);
    // frameGeometry includes the window frame, matching move in FormCreate, so the window reopens
    // where it was.
    const QRect frame = frameGeometry();
    ini.WriteInteger("Form", "Top", frame.top());
    ini.WriteInteger("Form", "Left", frame.left());
    ini.WriteBool("Form", "InitMax", isMaximized());
    ini.WriteString("Files", "Path", Directory().toStdString());
    ini.WriteString("Files", "OutPut", OutputEdt->text().toStdString());
    ini.WriteString("Files", "lame", LameEdt->text().toStdString());
    ini.WriteBool("Ops", "InfoinFile", InfoChkBx->isChecked());
    ini.WriteBool("Ops", "OnlySelected", SelectedChkBx->isChecked());
    // A failed save is reported through App's message.
    if (!ini.Save()) app_.ShowMessage("Unable to write to " + app_.iniPath);
}

// ---- browsing ----

QString TPlayerFrm::Directory() const { return DirectoryListBox1->Directory(); }

// Returns the directory list's answer on whether the folder was entered.
bool TPlayerFrm::SetDirectory(const QString& path) { return DirectoryListBox1->SetDirectory(path); }

// A missing path and an unlisted file both leave a reason in Label6 and return false; a folder is
// simply browsed into.
bool TPlayerFrm::OpenFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) {
        Label6->setText("no file " + path);
        return false;
    }
    if (file.isDir()) return SetDirectory(file.absoluteFilePath());
    // The file's folder must be entered first so the file list shows it.
    if (!SetDirectory(file.absolutePath())) {
        Label6->setText("cannot open the folder of " + path);
        return false;
    }
    // Fails when the list does not show the file, for example under its mask.
    if (FileListBox1->SelectFile(file.fileName())) return true;
    Label6->setText(file.fileName() + " is not listed (" + FileListBox1->Mask() + ")");
    return false;
}

void TPlayerFrm::DriveComboBox1Change(int index) {
    // A drive choice browses to that drive's root.
    DirectoryListBox1->SetDirectory(DriveComboBox1->itemData(index).toString());
}

void TPlayerFrm::DirectoryListBox1Change(const QString& path) {
    // Show the volume the folder lies on (the home entry for folders under it).
    int best = -1, bestLen = -1;
    // The longest matching root wins: for "/home/u/tapes" both "/" and "/home/u" match and
    // "/home/u" is chosen; the added slash keeps "/home/uv" from matching "/home/u".
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        const QString prefix = root.endsWith('/') ? root : root + '/';
        if ((path == root || path.startsWith(prefix)) && root.size() > bestLen) {
            best = i;
            bestLen = static_cast<int>(root.size());
        }
    }
    // No match leaves the combo box as it was.
    if (best >= 0) DriveComboBox1->setCurrentIndex(best);
    FileListBox1->SetDirectory(path);
}

void TPlayerFrm::SelectedChkBxClick() {
    if (!SelectedChkBx->isChecked()) {
        File2WAVBtn->setEnabled(true);
        File2MP3Btn->setEnabled(true);
    } else {
        // Back to one file: the two actions need a file that was read.
        File2WAVBtn->setEnabled(EmularBtn->isEnabled());
        File2MP3Btn->setEnabled(EmularBtn->isEnabled());
    }
}

void TPlayerFrm::FileListBox1Change() {
    PokeadorChkBx->setChecked(false);
    Label6->clear();
    // Everything from the last file is cleared first, so a failed read leaves the actions disabled
    // and the fields empty.
    for (QPushButton* b : {StopBtn, PlayBtn, EmularBtn, File2WAVBtn, File2MP3Btn, CheckBtn}) b->setEnabled(false);
    Memo1->clear();
    TrozosCLB->clear();
    NombreEdt->clear();
    ClearEdt->clear();
    UsrEdt->clear();
    SnapGB->hide();
    fileLoaded_ = false;
    const QString path = FileListBox1->FilePath();
    if (!path.isEmpty()) {
        ZxProgram& prog = app_.program;
        // A nonzero result is shown as its bare number in Label6.
        const int r = ReadProgram(prog, app_.msgs, path.toStdString());
        if (r != 0) {
            Label6->setText(QString::number(r));
        } else {
            Memo1->setPlainText(QString::fromStdString(MemoText(app_.msgs)).replace("\r\n", "\n"));
            // A zero CLEAR or USR leaves the field empty; empty CLEAR text makes ApplyWindowEdits
            // use 64958, and empty USR text 0.
            if (prog.Clear != 0) ClearEdt->setText(QString::number(static_cast<uint32_t>(prog.Clear)));
            if (prog.Usr != 0) UsrEdt->setText(QString::number(static_cast<uint32_t>(prog.Usr)));
            NombreEdt->setText(QString::fromLatin1(prog.Name));
            // For a snapshot the box is shown and raised above the CLEAR and USR edits it covers.
            if (prog.SnapshotKind != 0) {
                const SnapshotLabels labels = SnapshotPanel(prog);
                SnapGB->setTitle(QString::fromStdString(labels.Caption));
                PCLbl->setText(QString::fromStdString(labels.Pc));
                SPLbl->setText(QString::fromStdString(labels.Sp));
                CurrentLbl->setText(QString::fromStdString(labels.Port));
                SnapGB->show();
                SnapGB->raise();
            }
            // Each listed block gets a line whose checkbox starts from its Selected flag.
            const int n = ListedBlockCount(prog);
            for (int i = 0; i < n; ++i) {
                auto* item = new QListWidgetItem(QString::fromLatin1(BlockLine(prog.Blocks[i])), TrozosCLB);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(prog.Blocks[i].Selected ? Qt::Checked : Qt::Unchecked);
            }
            // StopBtn is left disabled; it is not among these.
            for (QPushButton* b : {PlayBtn, EmularBtn, File2WAVBtn, File2MP3Btn, CheckBtn}) b->setEnabled(true);
            fileLoaded_ = true;
        }
    }
    // A whole-folder conversion needs no file read.
    if (!SelectedChkBx->isChecked()) {
        File2WAVBtn->setEnabled(true);
        File2MP3Btn->setEnabled(true);
    }
}

// ---- menu and small dialogs ----

void TPlayerFrm::Settings1Click() {
    // exec is modal; the settings dialog returns before FormShow.
    if (settingsFrm_) settingsFrm_->exec();
    FormShow();  // OK or Cancel: the status bar shows the settings in force
}

void TPlayerFrm::About1Click() {
    if (aboutBox_) aboutBox_->exec();
}

void TPlayerFrm::DirBtnClick() {
    // The output field changes only when the dialog is accepted.
    if (dirFrm_ && dirFrm_->exec() == QDialog::Accepted) OutputEdt->setText(dirFrm_->Directory());
}

void TPlayerFrm::LameBtnClick() {
    // The chooser opens in the folder of the current LAME path; cancelling returns empty text and
    // keeps the field.
    const QString start = QFileInfo(LameEdt->text()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(this, "LAME mp3 encoder", start);
    if (!chosen.isEmpty()) LameEdt->setText(chosen);
}

// The output folder is the field's text as typed.
QString TPlayerFrm::OutputDirectory() const { return OutputEdt->text(); }

}  // namespace vemo::gui
