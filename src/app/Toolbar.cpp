/*
 * Hit-tests and paints the toolbar strip: transport buttons always, the cable colour buttons only
 * while the editor is visible. Each button takes a 32-pixel cell from kTransportButtonsLeft or
 * kCableButtonsLeft; toolbarCommandAt maps a point to the command of its cell, toolbarTooltip
 * gives that command's text, and paintToolbar draws the same cells.
 */
#include "app/Toolbar.h"

#include <QPainter>

#include "gui/Bevel.h"
#include "gui/Commands.h"
#include "gui/DrawingKit.h"
#include "windows/TransportWindow.h"

namespace ww {

std::optional<int> toolbarCommandAt(int x, int y, bool editorVisible) {
    if (y < 0 || y >= kToolbarHeight) return std::nullopt;
    // Transport: 161..191 stop, 193..223 pause, 225..255 record, 257..287 play.
    static constexpr int kTransport[] = {cmd::kStop, cmd::kPause, cmd::kRecord, cmd::kPlay};
    for (int i = 0; i < 4; ++i) {
        const int left = kTransportButtonsLeft + 32 * i;
        // Both edges are excluded, so with left 160 the cell answers for x 161..191 and x = 192
        // hits no button.
        if (x > left && x < left + 32) return kTransport[i];
    }
    if (!editorVisible) return std::nullopt;
    // Colours: 321..351, 353..383, ... 449..479.
    for (int i = 0; i < kNumCableColors; ++i) {
        const int left = kCableButtonsLeft + 32 * i;
        // Colour commands are taken as consecutive ids from cmd::kCableColor0.
        if (x > left && x < left + 32) return cmd::kCableColor0 + i;
    }
    return std::nullopt;
}

const char* toolbarTooltip(int command) {
    switch (command) {
        case cmd::kStop: return "Stop (Space)";
        case cmd::kPause: return "Pause";
        case cmd::kRecord: return "Record to a wave file";
        case cmd::kPlay: return "Play (Space)";
        case cmd::kCableColor0: return "New cables: black/red";
        case cmd::kCableColor0 + 1: return "New cables: red";
        case cmd::kCableColor0 + 2: return "New cables: green";
        case cmd::kCableColor0 + 3: return "New cables: blue";
        case cmd::kCableColor4: return "New cables: yellow";
        // A command without a tooltip gets an empty string.
        default: return "";
    }
}

void paintToolbar(QPainter& painter, const DrawingKit& kit, int clientWidth, PlayState state,
                  bool editorVisible, int cableColorIndex) {
    painter.fillRect(0, 0, clientWidth, kToolbarHeight, kStockLightGrey);
    drawTransportButtons(painter, kTransportButtonsLeft, 0, state);
    if (!editorVisible) return;
    painter.save();
    // save and restore give the caller back its antialiasing hint, pen and brush.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < kNumCableColors; ++i) {
        // A 28-pixel box inset 2 within each 32-pixel cell.
        const QRect button(kCableButtonsLeft + 2 + 32 * i, 2, 28, 28);
        const bool selected = i == cableColorIndex;
        const CableColor& colour = kit.cableColor(i);
        drawBevelBox(painter, button, !selected, kButtonFace);
        // The selected button's dot is drawn one pixel further right and down.
        const int s = selected ? 1 : 0;
        painter.setPen(QPen(colour.dark, 3));
        painter.setBrush(colour.bright);
        painter.drawEllipse(QRect(button.left() + 6 + s, button.top() + 6 + s, 16, 16));
    }
    painter.restore();
}

}  // namespace ww
