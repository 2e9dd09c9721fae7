/*
 * Implements the shared widgets, each drawing or filling itself from a little state of its own.
 * PanelStatusBar keeps one text per fixed-width panel and paints the frames and texts itself on
 * every update. DirectoryList rebuilds its entries from the canonical path of its folder: the
 * chain up to the root, then the subfolders, each entry carrying its full path as item data.
 * FileList refills from a folder and a name mask and reports every selection change through the
 * single SelectionChanged signal. OwnerDrawCombo hands the painting of its entries (through a
 * private delegate) and of its closed face to a function set by its owner.
 */
#include "widgets.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace vemo::gui {

// ---- PanelStatusBar ----

PanelStatusBar::PanelStatusBar(std::vector<int> widths, QWidget* parent)
    : QStatusBar(parent), widths_(std::move(widths)) {
    // One empty text per panel keeps texts_ as long as widths_; paintEvent indexes texts_ by the
    // panel numbers of widths_, so the two sizes must stay equal.
    for (size_t i = 0; i < widths_.size(); ++i) texts_ << QString();
    setSizeGripEnabled(false);
    // The panel widths are fixed; a slightly smaller font lets the summary fit.
    QFont f = font();
    // Scales the inherited point size, so a 10 pt font becomes 8.5 pt.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);
    // The panels are drawn one pixel in from the top and bottom, so this height leaves the text
    // its full line height with some room around it.
    setMinimumHeight(fontMetrics().height() + 6);
}

// A panel number outside 0..PanelCount()-1 is ignored without a message. The texts live only in
// texts_ and are painted in paintEvent, so update() is what makes a new text appear.
void PanelStatusBar::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= texts_.size()) return;
    texts_[panel] = text;
    update();
}

// An out-of-range panel gives an empty string, the same as a panel never set.
QString PanelStatusBar::PanelText(int panel) const {
    return panel >= 0 && panel < texts_.size() ? texts_[panel] : QString();
}

// A minimum width of 0 lets the window narrow below the panels' total width; paintEvent then
// simply draws past the right edge, where the panels are cut off.
QSize PanelStatusBar::minimumSizeHint() const { return {0, fontMetrics().height() + 6}; }

// Panels are laid out left to right at the running sum of the widths: with widths 77, 90, 60, 250,
// 25, panel 2 starts at x = 167 and panel 4 at x = 477. Each frame is its width less 2 pixels,
// which leaves a gap between neighbours, and it is drawn one pixel inside the rectangle's right
// and bottom edges. The text is inset 3 pixels on the left and 2 on the right, centred vertically
// and clipped to its panel.
void PanelStatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int x = 0;
    for (int i = 0; i < PanelCount(); ++i) {
        QRect r(x, 1, widths_[i] - 2, height() - 2);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, texts_[i]);
        x += widths_[i];
    }
}

// ---- DirectoryList ----

DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
    // An activated entry is entered by the full path in its UserRole data, not by its indented
    // text. A path that can no longer be entered is ignored, since SetDirectory then returns false
    // and changes nothing.
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetDirectory(item->data(Qt::UserRole).toString()); });
}

// Refuses an empty path, anything that is not a folder and a folder without search (execute)
// permission, and only then touches dir_. The path is reduced to its canonical form, so a path
// through links or ".." compares equal to the folder it names. The list is rebuilt even for the
// same folder, which picks up new subfolders, but DirectoryChanged is emitted only when the folder
// really differs.
bool DirectoryList::SetDirectory(const QString& path) {
    QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !info.isExecutable()) return false;
    QString clean = QDir(info.absoluteFilePath()).canonicalPath();
    // canonicalPath gives an empty string when the folder disappeared after the checks above; in
    // that case nothing changes either.
    if (clean.isEmpty()) return false;
    bool changed = clean != dir_;
    dir_ = clean;
    Fill();
    if (changed) emit DirectoryChanged(dir_);
    return true;
}

// Walks up with cdUp until the root and prepends each step, so the root comes first. For
// /home/me/tapes the entries are "/", "home", "me" and "tapes" at depths 0 to 3, indented by 0, 2,
// 4 and 6 spaces. When the loop ends, depth equals the length of the chain, so the subfolders are
// indented one step deeper (8 spaces) than the current folder.
void DirectoryList::Fill() {
    clear();
    QStringList chain;
    QDir d(dir_);
    chain.prepend(d.absolutePath());
    while (d.cdUp()) chain.prepend(d.absolutePath());
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    int depth = 0;
    for (const QString& p : chain) {
        QString name = QDir(p).dirName();
        // The root has no folder name of its own, so its full path is shown instead.
        if (name.isEmpty() || QDir(p).isRoot()) name = p;
        auto* item = new QListWidgetItem(open, QString(depth * 2, ' ') + name, this);
        item->setData(Qt::UserRole, p);
        // Marks the current folder, the last entry of the chain, as the current item.
        if (p == dir_) setCurrentItem(item);
        ++depth;
    }
    // Only subfolders, without "." and "..", sorted by name without regard to letter case.
    const QStringList subs =
        QDir(dir_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, ' ') + s, this);
        // The full path is stored for the itemActivated handler, because the shown text carries
        // indentation.
        item->setData(Qt::UserRole, QDir(dir_).filePath(s));
    }
}

