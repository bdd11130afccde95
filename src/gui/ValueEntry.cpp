#include "gui/ValueEntry.h"

#include <QKeyEvent>
#include <algorithm>
#include <cctype>

namespace ww {

std::optional<std::int32_t> parseControlValue(std::string_view text, std::int32_t lower, std::int32_t upper) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Digits beyond what any control holds only push further past the range: saturate.
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), std::int64_t{1} << 40);
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(negative ? -magnitude : magnitude, lower, upper));
}

ValueEntry::ValueEntry(QWidget* parent, Range range, std::function<void(std::int32_t)> set, QWidget* focusAfter)
    : QLineEdit(parent), range_(range), set_(std::move(set)), focusAfter_(focusAfter) {
    setMaxLength(12);
}

ValueEntry* ValueEntry::open(QWidget* parent, QPoint at, std::int32_t value, Range range,
                             std::function<void(std::int32_t)> set, QWidget* focusAfter) {
    auto* entry = new ValueEntry(parent, range, std::move(set), focusAfter);
    entry->setText(QString::number(value));
    entry->selectAll();
    const QSize size(entry->fontMetrics().horizontalAdvance("-000000") + 12, entry->sizeHint().height());
    const int x = std::clamp(at.x(), 0, std::max(0, parent->width() - size.width()));
    const int y = std::clamp(at.y(), 0, std::max(0, parent->height() - size.height()));
    entry->setGeometry(QRect(QPoint(x, y), size));
    entry->show();
    entry->setFocus(Qt::MouseFocusReason);
    return entry;
}

void ValueEntry::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape: finish(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (const auto value = parseControlValue(text().toStdString(), range_.lower, range_.upper)) {
                // Closed first: the setter may repaint or open a message.
                const auto set = set_;
                finish();
                set(*value);
            }
            return;
        default: QLineEdit::keyPressEvent(event);
    }
}

void ValueEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    finish();
}

void ValueEntry::finish() {
    if (closing_) return;
    closing_ = true;
    hide();  // the focus leaves now; the object goes at the next turn of the event loop
    if (focusAfter_) focusAfter_->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

}  // namespace ww
