// The mixer console's drawings: the blue send knob, the fader with its strip number and
// value, and the whole console for a layout and a scroll position. They form a family
// with the editor's green knob (drawKnob). UI thread only.
#pragma once

#include <QPainter>
#include <cstdint>

#include "windows/ConsoleLayout.h"

namespace ww {

struct DrawingKit;
struct EngineTables;
class ModuleTable;

// A send knob in its 25 x 25 box at (left, top): the blue body, the pointer sweeping from
// far left (0) to far right (32767), and the value as "%d" in labelFont centred on
// left + 15 with its top at top + 24. No label.
void drawSendKnob(QPainter& painter, const DrawingKit& kit, int left, int top, std::int32_t value);

// A fader of length h from (left, top): the slot (two lines for a stereo strip, one for a
// mono strip) down to top + h - 28, the green cap at faderCapTop, the strip number in
// monoFont with its top at top + h - 28 and the value in labelFont at top + h - 14, both
// centred on left + 15.
void drawFader(QPainter& painter, const DrawingKit& kit, int left, int top, int h, const QString& number,
               std::int32_t value, bool stereo);

// The console's client area `clientWidth` x `clientHeight` scrolled to `scroll`: every
// strip in view and the label column. Reads the controls without the lock (single words).
void paintConsole(QPainter& painter, const DrawingKit& kit, const EngineTables& tables, const ModuleTable& table,
                  const ConsoleLayout& layout, int scroll, int clientWidth, int clientHeight);

}  // namespace ww
