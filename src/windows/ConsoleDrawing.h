// The mixer console's drawings: the blue send knob, the fader with its strip number and
// value, and the whole console for a layout and a scroll position. They form a family
// with the editor's green knob (drawKnob). UI thread only.
#pragma once

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <cstdint>
#include <vector>

#include "windows/ConsoleLayout.h"

namespace ww {

struct DrawingKit;
struct EngineTables;
class ModuleTable;

// What a console repaint keeps from one paint to the next: the send knob's body and the
// laid-out value texts. Stroking an outlined circle and laying out a text cost far more
// than copying them, and a console of 64 strips shows hundreds of each while its values
// change one at a time. Owned by the console; UI thread only.
class ConsolePictures {
public:
    // The send knob's body, 25 x 25, at the painter's pixel ratio.
    const QImage& sendKnobBody(const DrawingKit& kit, qreal dpr);
    // Draws the text in the painter's font and pen, centred on x, its top at y.
    void centredText(QPainter& painter, int x, int y, const QString& text);

private:
    struct Body {
        qreal dpr;
        QRgb outline, fill;
        QImage picture;
    };
    std::vector<Body> bodies_;
    QHash<QString, QStaticText> texts_;
};

// A send knob in its 25 x 25 box at (left, top): the blue body, the pointer sweeping from
// far left (0) to far right (32767), and the value as "%d" in labelFont centred on
// left + 15 with its top at top + 24. No label.
void drawSendKnob(QPainter& painter, ConsolePictures& pictures, const DrawingKit& kit, int left, int top,
                  std::int32_t value);

// A fader of length h from (left, top): the slot (two lines for a stereo strip, one for a
// mono strip) down to top + h - 28, the green cap at faderCapTop, the strip number in
// monoFont with its top at top + h - 28 and the value in labelFont at top + h - 14, both
// centred on left + 15.
void drawFader(QPainter& painter, ConsolePictures& pictures, const DrawingKit& kit, int left, int top, int h,
               const QString& number, std::int32_t value, bool stereo);

// The console's client area `clientWidth` x `clientHeight` scrolled to `scroll`: every
// strip in view and the label column. Reads the controls without the lock (single words).
void paintConsole(QPainter& painter, ConsolePictures& pictures, const DrawingKit& kit,
                  const EngineTables& tables, const ModuleTable& table, const ConsoleLayout& layout,
                  int scroll, int clientWidth, int clientHeight);

}  // namespace ww
