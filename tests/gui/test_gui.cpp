// The desktop program's windows, driven through their widgets by object name
// on Qt's offscreen platform, with real files in temporary folders.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "application.h"
#include "check/check.h"
#include "forms.h"
#include "pictures.h"
#include "settings/ini.h"
#include "settings/techniques.h"
#include "zxwav/zxwav.h"
#include "testutil.h"
#include "textos.h"
#include "widgets.h"

using namespace vemo;
using namespace vemo::gui;
using vemo::test::HeaderPayload;
using vemo::test::TapBlock;

namespace {

// Set only from "--start-program PATH" in main; when present, main runs StartProgram instead of
// the Qt test cases.
std::string g_programPath;  // --start-program

void Append(std::vector<uint8_t>& v, const std::vector<uint8_t>& more) { v.insert(v.end(), more.begin(), more.end()); }

// A BASIC header (autostart 10, 1234 bytes, 1200 without variables) with its
// data, then a 6912-byte screen.
std::vector<uint8_t> BasicAndScreenTap() {
    // Two header/data pairs, flag 0x00 for the headers and 0xFF for the data, whose data lengths
    // match the headers' lengths (1234 and 6912). The reader therefore pairs each header with its
    // data, and the window lists one line per pair.
    std::vector<uint8_t> tap;
    Append(tap, TapBlock(0x00, HeaderPayload(0, "loader", 1234, 10, 1200)));
    Append(tap, TapBlock(0xFF, std::vector<uint8_t>(1234, 0)));
    Append(tap, TapBlock(0x00, HeaderPayload(3, "screen", 6912, 16384, 32768)));
    Append(tap, TapBlock(0xFF, std::vector<uint8_t>(6912, 0x55)));
    return tap;
}

// A 300-byte code block at 32768, no BASIC: the window's edits give CLEAR and USR.
std::vector<uint8_t> FastCode() {
    // Bytes follow i*13+7 modulo 256: byte 0 is 7, byte 1 is 20 and byte 20 is 11 (267 - 256).
    // This lets the emulated load compare distinct bytes instead of a constant fill.
    std::vector<uint8_t> code(300);
    for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i * 13 + 7);
    return code;
}
std::vector<uint8_t> FastCodeTap() {
    // Header type 3 (bytes), length 300 and start 32768: the address the loading tests expect
    // FastCode() at.
    std::vector<uint8_t> tap = TapBlock(0x00, HeaderPayload(3, "fastcode", 300, 32768, 32768));
    Append(tap, TapBlock(0xFF, FastCode()));
    return tap;
}

// Loads a written WAV in the emulated Spectrum: the loader at ROM speed, then
// the fast routine, until it jumps to the start address.
check::Outcome LoadInEmulator(const QString& wav, int polarity, int32_t start,
                              const std::vector<check::ExpectedBlock>& blocks,
                              check::Model model = check::Model::k48) {
    // Reads the WAV as a signal with the given polarity. A read failure returns an Outcome whose
    // message is the reader's error text; otherwise the start address (-1 when the load is
    // expected to return to BASIC), the expected blocks and the model go to CheckLoaderSignal.
    // Callers report failures through check::Summary.
    check::Signal sig;
    Messages m;
    check::SignalFormat fmt;
    fmt.polarity = polarity;
    check::Outcome o;
    if (check::ReadSignalFile(sig, m, wav.toStdString(), fmt) != 0) {
        o.message = m.ErrorText;
        return o;
    }
    check::LoaderExpectations ex;
    ex.startAddress = start;
    ex.blocks = blocks;
    ex.model = model;
    return check::CheckLoaderSignal(sig, ex);
}

// Each of the count pairs is a 100-byte block at 30000 + 100*i, named "part0", "part1" and so on,
// and filled with its own index. Nine blocks span 30000 to 30800, and the seventh sits at 30600.
std::vector<uint8_t> CodeBlocksTap(int count) {
    std::vector<uint8_t> tap;
    for (int i = 0; i < count; ++i) {
        Append(tap, TapBlock(0x00, HeaderPayload(3, "part" + std::to_string(i), 100, uint16_t(30000 + 100 * i), 32768)));
        Append(tap, TapBlock(0xFF, std::vector<uint8_t>(100, uint8_t(i))));
    }
    return tap;
}

// A 128K SNA: the 48K header and image, then PC, port $7FFD, TR-DOS flag and
// the five banks not already in the image (131103 bytes in all).
std::vector<uint8_t> Sna128(uint8_t port, uint16_t pc, uint16_t sp) {
    // Bytes 23 and 24 hold SP low byte first, and byte 25 holds the interrupt mode. The four bytes
    // pushed next land at offsets 49179 to 49182 (PC low, PC high, port $7FFD, TR-DOS flag 0).
    // snapshotsConvertAndLoad leaves exactly that range untouched. The resize adds five 16384-byte
    // banks: 49183 + 81920 = 131103.
    std::vector<uint8_t> sna(27 + 49152, 0);
    sna[23] = sp & 0xFF;
    sna[24] = sp >> 8;
    sna[25] = 1;  // IM 1
    sna.push_back(pc & 0xFF);
    sna.push_back(pc >> 8);
    sna.push_back(port);
    sna.push_back(0);
    sna.resize(131103, 0);
    return sna;
}

