// The main window's kept place, fitted onto the screens there are now. Pure.
#pragma once

#include <QRect>
#include <vector>

namespace ww {

// The kept rectangle moved and shrunk as little as needed onto one of the screens, no
// smaller than 200 x 150.
QRect fitMainWindowRect(const QRect& kept, const std::vector<QRect>& screens);

}  // namespace ww
