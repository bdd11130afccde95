#include "gui/Knob.h"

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
    const double a = value / 14000.0;
    const double s = std::sin(a);
    const double c = std::cos(a);
    return {12 + static_cast<int>(std::trunc(5 * s)), 12 - static_cast<int>(std::trunc(5 * c)),
            12 + static_cast<int>(std::trunc(12 * s)), 12 - static_cast<int>(std::trunc(12 * c))};
}

void drawKnob(QPainter& painter, const DrawingKit& kit, const EngineTables& tables, int left,
              int top, const char* label, std::int32_t value, ValueFormatter formatter,
              KnobLook look) {
    painter.save();
    painter.setPen(look.outline ? *look.outline : kit.knobOutlinePen);
    painter.setBrush(look.body ? *look.body : kit.knobBodyBrush);
    painter.drawEllipse(QRect(left, top, 24, 24));

    const KnobPointer p = knobPointer(value);
    painter.setPen(kit.knobPointerPen);
    painter.drawLine(left + p.x0, top + p.y0, left + p.x1, top + p.y1);

    painter.setFont(kit.labelFont);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    int lineTop = top + 24;
    const auto centred = [&](const QString& text) {
        // Centred on left + 15, top at lineTop; wide enough for any value text.
        painter.drawText(QRect(left + 15 - 60, lineTop, 120, 14),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
        lineTop += 12;
    };
    if (label) centred(QString::fromLatin1(label));
    centred(QString::number(value));
    if (formatter) centred(QString::fromStdString(formatter(tables, value)));
    painter.restore();
}

}  // namespace ww