// A 48K SNA whose memory is a pattern; its PC ($9000) on the stack at $8000.
std::vector<uint8_t> Sna48() {
    std::vector<uint8_t> sna(27 + 49152);
    // Adding i>>8 shifts the pattern every 256 bytes, so it does not repeat with each page.
    for (size_t i = 27; i < sna.size(); ++i) sna[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    sna[23] = 0x00;  // SP $8000
    sna[24] = 0x80;
    sna[25] = 1;  // IM 1
    // The memory image starts at $4000 and follows the 27-byte header, so address A is at file
    // offset 27 + (A - $4000); $8000 is at 27 + $4000. The PC is stored low byte first.
    sna[27 + 0x4000] = 0x00;  // [$8000] = $9000
    sna[27 + 0x4001] = 0x90;
    return sna;
}

// One fresh program: its own folder, profile and windows.
struct Fixture {
    // Removed with everything in it when the fixture is destroyed, so each test starts clean.
    QTemporaryDir dir;
    App app;
    std::unique_ptr<Forms> forms;
    std::vector<std::string> messages;

    explicit Fixture(const QString& ini = QString()) {
        // exeDir gets its samples folder because a first start without a profile opens
        // exe/samples/screen_test.
        QDir(dir.path()).mkpath("exe/samples/screen_test");
        QDir(dir.path()).mkpath("tapes");
        QDir(dir.path()).mkpath("out");
        app.exeDir = (dir.path() + "/exe/").toStdString();
        app.iniPath = (dir.path() + "/vemo.INI").toStdString();
        // Messages are collected instead of shown, so tests can count them and compare their
        // texts.
        app.showMessage = [this](const std::string& m) { messages.push_back(m); };
        // The profile has to exist before Start, because Forms reads it when it is constructed.
        if (!ini.isEmpty()) vemo::test::WriteText(app.iniPath, ini.toStdString());
    }
    void Start() {
        // The windows are built only here, so a test can write its files and profile first. After
        // forms.reset(), a second Start acts as a second launch on the same profile.
        forms = std::make_unique<Forms>(app);
        forms->player.show();
    }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    void Write(const QString& name, const std::vector<uint8_t>& bytes) const {
        vemo::test::WriteFile(Path(name).toStdString(), bytes);
    }
    template <typename T>
    T* W(const char* name, QWidget* in = nullptr) {
        // Looks in the main window unless another window is given. A missing object name stops the
        // whole run with its name, instead of failing later on a null pointer.
        T* w = (in ? in : static_cast<QWidget*>(&forms->player))->findChild<T*>(name);
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    QString Panel(int i) { return W<PanelStatusBar>("StatusBarra")->PanelText(i); }
    void ShowTapes() { forms->player.SetDirectory(Path("tapes")); }
    // False when the file list does not show that exact name.
    bool Select(const QString& name) { return W<FileList>("FileListBox1")->SelectFile(name); }
    QStringList BlockLines() {
        QStringList lines;
        auto* l = W<QListWidget>("TrozosCLB");
        for (int i = 0; i < l->count(); ++i) lines << l->item(i)->text();
        return lines;
    }
    bool Enabled(const char* name) { return W<QPushButton>(name)->isEnabled(); }
};

// The whole profile as Latin-1 text. A file that cannot be opened gives an empty string, which
// makes the callers' contains() checks fail.
QString IniFileText(const std::string& path) {
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

}  // namespace

// Each private slot is one test case, run by QTest::qExec in the order declared here.
class GuiTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithoutProfile();
    void tapFileShowsHeaderLinesAndEnablesActions();
    void nineBlocksListSeven();
    void snapshot128ShowsRegistersOverClearAndUsr();
    void missingFileShowsReaderCode();
    void fileFromTheCommandLineIsShownAndRead();
    void deselectingEmptiesTheDisplay();
    void normalConversionNarrowsTheWindow();
    void uncheckedSelectedEnablesFolderActions();
    void profileRoundTripWithBothSpellings();
    void unreadableFolderIsIgnored();
    void browserFollowsDriveAndFolder();
    void settingsShavingsRaudo();
    void settingsMilksEnablesOriginalLoading();
    void settingsXEntriesMoveTheChoice();
    void settingsSpeedLabelsFollowFrequency();
    void settingsOpensWithStoredValues();
    void settingsMaNonTroppoAndBack();
    void settingsOkThenCancelRefreshStatusBar();
    void settingsUnwritableProfile();
    void aboutBox();
    void outputDirectoryDialog();
    void picturesComeFromTheGenerators();
    void exceptionInHandlerIsReported();
    void wavOfSelectedFileNormal();
    void mp3StartsEncoderWithArguments();
    void emulatorGetsTzx();
    void batchConvertsFolder();
    void batchCancelStopsBetweenFiles();
    void playAndStop();
    void playToTheEnd();
    void pokesAndEditsReachTheRequest();
    void emulatorAssociationGetsTzx();
    void mp3ByTheRealEncoder();
    void hiSpeedWavLoadsInTheEmulatedSpectrum();
    void hiSpeedBatchOutputsLoad();
    void checkSaysWhetherTheFileLoads();
    void snapshotsConvertAndLoad();
};

// Without a profile, every value comes from the program's defaults.
void GuiTest::firstStartWithoutProfile() {
    Fixture f;
    f.Start();
    TPlayerFrm& p = f.forms->player;
    QCOMPARE(p.windowTitle(), QString("vemo 4.3"));
    QCOMPARE(p.pos(), QPoint(100, 100));
    QVERIFY(!p.isMaximized());
    QVERIFY(f.W<QCheckBox>("SelectedChkBx")->isChecked());
    QVERIFY(f.W<QCheckBox>("InfoChkBx")->isChecked());
    // Compared with the canonical path because the window resolves its folder the way
    // DirectoryList does.
    QCOMPARE(p.Directory(), QDir(f.Path("exe/samples/screen_test")).canonicalPath());
    QCOMPARE(f.W<QLineEdit>("OutputEdt")->text(), f.Path("exe/output"));
    // The expected encoder depends on the machine: the system lame when it is installed, otherwise
    // the one under exeDir.
    const QString lame = QFile::exists("/usr/bin/lame") ? "/usr/bin/lame" : f.Path("exe/lame/lame");
    QCOMPARE(f.W<QLineEdit>("LameEdt")->text(), lame);
    // Default settings: HiSpeed, Shavings Raudo at 2.75 samples per bit.
    QCOMPARE(f.Panel(0), QString("HiSpeed"));
    QCOMPARE(f.Panel(1), QString("S. Raudo"));
    QCOMPARE(f.Panel(2), QString("16036 bps"));
    QCOMPARE(f.Panel(3), QString("Settings: 44100Hz W2 P+ F1 S0 A0 L1 C0 B2"));
    QCOMPARE(f.Panel(4), QString());
    auto* bar = f.W<PanelStatusBar>("StatusBarra");
    QCOMPARE(bar->PanelCount(), 5);
    // The five fixed panel widths add up to 502 pixels.
    for (int i = 0; i < 5; ++i) QCOMPARE(bar->PanelWidth(i), (std::array<int, 5>{77, 90, 60, 250, 25})[i]);
    QCOMPARE(f.W<QLabel>("BitRateLbl")->text(), QString("bitrate 256 kbps"));
    // 589 is the HiSpeed width; Normal narrows the window to 400 (see
    // normalConversionNarrowsTheWindow).
    QCOMPARE(p.width(), 589);
    QVERIFY(f.W<QGroupBox>("GroupBox1")->isVisible());
    QCOMPARE(DeriveBlockScheme(f.app.settings), uint8_t(1));
    // No file is read yet, so no action on a file is possible.
    for (const char* b : {"PlayBtn", "StopBtn", "EmularBtn"}) QVERIFY(!f.Enabled(b));
    auto* pokes = f.W<QTableWidget>("PokesVLE");
    QCOMPARE(pokes->rowCount(), 1);
    QCOMPARE(pokes->horizontalHeaderItem(0)->text(), QString("Address"));
    QCOMPARE(pokes->horizontalHeaderItem(1)->text(), QString("Value"));
    // The poke table starts with one row, address 35136 and value 0.
    QCOMPARE(pokes->item(0, 0)->text(), QString("35136"));
    QCOMPARE(pokes->item(0, 1)->text(), QString("0"));
    QCOMPARE(f.W<QLineEdit>("NombreEdt")->maxLength(), 10);
}

void GuiTest::tapFileShowsHeaderLinesAndEnablesActions() {
    Fixture f;
    f.Write("tapes/game.tap", BasicAndScreenTap());
    f.Write("tapes/notes.txt", {1, 2, 3});
    f.Start();
    f.ShowTapes();
    auto* files = f.W<FileList>("FileListBox1");
    // The mask hides notes.txt, so only the tape is listed.
    QCOMPARE(files->count(), 1);  // the mask hides the text file
    // Checked before the selection to show that reading a new file unchecks it.
    f.W<QCheckBox>("PokeadorChkBx")->setChecked(true);
    QVERIFY(f.Select("game.tap"));
    QVERIFY(!f.W<QCheckBox>("PokeadorChkBx")->isChecked());
    QCOMPARE(f.W<QLabel>("Label6")->text(), QString());
    QCOMPARE(f.BlockLines(),
             QStringList({"0 -Basic auto: 10 long: 1174 vars: 1200", "3 -Bytes dir: 16384 long: 6912"}));
    auto* blocks = f.W<QListWidget>("TrozosCLB");
    // Line i of the block list stands for model block i: its check box mirrors that block's
    // Selected flag.
    for (int i = 0; i < blocks->count(); ++i)
        QCOMPARE(blocks->item(i)->checkState() == Qt::Checked, f.app.program.Blocks[i].Selected != 0);
    QCOMPARE(f.W<QLineEdit>("NombreEdt")->text(), QString::fromLatin1(f.app.program.Name));
    QVERIFY(!f.W<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
    QVERIFY(!f.W<QGroupBox>("SnapGB")->isVisible());
    for (const char* b : {"PlayBtn", "EmularBtn", "File2WAVBtn", "File2MP3Btn"}) QVERIFY(f.Enabled(b));
    // Stop stays off until something is playing.
    QVERIFY(!f.Enabled("StopBtn"));
}

// Nine pairs on the tape but only the first seven listed: the first at 30000 and the seventh at
// 30600.
void GuiTest::nineBlocksListSeven() {
    Fixture f;
    f.Write("tapes/nine.tap", CodeBlocksTap(9));
    f.Start();
    f.ShowTapes();
    QVERIFY(f.Select("nine.tap"));
    const QStringList lines = f.BlockLines();
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.first(), QString("3 -Bytes dir: 30000 long: 100"));
    QCOMPARE(lines.last(), QString("3 -Bytes dir: 30600 long: 100"));
}

// A 128K snapshot shows the snapshot box with the $7FFD port value in hexadecimal.
void GuiTest::snapshot128ShowsRegistersOverClearAndUsr() {
    Fixture f;
    f.Write("tapes/game128.sna", Sna128(0x10, 0x6000, 0x8000));
    f.Start();
    f.ShowTapes();
    QVERIFY(f.Select("game128.sna"));
    QCOMPARE(f.W<QLabel>("Label6")->text(), QString());
    auto* snap = f.W<QGroupBox>("SnapGB");
    QVERIFY(snap->isVisible());
    QCOMPARE(snap->title(), QString("Snapshot 128k"));
    QCOMPARE(f.W<QLabel>("CurrentLbl")->text(), QString("out ($7FFD): $10"));
    QVERIFY(f.W<QLabel>("PCLbl")->text().startsWith("PC: $"));
    // Only the length is compared: "SP: $" followed by four hexadecimal digits.
    QCOMPARE(f.W<QLabel>("SPLbl")->text().size(), QString("SP: $0000").size());
    // The box lies over the CLEAR and RANDOMIZE USR rows.
    auto* info = f.W<QGroupBox>("GroupBox1");
    for (const char* e : {"ClearEdt", "UsrEdt"}) {
        QWidget* edit = f.W<QLineEdit>(e);
        // childAt returns the topmost widget at the centre of each edit, which must be the
        // snapshot box or one of its children.
        QWidget* top = info->childAt(edit->geometry().center());
        QVERIFY2(top == snap || snap->isAncestorOf(top), e);
    }
}

// good.tap is read first so the display has content to clear; gone.tap is removed after the folder
// was listed, so the list still offers it.
void GuiTest::missingFileShowsReaderCode() {
    Fixture f;
    f.Write("tapes/gone.tap", BasicAndScreenTap());
    f.Write("tapes/good.tap", BasicAndScreenTap());
    f.Start();
    f.ShowTapes();
    QVERIFY(f.Select("good.tap"));
    QFile::remove(f.Path("tapes/gone.tap"));
    QVERIFY(f.Select("gone.tap"));
    // The reader's result code (-1) appears as the status text, and everything else is emptied.
    QCOMPARE(f.W<QLabel>("Label6")->text(), QString("-1"));
    QVERIFY(f.BlockLines().isEmpty());
    QVERIFY(f.W<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
    QVERIFY(f.W<QLineEdit>("NombreEdt")->text().isEmpty());
    for (const char* b : {"PlayBtn", "EmularBtn", "File2WAVBtn", "File2MP3Btn", "StopBtn"}) QVERIFY(!f.Enabled(b));
}

// What a file manager's "open with" does: vemo FILE.
void GuiTest::fileFromTheCommandLineIsShownAndRead() {
    // OpenFile is what a launch with a file name uses: it shows the file's folder, selects the
    // file and reads it.
    Fixture f;
    f.Write("tapes/game.tap", BasicAndScreenTap());
    f.Write("tapes/other.tap", FastCodeTap());
    f.Write("tapes/notes.txt", {1, 2, 3});
    f.Start();
    TPlayerFrm& p = f.forms->player;
    QVERIFY(p.OpenFile(f.Path("tapes/game.tap")));
    QCOMPARE(p.Directory(), QDir(f.Path("tapes")).canonicalPath());
    QCOMPARE(QFileInfo(f.W<FileList>("FileListBox1")->FilePath()).fileName(), QString("game.tap"));
    QCOMPARE(f.BlockLines(),
             QStringList({"0 -Basic auto: 10 long: 1174 vars: 1200", "3 -Bytes dir: 16384 long: 6912"}));
    // The name edit is padded to 10 characters, its maxLength: "loader" plus four spaces.
    QCOMPARE(f.W<QLineEdit>("NombreEdt")->text(), QString("loader    "));
    for (const char* b : {"PlayBtn", "EmularBtn", "File2WAVBtn", "File2MP3Btn"}) QVERIFY(f.Enabled(b));
    // A relative name, from the folder the program was started in.
    const QString here = QDir::currentPath();
    // A relative name is resolved against the process's current folder. That folder is restored
    // right after the call, before any check, so a failure cannot leave it changed for later
    // tests.
    QDir::setCurrent(f.Path("tapes"));
    const bool opened = p.OpenFile("other.tap");
    QDir::setCurrent(here);
    QVERIFY(opened);
    QCOMPARE(f.W<QLineEdit>("NombreEdt")->text(), QString("fastcode  "));
    // What the list does not show, or what is not there, is named.
    QVERIFY(!p.OpenFile(f.Path("tapes/notes.txt")));
    QVERIFY(f.W<QLabel>("Label6")->text().contains("notes.txt is not listed"));
    QVERIFY(!p.OpenFile(f.Path("tapes/gone.tap")));
    QVERIFY(f.W<QLabel>("Label6")->text().contains("no file"));
}

void GuiTest::deselectingEmptiesTheDisplay() {
    Fixture f;
    f.Write("tapes/game.tap", BasicAndScreenTap());
    f.Start();
    f.ShowTapes();
    QVERIFY(f.Select("game.tap"));
    // Row -1 emits SelectionChanged, which empties the blocks, the status and the edits.
    f.W<FileList>("FileListBox1")->setCurrentRow(-1);
    QVERIFY(f.BlockLines().isEmpty());
    QCOMPARE(f.W<QLabel>("Label6")->text(), QString());
    QVERIFY(f.W<QLineEdit>("ClearEdt")->text().isEmpty());
    QVERIFY(!f.Enabled("PlayBtn"));
}

void GuiTest::normalConversionNarrowsTheWindow() {
    // Normal conversion (Conversor=0) narrows the window to 400 and hides the information box. Of
    // the four files, only a.tap and b.TZX match "*.tap;*.tzx", the second through case-blind
    // matching.
    Fixture f("[Ops]\r\nConversor=0\r\n");
    for (const char* n : {"tapes/a.tap", "tapes/b.TZX", "tapes/c.sna", "tapes/d.z80"}) f.Write(n, {0});
    f.Start();
    f.ShowTapes();
    QCOMPARE(f.forms->player.width(), 400);
    QVERIFY(!f.W<QGroupBox>("GroupBox1")->isVisible());
    QCOMPARE(f.W<FileList>("FileListBox1")->Mask(), QString("*.tap;*.tzx"));
    QCOMPARE(f.W<FileList>("FileListBox1")->count(), 2);
    QCOMPARE(f.Panel(0), QString("NORMAL"));
    QCOMPARE(f.Panel(1), QString("only .tap .tzx"));
    QCOMPARE(f.Panel(2), QString());
    QCOMPARE(f.W<QLabel>("BitRateLbl")->text(), QString("bitrate 64 kbps"));
}

void GuiTest::uncheckedSelectedEnablesFolderActions() {
    // With OnlySelected=0 the WAV and MP3 actions convert the whole folder, so they stay enabled
    // even when the selected file could not be read. Play still needs a read file.
    Fixture f("[Ops]\r\nOnlySelected=0\r\n");
    f.Write("tapes/gone.tap", {0});
    f.Start();
    f.ShowTapes();
    QFile::remove(f.Path("tapes/gone.tap"));
    QVERIFY(f.Select("gone.tap"));
    QVERIFY(!f.Enabled("PlayBtn"));
    QVERIFY(f.Enabled("File2WAVBtn"));
    QVERIFY(f.Enabled("File2MP3Btn"));
    // click() toggles the check box and sends its clicked signal, which re-derives the buttons.
    f.W<QCheckBox>("SelectedChkBx")->click();  // checked again: only a read file converts
    QVERIFY(!f.Enabled("File2WAVBtn"));
}

// The main window writes the keys as "OutPut" and "lame", and a second start reads them back as
// "Output" and "Lame". IniFile also finds "files"/"OUTPUT", so its lookups ignore letter case.
void GuiTest::profileRoundTripWithBothSpellings() {
    Fixture f;
    f.Start();
    f.forms->player.move(140, 120);
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    f.W<QLineEdit>("LameEdt")->setText("/opt/lame/bin/lame");
    f.W<QCheckBox>("InfoChkBx")->setChecked(false);
    f.ShowTapes();
    // Closing the main window is what writes the profile, including its position and folder.
    f.forms->player.close();
    const QString text = IniFileText(f.app.iniPath);
    QVERIFY2(text.contains("OutPut=" + f.Path("out") + "\r\n"), qPrintable(text));
    QVERIFY(text.contains("lame=/opt/lame/bin/lame\r\n"));
    QVERIFY(text.contains("InfoinFile=0\r\n"));
    QVERIFY(text.contains("[Form]"));
    f.forms.reset();
    // A second start reads them back through "Output" and "Lame".
    f.Start();
    QCOMPARE(f.W<QLineEdit>("OutputEdt")->text(), f.Path("out"));
    QCOMPARE(f.W<QLineEdit>("LameEdt")->text(), QString("/opt/lame/bin/lame"));
    QVERIFY(!f.W<QCheckBox>("InfoChkBx")->isChecked());
    QCOMPARE(f.forms->player.Directory(), QDir(f.Path("tapes")).canonicalPath());
    QCOMPARE(f.forms->player.pos(), QPoint(140, 120));
    // The settings written by the dialog live in the same profile, untouched.
    IniFile ini(f.app.iniPath);
    // Closing writes no Conversor key, so only the settings dialog writes the conversion keys.
    QVERIFY(!ini.HasKey("Ops", "Conversor"));
    QCOMPARE(ini.ReadString("files", "OUTPUT", ""), f.Path("out").toStdString());
}

void GuiTest::unreadableFolderIsIgnored() {
    // A stored folder that does not exist falls back to the process's current folder, with no
    // message.
    Fixture f("[Files]\r\nPath=/no/such/folder\r\n");
    f.Start();
    QCOMPARE(f.forms->player.Directory(), QDir::current().canonicalPath());
    QCOMPARE(f.W<FileList>("FileListBox1")->Directory(), QDir::current().canonicalPath());
    QVERIFY(f.messages.empty());
}

void GuiTest::browserFollowsDriveAndFolder() {
    Fixture f;
    QDir(f.Path("tapes")).mkpath("inner");
    f.Write("tapes/inner/deep.tzx", {0});
    f.Start();
    auto* drives = f.W<QComboBox>("DriveComboBox1");
    QVERIFY(drives->count() >= 2);  // the home folder and at least the root volume
    drives->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the test emits it, as a user's choice
    // would.
    emit drives->activated(0);
    QCOMPARE(f.forms->player.Directory(), QDir::home().canonicalPath());
    f.ShowTapes();
    auto* dirs = f.W<DirectoryList>("DirectoryListBox1");
    QListWidgetItem* inner = nullptr;
    for (int i = 0; i < dirs->count(); ++i)
        if (dirs->item(i)->text().trimmed() == "inner") inner = dirs->item(i);
    QVERIFY(inner);
    // Runs DirectoryList's own handler, which enters the folder from the entry's data.
    emit dirs->itemActivated(inner);
    QCOMPARE(f.forms->player.Directory(), QDir(f.Path("tapes/inner")).canonicalPath());
    auto* files = f.W<FileList>("FileListBox1");
    QCOMPARE(files->count(), 1);
    QCOMPARE(files->item(0)->text(), QString("deep.tzx"));
    // The drive selector shows the volume the folder lies on.
    QVERIFY(f.forms->player.Directory().startsWith(drives->currentData().toString()));
}

// ---- settings dialog ----

namespace {
// Shows the fixture's settings dialog on construction and looks up widgets inside it instead of
// the main window.
struct Dialog {
    Fixture& f;
    TSettingsFrm& d;
    explicit Dialog(Fixture& fx) : f(fx), d(fx.forms->settings) {
        d.show();
    }
    template <typename T>
    T* W(const char* name) { return f.W<T>(name, &d); }
    // Sets the index and then emits activated, as a user's pick does; setCurrentIndex alone does
    // not emit activated.
    void Choose(const char* combo, int index) {
        auto* c = W<QComboBox>(combo);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // The marks of all kSpeedCount entries run together, one letter per speed, for example
    // "xxxxxgxoroxrxxx".
    QString Marks() {
        QString m;
        for (int i = 0; i < kSpeedCount; ++i) m += d.SpeedMark(i);
        return m;
    }
    // Empty with no entry chosen; otherwise the chosen entry's text from the speed-code table, for
    // example "2,25".
    QString SpeedText() { return W<QComboBox>("MPBCmbBx")->currentIndex() < 0 ? QString() : QString(kSpeedCodes[W<QComboBox>("MPBCmbBx")->currentIndex()].itemText); }
};
}  // namespace

// The profile stores FSK; choosing technique 5 switches the marks, the speed, the wave form, the
// text and the picture to that technique's own.
void GuiTest::settingsShavingsRaudo() {
    Fixture f("[Ops]\r\nMetodoHI=2\r\nMuestras=12\r\n");
    f.Start();
    Dialog d(f);
    QCOMPARE(d.W<QComboBox>("MetodoCmbBx")->currentText(), QString("FSK"));
    d.Choose("MetodoCmbBx", 5);
    // This technique has no tape-error check and no multi-block loading, so both controls are
    // disabled.
    QVERIFY(!d.W<QCheckBox>("TapeErrorChkBx")->isEnabled());
    QVERIFY(!d.W<QRadioButton>("BloquesRB")->isEnabled());
    //            8 7 6 5 4 3,5 3 2,75 2,5 2,25 2 1,75 1,5 1,3 1,25
    QCOMPARE(d.Marks(), QString("xxxxxxxgggxoxxx"));
    // The technique's default speed, "2,25" (entry 9), replaces the stored one.
    QCOMPARE(d.SpeedText(), QString("2,25"));
    QCOMPARE(d.W<QComboBox>("FormaCmbBx")->currentIndex(), 2);
    QVERIFY(d.W<QPlainTextEdit>("Memo2")->toPlainText().contains("27,428 bps!! into a realSpectrum.\n No multi block"));
    QVERIFY(!d.W<QLabel>("Image1")->pixmap().isNull());
    // The technique picture is 50 by 190 pixels, as TechniquePicture draws it.
    QCOMPARE(d.W<QLabel>("Image1")->pixmap().size(), QSize(50, 190));
}

void GuiTest::settingsMilksEnablesOriginalLoading() {
    Fixture f;
    f.Start();
    Dialog d(f);
    // The first-run technique (Shavings Raudo) loads as the original does.
    QVERIFY(d.W<QRadioButton>("OriginalRB")->isEnabled());
    d.Choose("MetodoCmbBx", 1);
    QVERIFY(d.W<QRadioButton>("OriginalRB")->isEnabled());
    QCOMPARE(d.SpeedText(), QString("3,5"));
    QCOMPARE(d.Marks(), QString("xxxxxgxoroxrxxx"));  // 3.5 green; 2.75, 2.25 yellow; 2.5, 1.75 red
    d.Choose("MetodoCmbBx", 2);
    QVERIFY(d.W<QRadioButton>("OriginalRB")->isEnabled());
    QCOMPARE(d.SpeedText(), QString("3"));
    // Technique 10 has no original-style loading, so the option is disabled.
    d.Choose("MetodoCmbBx", 10);  // Manchester: not built for it
    QVERIFY(!d.W<QRadioButton>("OriginalRB")->isEnabled());
}

void GuiTest::settingsXEntriesMoveTheChoice() {
    Fixture f;
    f.Start();
    Dialog d(f);
    d.Choose("MetodoCmbBx", 0);  // ROM: 3 yellow, 2,5 red
    d.Choose("MPBCmbBx", 0);     // "8" is not offered: nothing above, first offered from the top
    QCOMPARE(d.SpeedText(), QString("3"));
    d.Choose("MPBCmbBx", 14);    // "1,25": nearest offered above is 2,5
    QCOMPARE(d.SpeedText(), QString("2,5"));
    // Entry 6 is "3", offered by ROM, so the choice stays where it was put.
    d.Choose("MPBCmbBx", 6);
    QCOMPARE(d.SpeedText(), QString("3"));
}

// Each label gives the frequency divided by samples per bit: 44100 / 3 = 14700 bps and 48000 / 3 =
// 16000 bps, so frequency entry 1 is 48000 here and entry 0 is 44100. At 44100, 2.75 samples per
// bit gives 16036 bps.
void GuiTest::settingsSpeedLabelsFollowFrequency() {
    Fixture f;
    f.Start();
    Dialog d(f);
    d.Choose("MetodoCmbBx", 2);
    d.Choose("FrecuenciaCmbBx", 1);
    // Labels use the locale's decimal point, so the expected texts are built with it.
    const QString sep = QLocale().decimalPoint();
    QCOMPARE(d.d.SpeedLabelText(6), QString("3    (16000 bps)"));
    d.Choose("FrecuenciaCmbBx", 0);
    QCOMPARE(d.d.SpeedLabelText(6), QString("3    (14700 bps)"));
    QCOMPARE(d.d.SpeedLabelText(13), "1" + sep + "3  (33075 bps)");
    QCOMPARE(d.d.SpeedLabelText(7), "2" + sep + "75    (16036 bps)");
    // Drawing: red, green and yellow backgrounds; "x" entries stay blank.
    auto* combo = d.W<OwnerDrawCombo>("MPBCmbBx");
    d.Choose("MetodoCmbBx", 0);  // ROM: 3 yellow (6), 2,5 red (8), 8 not offered (0)
    QImage img(120, 18, QImage::Format_RGB32);
    // Paints one entry on white and samples a pixel near the right edge of the top row, where only
    // the entry's background colour lies.
    auto colourOf = [&](int index) {
        img.fill(Qt::white);
        QPainter p(&img);
        combo->DrawItem(p, img.rect(), index, false);
        return img.pixelColor(100, 2);
    };
    QCOMPARE(colourOf(6), QColor(0xFF, 0xFF, 0x00));
    QCOMPARE(colourOf(8), QColor(0xFF, 0x00, 0x00));
    d.Choose("MetodoCmbBx", 2);
    // Entry 0 ("8") is green for technique 2, although ROM does not offer it.
    QCOMPARE(colourOf(0), QColor(0x00, 0xFF, 0x00));
    img.fill(Qt::white);
    {
        QPainter p(&img);
        combo->DrawItem(p, img.rect(), 14, false);  // "x": nothing drawn
    }
    // An "x" entry draws nothing, so the white fill stays.
    QCOMPARE(img.pixelColor(5, 9), QColor(Qt::white));
}

// The stored speed "8" is shown even though Fi Quadruple does not offer it (mark "x"). RatioNOR 50
// is not in the list, so the combo shows 64, and OK writes 64 back. Divisor is hidden yet still
// written, and it derives RateDivisor 2. OK hides the dialog.
void GuiTest::settingsOpensWithStoredValues() {
    // Stored: Fi Quadruple with speed 8 (not offered by it), wave form 5, RatioNOR 50.
    Fixture f("[Ops]\r\nMetodoHI=9\r\nMuestras=32\r\nForma=5\r\nRatioNOR=50\r\nRatioMA=96\r\nDivisor=1\r\n");
    f.Start();
    Dialog d(f);
    QCOMPARE(d.SpeedText(), QString("8"));
    QCOMPARE(d.d.SpeedMark(0), QString("x"));
    QCOMPARE(d.W<QComboBox>("FormaCmbBx")->currentIndex(), 5);
    QCOMPARE(d.W<QComboBox>("RatioNORCmbBx")->currentText(), QString("64"));
    QCOMPARE(d.W<QComboBox>("RatioMACmbBx")->currentText(), QString("96"));
    QVERIFY(!d.W<QCheckBox>("DivisorFChkBx")->isVisible());
    d.W<QPushButton>("AceptarBtn")->click();
    QVERIFY(!d.d.isVisible());
    IniFile ini(f.app.iniPath);
    QCOMPARE(ini.ReadInteger("Ops", "RatioNOR", 0), 64);
    QCOMPARE(ini.ReadInteger("Ops", "Muestras", 0), 32);
    QVERIFY(ini.ReadBool("Ops", "Divisor", false));  // carried through although never shown
    QCOMPARE(f.app.settings.RateDivisor, 2);
}

// MetodoMA=0 checks Andante.
void GuiTest::settingsMaNonTroppoAndBack() {
    Fixture f("[Ops]\r\nMetodoHI=5\r\nMetodoMA=0\r\n");
    f.Start();
    Dialog d(f);
    QVERIFY(d.W<QRadioButton>("AndanteRB")->isChecked());
    // In HiSpeed the tape-error check follows the technique picked in the combo; under Ma Non
    // Troppo it is enabled, multi-block loading is offered and original loading is not.
    d.Choose("MetodoCmbBx", 2);  // FSK has a check, Shavings Raudo (stored) has none
    QVERIFY(d.W<QCheckBox>("TapeErrorChkBx")->isEnabled());
    d.Choose("ConversionCmbBx", 2);
    QVERIFY(d.W<QGroupBox>("MaNonTrppoGB")->isVisible());
    QVERIFY(d.W<QCheckBox>("TapeErrorChkBx")->isEnabled());
    QVERIFY(d.W<QRadioButton>("BloquesRB")->isEnabled());
    QVERIFY(!d.W<QRadioButton>("OriginalRB")->isEnabled());
    QCOMPARE(d.W<QPlainTextEdit>("Memo1")->toPlainText(), DisplayText(kConversionText[2]));
    d.Choose("ConversionCmbBx", 1);
    QVERIFY(!d.W<QGroupBox>("MaNonTrppoGB")->isVisible());
    // Back in HiSpeed the check follows the stored technique 5, which has none, not the FSK picked
    // before.
    QVERIFY(!d.W<QCheckBox>("TapeErrorChkBx")->isEnabled());  // by the stored technique
    d.Choose("ConversionCmbBx", 0);
    QVERIFY(d.W<QGroupBox>("NormalGB")->isVisible());
    // OK with Ma Non Troppo and Vivace: Method 15, stored back as 2.
    d.Choose("ConversionCmbBx", 2);
    d.W<QRadioButton>("VivaceRB")->setChecked(true);
    // OK derives the effective Method 15 and file tag "_VIV_" for Vivace, while MetodoMA keeps the
    // button's index 2 in settings and profile.
    d.W<QPushButton>("AceptarBtn")->click();
    QCOMPARE(int(f.app.settings.Method), 15);
    QCOMPARE(f.app.settings.MetodoMA, 2);
    QCOMPARE(f.app.settings.FileNameTag, std::string("_VIV_"));
    QCOMPARE(IniFile(f.app.iniPath).ReadInteger("Ops", "MetodoMA", -1), 2);
}

// Settings1Click runs the dialog modally, so each step is queued with a zero timer. It then runs
// inside the dialog's event loop once the dialog is showing, and the click ends that loop.
void GuiTest::settingsOkThenCancelRefreshStatusBar() {
    Fixture f;
    f.Start();
    TPlayerFrm& p = f.forms->player;
    QTimer::singleShot(0, [&] {
        Dialog d(f);
        d.Choose("ConversionCmbBx", 0);
        d.W<QPushButton>("AceptarBtn")->click();
    });
    p.Settings1Click();
    QCOMPARE(f.Panel(0), QString("NORMAL"));
    QCOMPARE(p.width(), 400);
    QCOMPARE(IniFile(f.app.iniPath).ReadInteger("Ops", "Conversor", -1), 0);
    // Cancel changes nothing, and the window shows what is in force.
    QTimer::singleShot(0, [&] {
        Dialog d(f);
        d.Choose("ConversionCmbBx", 1);
        d.Choose("MetodoCmbBx", 2);
        d.W<QPushButton>("CancelarBtn")->click();
    });
    // The stale text shows that even Cancel rewrites the status bar from the settings in force.
    f.W<PanelStatusBar>("StatusBarra")->SetPanelText(0, "stale");
    p.Settings1Click();
    QCOMPARE(f.Panel(0), QString("NORMAL"));
    QCOMPARE(int(f.app.settings.Conversor), 0);
    QTimer::singleShot(0, [&] {
        Dialog d(f);
        d.Choose("ConversionCmbBx", 1);
        d.Choose("MetodoCmbBx", 2);
        d.W<QPushButton>("AceptarBtn")->click();
    });
    p.Settings1Click();
    QCOMPARE(f.Panel(0), QString("HiSpeed"));
    QCOMPARE(f.Panel(1), QString("FSK"));
    // FSK's default of 3 samples per bit at 44100 Hz gives 44100 / 3 = 14700 bps, and HiSpeed
    // widens the window again to 589.
    QCOMPARE(f.Panel(2), QString("14700 bps"));
    QCOMPARE(p.width(), 589);
}

// The profile's folder does not exist, so writing fails. OK reports "Unable to write to PATH"
// once, keeps the dialog open and still applies the values; Cancel then closes it.
void GuiTest::settingsUnwritableProfile() {
    Fixture f;
    f.app.iniPath = f.Path("no/such/dir/vemo.INI").toStdString();
    f.Start();
    Dialog d(f);
    d.Choose("ConversionCmbBx", 0);
    d.W<QPushButton>("AceptarBtn")->click();
    QCOMPARE(f.messages.size(), size_t(1));
    QCOMPARE(f.messages[0], "Unable to write to " + f.app.iniPath);
    QVERIFY(d.d.isVisible());                       // the dialog stays open
    QCOMPARE(int(f.app.settings.Conversor), 0);     // the values are applied
    d.W<QPushButton>("CancelarBtn")->click();
}

// ---- small dialogs ----

void GuiTest::aboutBox() {
    Fixture f;
    f.Start();
    TAboutBox& a = f.forms->about;
    QCOMPARE(a.windowTitle(), QString("About"));
    QCOMPARE(f.W<QLabel>("ProductName", &a)->text(), QString("vemo"));
    QCOMPARE(f.W<QLabel>("Version", &a)->text(), QString("Version 4.2"));
    auto* memo = f.W<QPlainTextEdit>("Memo1", &a);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(memo->toPlainText().startsWith(
        "   This program explores diferents encoding technics for loading data to zx Spectrum.\n   It can be used"));
    // About1Click shows the box modally; the queued click runs inside its loop and closes it.
    QTimer::singleShot(0, [&] { f.W<QPushButton>("OKButton", &a)->click(); });
    f.forms->player.About1Click();
    QVERIFY(!a.isVisible());
}

// The folder dialog is modal, so every step is queued before DirBtnClick. OK puts the chosen
// folder's canonical path in OutputEdt; Cancel, Escape and closing the frame keep the edit as it
// was, while the dialog keeps the last folder it was given.
void GuiTest::outputDirectoryDialog() {
    Fixture f;
    f.Start();
    TDirFrm& dir = f.forms->dir;
    auto* out = f.W<QLineEdit>("OutputEdt");
    const QString before = out->text();
    QTimer::singleShot(0, [&] {
        QVERIFY(dir.SetDirectory(f.Path("out")));
        f.W<QPushButton>("AceptarBtn", &dir)->click();
    });
    f.forms->player.DirBtnClick();
    QCOMPARE(out->text(), QDir(f.Path("out")).canonicalPath());
    out->setText(before);
    // Cancel, Escape and the frame's close change nothing; the folder is kept.
    QTimer::singleShot(0, [&] {
        QCOMPARE(dir.Directory(), QDir(f.Path("out")).canonicalPath());
        dir.SetDirectory(f.Path("tapes"));
        f.W<QPushButton>("CancelBtn", &dir)->click();
    });
    f.forms->player.DirBtnClick();
    QCOMPARE(out->text(), before);
    QTimer::singleShot(0, [&] { QTest::keyClick(&dir, Qt::Key_Escape); });
    f.forms->player.DirBtnClick();
    QCOMPARE(out->text(), before);
    QTimer::singleShot(0, [&] { dir.close(); });
    f.forms->player.DirBtnClick();
    QCOMPARE(out->text(), before);
}

void GuiTest::picturesComeFromTheGenerators() {
    // Square: the generator's levels, low half first.
    const std::vector<int> square = WaveFormSamples(0);
    QCOMPARE(square.size(), size_t(24));
    QCOMPARE(square.front(), -113);
    QCOMPARE(square[6], 113);
    // "Pulse": one low sample, then high.
    const std::vector<int> pulse = WaveFormSamples(6);
    QCOMPARE(pulse[0], -113);
    QCOMPARE(pulse[1], 113);
    // Every wave form has to draw a different picture, so each pair is compared.
    for (int a = 0; a < kWaveFormCount; ++a)
        for (int b = a + 1; b < kWaveFormCount; ++b)
            QVERIFY2(WaveFormSamples(a) != WaveFormSamples(b), qPrintable(QString("%1 %2").arg(a).arg(b)));
    // A technique's picture is what its own encoder writes after the leader,
    // at its default speed and wave form; one not built yet draws nothing.
    const uint8_t bytes[2] = {0xB4, 0x1E};
    for (int m = 0; m < kHiSpeedMethodCount; ++m) {
        const QImage img = TechniquePicture(m).toImage();
        QCOMPARE(img.size(), QSize(50, 190));
        const Technique& t = TechniqueOf(m);
        // A technique without an encoder has an empty picture, and the comparison is skipped for
        // it.
        if (!t.encode) {
            QVERIFY(TechniqueSamples(m).empty());
            continue;
        }
        ConversionSettings s;
        s.SampleRate = 44100;
        s.Method = static_cast<uint8_t>(m);
        s.Muestras = t.defaultCode;
        s.WaveForm = t.defaultWaveForm;
        // 8-bit mono output has one unsigned byte per sample after the 44-byte WAV header, so a
        // byte minus 128 is the signed level: 0x80 reads as 0.
        s.Stereo16 = false;
        s.Final = 0;
        std::vector<uint8_t> wav;
        AudioSink sink(s);
        QCOMPARE(sink.Open(OutputTarget::Memory(wav)), 0);
        QCOMPARE(EncodeDataBlock(sink, EncodingFor(s), bytes, 0x8000, 2), 0);
        sink.Close();
        const std::vector<int> drawn = TechniqueSamples(m);
        // The first 305*16 samples of the block are its leader, which the picture leaves out; the
        // rest must match the picture sample for sample.
        const size_t leader = 305 * 16;
        QCOMPARE(drawn.size(), wav.size() - 44 - leader);
        for (size_t i = 0; i < drawn.size(); ++i) QCOMPARE(drawn[i], int(wav[44 + leader + i]) - 128);
    }
    QCOMPARE(WaveFormPicture(2).size(), QSize(24, 24));
}

// A slot that throws is caught by the application and its message is passed to reportError, and
// the application keeps handling events, so a second click reports again. The saved hook is put
// back so later tests report as before.
void GuiTest::exceptionInHandlerIsReported() {
    auto* app = qobject_cast<VemoApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QStringList reported;
    auto saved = app->reportError;
    app->reportError = [&](const QString& m) { reported << m; };
    QPushButton button("boom");
    QObject::connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("handler failed"); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(reported, QStringList({"handler failed"}));
    QTest::mouseClick(&button, Qt::LeftButton);  // still running, still reporting
    QCOMPARE(reported.size(), 2);
    app->reportError = saved;
}

// ---- actions ----

void GuiTest::wavOfSelectedFileNormal() {
    // With Normal, WAV conversion reports one message: the output name, then the duration in
    // seconds.
    Fixture f("[Ops]\r\nConversor=0\r\n");
    f.Write("tapes/game.tap", BasicAndScreenTap());
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    f.W<QCheckBox>("InfoChkBx")->setChecked(false);
    QVERIFY(f.Select("game.tap"));
    f.W<QPushButton>("File2WAVBtn")->click();
    QCOMPARE(f.messages.size(), size_t(1));
    QVERIFY2(QString::fromStdString(f.messages[0]).startsWith(QString::fromUtf8("game.tap.wav\r\n Duración: ")),
             f.messages[0].c_str());
    QVERIFY(QString::fromStdString(f.messages[0]).endsWith("segs. \r\n"));
    QVERIFY(QFile::exists(f.Path("out/game.tap.wav")));
    // On the first conversion temp.wav is copied to the output name and stays; on the second it is
    // renamed, so it is gone.
    QVERIFY(QFile::exists(f.Path("out/temp.wav")));  // first time: copied, the temporary stays
    f.W<QPushButton>("File2WAVBtn")->click();
    QVERIFY(QFile::exists(f.Path("out/game.tap.wav")));
    QVERIFY(!QFile::exists(f.Path("out/temp.wav")));  // second time: renamed
    for (const char* b : {"PlayBtn", "EmularBtn", "File2WAVBtn", "File2MP3Btn"}) QVERIFY(f.Enabled(b));
    // A missing output folder: the conversion's own message, nothing written.
    f.messages.clear();
    // A missing output folder gives one message from the conversion, not the duration summary.
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("missing"));
    f.W<QPushButton>("File2WAVBtn")->click();
    QCOMPARE(f.messages.size(), size_t(1));
    QVERIFY(!f.messages[0].empty());
    QVERIFY(f.messages[0].find("Duraci") == std::string::npos);
}

void GuiTest::mp3StartsEncoderWithArguments() {
    // RatioNOR=24 becomes the encoder's bitrate argument. The script writes each argument on its
    // own line, so an argument with a space, the output path here, must arrive as one line.
    Fixture f("[Ops]\r\nConversor=0\r\nRatioNOR=24\r\n");
    f.Write("tapes/my game.tap", BasicAndScreenTap());
    // A stand-in encoder that records its arguments, one a line.
    const QString log = f.Path("lame-args.txt");
    const QString script = f.Path("fake-lame");
    vemo::test::WriteText(script.toStdString(),
                          "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + log.toStdString() + "'\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    f.W<QLineEdit>("LameEdt")->setText(script);
    f.W<QCheckBox>("InfoChkBx")->setChecked(false);
    QVERIFY(f.Select("my game.tap"));
    f.W<QPushButton>("File2MP3Btn")->click();
    QVERIFY(f.messages.empty());
    // The encoder is started without waiting, so the test polls its log for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(log).size() > 0, 10000);
    QFile in(log);
    in.open(QIODevice::ReadOnly);
    const QStringList args = QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(args, QStringList({f.Path("out/my game.tap.wav"), "-m", "m", "-f", "-b", "24", "--resample", "22.05"}));
    // An encoder that cannot start: the system's reason after the fixed text.
    f.W<QLineEdit>("LameEdt")->setText(f.Path("no-such-lame"));
    f.W<QPushButton>("File2MP3Btn")->click();
    QCOMPARE(f.messages.size(), size_t(1));
    QVERIFY(QString::fromStdString(f.messages[0]).startsWith("Error trying lame.exe\r\n"));
    QVERIFY(f.messages[0].size() > std::string("Error trying lame.exe\r\n").size());
}

// QDesktopServices calls the handler's slot by the name given to setUrlHandler, so "open" has to
// be a slot with exactly this signature.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

void GuiTest::emulatorGetsTzx() {
    Fixture f("[Ops]\r\nConversor=0\r\n");
    f.Write("tapes/game.tap", BasicAndScreenTap());
    UrlCatcher catcher;
    // Every file URL opened through desktop services goes to the catcher until unsetUrlHandler.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    QVERIFY(f.Select("game.tap"));
    f.W<QPushButton>("EmularBtn")->click();
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(f.W<QLabel>("Label6")->text(), QString());
    // The emulator action writes temp.tzx with the TZX magic and opens it; no WAV is written.
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(f.Path("out/temp.tzx"))}));
    QFile tzx(f.Path("out/temp.tzx"));
    QVERIFY(tzx.open(QIODevice::ReadOnly));
    QCOMPARE(tzx.read(8), QByteArray("ZXTape!\x1A", 8));
    QVERIFY(!QFile::exists(f.Path("out/game.tap.wav")));
    QVERIFY(f.Enabled("PlayBtn"));
    // The next WAV action writes WAV again.
    f.W<QPushButton>("File2WAVBtn")->click();
    QFile wav(f.Path("out/game.tap.wav"));
    QVERIFY(wav.open(QIODevice::ReadOnly));
    QCOMPARE(wav.read(4), QByteArray("RIFF"));
}

