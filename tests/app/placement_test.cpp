// Tool windows placed by a patch text land on a screen at a usable size.
#include <gtest/gtest.h>

#include <climits>

#include "app/Placement.h"

namespace ww {
namespace {

TEST(Placement, WindowsComeBackOntoAScreenAtAUsableSize) {
    // Two screens side by side: the first spans x 0 to 1920, the second x 1920 to 3200, and both
    // start at y 0.
    const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const QSize minimum(120, 60);
    struct Case {
        const char* what;
        // Coordinates are 64-bit so that a case can pass values beyond the 32-bit range, such as
        // INT_MAX + 100, without overflowing the table itself.
        std::int64_t x, y, w, h;
        QRect expected;
    };
    // A window at 3000..3300 overhangs the second screen's right edge at 3200, so it moves to 3200
    // - 300 = 2900. A window on no screen is pulled into the first screen with each edge clamped,
    // so y INT_MAX becomes 1080 - 200 = 880.
    const Case cases[] = {
        {"on the first screen, unchanged", 100, 200, 300, 250, QRect(100, 200, 300, 250)},
        {"mostly on the second screen stays there", 3000, 100, 300, 200, QRect(2900, 100, 300, 200)},
        {"off every screen goes to the first", -5000, -5000, 300, 200, QRect(0, 0, 300, 200)},
        {"absurd size shrinks to the screen", 0, 0, INT_MAX, INT_MAX, QRect(0, 0, 1920, 1080)},
        {"negative size grows to the minimum", 10, 10, -40, -2, QRect(10, 10, 120, 60)},
        {"32-bit corners", INT_MIN, INT_MAX, 300, 200, QRect(0, 880, 300, 200)},
        {"a 32-bit corner less a frame's border", std::int64_t{INT_MIN} - 4, std::int64_t{INT_MIN} - 24,
         std::int64_t{INT_MAX} + 8, 200, QRect(0, 0, 1920, 200)},
        {"past 32 bits right of every screen: the first screen's right edge", std::int64_t{INT_MAX} + 100, 0,
         300, 200, QRect(1620, 0, 300, 200)},
    };
    for (const Case& c : cases) {
        // Names the failing case in the test output.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitOnScreens(c.x, c.y, c.w, c.h, minimum, screens), c.expected);
    }
}

}  // namespace
}  // namespace ww
