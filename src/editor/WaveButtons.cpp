#include "editor/WaveButtons.h"

#include <QPainter>
#include <QPolygon>
#include <array>
#include <cmath>

namespace ww::editor {

namespace {

// Each picture as a polyline inside the button, x 3..16, y 4..15 (y grows downward).
QPolygon picture(int waveform) {
    QPolygon p;
    switch (waveform) {
        case 0:  // sine: one period
            for (int x = 3; x <= 16; ++x) {
                const double a = (x - 3) * (2.0 * 3.14159265358979 / 13.0);
                p << QPoint(x, 10 - static_cast<int>(std::lround(5.0 * std::sin(a))));
            }
            break;
        case 1:  // triangle: one pointed peak, straight sides (a period drawn like the sine's
                 // reads as a sine at ratio 1)
            p << QPoint(3, 15) << QPoint(9, 4) << QPoint(10, 4) << QPoint(16, 15);
            break;
        case 2:  // sawtooth: two ramps, each ending in a drop
            p << QPoint(3, 15) << QPoint(9, 5) << QPoint(9, 15) << QPoint(15, 5) << QPoint(15, 15);
            break;
        case 3:  // off: a flat line across the middle
            p << QPoint(3, 10) << QPoint(16, 10);
            break;
        case 4:  // pulse: a single rising step
            p << QPoint(3, 15) << QPoint(9, 15) << QPoint(9, 5) << QPoint(16, 5);
            break;
        default: {  // noise: a fixed jagged line
            static constexpr std::array<int, 14> kLevels{10, 6, 13, 8, 15, 5, 11, 7, 14, 9, 4, 12, 6, 10};
            for (int k = 0; k < 14; ++k) p << QPoint(3 + k, kLevels[static_cast<std::size_t>(k)]);
            break;
        }
    }
    return p;
}

const QPolygon& cachedPicture(int waveform) {
    static const std::array<QPolygon, 6> kPictures{picture(0), picture(1), picture(2),
                                                   picture(3), picture(4), picture(5)};
    return kPictures[static_cast<std::size_t>(waveform < 0 || waveform > 5 ? 5 : waveform)];
}

}  // namespace

void drawWaveButton(QPainter& painter, int left, int top, int waveform, bool on) {
    static const QColor kOffFace(128, 0, 0), kOffLight(176, 64, 64), kOffShade(64, 0, 0);
    static const QColor kOnFace(255, 0, 0), kBevel(255, 255, 0), kOnShade(160, 96, 0);
    painter.save();
    painter.fillRect(QRect(left, top, 20, 20), on ? kOnFace : kOffFace);
    // The bevel: light along the top and left, shade along the bottom and right.
    painter.setPen(on ? kBevel : kOffLight);
    painter.drawLine(left, top, left + 19, top);
    painter.drawLine(left, top, left, top + 19);
    if (on) {
        painter.drawLine(left + 1, top + 1, left + 18, top + 1);
        painter.drawLine(left + 1, top + 1, left + 1, top + 18);
    }
    painter.setPen(on ? kOnShade : kOffShade);
    painter.drawLine(left + 1, top + 19, left + 19, top + 19);
    painter.drawLine(left + 19, top + 1, left + 19, top + 19);
    painter.setPen(QPen(Qt::black, 1));
    painter.translate(left, top);
    painter.drawPolyline(cachedPicture(waveform));
    painter.restore();
}

}  // namespace ww::editor