void GuiTest::batchConvertsFolder() {
    // With OnlySelected=0, the WAV action converts every listed file and shows the results in the
    // batch window.
    Fixture f("[Ops]\r\nConversor=0\r\nOnlySelected=0\r\nInfoinFile=0\r\n");
    for (const char* n : {"tapes/a.tap", "tapes/b.tap", "tapes/c.tap"}) f.Write(n, BasicAndScreenTap());
    f.Write("tapes/d.tap", {1, 2, 3});  // broken
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    QVERIFY(f.Enabled("File2WAVBtn"));
    f.W<QPushButton>("File2WAVBtn")->click();
    TProgresoFrm& batch = f.forms->batch;
    QVERIFY(batch.isVisible());
    QCOMPARE(batch.windowTitle(), QString("End of conversion"));
    QVERIFY(batch.BatchStopped);
    auto* list = f.W<QTreeWidget>("FilesLV", &batch);
    // Four rows: three converted tapes and the broken one.
    QCOMPARE(list->topLevelItemCount(), 4);
    const char* names[3] = {"a.tap.wav", "b.tap.wav", "c.tap.wav"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list->topLevelItem(i)->text(0), QString(names[i]));
        QCOMPARE(list->topLevelItem(i)->text(6), QString("OK"));
        QVERIFY(!list->topLevelItem(i)->text(5).isEmpty());
        QVERIFY(list->topLevelItem(i)->text(1).isEmpty());  // Normal fills only length and res
        QVERIFY(QFile::exists(f.Path("out/") + names[i]));
    }
    // A failed file is listed by its full source path, and its result column is not "OK".
    QCOMPARE(list->topLevelItem(3)->text(0), f.Path("tapes/d.tap"));
    QVERIFY(list->topLevelItem(3)->text(6) != "OK");
    QVERIFY(f.W<QLabel>("InfoLbl", &batch)->text().startsWith("Conversion: NORMAL\n \n Settings: 44100Hz"));
    // After the batch ends, the same button closes the window.
    f.W<QPushButton>("Button1", &batch)->click();
    QVERIFY(!batch.isVisible());
}

