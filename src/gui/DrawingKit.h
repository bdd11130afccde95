// The drawing objects the windows share: the three fonts, the knob pens and brushes and
// the five cable colours. The main window makes one kit at start and hands it to every
// window by reference. UI thread only.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <array>

#include "gui/TextCache.h"

namespace ww {

inline constexpr int kNumCableColors = 5;

// Colour numbers outside 0..4 (possible from a patch file) draw as colour 0.
constexpr int cableColorOrZero(int n) { return n >= 0 && n < kNumCableColors ? n : 0; }

struct CableColor {
    QColor dark;    // the 3-pixel cable pen, the colour button's pen
    QColor bright;  // the 1-pixel centre line, the connector fill, the button's face
};

struct DrawingKit {
    DrawingKit();

    QFont labelFont;  // Arial, 14-pixel cell: knob labels, values and unit texts
    QFont smallFont;  // Arial, 12-pixel cell, 6 wide: connector labels
    QFont monoFont;   // Courier New, 16-pixel cell, 12 wide: titles, numbers

    QPen knobOutlinePen;    // 1 pixel, (0, 128, 0)
    QBrush knobBodyBrush;   // (32, 96, 16)
    QPen knobPointerPen;    // 3 pixels, (224, 224, 224)
    QPen sendOutlinePen;    // mixer console send knobs: 1 pixel, (0, 0, 160)
    QBrush sendBodyBrush;   // (48, 32, 128)

    std::array<CableColor, kNumCableColors> cableColors;

    // Laid-out texts of the three fonts, shared by every window that draws with the kit.
    mutable TextCache labelTexts{labelFont};
    mutable TextCache smallTexts{smallFont};
    mutable TextCache monoTexts{monoFont};
    const CableColor& cableColor(int n) const { return cableColors[static_cast<std::size_t>(cableColorOrZero(n))]; }
};

// The window system's stock colours the windows are painted with.
inline const QColor kStockLightGrey{192, 192, 192};
inline const QColor kStockGrey{128, 128, 128};

}  // namespace ww
