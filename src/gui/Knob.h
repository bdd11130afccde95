// One rotary control as the patch editor and the mixer console draw it, and the unit
// texts of frequency and time controls. UI thread only.
#pragma once

#include <QPainter>
#include <cstdint>
#include <string>

namespace ww {

struct DrawingKit;
struct EngineTables;

// The unit text of a control value: its pitch table entry in hertz or seconds, with the
// unit in place of the decimal point and the further digits cut, not rounded:
// 440.56 Hz reads "440Hz5", 12.345 Hz "12Hz34", 0.25 s "s2500"; 0 or less "Hz0000".
std::string formatHertz(const EngineTables& tables, std::int32_t value);
// The text of a value x already in the unit ("Hz" or "s"): the format row by x's size.
std::string formatUnitText(double x, const char* unit);
std::string formatSeconds(const EngineTables& tables, std::int32_t value);

using ValueFormatter = std::string (*)(const EngineTables&, std::int32_t);

// The pointer's inner and outer ends for a value, relative to the knob box's top-left
// corner: angle value / 14000 radians clockwise from straight up, radii 5 and 12 around
// (12, 12), each coordinate truncated toward zero.
struct KnobPointer {
    int x0, y0, x1, y1;
    bool operator==(const KnobPointer&) const = default;
};
KnobPointer knobPointer(std::int32_t value);

struct KnobLook {
    const QPen* outline = nullptr;  // nullptr: the kit's green knob
    const QBrush* body = nullptr;
};

// Draws the knob in its 25 x 25 box at (left, top): the body, the pointer, then in
// labelFont centred on left + 15 the label (top at top + 24, when there is one), the value
// as "%d" and the unit text (when a formatter is given), each line 12 pixels lower.
void drawKnob(QPainter& painter, const DrawingKit& kit, const EngineTables& tables, int left,
              int top, const char* label, std::int32_t value, ValueFormatter formatter = nullptr,
              KnobLook look = {});
// A knob's label is at most this wide (knobs stand 40 pixels apart); a longer one is
// drawn narrowed to it. knobLabelWidth is the width a label takes as drawn.
inline constexpr int kKnobLabelRoom = 38;
int knobLabelWidth(const DrawingKit& kit, const char* label);

// The two halves of drawKnob, for windows that keep the part that never changes: the
// body and the label; then the pointer, the value and the unit text.
void drawKnobBody(QPainter& painter, const DrawingKit& kit, int left, int top, const char* label,
                  KnobLook look = {});
// UnitOnly puts the unit text in the value's line: for knobs whose number means little
// and whose rows stand too close for three lines of text (the MIDI module's).
enum class KnobText { ValueAndUnit, UnitOnly };
void drawKnobValue(QPainter& painter, const DrawingKit& kit, const EngineTables& tables, int left, int top,
                   bool labelled, std::int32_t value, ValueFormatter formatter = nullptr,
                   KnobText text = KnobText::ValueAndUnit);

}  // namespace ww