void GuiTest::batchCancelStopsBetweenFiles() {
    Fixture f("[Ops]\r\nConversor=0\r\nOnlySelected=0\r\nInfoinFile=0\r\n");
    for (const char* n : {"tapes/a.tap", "tapes/b.tap", "tapes/c.tap"}) f.Write(n, BasicAndScreenTap());
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    TProgresoFrm& batch = f.forms->batch;
    // The click arrives while the first file is under way: it finishes, no other starts.
    QTimer::singleShot(0, [&] { f.W<QPushButton>("Button1", &batch)->click(); });
    f.W<QPushButton>("File2WAVBtn")->click();
    QCOMPARE(f.W<QLabel>("Label1", &batch)->text(), QString("Conversion canceled"));
    QCOMPARE(batch.windowTitle(), QString("End of conversion"));
    QCOMPARE(f.W<QPushButton>("Button1", &batch)->text(), QString("OK"));
    QVERIFY(QFile::exists(f.Path("out/a.tap.wav")));
    QVERIFY(!QFile::exists(f.Path("out/b.tap.wav")));
    QVERIFY(!QFile::exists(f.Path("out/c.tap.wav")));
    QVERIFY(f.Enabled("File2WAVBtn"));
    // After the stop, the actions and the file list are enabled again.
    QVERIFY(f.W<FileList>("FileListBox1")->isEnabled());
}

