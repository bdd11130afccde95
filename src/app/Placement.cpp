/*
 * Picks the screen that overlaps the requested frame the most, then clamps the frame's size and
 * position onto that screen. The arithmetic stays in 64 bits until the final values, which lie
 * within screen or QWIDGETSIZE_MAX bounds.
 */
#include "app/Placement.h"

#include <QWidget>
#include <algorithm>

namespace ww {
namespace {

// The area two rectangles share, in 64 bits: a file's rectangle may reach past 2^31.
std::int64_t overlap(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const QRect& s) {
    const std::int64_t left = std::max<std::int64_t>(x, s.left());
    const std::int64_t top = std::max<std::int64_t>(y, s.top());
    const std::int64_t right = std::min<std::int64_t>(x + w, s.left() + std::int64_t{s.width()});
    const std::int64_t bottom = std::min<std::int64_t>(y + h, s.top() + std::int64_t{s.height()});
    // Rectangles that do not meet give an area of 0.
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

}  // namespace

QRect fitOnScreens(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                   const QSize& minimum, const std::vector<QRect>& screens) {
    // Without a screen the place is still kept within what a window can have.
    if (screens.empty()) {
        // With no screen, x and y are clamped to plus or minus QWIDGETSIZE_MAX, and each size lies
        // between the minimum and QWIDGETSIZE_MAX.
        const auto limit = [](std::int64_t v, std::int64_t low) {
            return static_cast<int>(std::clamp<std::int64_t>(v, low, QWIDGETSIZE_MAX));
        };
        return {limit(x, -QWIDGETSIZE_MAX), limit(y, -QWIDGETSIZE_MAX), limit(width, minimum.width()),
                limit(height, minimum.height())};
    }
    const QRect* screen = &screens.front();
    std::int64_t best = 0;
    for (const QRect& s : screens) {
        // A zero or negative size counts as 1, so even a degenerate frame can pick the screen its
        // corner lies on. Ties keep the earlier screen, and with no overlap anywhere the first
        // screen stays.
        const std::int64_t area = overlap(x, y, std::max<std::int64_t>(width, 1), std::max<std::int64_t>(height, 1), s);
        if (area > best) {
            best = area;
            screen = &s;
        }
    }
    const std::int64_t sw = screen->width(), sh = screen->height();
    // The minimum is lowered to the screen's size when the screen is smaller, which keeps the
    // clamp bounds in order.
    const std::int64_t w = std::clamp<std::int64_t>(width, std::min<std::int64_t>(minimum.width(), sw), sw);
    const std::int64_t h = std::clamp<std::int64_t>(height, std::min<std::int64_t>(minimum.height(), sh), sh);
    // For example, on a 1920 by 1080 screen at the origin, a frame at x 1800 with width 400 keeps
    // width 400 and is moved to left 1520.
    const std::int64_t left = std::clamp<std::int64_t>(x, screen->left(), screen->left() + sw - w);
    const std::int64_t top = std::clamp<std::int64_t>(y, screen->top(), screen->top() + sh - h);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace ww
