/*
 * Draws a two-pixel bevelled edge as two nested rings of 1-pixel filled strips, the outer on the
 * box and the inner one pixel in, swapping the light and dark shades between raised and sunken.
 */
#include "gui/Bevel.h"

#include <QPainter>

namespace ww {
namespace {

// One ring of the edge: top and left in `topLeft`, bottom and right in `bottomRight`.
void ring(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // The top and left strips stop one pixel short, so the top-right and bottom-left corner pixels
    // take the bottom-right colour.
    painter.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

}  // namespace

void drawBevelBox(QPainter& painter, const QRect& box, bool raised, const QColor& face) {
    // A box under 4 pixels a side has no room for both rings and is left undrawn.
    if (box.width() < 4 || box.height() < 4) return;
    if (face.isValid()) painter.fillRect(box.adjusted(2, 2, -2, -2), face);
    const QRect inner = box.adjusted(1, 1, -1, -1);
    if (raised) {
        ring(painter, box, kBevelLight, kBevelDarkShadow);
        ring(painter, inner, kBevelHighlight, kBevelShadow);
    } else {
        ring(painter, box, kBevelShadow, kBevelHighlight);
        ring(painter, inner, kBevelDarkShadow, kBevelLight);
    }
}

}  // namespace ww
