// The mixer console: a strip for every CONM2, CONS and RET module with its send knobs,
// pan knob and fader. A tool window that hides when closed. UI thread only.
#pragma once

#include <QWidget>
#include <memory>

namespace ww {

class Log;
class PatchSession;
class Synth;
struct DrawingKit;

class MixerConsole : public QWidget {
public:
    // Writes "Activated: mixerConsoleWindow".
    MixerConsole(const DrawingKit& kit, Synth& synth, PatchSession& session, Log& log, QWidget* owner);
    // Writes "Deactivated: mixerConsoleWindow".
    ~MixerConsole() override;

    // A console strip or AUX module came or went (the table's PatchListener, called with
    // the engine mutex held: only schedules a repaint).
    void consoleChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
