// Where a tool window goes when a patch text places it: the text's position (and, for the
// mixer console, size), moved and shrunk as little as needed to lie on a screen.
#pragma once

#include <QRect>
#include <cstdint>
#include <vector>

namespace ww {

// (x, y, width, height) is the window's frame as the text gives it (for windows whose size
// the text does not set, with the window's own size), with the frame's border added: a
// 32-bit value from the text and the border together need 64 bits. The result lies
// on the screen that holds most of it (the first screen when none does), no larger than
// that screen and no smaller than `minimum`.
QRect fitOnScreens(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                   const QSize& minimum, const std::vector<QRect>& screens);

}  // namespace ww
