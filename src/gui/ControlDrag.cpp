/*
 * Turns pointer heights and wheel turns into control values, summing in 64 bits before clamping to
 * lowerLimit..32767 so no step overflows, and samples the pointer against an anchor that is either
 * put back each tick or moved along.
 */
#include "gui/ControlDrag.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

namespace ww {

std::int32_t controlDragStep(std::int32_t value, std::int64_t up, DragMode mode, std::int32_t lowerLimit) {
    std::int64_t d = 0;
    // Three pixels up give 0 here, so a fine drag moving under 4 pixels a tick leaves the value
    // unchanged.
    if (mode == DragMode::FineControl) d = up / 4;  // truncates toward zero, as it must
    if (mode == DragMode::Control) d = up * 16;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{value} + d, lowerLimit, 32767));
}

std::int32_t wheelStep(std::int32_t value, int notches, std::int32_t step, std::int32_t lowerLimit) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{value} + std::int64_t{notches} * step, lowerLimit, 32767));
}

int WheelNotches::take(int angleDelta) {
    rest_ += angleDelta;
    // With 100 kept and a delta of -250, the sum -150 gives one notch down and keeps -30.
    const int notches = rest_ / 120;  // toward zero: the rest keeps its sign
    rest_ -= notches * 120;
    return notches;
}

ScreenPointer ScreenPointer::system() {
    return {[] { return QCursor::pos(); }, [](QPoint p) { QCursor::setPos(p); }};
}

PointerSampler::PointerSampler()
    : putBack_(!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {}

std::int64_t PointerSampler::sample() {
    const QPoint q = pointer_.position();
    if (q.y() == anchor_.y()) return 0;
    const std::int64_t up = std::int64_t{anchor_.y()} - q.y();
    if (putBack_) {
        pointer_.moveTo(anchor_);
        // A pointer found elsewhere than the sample has moved on since: the put-back took.
        if (pointer_.position() == q) {
            // The pointer stayed at q, so the move was ignored: put-back is switched off for good
            // and measuring continues from q.
            putBack_ = false;
            anchor_ = q;
        }
    } else {
        anchor_ = q;
    }
    return up;
}

}  // namespace ww
