// Quick add's search field: Tab in the patch editor opens it at the pointer. Typing
// narrows the module types (editor/QuickAdd.h), Up and Down move through them, Enter or a
// click creates the one chosen, Escape or the focus going elsewhere closes the field
// without a change. UI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;

namespace ww {
struct DrawingKit;
}

namespace ww::editor {

class QuickAddField final : public QWidget {
public:
    // Opens a field with its top-left corner at `at` (parent coordinates), kept inside the
    // parent, listing `recent` first. `choose` gets the type chosen after the field has
    // closed; closing gives the focus to `focusAfter` and deletes the field.
    static QuickAddField* open(QWidget* parent, QPoint at, const DrawingKit& kit, std::vector<int> recent,
                               std::function<void(int)> choose, QWidget* focusAfter);

    QLineEdit* entry() const { return entry_; }
    const std::vector<int>& matches() const { return matches_; }
    // The index of the highlighted match; -1 when nothing matches.
    int current() const { return matches_.empty() ? -1 : current_; }

    // Closes the field without a change.
    void dismiss();

    // Rows shown at once; more matches scroll.
    static constexpr int kVisibleRows = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QuickAddField(QWidget* parent, const DrawingKit& kit, std::vector<int> recent,
                  std::function<void(int)> choose, QWidget* focusAfter);
    void refilter();
    void moveCurrent(int by);
    void chooseCurrent();
    int rowHeight() const;
    int shownRows() const;  // the list's height in rows: the matches, 1 to kVisibleRows
    int heightFor(int rows) const;
    QRect listRect() const;

    const DrawingKit& kit_;
    std::vector<int> recent_;
    std::function<void(int)> choose_;
    QWidget* focusAfter_;
    QLineEdit* entry_;
    std::vector<int> matches_;
    int recentShown_ = 0;  // how many of the matches are recent ones
    int current_ = 0;
    int first_ = 0;  // the match in the top row
    int keyColumn_ = 0;
    bool closing_ = false;
};

}  // namespace ww::editor
