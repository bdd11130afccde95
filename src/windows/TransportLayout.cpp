/*
 * Works out the playback control window's level meter, click ranges and button pictures without
 * holding any state. A play state becomes four pressed flags, one per button from left to right.
 * Each flag and its button pick a TransportIcon number. drawTransportIcon splits that number back
 * into pressed or raised and a button, then draws a bevelled box with the button's symbol on it.
 */
#include "windows/TransportLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "gui/Bevel.h"

namespace ww {

// Counts the thresholds the level is strictly above; the thresholds rise, so the lit segments
// always run up from the bottom. For example, 5000 passes 64, 1024, 2048 and 4096 and gives 4, 64
// itself gives 0, and 32767 gives 14.
int litSegments(int level) {
    int lit = 0;
    for (const int threshold : kLevelThresholds)
        if (level > threshold) ++lit;
    return lit;
}

// The left bar is at x 4 and the right bar at x 16; r = 0 fills rows 57 to 59 and r = 13 fills
// rows 5 to 7, with a one-pixel gap between segments, all inside kMeterRect.
QRect meterSegment(int channel, int r) { return QRect(channel == 0 ? 4 : 16, 57 - 4 * r, 10, 3); }

// Fixed notation with one decimal: 12.345 and 7 give " load: 12.3 %, underruns: 7".
QString loadLineText(double loadPercent, std::uint64_t underruns) {
    return QString(" load: %1 %, underruns: %2").arg(loadPercent, 0, 'f', 1).arg(underruns);
}

// dx is the offset into the button strip: x = 33 gives dx 1 and Stop, x = 100 gives dx 68 and
// Record (1 + 68 / 32 = 3), and x = 96 lands on a dividing column and gives None.
TransportButton transportButtonAt(int x, int y) {
    if (y >= 32) return TransportButton::None;
    const int dx = x - kTransportButtonsX;
    if (dx <= 0 || dx >= 4 * 32 || dx % 32 == 0) return TransportButton::None;
    return static_cast<TransportButton>(1 + dx / 32);
}

// The order matches the enum's Stop, Pause, Record, Play, so index i belongs to button 1 + i,
// which drawTransportButtons relies on.
std::array<bool, 4> pressedButtons(PlayState state) {
    const TransportChecks checks = transportChecks(state);
    return {checks.stop, checks.pause, checks.record, checks.play};
}

// Play and None both fall through to the play icons.
TransportIcon transportIcon(TransportButton button, bool pressed) {
    switch (button) {
        case TransportButton::Stop: return pressed ? kIconStopPressed : kIconStopRaised;
        case TransportButton::Pause: return pressed ? kIconPausePressed : kIconPauseRaised;
        case TransportButton::Record: return pressed ? kIconRecordPressed : kIconRecordRaised;
        case TransportButton::Play:
        case TransportButton::None: break;
    }
    return pressed ? kIconPlayPressed : kIconPlayRaised;
}

namespace {

const QColor kSymbolBlue{24, 48, 200};
const QColor kSymbolBlueEdge{0, 16, 112};
const QColor kSymbolRed{224, 24, 16};
const QColor kSymbolRedEdge{120, 0, 0};

bool isPressed(TransportIcon icon) {
    return icon == kIconPlayPressed || icon == kIconRecordPressed || icon == kIconStopPressed ||
           icon == kIconPausePressed;
}

// Maps both faces of a button back to that button, undoing transportIcon.
TransportButton buttonOf(TransportIcon icon) {
    switch (icon) {
        case kIconStopRaised:
        case kIconStopPressed: return TransportButton::Stop;
        case kIconPauseRaised:
        case kIconPausePressed: return TransportButton::Pause;
        case kIconRecordRaised:
        case kIconRecordPressed: return TransportButton::Record;
        case kIconPlayRaised:
        case kIconPlayPressed: break;
    }
    return TransportButton::Play;
}

// The symbol in the 32 x 32 square at (x, y); a pressed button's symbol sits one pixel
// lower and to the right, as if pushed in.
void drawSymbol(QPainter& painter, qreal x, qreal y, TransportButton button) {
    // The symbols sit on half-pixel coordinates so their one-pixel edge pens fall on pixel centres
    // with antialiasing on.
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (button) {
        case TransportButton::Stop:
            painter.setPen(QPen(kSymbolBlueEdge, 1));
            painter.setBrush(kSymbolBlue);
            painter.drawRect(QRectF(x + 10.5, y + 10.5, 11, 11));
            break;
        case TransportButton::Pause:
            painter.setPen(QPen(kSymbolBlueEdge, 1));
            painter.setBrush(kSymbolBlue);
            painter.drawRect(QRectF(x + 10.5, y + 9.5, 4, 13));
            painter.drawRect(QRectF(x + 17.5, y + 9.5, 4, 13));
            break;
        case TransportButton::Record:
            painter.setPen(QPen(kSymbolRedEdge, 1));
            painter.setBrush(kSymbolRed);
            painter.drawEllipse(QRectF(x + 9.5, y + 9.5, 13, 13));
            break;
        case TransportButton::Play:
        case TransportButton::None: {
            painter.setPen(QPen(kSymbolBlueEdge, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(kSymbolBlue);
            const QPolygonF triangle{QPointF(x + 11.5, y + 9.0), QPointF(x + 23.0, y + 16.0),
                                     QPointF(x + 11.5, y + 23.0)};
            painter.drawPolygon(triangle);
            break;
        }
    }
}

}  // namespace

void drawTransportIcon(QPainter& painter, int x, int y, TransportIcon icon) {
    // Saving and restoring the painter keeps this icon's pen, brush and antialiasing out of
    // whatever is painted next.
    painter.save();
    const bool pressed = isPressed(icon);
    // The third argument is true for a raised icon and false for a pressed one.
    drawBevelBox(painter, QRect(x, y, 32, 32), !pressed, pressed ? kPressedFace : kButtonFace);
    const int shift = pressed ? 1 : 0;
    drawSymbol(painter, x + shift, y + shift, buttonOf(icon));
    painter.restore();
}

}  // namespace ww
