// Small widgets the windows share: the panelled status bar, the directory
// list and the file list that together make the folder browser, and a combo
// box whose entries (and closed face) are drawn by its owner.
//
//   auto* files = new FileList(parent);
//   files->SetMask("*.tap;*.tzx");
//   files->SetDirectory("/home/me/tapes");
//   QString chosen = files->FilePath();   // empty when nothing is selected
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QStringList>
#include <functional>
#include <vector>

namespace vemo::gui {

// A child control with its object name and place, as the forms lay them out.
template <typename T>
T* Make(QWidget* parent, const char* name, QRect geometry) {
    auto* w = new T(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

// A caption label without a name of its own.
inline QLabel* Caption(QWidget* parent, const QString& text, QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

// A status bar of fixed-width panels drawn side by side from the left edge
// and cut at the window's edge, so a narrow window simply shows fewer panels.
class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    PanelStatusBar(std::vector<int> widths, QWidget* parent = nullptr);
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    int PanelCount() const { return static_cast<int>(widths_.size()); }
    int PanelWidth(int panel) const { return widths_.at(panel); }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<int> widths_;
    QStringList texts_;
};

// The folders on the way from the root to the current folder, each indented
// one step deeper, then the current folder's subfolders. Activating an entry
// (double click or Enter) enters that folder.
class DirectoryList : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent = nullptr);
    // False (and nothing changes) when the folder cannot be entered.
    bool SetDirectory(const QString& path);
    QString Directory() const { return dir_; }
signals:
    void DirectoryChanged(const QString& path);

private:
    void Fill();
    QString dir_;
};

// The files of one folder that match a mask such as "*.tap;*.tzx" (without
// regard to letter case), sorted by name.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);
    void SetDirectory(const QString& path);
    void SetMask(const QString& mask);
    QString Mask() const { return mask_; }
    QString Directory() const { return dir_; }
    // Full path of the selected file, or empty.
    QString FilePath() const;
    // Selects the file of that name; false when the list does not hold it.
    bool SelectFile(const QString& name);
signals:
    // Every change of the selection, also when a new folder or mask empties it.
    void SelectionChanged();

private:
    void Fill();
    QString dir_;
    QString mask_;
};

// A drop-down list whose entries and closed face are drawn by a function of
// the owner, with the entry's index, its rectangle and whether it is the
// highlighted one.
class OwnerDrawCombo : public QComboBox {
    Q_OBJECT
public:
    using DrawFn = std::function<void(QPainter&, const QRect&, int index, bool selected)>;
    explicit OwnerDrawCombo(QWidget* parent = nullptr);
    void SetDrawItem(DrawFn fn) { draw_ = std::move(fn); }
    void SetItemHeight(int h) { itemHeight_ = h; }
    int ItemHeight() const { return itemHeight_; }
    void DrawItem(QPainter& p, const QRect& r, int index, bool selected) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DrawFn draw_;
    int itemHeight_ = 16;
};

}  // namespace vemo::gui
