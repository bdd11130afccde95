#include "app/Placement.h"

#include <algorithm>

namespace ww {
namespace {

// The area two rectangles share, in 64 bits: a file's rectangle may reach past 2^31.
long long overlap(long long x, long long y, long long w, long long h, const QRect& s) {
    const long long left = std::max<long long>(x, s.left());
    const long long top = std::max<long long>(y, s.top());
    const long long right = std::min<long long>(x + w, s.left() + static_cast<long long>(s.width()));
    const long long bottom = std::min<long long>(y + h, s.top() + static_cast<long long>(s.height()));
    return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
}

}  // namespace

QRect fitOnScreens(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   const QSize& minimum, const std::vector<QRect>& screens) {
    if (screens.empty()) return {x, y, std::max(width, minimum.width()), std::max(height, minimum.height())};
    const QRect* screen = &screens.front();
    long long best = 0;
    for (const QRect& s : screens) {
        const long long area = overlap(x, y, std::max(width, 1), std::max(height, 1), s);
        if (area > best) {
            best = area;
            screen = &s;
        }
    }
    const int w = std::clamp(width, std::min(minimum.width(), screen->width()), screen->width());
    const int h = std::clamp(height, std::min(minimum.height(), screen->height()), screen->height());
    const int left = std::clamp(x, screen->left(), screen->left() + screen->width() - w);
    const int top = std::clamp(y, screen->top(), screen->top() + screen->height() - h);
    return {left, top, w, h};
}

}  // namespace ww
