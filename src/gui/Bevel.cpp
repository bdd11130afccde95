#include "gui/Bevel.h"

#include <QPainter>

namespace ww {

void drawButtonEdge(QPainter& painter, const QRect& rect, Bevel bevel, const QColor& face) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect, face);
    const QColor light(255, 255, 255), midLight(223, 223, 223), shadow(128, 128, 128), dark(0, 0, 0);
    const bool raised = bevel == Bevel::Raised;
    const QColor outerTopLeft = raised ? midLight : shadow;
    const QColor outerBottomRight = raised ? dark : light;
    const QColor innerTopLeft = raised ? light : dark;
    const QColor innerBottomRight = raised ? shadow : midLight;
    const auto edge = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
        painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        painter.setPen(bottomRight);
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.bottom(), r.right(), r.top());
    };
    edge(rect, outerTopLeft, outerBottomRight);
    edge(rect.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight);
    painter.restore();
}

}  // namespace ww
