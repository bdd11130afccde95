// The playback control window: the level meter, the four transport buttons and the
// pattern step line. A tool window that hides when closed. UI thread only.
#pragma once

#include <QWidget>
#include <memory>

#include "audio/core/AudioStream.h"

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

class TransportWindow : public QWidget {
public:
    // Registers itself as the stream's level listener (before the stream opens) and
    // writes "Activated: transportWindow".
    TransportWindow(const DrawingKit& kit, AudioStream& audio, TransportCommands& commands,
                    Log& log, QWidget* owner);
    // Writes "Deactivated: transportWindow".
    ~TransportWindow() override;

    // After every transport command: the buttons follow the state.
    void transportChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