void GuiTest::playAndStop() {
    Fixture f("[Ops]\r\nConversor=0\r\n");
    f.Write("tapes/game.tap", BasicAndScreenTap());
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    QVERIFY(f.Select("game.tap"));
    // Playing converts to temp.wav only; no output name is written.
    f.W<QPushButton>("PlayBtn")->click();
    QVERIFY(QFile::exists(f.Path("out/temp.wav")));
    QVERIFY(!QFile::exists(f.Path("out/game.tap.wav")));  // playing writes no output name
    const QString status = f.W<QLabel>("Label6")->text();
    QVERIFY2(status != "error creating wav", qPrintable(status));
    QVERIFY(f.Enabled("StopBtn"));
    QVERIFY(!f.W<FileList>("FileListBox1")->isEnabled());
    bool playing = false;
    // A number in the status means playback started: the timer writes the position in
    // milliseconds.
    status.toInt(&playing);  // the timer writes the position at once
    if (playing) {
        // A sound server is there: the timer shows the position in milliseconds.
        QVERIFY(f.W<QWidget>("ProgressBar1")->isVisible());
        QVERIFY(f.W<QLabel>("DuraLbl")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(f.W<QLabel>("Label6")->text().toInt() > 300, 5000);
    }
    qInfo("after Play: %s", qPrintable(status));
    f.W<QPushButton>("StopBtn")->click();
    // Stopping is asynchronous, so the test waits up to 5 seconds for "Stopped".
    QTRY_COMPARE_WITH_TIMEOUT(f.W<QLabel>("Label6")->text(), QString("Stopped"), 5000);
    QVERIFY(!f.Enabled("StopBtn"));
    QVERIFY(f.Enabled("PlayBtn"));
    QVERIFY(f.W<FileList>("FileListBox1")->isEnabled());
    QVERIFY(!f.W<QWidget>("ProgressBar1")->isVisible());
    // A failed conversion goes back to idle at once.
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("missing"));
    // A missing output folder makes the conversion fail; the status reads "error creating wav" and
    // the buttons go back to idle at once.
    f.W<QPushButton>("PlayBtn")->click();
    QCOMPARE(f.W<QLabel>("Label6")->text(), QString("error creating wav"));
    QVERIFY(f.Enabled("PlayBtn"));
    QVERIFY(!f.Enabled("StopBtn"));
}

