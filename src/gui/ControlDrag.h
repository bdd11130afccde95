// Turning a control with the mouse, the same in the patch editor and the mixer console:
// while the left button holds a knob or fader, a 100 ms timer samples the pointer, and its
// height above where it was measured from turns the value. The pointer is put back after
// each sample, so a long turn never meets the screen's edge. UI thread only.
#pragma once

#include <QPoint>
#include <cstdint>
#include <functional>

namespace ww {

// The drag in progress. Move is the patch editor's alone (modules or the view).
enum class DragMode {
    None = 0,
    Move = 1,
    Control = 2,      // turning a control, 16 steps a pixel
    FineControl = 3,  // the same with the right button held: a step per 4 pixels
};

// One sample of a control drag: the pointer went `up` pixels above the point it is
// measured from (negative: below). Control moves 16 per pixel, FineControl a quarter per
// pixel (truncated toward zero: -7 is -1, not -2); the result stays within
// lowerLimit..32767, so a value from a file outside that range comes back into it.
std::int32_t controlDragStep(std::int32_t value, std::int64_t up, DragMode mode, std::int32_t lowerLimit);

// The mouse wheel over a control: a knob steps 256 a notch, a fader 512, and either 16 with
// Shift held. Up turns up. The result stays within lowerLimit..32767.
inline constexpr std::int32_t kKnobWheelStep = 256;
inline constexpr std::int32_t kFaderWheelStep = 512;
inline constexpr std::int32_t kFineWheelStep = 16;
std::int32_t wheelStep(std::int32_t value, int notches, std::int32_t step, std::int32_t lowerLimit);

// Whole notches (120 units of the wheel's angle each) out of the wheel's events; a wheel
// that turns in finer steps (a touchpad) adds up until a notch is full.
class WheelNotches {
public:
    int take(int angleDelta);

private:
    int rest_ = 0;
};

// The screen pointer as a drag sees it: where it is, and moving it. The system's by
// default (QCursor); tests put in their own.
struct ScreenPointer {
    std::function<QPoint()> position;
    std::function<void(QPoint)> moveTo;
    static ScreenPointer system();
};

// Samples the pointer for a control drag and owns the put-back rule. With put-back, each
// sample is measured from the press point and the pointer goes back there. A window
// system that leaves the pointer where it is (Wayland does; so may others) would turn a
// held control on every tick: there each sample is measured from the last one, and a
// put-back that does not take turns put-back off for good.
class PointerSampler {
public:
    PointerSampler();  // put-back off on Wayland
    void setPointer(ScreenPointer pointer) { pointer_ = std::move(pointer); }
    void setPutBack(bool putBack) { putBack_ = putBack; }
    bool putBack() const { return putBack_; }

    // A drag starts at the pointer's position, or at the press's screen point.
    void start() { anchor_ = pointer_.position(); }
    void start(QPoint at) { anchor_ = at; }
    // Pixels the pointer moved up since the point measured from (0: not up or down; then
    // nothing else happens), with the pointer put back or the new point taken.
    std::int64_t sample();

private:
    ScreenPointer pointer_ = ScreenPointer::system();
    bool putBack_;
    QPoint anchor_;
};

}  // namespace ww
