#include "windows/ConsoleDrawing.h"

#include "gui/DrawingKit.h"
#include "gui/Knob.h"
#include "patch/ModuleTable.h"

namespace ww {
namespace {

// Text centred on x with its top at y, wide enough for any value.
void centredText(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(QRect(x - 60, y, 120, 20), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
}

}  // namespace

void drawSendKnob(QPainter& painter, const DrawingKit& kit, int left, int top, std::int32_t value) {
    painter.save();
    painter.setPen(kit.sendOutlinePen);
    painter.setBrush(kit.sendBodyBrush);
    painter.drawEllipse(QRect(left, top, 24, 24));

    const KnobPointer p = knobPointer(sendPointerValue(value));
    painter.setPen(kit.knobPointerPen);
    painter.drawLine(left + p.x0, top + p.y0, left + p.x1, top + p.y1);

    painter.setFont(kit.labelFont);
    painter.setPen(Qt::black);
    centredText(painter, left + 15, top + 24, QString::number(value));
    painter.restore();
}

void drawFader(QPainter& painter, const DrawingKit& kit, int left, int top, int h, const QString& number,
               std::int32_t value, bool stereo) {
    painter.save();
    const int slotBottom = top + h - 28;
    if (slotBottom > top) {
        painter.setPen(QPen(Qt::black, 1));
        if (stereo) {
            painter.drawLine(left + 8, top, left + 8, slotBottom);
            painter.drawLine(left + 16, top, left + 16, slotBottom);
        } else {
            painter.drawLine(left + 12, top, left + 12, slotBottom);
        }
    }

    painter.setPen(kit.knobOutlinePen);
    painter.setBrush(kit.knobBodyBrush);
    painter.drawRoundedRect(QRect(left, faderCapTop(top, h, value), 24, 9), 1, 1);

    painter.setPen(Qt::black);
    painter.setFont(kit.monoFont);
    centredText(painter, left + 15, top + h - 28, number);
    painter.setFont(kit.labelFont);
    centredText(painter, left + 15, top + h - 14, QString::number(value));
    painter.restore();
}

void paintConsole(QPainter& painter, const DrawingKit& kit, const EngineTables& tables, const ModuleTable& table,
                  const ConsoleLayout& layout, int scroll, int clientWidth, int clientHeight) {
    const int faderTop = layout.faderTop();
    const int faderLength = layout.faderLength(clientHeight);
    for (std::size_t k = 0; k < layout.strips.size(); ++k) {
        const ConsoleStrip& strip = layout.strips[k];
        const int x = layout.stripX(static_cast<int>(k)) - scroll;
        // Strips out of view cost nothing: a console of many strips repaints only what shows.
        if (x + kStripWidth + 30 < 0 || x - 30 > clientWidth) continue;
        const Module& m = table[strip.slot];
        if (!strip.isReturn) {
            for (int r = 0; r < layout.auxCount(); ++r) {
                const int bus = layout.buses[static_cast<std::size_t>(r)];
                drawSendKnob(painter, kit, x, kRowTop + kRowHeight * r, control(m, kFirstSendControl + bus - 1));
            }
        }
        drawKnob(painter, kit, tables, x, layout.panTop(), nullptr, control(m, kPanControl));
        drawFader(painter, kit, x, faderTop, faderLength, QString::asprintf("%2d", strip.number),
                  control(m, kLevelControl), strip.stereo);
    }

    painter.save();
    painter.setFont(kit.monoFont);
    painter.setPen(Qt::black);
    const int labelX = layout.contentWidth() - scroll;
    const auto label = [&](int y, const QString& text) {
        painter.drawText(QRect(labelX, y, 200, 30), Qt::AlignLeft | Qt::AlignTop, text);
    };
    for (int r = 0; r < layout.auxCount(); ++r)
        label(kRowTop + kRowHeight * r, QString::asprintf("AUX%d", layout.buses[static_cast<std::size_t>(r)]));
    label(layout.panTop(), QStringLiteral("PAN"));
    painter.restore();
}

}  // namespace ww