void GuiTest::playToTheEnd() {
    Fixture f("[Ops]\r\nConversor=0\r\n");
    // One headerless block: about two seconds of pilot tone and a few bytes.
    f.Write("tapes/short.tap", TapBlock(0xFF, std::vector<uint8_t>(16, 0xA5)));
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    QVERIFY(f.Select("short.tap"));
    f.W<QPushButton>("PlayBtn")->click();
    bool playing = false;
    f.W<QLabel>("Label6")->text().toInt(&playing);
    // The test script starts a sound server with a null output and says so;
    // without one (a developer's machine) the test cannot play.
    if (!playing && qEnvironmentVariableIsSet("VEMO_AUDIO_SERVER")) QFAIL("the sound server did not play");
    if (!playing) QSKIP("no sound server to play through");
    QVERIFY(!f.W<QLabel>("DuraLbl")->text().isEmpty());
    // The end of the file alone must lead to "Stopped" and the idle buttons, without Stop being
    // pressed.
    QTRY_COMPARE_WITH_TIMEOUT(f.W<QLabel>("Label6")->text(), QString("Stopped"), 10000);
    QVERIFY(!f.Enabled("StopBtn"));
    QVERIFY(f.Enabled("PlayBtn"));
    QVERIFY(!f.W<QWidget>("ProgressBar1")->isVisible());
    // The end came once: the status stays.
    QTest::qWait(500);
    QCOMPARE(f.W<QLabel>("Label6")->text(), QString("Stopped"));
}

