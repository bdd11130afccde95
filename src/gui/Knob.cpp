/*
 * Draws the rotary control and turns control values into unit texts. drawKnob paints in two
 * halves: drawKnobBody draws the circle and the label, then drawKnobValue draws the pointer from
 * knobPointer, the number and the formatter's text. A window can keep the unchanging body and
 * repaint only the second half. formatHertz and formatSeconds look the value up in the pitch
 * table, scale it and pass it to formatUnitText. All text goes through the kit's labelTexts cache,
 * so the painter's font is set to labelFont before any text is drawn.
 */
#include "gui/Knob.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "engine/tables.h"
#include "gui/DrawingKit.h"

namespace ww {
namespace {

}  // namespace

// x is what the pitch entry gives in the unit; the unit stands where the point would.
std::string formatUnitText(double x, const char* unit) {
    char text[48];
    // n and f split x into whole part and fraction, and the row chooses how many fraction digits
    // follow the unit. For example, 3.5 gives n 3 and f 0.5, takes the "%d%s%03d" row and reads
    // "3Hz500"; 1234.9 reads "1234Hz".
    const int n = static_cast<int>(std::trunc(x));
    const double f = x - n;
    if (x >= 1000)
        std::snprintf(text, sizeof text, "%d%s", n, unit);
    else if (x >= 100)
        std::snprintf(text, sizeof text, "%d%s%01d", n, unit, static_cast<int>(std::trunc(f * 10)));
    else if (x >= 10)
        std::snprintf(text, sizeof text, "%d%s%02d", n, unit, static_cast<int>(std::trunc(f * 100)));
    else if (x >= 1)
        std::snprintf(text, sizeof text, "%d%s%03d", n, unit, static_cast<int>(std::trunc(f * 1000)));
    else
        std::snprintf(text, sizeof text, "%s%04d", unit, static_cast<int>(std::trunc(x * 10000)));
    return text;
}

namespace {

// Values of 0 or less read pitch 0.
double pitchOf(const EngineTables& tables, std::int32_t value) {
    // Only positive values reach pitchLookup; 0 and negative values give pitch 0 straight away.
    return value <= 0 ? 0.0 : static_cast<double>(tables.pitchLookup(value));
}

}  // namespace

std::string formatHertz(const EngineTables& tables, std::int32_t value) {
    return formatUnitText(pitchOf(tables, value) * (1.0 / 97392.0), "Hz");
}

std::string formatSeconds(const EngineTables& tables, std::int32_t value) {
    return formatUnitText(pitchOf(tables, value) * (1.0 / 1411200.0), "s");
}

KnobPointer knobPointer(std::int32_t value) {
    // For example, value 0 gives a 0, s 0 and c 1, so the pointer runs from (12, 7) to (12, 0),
    // straight up. Value 21991 is about pi/2 radians and gives (17, 12) to (24, 12), pointing
    // right.
    const double a = value / 14000.0;
    const double s = std::sin(a);
    const double c = std::cos(a);
    return {12 + static_cast<int>(std::trunc(5 * s)), 12 - static_cast<int>(std::trunc(5 * c)),
            12 + static_cast<int>(std::trunc(12 * s)), 12 - static_cast<int>(std::trunc(12 * c))};
}

void drawKnobBody(QPainter& painter, const DrawingKit& kit, int left, int top, const char* label,
                  KnobLook look) {
    // A null pointer in the look falls back to the kit's own pen and brush.
    painter.setPen(look.outline ? *look.outline : kit.knobOutlinePen);
    painter.setBrush(look.body ? *look.body : kit.knobBodyBrush);
    painter.drawEllipse(QRect(left, top, 24, 24));
    if (label) {
        painter.setFont(kit.labelFont);
        painter.setPen(Qt::black);
        const QString text = QString::fromLatin1(label);
        const int width = kit.labelTexts.width(text);
        // The width is the cache's rounded width, the same one that knobLabelWidth caps at
        // kKnobLabelRoom.
        if (width <= kKnobLabelRoom) {
            kit.labelTexts.drawCentred(painter, left + 15, top + 24, text);
        } else {
            // Knobs stand 40 pixels apart: a longer label is narrowed rather than run into
            // its neighbour's.
            painter.save();
            painter.translate(left + 15, top + 24);
            // The translation moves the label's centre to the origin before the horizontal scale,
            // so the centre stays at left + 15 while the width shrinks. For example, a 50-pixel
            // label is scaled by 0.76 to 38 pixels. restore undoes both the translation and the
            // scale.
            painter.scale(static_cast<double>(kKnobLabelRoom) / width, 1.0);
            kit.labelTexts.drawCentred(painter, 0, 0, text);
            painter.restore();
        }
    }
}

int knobLabelWidth(const DrawingKit& kit, const char* label) {
    return std::min(kit.labelTexts.width(QString::fromLatin1(label)), kKnobLabelRoom);
}

void drawKnobValue(QPainter& painter, const DrawingKit& kit, const EngineTables& tables, int left, int top,
                   bool labelled, std::int32_t value, ValueFormatter formatter, KnobText text) {
    const KnobPointer p = knobPointer(value);
    painter.setPen(kit.knobPointerPen);
    painter.drawLine(left + p.x0, top + p.y0, left + p.x1, top + p.y1);
    // Each line of text 12 pixels below the one above; the first under the knob.
    painter.setFont(kit.labelFont);
    painter.setPen(Qt::black);
    // A label takes the line at top + 24, so a labelled knob's value moves down to top + 36.
    int lineTop = top + (labelled ? 36 : 24);
    // UnitOnly without a formatter falls through and draws the number as usual.
    if (formatter && text == KnobText::UnitOnly) {
        kit.labelTexts.drawCentred(painter, left + 15, lineTop, QString::fromStdString(formatter(tables, value)));
        return;
    }
    kit.labelTexts.drawCentred(painter, left + 15, lineTop, QString::number(value));
    if (formatter)
        kit.labelTexts.drawCentred(painter, left + 15, lineTop + 12, QString::fromStdString(formatter(tables, value)));
}

void drawKnob(QPainter& painter, const DrawingKit& kit, const EngineTables& tables, int left,
              int top, const char* label, std::int32_t value, ValueFormatter formatter,
              KnobLook look) {
    // save and restore keep the pens, brush and font set by both halves out of the caller's
    // painter.
    painter.save();
    drawKnobBody(painter, kit, left, top, label, look);
    drawKnobValue(painter, kit, tables, left, top, label != nullptr, value, formatter);
    painter.restore();
}

}  // namespace ww
