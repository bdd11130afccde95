/*
 * Paints the program icon on a 64-unit grid scaled to the requested side, into a transparent
 * premultiplied image, and collects seven such images, 16 to 256 pixels, into one icon, so each
 * size is drawn from the shapes rather than scaled from another bitmap.
 */
#include "gui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ww {

QImage appIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate below is in 64ths of the side: at size 16 the scale is 0.25, so the 54-unit
    // panel covers 13.5 pixels.
    p.scale(size / 64.0, size / 64.0);

    // The panel: the editor's light grey module body with a dark frame.
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(192, 192, 192));
    p.drawRoundedRect(QRectF(5, 5, 54, 54), 9, 9);
    // Title strip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(QRectF(6, 6, 52, 12), 8, 8);
    // The rounded strip rounds its lower corners too; this plain rectangle squares them off where
    // the strip meets the panel body.
    p.drawRect(QRectF(6, 12, 52, 6));
    // The knob: green body, light pointer.
    p.setPen(QPen(QColor(0, 128, 0), 1.5));
    p.setBrush(QColor(32, 96, 16));
    p.drawEllipse(QPointF(25, 37), 12, 12);
    p.setPen(QPen(QColor(224, 224, 224), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25, 37), QPointF(31, 28));
    // Two connectors and a sagging red cable between them.
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(255, 0, 0));
    p.drawRect(QRectF(47, 24, 7, 7));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(47, 44, 7, 7));
    QPainterPath cable(QPointF(50.5, 27.5));
    // Both control points sit at x 64, so the cable sags out to the icon's right edge between the
    // two connector centres (50.5,27.5) and (50.5,47.5).
    cable.cubicTo(QPointF(64, 40), QPointF(64, 58), QPointF(50.5, 47.5));
    p.setPen(QPen(QColor(128, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    // The thin bright line over the wide dark one leaves the cable with a dark outline.
    p.setPen(QPen(QColor(255, 0, 0), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    return image;
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}

}  // namespace ww
