/*
 * Draws the mixer console: send knobs, faders, and through paintConsole every strip in view plus
 * the label column. ConsolePictures keeps two costly results between paints: the send knob body
 * image, keyed by pixel ratio and colours, and laid-out texts, keyed by scale, font and text.
 * paintConsole walks the layout's strips and, for each visible one, draws a send knob per aux bus
 * (none for returns), the pan knob and the fader. Each drawing function saves and restores the
 * painter, so callers see no change of pen, brush or font.
 */
#include "windows/ConsoleDrawing.h"

#include <cmath>

#include "gui/DrawingKit.h"
#include "gui/Knob.h"
#include "patch/ModuleTable.h"

namespace ww {
const QImage& ConsolePictures::sendKnobBody(const DrawingKit& kit, qreal dpr) {
    const QRgb outline = kit.sendOutlinePen.color().rgba();
    const QRgb fill = kit.sendBodyBrush.color().rgba();
    // A linear search; one entry is added for each new combination of ratio and colours and none
    // is ever removed.
    for (const Body& b : bodies_)
        if (b.dpr == dpr && b.outline == outline && b.fill == fill) return b.picture;
    // Rounded up so a fractional ratio still holds the whole circle: a ratio of 1.5 gives 37.5, so
    // 38 pixels.
    const int side = static_cast<int>(std::ceil(25 * dpr));
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter below works in logical units, so the 24 x 24 ellipse is the
    // same size at every ratio.
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(kit.sendOutlinePen);
    p.setBrush(kit.sendBodyBrush);
    p.drawEllipse(QRect(0, 0, 24, 24));
    p.end();
    bodies_.push_back({dpr, outline, fill, picture});
    return bodies_.back().picture;
}

void ConsolePictures::centredText(QPainter& painter, int x, int y, const QString& text) {
    // Everything is dropped at once rather than evicted, and later paints lay the texts out again.
    if (texts_.size() > 4096) texts_.clear();  // a long drag leaves many values behind
    // Laid out for the device's scale: a dense screen draws the glyphs at twice the size.
    const QTransform device = painter.deviceTransform();
    // Only the scale is kept, not the translation, so the same text drawn at many positions shares
    // one entry.
    const QTransform scale = QTransform::fromScale(device.m11(), device.m22());
    // The NUL separators keep the scale, font key and text from running into each other in the
    // key.
    const QString key = QString::number(scale.m11()) + QChar(0) + painter.font().key() + QChar(0) + text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(scale, painter.font());
        it = texts_.insert(key, laidOut);
    }
    // x is moved left by half the laid-out width to centre it; y is the text's top.
    painter.drawStaticText(QPointF(x - it->size().width() / 2, y), *it);
}

void drawSendKnob(QPainter& painter, ConsolePictures& pictures, const DrawingKit& kit, int left, int top,
                  std::int32_t value) {
    painter.save();
    // A painter without a device draws at ratio 1.
    const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawImage(left, top, pictures.sendKnobBody(kit, dpr));

    const KnobPointer p = knobPointer(sendPointerValue(value));
    painter.setPen(kit.knobPointerPen);
    painter.drawLine(left + p.x0, top + p.y0, left + p.x1, top + p.y1);

    painter.setFont(kit.labelFont);
    painter.setPen(Qt::black);
    pictures.centredText(painter, left + 15, top + 24, QString::number(value));
    painter.restore();
}

void drawFader(QPainter& painter, ConsolePictures& pictures, const DrawingKit& kit, int left, int top, int h,
               const QString& number, std::int32_t value, bool stereo) {
    painter.save();
    // The bottom 28 pixels hold the strip number and value, so the slot is drawn only when some
    // length is left above them.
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
    pictures.centredText(painter, left + 15, top + h - 28, number);
    painter.setFont(kit.labelFont);
    pictures.centredText(painter, left + 15, top + h - 14, QString::number(value));
    painter.restore();
}

void paintConsole(QPainter& painter, ConsolePictures& pictures, const DrawingKit& kit,
                  const EngineTables& tables, const ModuleTable& table, const ConsoleLayout& layout,
                  int scroll, int clientWidth, int clientHeight) {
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
                drawSendKnob(painter, pictures, kit, x, kRowTop + kRowHeight * r,
                             control(m, kFirstSendControl + bus - 1));
            }
        }
        drawKnob(painter, kit, tables, x, layout.panTop(), nullptr, control(m, kPanControl));
        drawFader(painter, pictures, kit, x, faderTop, faderLength, QString::asprintf("%2d", strip.number),
                  control(m, kLevelControl), strip.stereo);
    }

    painter.save();
    painter.setFont(kit.monoFont);
    painter.setPen(Qt::black);
    // The labels sit right after the last strip and scroll with the strips.
    const int labelX = layout.contentWidth() - scroll;
    const auto label = [&](int y, const QString& text) {
        painter.drawText(QRect(labelX, y, 200, 30), Qt::AlignLeft | Qt::AlignTop, text);
    };
    for (int r = 0; r < layout.auxCount(); ++r)
        label(kRowTop + kRowHeight * r,
              QString::asprintf("AUX%d", layout.buses[static_cast<std::size_t>(r)]));
    label(layout.panTop(), QStringLiteral("PAN"));
    painter.restore();
}

}  // namespace ww
