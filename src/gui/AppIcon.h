// The program's icon, drawn by our own code at any size: a module panel with a knob and a
// patch cable.
#pragma once

#include <QIcon>
#include <QImage>

namespace ww {

QImage appIconImage(int size);
QIcon appIcon();  // 16 to 256 pixels

}  // namespace ww