// $ and 0x prefixes are read as hexadecimal: "$FDBE" = 64958, and "0x8000"/"$FF" give address
// 32768 and value 255. An empty USR edit gives 0. The rows 70000,1 and 100,300 are left out of the
// table, so the accepted "0x8000" row becomes entry 1, and entry 2 (address 0) ends the table.
void GuiTest::pokesAndEditsReachTheRequest() {
    Fixture f;
    f.Write("tapes/game.tap", BasicAndScreenTap());
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    QVERIFY(f.Select("game.tap"));
    f.W<QLineEdit>("ClearEdt")->setText("$FDBE");
    f.W<QLineEdit>("UsrEdt")->setText("");
    f.W<QCheckBox>("PokeadorChkBx")->setChecked(true);
    auto* pokes = f.W<QTableWidget>("PokesVLE");
    const char* rows[][2] = {{"35136", "0"}, {"70000", "1"}, {"100", "300"}, {"0x8000", "$FF"}};
    pokes->setRowCount(0);
    for (auto& r : rows) {
        int n = pokes->rowCount();
        pokes->insertRow(n);
        pokes->setItem(n, 0, new QTableWidgetItem(r[0]));
        pokes->setItem(n, 1, new QTableWidgetItem(r[1]));
    }
    f.W<QListWidget>("TrozosCLB")->item(1)->setCheckState(Qt::Unchecked);
    f.W<QPushButton>("File2WAVBtn")->click();  // HiSpeed: the fast conversion gets the edits
    QCOMPARE(int(f.app.request.LoaderClear), 64958);
    QCOMPARE(int(f.app.request.LoaderUsr), 0);
    QCOMPARE(int(f.app.request.PokeTable[0].Address), 35136);
    QCOMPARE(int(f.app.request.PokeTable[1].Address), 0x8000);
    QCOMPARE(int(f.app.request.PokeTable[1].Value), 0xFF);
    QCOMPARE(int(f.app.request.PokeTable[2].Address), 0);
    QCOMPARE(int(f.app.program.Blocks[0].Selected), 1);
    QCOMPARE(int(f.app.program.Blocks[1].Selected), 0);
    QCOMPARE(int(f.app.program.Blocks[2].Type), int(kEndOfTable));
    // 22 rows: two "Too many pokes", twenty used.
    pokes->setRowCount(22);
    for (int r = 0; r < 22; ++r) {
        pokes->setItem(r, 0, new QTableWidgetItem(QString::number(40000 + r)));
        pokes->setItem(r, 1, new QTableWidgetItem("1"));
    }
    f.messages.clear();
    f.W<QPushButton>("File2WAVBtn")->click();
    QCOMPARE(std::count(f.messages.begin(), f.messages.end(), std::string("Too many pokes")), 2L);
    QCOMPARE(int(f.app.request.PokeTable[19].Address), 40019);
    QCOMPARE(int(f.app.request.PokeTable[20].Address), 0);
}

// ---- the program itself ----

static int StartProgram() {
    // Starts the built program as a file manager would, with a tape and a profile in a temporary
    // folder, and checks that it closes by itself with exit code 0 and writes a profile whose Path
    // is the tape's canonical folder.
    QTemporaryDir dir;
    const QString ini = dir.path() + "/vemo.INI";
    // Started as a file manager starts it, with a tape: the tape's folder is
    // the one the profile keeps at the end.
    QDir(dir.path()).mkpath("tapes");
    vemo::test::WriteFile((dir.path() + "/tapes/game.tap").toStdString(), BasicAndScreenTap());
    QProcess p;
    p.start(QString::fromStdString(g_programPath),
            {"--ini", ini, "--close-after", "1500", dir.path() + "/tapes/game.tap"});
    // --close-after 1500 should end the program on its own; after 60 seconds it is killed and the
    // run fails.
    if (!p.waitForFinished(60000)) {
        qWarning("the program did not close");
        p.kill();
        return 1;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("exit code %d: %s", p.exitCode(), p.readAllStandardError().constData());
        return 1;
    }
    const QString text = IniFileText(ini.toStdString());
    if (!text.contains("[Files]") || !text.contains("OutPut=")) {
        qWarning("the profile was not written: %s", qPrintable(text));
        return 1;
    }
    // "\r\n" after the path makes sure the whole line matches, not just a prefix of a longer path.
    if (!text.contains("Path=" + QDir(dir.path() + "/tapes").canonicalPath() + "\r\n")) {
        qWarning("the tape's folder was not shown: %s", qPrintable(text));
        return 1;
    }
    std::printf("1 passed, 0 failed\n");
    return 0;
}

static int RunTests(int argc, char** argv) {
    // The application object has to exist before the test object and is destroyed after qExec
    // returns.
    VemoApplication app(argc, argv);
    GuiTest t;
    return QTest::qExec(&t, argc, argv);
}

int main(int argc, char** argv) {
    // Looks for "--start-program" followed by a value; a GUI-less QCoreApplication is enough for
    // QProcess.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--start-program") {
            g_programPath = argv[i + 1];
            QCoreApplication core(argc, argv);
            return StartProgram();
        }
    // RunTests has destroyed its application and test object by the time its result reaches
    // ExitAfterTeardown.
    ExitAfterTeardown(RunTests(argc, argv));
}

#include "test_gui.moc"

// Muestras=12 at FSK gives 3 samples per bit, as the output name "_FSK_3.00" shows. Invertida=1 is
// why the signal is read with polarity -1. USR "$8000" is 32768, the code's start, so the load
// must end by reaching it.
void GuiTest::hiSpeedWavLoadsInTheEmulatedSpectrum() {
    // FSK at 3 samples a bit; the user types CLEAR and a hexadecimal USR.
    Fixture f("[Ops]\r\nConversor=1\r\nMetodoHI=2\r\nMuestras=12\r\nInvertida=1\r\n");
    f.Write("tapes/fast.tap", FastCodeTap());
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    f.W<QCheckBox>("InfoChkBx")->setChecked(true);
    QVERIFY(f.Select("fast.tap"));
    f.W<QLineEdit>("ClearEdt")->setText("32767");
    f.W<QLineEdit>("UsrEdt")->setText("$8000");
    f.W<QPushButton>("File2WAVBtn")->click();
    // InfoChkBx is checked, so the conversion reports one message, which names the problem when
    // the file is missing.
    QCOMPARE(f.messages.size(), size_t(1));
    const QString wav = f.Path("out/fast.tap_FSK_3.00.wav");
    QVERIFY2(QFile::exists(wav), f.messages[0].c_str());
    const check::Outcome o = LoadInEmulator(wav, -1, 32768, {{32768, FastCode()}});
    QVERIFY2(o.ok, check::Summary(o).c_str());
    QCOMPARE(int(o.exit), int(check::Exit::kReachedStart));
}

// A different speed (Muestras=16) and polarity 1 without Invertida. No CLEAR on the tape shows
// 64958 in column 3, and no USR means a start of -1: the load must return to BASIC.
void GuiTest::hiSpeedBatchOutputsLoad() {
    Fixture f("[Ops]\r\nConversor=1\r\nMetodoHI=2\r\nMuestras=16\r\nOnlySelected=0\r\nInfoinFile=0\r\n");
    for (const char* n : {"tapes/a.tap", "tapes/b.tap", "tapes/c.tap"}) f.Write(n, FastCodeTap());
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    f.W<QPushButton>("File2WAVBtn")->click();
    auto* list = f.W<QTreeWidget>("FilesLV", &f.forms->batch);
    QCOMPARE(list->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list->topLevelItem(i)->text(6), QString("OK"));
        QCOMPARE(list->topLevelItem(i)->text(3), QString("64958"));  // no CLEAR in the file
        const QString wav = f.Path("out/") + list->topLevelItem(i)->text(0);
        // No USR in the file: the loader returns to BASIC after the block.
        const check::Outcome o = LoadInEmulator(wav, 1, -1, {{32768, FastCode()}});
        QVERIFY2(o.ok, (wav.toStdString() + ": " + check::Summary(o)).c_str());
    }
}

