// Raised and sunken button edges, as the old desktop drew them: a two-pixel bevel, light
// above and to the left of a raised face, dark below and to the right; reversed when sunk.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace ww {

enum class Bevel { Raised, Sunken };

// Fills `rect` with `face` and draws its edge inside it.
void drawButtonEdge(QPainter& painter, const QRect& rect, Bevel bevel, const QColor& face);

}  // namespace ww
