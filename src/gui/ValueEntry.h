// Typing a control's value: a double click on a knob or fader in the patch editor or the
// mixer console opens a small entry over it. UI thread only.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace ww {

// A typed value: a whole number with an optional sign, spaces around it allowed, clamped
// to lower..upper (also when it has more digits than any integer holds). Nothing for text
// that is no number.
std::optional<std::int32_t> parseControlValue(std::string_view text, std::int32_t lower, std::int32_t upper);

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ValueEntry(QWidget* parent, Range range, std::function<void(std::int32_t)> set, QWidget* focusAfter);
    void finish();

    Range range_;
    std::function<void(std::int32_t)> set_;
    QWidget* focusAfter_;
    bool closing_ = false;
};

}  // namespace ww
