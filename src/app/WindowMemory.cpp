/*
 * Passes the kept main-window rectangle to fitOnScreens with a 200 x 150 minimum size.
 */
#include "app/WindowMemory.h"

#include "app/Placement.h"

namespace ww {

QRect fitMainWindowRect(const QRect& kept, const std::vector<QRect>& screens) {
    return fitOnScreens(kept.x(), kept.y(), kept.width(), kept.height(), QSize(200, 150), screens);
}

}  // namespace ww
