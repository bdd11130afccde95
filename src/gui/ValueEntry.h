// Typing a control's value: a double click on a knob or fader in the patch editor or the
// mixer console opens a small entry over it; a learned knob's range is typed in one too.
// UI thread only.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ww {

// A typed value: a whole number with an optional sign, spaces around it allowed, clamped
// to lower..upper (also when it has more digits than any integer holds). Nothing for text
// that is no number.
std::optional<std::int32_t> parseControlValue(std::string_view text, std::int32_t lower, std::int32_t upper);

// A typed range: two such numbers, low then high, apart by blanks or a comma ("0 21000",
// "0,21000"), each clamped. High may be below low. Nothing for anything else.
struct TypedRange {
    std::int32_t low;
    std::int32_t high;
    bool operator==(const TypedRange&) const = default;
};
std::optional<TypedRange> parseControlRange(std::string_view text, std::int32_t lower, std::int32_t upper);

// The entry: shows the value selected. Enter sets the clamped value through `set` and
// closes; Escape, or the focus going elsewhere, closes without a change; text that is no
// number leaves it open. Closing gives the focus to `focusAfter` and deletes the entry.
class ValueEntry final : public QLineEdit {
public:
    struct Range {
        std::int32_t lower;
        std::int32_t upper;
    };
    // Opens an entry at `at` (parent coordinates), kept inside the parent.
    static ValueEntry* open(QWidget* parent, QPoint at, std::int32_t value, Range range,
                            std::function<void(std::int32_t)> set, QWidget* focusAfter);
    // The same for any text: on Enter, text that `valid` accepts closes the entry and
    // goes to `take`; other text leaves it open. `sample` sizes the entry.
    using TextCheck = std::function<bool(const std::string&)>;
    using TextTaker = std::function<void(const std::string&)>;
    static ValueEntry* openText(QWidget* parent, QPoint at, const QString& text, const QString& sample,
                                TextCheck valid, TextTaker take, QWidget* focusAfter);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ValueEntry(QWidget* parent, TextCheck valid, TextTaker take, QWidget* focusAfter);
    void finish();

    TextCheck valid_;
    TextTaker take_;
    QWidget* focusAfter_;
    bool closing_ = false;
};

}  // namespace ww