// ---- FileList ----

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    // Every change of the current row becomes SelectionChanged; Fill blocks this while it refills
    // and emits the signal once itself.
    connect(this, &QListWidget::currentRowChanged, this, [this](int) { emit SelectionChanged(); });
}

// Refills even when the path is the one already shown, so new or removed files appear. The path is
// not checked here; an empty one gives an empty list in Fill.
void FileList::SetDirectory(const QString& path) {
    dir_ = path;
    Fill();
}

// An unchanged mask skips the refill, so setting the same mask again keeps the current selection.
void FileList::SetMask(const QString& mask) {
    if (mask == mask_) return;
    mask_ = mask;
    Fill();
}

// The current item counts only while it is also selected, so a list with a current but deselected
// row reports no file. The path is the folder joined with the item's text, which works because
// Fill adds bare file names.
QString FileList::FilePath() const {
    const QListWidgetItem* item = currentItem();
    if (!item || !item->isSelected()) return {};
    return QDir(dir_).filePath(item->text());
}

// Matches the whole shown name exactly, letter case included, and takes the first match. Changing
// the current item leads to SelectionChanged through the currentRowChanged connection.
bool FileList::SelectFile(const QString& name) {
    const auto found = findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    setCurrentItem(found.first());
    return true;
}

// The blocker silences currentRowChanged from clear() and setCurrentRow(-1), and its scope ends
// before the emit. Listeners therefore get exactly one SelectionChanged, after the list is
// complete, even when the row was already -1 and Qt would have sent nothing.
void FileList::Fill() {
    {
        QSignalBlocker block(this);
        clear();
        if (!dir_.isEmpty()) {
            QDir d(dir_);
            // The mask is split at ';' with empty parts dropped: "*.tap;*.tzx" gives the two
            // filters "*.tap" and "*.tzx". Without the CaseSensitive filter flag these match
            // without regard to case, so "b.TZX" is listed.
            d.setNameFilters(mask_.split(';', Qt::SkipEmptyParts));
            // Readable files only; folders and unreadable files are left out.
            d.setFilter(QDir::Files | QDir::Readable);
            d.setSorting(QDir::Name | QDir::IgnoreCase);
            addItems(d.entryList());
        }
        // After a refill no row is current, so FilePath() is empty until something is selected
        // again.
        setCurrentRow(-1);
    }
    emit SelectionChanged();
}

// ---- OwnerDrawCombo ----

namespace {
// Routes every drop-down entry through OwnerDrawCombo::DrawItem, so the open list and the closed
// face share one drawing function.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit OwnerDrawDelegate(OwnerDrawCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        // The background and the pen are prepared before the owner's function runs, so that
        // function draws over a highlight or base background with the matching text colour. save()
        // and restore() keep whatever the function changes in the painter from reaching the view's
        // next item.
        const bool selected = opt.state & QStyle::State_Selected;
        p->save();
        p->fillRect(opt.rect, selected ? opt.palette.highlight() : opt.palette.base());
        p->setPen(selected ? opt.palette.highlightedText().color() : opt.palette.text().color());
        combo_->DrawItem(*p, opt.rect, index.row(), selected);
        p->restore();
    }
    // Keeps the style's width but forces the height the combo was given with SetItemHeight (16
    // unless set).
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(opt, index);
        s.setHeight(combo_->ItemHeight());
        return s;
    }

private:
    // The combo is also the delegate's QObject parent, so the delegate is destroyed with the combo
    // and this pointer never outlives it.
    OwnerDrawCombo* combo_;
};
}  // namespace

OwnerDrawCombo::OwnerDrawCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new OwnerDrawDelegate(this));
}

// Without a drawing function nothing is painted, and the entry shows only the background prepared
// by the caller.
void OwnerDrawCombo::DrawItem(QPainter& p, const QRect& r, int index, bool selected) const {
    if (draw_) draw_(p, r, index, selected);
}

// Lets the style draw the frame and arrow with the text and icon cleared, so the style paints none
// of the entry's own text, then draws the current entry clipped to the edit field. The face counts
// as selected while the combo has focus. With no current entry (index -1) only the empty frame is
// drawn.
void OwnerDrawCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0) {
        painter.save();
        painter.setClipRect(edit);
        const bool selected = hasFocus();
        painter.fillRect(edit, selected ? palette().highlight() : palette().base());
        painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        DrawItem(painter, edit, currentIndex(), selected);
        painter.restore();
    }
}

}  // namespace vemo::gui
