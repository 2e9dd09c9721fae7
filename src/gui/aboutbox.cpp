/*
 * Builds the main window's two small dialogs with fixed sizes and absolute child geometry, no
 * layouts, so any resize means moving coordinates by hand. The About box shows AboutText in a
 * read-only memo, its "\r\n" line ends turned into "\n" first. The output-folder dialog pairs a
 * drive selector, filled by FillDrives, with a directory list. Choosing a selector entry moves the
 * list to the path stored as that entry's data, and Directory and SetDirectory only forward to the
 * list. OK accepts and Cancel rejects, so a caller reads Directory after exec returns Accepted.
 */
#include "aboutbox.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStorageInfo>

#include "pictures.h"
#include "widgets.h"

namespace vemo::gui {

// The combo is cleared first, so calling this again rebuilds the list instead of adding to it.
// Each entry shows a label but keeps the bare path as its item data, and the drive handler reads
// that data. The home folder always comes first, so the combo is never empty even when no volume
// qualifies.
void FillDrives(QComboBox* combo) {
    combo->clear();
    combo->addItem(QDir::homePath() + "  [home]", QDir::homePath());
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        // A volume that is invalid or not ready gets no entry.
        if (!v.isValid() || !v.isReady()) continue;
        // A volume whose display name is its root path gets no bracketed suffix. So "/" shows as
        // "/" rather than "/  [/]", while a named volume shows as its root, two spaces, then
        // "[name]".
        const QString name = v.displayName() == v.rootPath() ? QString() : "  [" + v.displayName() + "]";
        combo->addItem(v.rootPath() + name, v.rootPath());
    }
}

QString TAboutBox::AboutText() {
    return "   This program explores diferents encoding technics for loading data to zx Spectrum.\r\n"
           "   It can be used directly conecting PC sound card to EAR socket of Spectrum or used to convert "
           "zx files (tap, tzx, sna, z80) to audio files that can be played by audio devices (cd, mp3, "
           "tape).\r\n"
           "\r\n"
           "vemo is free software: use it, copy it and share it. If you like it, tell other Spectrum "
           "owners about it, and send us your reports of the machines and speeds it loads on.\r\n"
           "\r\n"
           "Thanks to everyone who keeps the ZX Spectrum alive: the people who document its ROM and "
           "tape formats, write its emulators and tools, and answer questions in its newsgroups and "
           "forums.\r\n";
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("About");
    // The panel at x 8 is 409 wide, which leaves an 8-pixel margin on each side of the 425-pixel
    // dialog.
    setFixedSize(425, 332);
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 409, 276);
    auto* icon = new QLabel(panel);
    icon->setObjectName("ProgramIcon");
    icon->setGeometry(10, 10, 64, 64);
    icon->setScaledContents(true);
    icon->setPixmap(ProgramIcon());
    auto* product = new QLabel("vemo", panel);
    product->setObjectName("ProductName");
    product->setGeometry(90, 12, 300, 24);
    QFont big = product->font();
    // The title font is the label's own font, made 6 points larger and bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    auto* version = new QLabel("Version 4.2", panel);
    version->setObjectName("Version");
    version->setGeometry(90, 40, 300, 18);
    auto* author = new QLabel("The vemo developers", panel);
    author->setObjectName("Copyright");
    author->setGeometry(90, 58, 300, 18);
    auto* memo = new QPlainTextEdit(panel);
    memo->setObjectName("Memo1");
    memo->setGeometry(10, 84, 389, 182);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only the displayed copy is converted; AboutText itself keeps its "\r\n" line ends.
    memo->setPlainText(AboutText().replace("\r\n", "\n"));
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setGeometry(175, 294, 75, 28);
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick() { accept(); }

TDirFrm::TDirFrm(QWidget* parent) : QDialog(parent) {
    setObjectName("DirFrm");
    setWindowTitle("Output dir...");
    setFixedSize(261, 316);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DriveComboBox1->setGeometry(8, 8, 245, 24);
    // The selector is filled before the list is placed, and its first entry is the home folder the
    // list starts in.
    FillDrives(DriveComboBox1);
    DirectoryListBox1 = new DirectoryList(this);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setGeometry(8, 38, 245, 232);
    DirectoryListBox1->SetDirectory(QDir::homePath());
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("AceptarBtn");
    ok->setGeometry(40, 280, 85, 28);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelBtn");
    cancel->setGeometry(136, 280, 85, 28);
    connect(ok, &QPushButton::clicked, this, &TDirFrm::AceptarBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TDirFrm::CancelBtnClick);
    // Choosing a drive moves the list to it.
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this](int i) { DirectoryListBox1->SetDirectory(DriveComboBox1->itemData(i).toString()); });
}

// This reads the list every time, so it returns whatever folder the user last moved to.
QString TDirFrm::Directory() const { return DirectoryListBox1->Directory(); }
bool TDirFrm::SetDirectory(const QString& path) { return DirectoryListBox1->SetDirectory(path); }
// accept makes exec return QDialog::Accepted, which callers test before reading Directory.
void TDirFrm::AceptarBtnClick() { accept(); }
// Escape and the window frame's close reach QDialog::reject too.
void TDirFrm::CancelBtnClick() { reject(); }

}  // namespace vemo::gui
