/*
 * A floating search widget: a QLineEdit above a list of matching module types that paintEvent
 * draws by hand. Every text change runs refilter, which asks quickAddResults for the matches,
 * resets the highlight and the scroll position, and resizes the widget to show up to kVisibleRows
 * rows. The entry keeps the keyboard focus, and an event filter on it handles the navigation keys
 * and closes the field when the focus leaves. Choosing or dismissing hides the widget, hands the
 * focus to focusAfter_ and deletes the widget later, so choose_ runs after the field has closed.
 */
#include "editor/QuickAddField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "editor/QuickAdd.h"
#include "gui/Bevel.h"
#include "gui/DrawingKit.h"
#include "patch/ModuleType.h"

namespace ww::editor {

namespace {

// Used both as the margin inside the bevel and as the list's left inset.
constexpr int kEdge = 4;      // the bevel and the room inside it
constexpr int kTextLeft = 5;  // a row's text from the list's left edge
// Also sets the minimum width of the text column, so the message fits whatever the menu texts are.
constexpr const char* kNoMatch = "No module type matches";

// Colours of the knobs: the highlighted row reads as part of the same patch.
const QColor kHighlight{32, 96, 16};
const QColor kHighlightText{224, 224, 224};

const ModuleType& typeOf(int type) { return moduleTypes[static_cast<std::size_t>(type)]; }

// The key column uses the label font in bold; a new font is built on every call.
QFont keyFont(const DrawingKit& kit) {
    QFont font = kit.labelFont;
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

QuickAddField::QuickAddField(QWidget* parent, const DrawingKit& kit, std::vector<int> recent,
                             std::function<void(int)> choose, QWidget* focusAfter)
    : QWidget(parent),
      kit_(kit),
      recent_(std::move(recent)),
      choose_(std::move(choose)),
      focusAfter_(focusAfter),
      entry_(new QLineEdit(this)) {
    setFocusPolicy(Qt::NoFocus);  // a click on the list leaves the focus in the entry
    entry_->setFont(kit_.labelFont);
    entry_->setMaxLength(40);
    entry_->setPlaceholderText(QStringLiteral("Add module: type a name"));
    // The filter sees the entry's key and focus events before the entry does; see eventFilter.
    entry_->installEventFilter(this);
    connect(entry_, &QLineEdit::textChanged, this, [this] { refilter(); });

    const QFontMetrics keys(keyFont(kit_));
    const QFontMetrics texts(kit_.labelFont);
    // textWidth starts at the width of the no-match message, so the field is never too narrow for
    // it.
    int keyWidth = 0, textWidth = texts.horizontalAdvance(QString::fromLatin1(kNoMatch));
    for (const int type : quickAddTypes()) {
        keyWidth = std::max(keyWidth, keys.horizontalAdvance(QString::fromLatin1(typeOf(type).key)));
        textWidth = std::max(textWidth, texts.horizontalAdvance(QString::fromLatin1(typeOf(type).menuText)));
    }
    // The menu text's x offset within the list: the widest key plus a 16-pixel gap. For example,
    // keyWidth 30 gives keyColumn_ 51.
    keyColumn_ = kTextLeft + keyWidth + 16;
    // The width adds both bevel edges, the key column, the widest text, the right margin and 4
    // more pixels.
    const int width = 2 * kEdge + keyColumn_ + textWidth + kTextLeft + 4;
    const int entryHeight = entry_->sizeHint().height();
    // The entry's geometry must be set before heightFor, which reads entry_->height().
    entry_->setGeometry(kEdge, kEdge, width - 2 * kEdge, entryHeight);
    // Placed at its tallest, so that the list, which grows and shrinks with the matches,
    // stays inside the editor.
    resize(width, heightFor(kVisibleRows));
    // The empty text lists every offered type, recent ones first, and shrinks the field to
    // shownRows.
    refilter();
}

QuickAddField* QuickAddField::open(QWidget* parent, QPoint at, const DrawingKit& kit, std::vector<int> recent,
                                   std::function<void(int)> choose, QWidget* focusAfter) {
    auto* field = new QuickAddField(parent, kit, std::move(recent), std::move(choose), focusAfter);
    // std::max keeps the upper bound of std::clamp from falling below 0. When the parent is
    // smaller than the field, the field is pinned at 0 on that axis.
    const int x = std::clamp(at.x(), 0, std::max(0, parent->width() - field->width()));
    const int y = std::clamp(at.y(), 0, std::max(0, parent->height() - field->height()));
    field->move(x, y);
    field->show();
    field->raise();
    field->entry_->setFocus(Qt::PopupFocusReason);
    return field;
}

int QuickAddField::rowHeight() const { return QFontMetrics(kit_.labelFont).height() + 4; }

int QuickAddField::shownRows() const {
    // At least one row even without matches, so the no-match message has room.
    return std::clamp(static_cast<int>(matches_.size()), 1, kVisibleRows);
}

int QuickAddField::heightFor(int rows) const {
    // Top edge, entry, a 2-pixel gap, the rows and the bottom edge. For example, entry 24,
    // rowHeight 18 and 8 rows give 4+24+2+144+4 = 178.
    return kEdge + entry_->height() + 2 + rows * rowHeight() + kEdge;
}

QRect QuickAddField::listRect() const {
    // QRect::bottom() is top+height-1, so adding 3 leaves the same 2-pixel gap that heightFor
    // counts.
    const int top = entry_->geometry().bottom() + 3;
    return {kEdge, top, width() - 2 * kEdge, shownRows() * rowHeight()};
}

void QuickAddField::refilter() {
    matches_ = quickAddResults(entry_->text().toStdString(), recent_);
    recentShown_ = 0;
    // Counts the leading matches that are recent. quickAddResults puts them first, so the first
    // match that is not recent ends the count, and paintEvent draws the separator from it.
    for (const int type : matches_) {
        if (std::find(recent_.begin(), recent_.end(), type) == recent_.end()) break;
        ++recentShown_;
    }
    // After each change the highlight returns to the first match and the list scrolls to its top.
    current_ = 0;
    first_ = 0;
    resize(width(), heightFor(shownRows()));
    update();
}

void QuickAddField::moveCurrent(int by) {
    if (matches_.empty()) return;
    // Clamped, so PageDown past the end stops at the last match and does not wrap.
    current_ = std::clamp(current_ + by, 0, static_cast<int>(matches_.size()) - 1);
    // Scrolls just enough to keep current_ among the kVisibleRows rows from first_. For example,
    // with first_ 0, moving current_ to 9 gives first_ 2, which shows matches 2 to 9.
    if (current_ < first_) first_ = current_;
    if (current_ >= first_ + kVisibleRows) first_ = current_ - kVisibleRows + 1;
    update();
}

void QuickAddField::chooseCurrent() {
    // With no matches, Enter does nothing and the field stays open.
    if (matches_.empty()) return;
    // Closed first: the creation repaints the editor and may change the focus.
    const int type = matches_[static_cast<std::size_t>(current_)];
    // The type and the callback are read before dismiss closes the field, so the call uses only
    // these locals.
    const auto choose = choose_;
    dismiss();
    if (choose) choose(type);
}

bool QuickAddField::eventFilter(QObject* watched, QEvent* event) {
    // Only the entry's events are handled; all others pass on unchanged.
    if (watched != entry_) return false;
    if (event->type() == QEvent::FocusOut) {
        // A popup of the entry's own (its context menu) is no leaving.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) dismiss();
        // Returns false, so the entry still gets its own focus-out.
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys handled here return true, so the entry never sees them; Tab and Backtab move the
    // highlight instead of the focus.
    switch (key->key()) {
        case Qt::Key_Escape: dismiss(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: chooseCurrent(); return true;
        case Qt::Key_Up:
        case Qt::Key_Backtab: moveCurrent(-1); return true;
        case Qt::Key_Down:
        case Qt::Key_Tab: moveCurrent(1); return true;
        case Qt::Key_PageUp: moveCurrent(-kVisibleRows); return true;
        case Qt::Key_PageDown: moveCurrent(kVisibleRows); return true;
        // All other keys reach the entry and edit the query.
        default: return false;
    }
}

void QuickAddField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBevelBox(painter, rect(), true, kButtonFace);
    const QRect list = listRect();
    painter.fillRect(list, Qt::white);
    painter.setPen(Qt::black);
    // The frame starts one pixel above and to the left of the list.
    painter.drawRect(list.adjusted(-1, -1, 0, 0));
    // The clip keeps the rows, the separator and the scroll mark inside the list.
    painter.setClipRect(list);
    const int h = rowHeight();
    if (matches_.empty()) {
        painter.setFont(kit_.labelFont);
        painter.setPen(kStockGrey);
        painter.drawText(QRect(list.left() + kTextLeft, list.top(), list.width(), h), Qt::AlignVCenter,
                         QString::fromLatin1(kNoMatch));
        return;
    }
    // An exclusive end; min stops it at the last match.
    const int last = std::min(static_cast<int>(matches_.size()), first_ + shownRows());
    for (int i = first_; i < last; ++i) {
        const QRect row(list.left(), list.top() + (i - first_) * h, list.width(), h);
        const ModuleType& t = typeOf(matches_[static_cast<std::size_t>(i)]);
        // The highlight band is drawn only when the current row is scrolled into view.
        if (i == current_) painter.fillRect(row, kHighlight);
        painter.setPen(i == current_ ? kHighlightText : QColor(Qt::black));
        painter.setFont(keyFont(kit_));
        painter.drawText(row.adjusted(kTextLeft, 0, 0, 0), Qt::AlignVCenter, QString::fromLatin1(t.key));
        painter.setFont(kit_.labelFont);
        painter.drawText(row.adjusted(keyColumn_, 0, 0, 0), Qt::AlignVCenter,
                         QString::fromLatin1(t.menuText));
        // The recent ones stand apart from the rest.
        if (i + 1 == recentShown_ && i + 1 < static_cast<int>(matches_.size())) {
            // A one-pixel grey line along the bottom of the last recent row; there is none when
            // every match is recent or none is.
            painter.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), kStockGrey);
        }
    }
    // Where the rows shown lie among all the matches.
    if (matches_.size() > static_cast<std::size_t>(kVisibleRows)) {
        const int n = static_cast<int>(matches_.size());
        // The mark's top and height are the shown rows' share of all matches. For example, with 20
        // matches, first_ 6 and a list 144 pixels high, the top is 144*6/20 = 43 pixels down and
        // the height 144*8/20 = 57. The minimum of 6 keeps the mark visible when there are many
        // matches.
        const int top = list.top() + list.height() * first_ / n;
        const int height = std::max(6, list.height() * kVisibleRows / n);
        painter.fillRect(QRect(list.right() - 3, top, 3, height), kStockGrey);
    }
}

void QuickAddField::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const QRect list = listRect();
    // Only left clicks inside the list choose a type; clicks elsewhere on the field do nothing.
    if (event->button() != Qt::LeftButton || !list.contains(p)) return;
    // The row comes from the y offset divided by the row height, plus the scroll position.
    const int row = first_ + (p.y() - list.top()) / rowHeight();
    // A click below the last match, or on the no-match row, is ignored.
    if (row >= static_cast<int>(matches_.size())) return;
    current_ = row;
    chooseCurrent();
}

void QuickAddField::wheelEvent(QWheelEvent* event) {
    // Taken here, so it turns no knob under the field.
    event->accept();
    const int n = static_cast<int>(matches_.size());
    // angleDelta counts 120 per notch, and integer division truncates, so deltas smaller than a
    // notch scroll nothing.
    const int notches = event->angleDelta().y() / 120;
    // A positive delta scrolls up. first_ stays between 0 and the start of the last full page;
    // current_ does not change, so the highlight can scroll out of view.
    first_ = std::clamp(first_ - notches, 0, std::max(0, n - kVisibleRows));
    update();
}

void QuickAddField::dismiss() {
    // Guards against reentry: hide() takes the focus from the entry, and the FocusOut that follows
    // reaches eventFilter, which calls dismiss again.
    if (closing_) return;
    closing_ = true;
    hide();  // the focus leaves now; the object goes at the next turn of the event loop
    // If focusAfter_ is null, no widget is given the focus here.
    if (focusAfter_) focusAfter_->setFocus(Qt::OtherFocusReason);
    // Deletion waits for the event loop, so dismiss can be called from the field's own event
    // handlers.
    deleteLater();
}

}  // namespace ww::editor
