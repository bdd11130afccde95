// Placeholder until the tool windows land.
#include "windows/TransportWindow.h"

#include <QPainter>

#include "file/Log.h"

namespace ww {

struct TransportWindow::Impl {
    AudioStream& audio;
    Log& log;
};

void drawTransportButtons(QPainter& painter, int x, int y, PlayState state) {
    const TransportChecks checks = transportChecks(state);
    const bool pressed[4] = {checks.stop, checks.pause, checks.record, checks.play};
    for (int i = 0; i < 4; ++i) {
        painter.fillRect(x + 32 * i, y, 32, 32, pressed[i] ? QColor(96, 96, 96) : QColor(224, 224, 224));
        painter.setPen(Qt::black);
        painter.drawRect(x + 32 * i, y, 31, 31);
    }
}

TransportWindow::TransportWindow(const DrawingKit&, AudioStream& audio, TransportCommands&, Log& log,
                                 QWidget* owner)
    : QWidget(owner, Qt::Tool), impl_(std::make_unique<Impl>(Impl{audio, log})) {
    setWindowTitle("Playback control");
    resize(224, 64);
    log.write("Activated: transportWindow\n");
}

TransportWindow::~TransportWindow() { impl_->log.write("Deactivated: transportWindow\n"); }

void TransportWindow::transportChanged() { update(); }

}  // namespace ww