// The check action: the current file, settings and edits, converted in
// memory and loaded in the emulated Spectrum while the window stays live; the
// verdict in plain words.
void GuiTest::checkSaysWhetherTheFileLoads() {
    // Each case converts in memory and runs the emulated load while the window stays responsive;
    // the status label must start with the case's verdict.
    struct Case {
        const char* ini;
        const char* clear;
        const char* verdict;  // how the label starts
        const char* file = "fast.tap";
    };
    // A 48K SNA: every RAM byte its own, PC $9000 (a JR to itself) on the
    // stack at $8F00, IM 1, interrupts on.
    std::vector<uint8_t> sna(27 + 49152);
    // Each RAM byte follows i*13 + (i>>8), so misplaced bytes differ.
    for (size_t i = 27; i < sna.size(); ++i) sna[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
    const uint8_t header[27] = {0x3F, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD,
                                0xEE, 0x12, 0x34, 0x56, 0x78, 0x04, 0x2A, 0x9A, 0xBC, 0x00, 0x8F, 0x01, 0x02};
    std::copy(header, header + 27, sna.begin());
    // File offset is 27 + (address - $4000): the PC $9000 is stored low byte first at $8F00.
    sna[27 + 0x8F00 - 0x4000] = 0x00;
    sna[27 + 0x8F01 - 0x4000] = 0x90;
    sna[27 + 0x9000 - 0x4000] = 0x18;
    sna[27 + 0x9001 - 0x4000] = 0xFE;
    const Case cases[] = {
        {"Conversor=1\r\nMetodoHI=2\r\nMuestras=12\r\n", "32767", "Loads in "},
        // A snapshot starts at its PC with its registers and RAM.
        {"Conversor=1\r\nMetodoHI=5\r\nMuestras=11\r\n", "", "Loads in ", "snap.sna"},
        // CLEAR below the loader program: refused by the conversion.
        {"Conversor=1\r\nMetodoHI=2\r\nMuestras=12\r\n", "100", "Does not load: CLEAR 100 too low for the loader"},
        // Without the BASIC loader on the tape LOAD "" waits for it.
        {"Conversor=1\r\nMetodoHI=2\r\nMuestras=12\r\nCargador=0\r\n", "32767",
         "Does not load: no exit before the signal ended: LOAD waits in LD-BYTES"},
        {"Conversor=0\r\n", "", "Loads in "},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so no state leaks from one case to the next.
        Fixture f(QString("[Ops]\r\n") + c.ini);
        f.Write("tapes/fast.tap", FastCodeTap());
        f.Write("tapes/snap.sna", sna);
        f.Start();
        f.ShowTapes();
        QVERIFY(f.Select(c.file));
        QVERIFY(f.Enabled("CheckBtn"));
        // An empty CLEAR leaves the edits as the file sets them; otherwise USR is set to 32768,
        // the code's start.
        if (*c.clear) {
            f.W<QLineEdit>("ClearEdt")->setText(c.clear);
            f.W<QLineEdit>("UsrEdt")->setText("32768");
        }
        f.W<QPushButton>("CheckBtn")->click();
        // Nothing else starts while it runs; the window keeps its events going.
        if (f.messages.empty()) {
            QCOMPARE(f.W<QLabel>("Label6")->text(), QString("Checking..."));
            QVERIFY(!f.Enabled("PlayBtn"));
            QVERIFY(!f.Enabled("CheckBtn"));
        }
        // The emulation may take long, so the test waits up to 2 minutes for Check to be enabled
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(f.Enabled("CheckBtn"), 120000);
        const QString label = f.W<QLabel>("Label6")->text();
        QVERIFY2(label.startsWith(c.verdict), qPrintable(label));
        QCOMPARE(f.messages.size(), size_t(1));
        // The single message is the same verdict as the label.
        QCOMPARE(QString::fromStdString(f.messages[0]), label);
        QVERIFY(f.Enabled("PlayBtn"));
        // Nothing was written.
        QCOMPARE(QDir(f.Path("out")).entryList(QDir::Files).size(), 0);
    }
}

void GuiTest::emulatorAssociationGetsTzx() {
    // A test HOME where a small script is the program associated with TZX
    // files, through the desktop's own tools: the MIME package we install,
    // update-mime-database, a .desktop entry and xdg-mime. "=>Emu" must start
    // it with the temporary TZX, exactly as a user's emulator would be.
    if (QGuiApplication::platformName() == "offscreen")
        QSKIP("the offscreen platform has no desktop services: run on a display (ctest's gui_emulator_association)");
    for (const char* tool : {"xdg-mime", "xdg-open", "gio", "update-mime-database"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) QSKIP(qPrintable(QString("no ") + tool));
    Fixture f("[Ops]\r\nConversor=0\r\n");
    f.Write("tapes/game.tap", BasicAndScreenTap());
    const QString home = f.Path("home");
    const QString data = home + "/.local/share";
    QDir().mkpath(data + "/mime/packages");
    QDir().mkpath(data + "/applications");
    QDir().mkpath(home + "/.config");
    QVERIFY(QFile::copy(VEMO_SOURCE_DIR "/src/gui/vemo-mime.xml", data + "/mime/packages/vemo-mime.xml"));
    const QString got = f.Path("emulator-got.txt");
    const QString script = f.Path("fake-emu");
    vemo::test::WriteText(script.toStdString(), "#!/bin/sh\necho \"$1\" > '" + got.toStdString() + "'\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    vemo::test::WriteText((data + "/applications/fake-emu.desktop").toStdString(),
                          "[Desktop Entry]\nType=Application\nName=Fake emulator\nExec=" + script.toStdString() +
                              " %f\nMimeType=application/x-spectrum-tzx;\n");
    // HOME and the XDG variables point at the test's home, so the MIME database and the default
    // application are built there.
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CONFIG_HOME"),
                                qgetenv("XDG_CURRENT_DESKTOP")};
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");  // xdg-open then asks gio, which reads the MIME database
    // qgetenv cannot tell an empty variable from an unset one, so an empty saved value is restored
    // by unsetting.
    auto restore = qScopeGuard([&] {
        const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP"};
        for (int i = 0; i < 4; ++i)
            if (saved[i].isEmpty()) qunsetenv(names[i]);
            else qputenv(names[i], saved[i]);
    });
    // The MIME package is installed in the test's home, and the script's .desktop entry becomes
    // the default for TZX.
    QCOMPARE(QProcess::execute("update-mime-database", {data + "/mime"}), 0);
    QCOMPARE(QProcess::execute("xdg-mime", {"default", "fake-emu.desktop", "application/x-spectrum-tzx"}), 0);

    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    QVERIFY(f.Select("game.tap"));
    f.W<QPushButton>("EmularBtn")->click();
    // The script runs detached from the test, so the test waits up to 15 seconds for it to write
    // the path it got.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(got).size() > 0, 15000);
    QFile received(got);
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(received.readAll()).trimmed(), f.Path("out/temp.tzx"));
}

namespace {
// Seconds of audio in a file, as sox reads it; -1 when it cannot.
double AudioSeconds(const QString& path) {
    // Uses soxi -D; a run over 10 seconds, a non-zero exit or output that is not a number gives
    // -1.
    QProcess p;
    p.start("soxi", {"-D", path});
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return -1;
    bool ok = false;
    const double s = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? s : -1;
}
}  // namespace

// lame is started without waiting, so the test polls up to 30 seconds until the MP3 exists and
// decodes with mpg123 to within 0.2 seconds of the WAV's length.
void GuiTest::mp3ByTheRealEncoder() {
    // Debian's lame, started by "=> MP3" without waiting: the MP3 appears,
    // mpg123 decodes it, and it is as long as the WAV.
    for (const char* tool : {"lame", "mpg123", "soxi"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) QSKIP(qPrintable(QString("no ") + tool));
    Fixture f("[Ops]\r\nConversor=0\r\nRatioNOR=32\r\n");
    f.Write("tapes/short.tap", TapBlock(0xFF, std::vector<uint8_t>(64, 0x3C)));
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    f.W<QLineEdit>("LameEdt")->setText(QStandardPaths::findExecutable("lame"));
    f.W<QCheckBox>("InfoChkBx")->setChecked(false);
    QVERIFY(f.Select("short.tap"));
    f.W<QPushButton>("File2MP3Btn")->click();
    QVERIFY(f.messages.empty());
    const QString wav = f.Path("out/short.tap.wav");
    const QString mp3 = f.Path("out/short.tap.mp3");
    const double wavSeconds = AudioSeconds(wav);
    // A 64-byte block with its pilot tone gives more than 3 seconds of audio.
    QVERIFY(wavSeconds > 3.0);
    auto decodedSeconds = [&] {
        // The old decoded file is removed first, so a poll never measures a file left by an
        // earlier poll.
        QFile::remove(f.Path("out/decoded.wav"));
        if (QProcess::execute("mpg123", {"-q", "-w", f.Path("out/decoded.wav"), mp3}) != 0) return -1.0;
        return AudioSeconds(f.Path("out/decoded.wav"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mp3) && std::abs(decodedSeconds() - wavSeconds) < 0.2, 30000);
}

void GuiTest::snapshotsConvertAndLoad() {
    // A 48K SNA (PC on its stack) and a 128K one, converted with => WAV, load
    // and end on their PC with the memory in place.
    Fixture f("[Ops]\r\nConversor=1\r\nMetodoHI=2\r\nMuestras=12\r\n");
    const std::vector<uint8_t> sna48 = Sna48();
    f.Write("tapes/game48.sna", sna48);
    std::vector<uint8_t> sna128 = Sna128(0x11, 0x6000, 0x8000);
    for (size_t i = 27; i < sna128.size(); ++i)
        if (i < 49179 || i >= 49183) sna128[i] = static_cast<uint8_t>(i * 3 + 1);  // not PC and port
    f.Write("tapes/game128.sna", sna128);
    f.Start();
    f.ShowTapes();
    f.W<QLineEdit>("OutputEdt")->setText(f.Path("out"));
    f.W<QCheckBox>("InfoChkBx")->setChecked(false);
    struct {
        const char* file;
        uint16_t pc;
        check::Model model;
        std::vector<uint8_t> bytes;  // RAM from $5B00 to $7FFF as the snapshot holds it
    } cases[] = {{"game48.sna", 0x9000, check::Model::k48, {}}, {"game128.sna", 0x6000, check::Model::k128, {}}};
    // RAM $5B00 to $7FFF lies at file offsets 27 + $1B00 to 27 + $4000, address minus $4000 after
    // the header.
    cases[0].bytes.assign(sna48.begin() + 27 + 0x1B00, sna48.begin() + 27 + 0x4000);
    cases[1].bytes.assign(sna128.begin() + 27 + 0x1B00, sna128.begin() + 27 + 0x4000);
    for (auto& c : cases) {
        f.messages.clear();
        QVERIFY(f.Select(c.file));
        f.W<QPushButton>("File2WAVBtn")->click();
        QCOMPARE(f.messages.size(), size_t(1));
        const QString wav = f.Path("out/") + c.file + ".wav";
        QVERIFY2(QFile::exists(wav), f.messages[0].c_str());
        // Both snapshots are read with polarity 1 and must end on their PC, with RAM from $5B00
        // loaded as the snapshot holds it, on their own model.
        const check::Outcome o = LoadInEmulator(wav, 1, c.pc, {{0x5B00, c.bytes}}, c.model);
        QVERIFY2(o.ok, (std::string(c.file) + ": " + check::Summary(o)).c_str());
    }
}
