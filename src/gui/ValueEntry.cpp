/*
 * Parses typed control values and ranges, and runs the one-shot line edit that takes them. open
 * wraps openText, supplying a check and a taker that are both built on parseControlValue. openText
 * creates the entry, keeps it inside the parent, selects its text and gives it the focus. Enter
 * with accepted text closes the entry and then hands the text on; Escape or a loss of focus only
 * closes it. Every close goes through finish, which hides the entry, returns the focus and
 * schedules deletion, once.
 */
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
    // Empty text, or a sign on its own, is no number.
    if (text.empty()) return std::nullopt;
    // Digits beyond what any control holds only push further past the range: saturate.
    std::int64_t magnitude = 0;
    for (const char c : text) {
        // Any other character rejects the text, including a blank between the sign and the digits
        // or inside the number.
        if (c < '0' || c > '9') return std::nullopt;
        // The cap at 2^40 keeps magnitude * 10 + 9 within 64 bits however long the text is. The
        // cap lies far beyond any 32-bit bound, so the clamp still lands on the right end:
        // "-99999999999" with -32768..32767 gives -32768.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), std::int64_t{1} << 40);
    }
    // lower must not exceed upper, as std::clamp requires.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(negative ? -magnitude : magnitude, lower, upper));
}

std::optional<TypedRange> parseControlRange(std::string_view text, std::int32_t lower, std::int32_t upper) {
    // Only spaces and tabs count as blanks here, unlike the isspace trimming in parseControlValue.
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    const auto at = text.find_first_of(", \t");
    if (at == std::string_view::npos) return std::nullopt;
    // The separator: blanks with at most one comma among them.
    auto rest = text.find_first_not_of(" \t", at);
    // For example, with "0 , 21000", at is 1. The blank scan stops on the comma at 2, and the
    // second scan stops at 4, where high begins. A second comma is left in place and fails the
    // number parse.
    if (rest != std::string_view::npos && text[rest] == ',') rest = text.find_first_not_of(" \t", rest + 1);
    if (rest == std::string_view::npos) return std::nullopt;
    // Trailing text such as "0 5 7" makes high fail, because parseControlValue rejects blanks
    // inside a number.
    const auto low = parseControlValue(text.substr(0, at), lower, upper);
    const auto high = parseControlValue(text.substr(rest), lower, upper);
    if (!low || !high) return std::nullopt;
    return TypedRange{*low, *high};
}

ValueEntry::ValueEntry(QWidget* parent, TextCheck valid, TextTaker take, QWidget* focusAfter)
    : QLineEdit(parent), valid_(std::move(valid)), take_(std::move(take)), focusAfter_(focusAfter) {
    setMaxLength(24);
}

ValueEntry* ValueEntry::open(QWidget* parent, QPoint at, std::int32_t value, Range range,
                             std::function<void(std::int32_t)> set, QWidget* focusAfter) {
    // The check and the taker parse the same text against the same range. The taker's dereference
    // therefore rests on the check having passed before Enter calls it.
    return openText(
        parent, at, QString::number(value), "-000000",
        [range](const std::string& text) { return parseControlValue(text, range.lower, range.upper).has_value(); },
        [range, set = std::move(set)](const std::string& text) {
            set(*parseControlValue(text, range.lower, range.upper));
        },
        focusAfter);
}

ValueEntry* ValueEntry::openText(QWidget* parent, QPoint at, const QString& text, const QString& sample,
                                 TextCheck valid, TextTaker take, QWidget* focusAfter) {
    auto* entry = new ValueEntry(parent, std::move(valid), std::move(take), focusAfter);
    entry->setText(text);
    entry->selectAll();
    // The width fits the sample text plus a 12-pixel margin; "-000000" leaves room for a sign and
    // six digits.
    const QSize size(entry->fontMetrics().horizontalAdvance(sample) + 12, entry->sizeHint().height());
    // max(0, ...) keeps the clamp's bounds ordered when the entry is wider than the parent, which
    // then puts it at 0. For example, a parent 300 wide, an entry 80 wide and at.x 250 give x 220.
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
        case Qt::Key_Enter: {
            const std::string typed = text().toStdString();
            // Text that the check rejects leaves the entry open with its text unchanged.
            if (valid_(typed)) {
                // Closed first: the taker may repaint or open a message.
                const auto take = take_;
                finish();
                take(typed);
            }
            return;
        }
        default: QLineEdit::keyPressEvent(event);
    }
}

void ValueEntry::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // This is also reached through finish's own hide, which takes the focus away; closing_ makes
    // that second call return at once.
    finish();
}

void ValueEntry::finish() {
    // The flag makes each close run only once, whichever of Escape, Enter or a focus change
    // brought it.
    if (closing_) return;
    closing_ = true;
    hide();  // the focus leaves now; the object goes at the next turn of the event loop
    if (focusAfter_) focusAfter_->setFocus(Qt::OtherFocusReason);
    // deleteLater rather than delete, because finish runs inside the entry's own event handlers.
    deleteLater();
}

}  // namespace ww
