// The playback control window: the level meter, the four transport buttons and the
// pattern step line. A tool window that hides when closed. UI thread only.
#pragma once

#include <memory>

#include "audio/core/AudioStream.h"
#include "gui/HidingToolWindow.h"

namespace ww {

class Log;
struct DrawingKit;

// The transport commands as the main window carries them out (with its dialogs, check
// marks and repaints); the window's buttons call them.
class TransportCommands {
public:
    virtual ~TransportCommands() = default;
    virtual void transportStop() = 0;
    virtual void transportPause() = 0;
    virtual void transportRecord(QWidget* dialogOwner) = 0;
    virtual void transportPlay() = 0;
};

// The four 32 x 32 buttons, stop, pause, record, play, left to right from (x, y), each
// pressed or raised as the state's check marks say. The main window's toolbar draws them
// too.
void drawTransportButtons(QPainter& painter, int x, int y, PlayState state);

class TransportWindow : public HidingToolWindow {
public:
    // Registers itself as the stream's level listener (before the stream opens), shows
    // itself and writes "Activated: transportWindow". The stream's meter feed runs while
    // the window is visible; the audio thread only drops the peaks in a mailbox, which a
    // UI timer empties into the meter.
    TransportWindow(const DrawingKit& kit, AudioStream& audio, TransportCommands& commands, Log& log,
                    QWidget* owner);
    // Writes "Deactivated: transportWindow". The stream must be closed by then (or never
    // opened): the audio thread must no longer reach the mailbox.
    ~TransportWindow() override;

    // After every transport command: the buttons follow the state.
    void transportChanged();

    // The number on the text line: the step of the first drum module while the patch
    // plays, from 1; 0 without one and while stopped. Repaints the line.
    void setPatternStep(int step);
    int patternStep() const;
    // The load line: the engine's load (smoothed) and the underruns since Play.
    QString loadText() const;
    // The peaks the meter shows (the last ones taken from the mailbox).
    LevelPeaks levels() const;
    // The level message on the UI side: keeps the peaks and repaints the meter's
    // rectangle, without erasing, when its picture changes.
    void showLevels(LevelPeaks peaks);
    // Takes the latest peaks from the mailbox, if a block came since the last look, and
    // shows them, with the pattern step; every half second, the load line too (the meter
    // timer does this every 30 ms while the window is visible).
    void collectLevels();
    // Measures the load since the last look and shows it with the underruns.
    void collectLoad();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
