// The bevelled boxes of the toolbar and the tool windows: a raised box (light top-left edges, dark
// bottom-right ones) and its pressed counterpart, in the window system's classic grey
// shades. Drawn with filled 1-pixel strips, so the edges stay crisp at any device pixel
// ratio. UI thread only.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace ww {

inline const QColor kBevelHighlight{255, 255, 255};
inline const QColor kBevelLight{223, 223, 223};
inline const QColor kBevelShadow{128, 128, 128};
inline const QColor kBevelDarkShadow{64, 64, 64};
inline const QColor kButtonFace{192, 192, 192};
inline const QColor kPressedFace{160, 160, 160};

// A two-pixel edge around `box` (its right and bottom columns included), raised or
// sunken, with the face filled when `face` is valid.
void drawBevelBox(QPainter& painter, const QRect& box, bool raised, const QColor& face);

}  // namespace ww
