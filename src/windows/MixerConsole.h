// The mixer console: a strip for every CONM2, CONS and RET module with its send knobs,
// pan knob and fader. A tool window that hides when closed. UI thread only.
#pragma once

#include <memory>

#include "gui/ControlDrag.h"
#include "gui/HidingToolWindow.h"
#include "windows/ConsoleLayout.h"

class QScrollBar;

namespace ww {

class Log;
class PatchSession;
class Synth;
struct DrawingKit;

class MixerConsole : public HidingToolWindow {
public:
    // Writes "Activated: mixerConsoleWindow".
    MixerConsole(const DrawingKit& kit, Synth& synth, PatchSession& session, Log& log, QWidget* owner);
    // Writes "Deactivated: mixerConsoleWindow".
    ~MixerConsole() override;

    // A console strip or AUX module came or went (the table's PatchListener, called with
    // the engine mutex held: only schedules a repaint).
    void consoleChanged();

    // The drawing surface: the client area above the scroll bar, where presses land.
    QWidget* canvas() const;
    // The horizontal scroll position in pixels, and the scroll bar that holds it.
    int scrollPosition() const;
    QScrollBar* scrollBar() const;
    // The drag under way (None, Control or FineControl), and one 100 ms sample of it (the
    // timer's work while dragging): the pointer's height above where it is measured from
    // turns the target (ControlDrag.h).
    DragMode dragMode() const;
    void sampleDrag();
    // The screen pointer the drags read and put back (tests put in their own).
    void setPointer(ScreenPointer pointer);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Impl;
    class Canvas;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
