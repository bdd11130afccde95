#include "windows/ScopeWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>

#include "audio/core/AudioStream.h"
#include "file/Log.h"
#include "gui/DrawingKit.h"
#include "windows/ScopeLayout.h"

namespace ww {
namespace {

const QColor kCentreLineColor{128, 255, 128};
inline constexpr int kSnapshotPeriodMs = 100;

// One trace: the points read once each, in logical coordinates on device pixels.
QPolygonF trace(const ScopeFeed& feed, bool left, int centre, int width, double dpr) {
    QPolygonF points;
    points.reserve(kScopePoints);
    for (int i = 0; i < kScopePoints; ++i) {
        const std::int16_t sample = left ? feed.left(i) : feed.right(i);
        points.append(QPointF(scopePointX(i, width, dpr), scopePointY(sample, centre, dpr)));
    }
    return points;
}

}  // namespace

void paintScope(QPainter& painter, const DrawingKit& kit, const ScopeFeed& feed, int width) {
    const double dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Cosmetic pens: one device pixel wide, so a dense screen shows a finer trace.
    painter.setPen(QPen(Qt::white, 0));
    painter.drawPolyline(trace(feed, true, kLeftCentre, width, dpr));
    painter.drawPolyline(trace(feed, false, kRightCentre, width, dpr));

    painter.setPen(QPen(kCentreLineColor, 0));
    painter.drawLine(0, kLeftCentre, width, kLeftCentre);
    painter.drawLine(0, kRightCentre, width, kRightCentre);

    // Each label stands on its centre line.
    painter.setFont(kit.monoFont);
    const auto label = [&](int baseline, const char* text) {
        painter.drawText(QRect(0, baseline - 40, 200, 40), Qt::AlignLeft | Qt::AlignBottom,
                         QString::fromLatin1(text));
    };
    label(kLeftCentre, "Left");
    label(kRightCentre, "Right");
    painter.restore();
}

struct ScopeWindow::Impl {
    const DrawingKit& kit;
    AudioStream& audio;
    Log& log;
    QTimer timer;
};

ScopeWindow::ScopeWindow(const DrawingKit& kit, AudioStream& audio, Log& log, QWidget* owner)
    : HidingToolWindow(owner, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      impl_(std::make_unique<Impl>(kit, audio, log)) {
    setWindowTitle("Output Scope");
    setFixedSize(kScopeClientWidth, kScopeClientHeight);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    impl_->timer.setInterval(kSnapshotPeriodMs);
    QObject::connect(&impl_->timer, &QTimer::timeout, this, [this] { checkSnapshot(); });
    log.write("Activated: scopeWindow\n");
}

ScopeWindow::~ScopeWindow() {
    impl_->audio.setScopeVisible(false);
    impl_->log.write("Deactivated: scopeWindow\n");
}

bool ScopeWindow::checkSnapshot() {
    if (impl_->audio.scope().fill() != kScopePoints) return false;
    update();
    return true;
}

void ScopeWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintScope(painter, impl_->kit, impl_->audio.scope(), width());
    // Drawn: the audio thread may start the next snapshot. A paint for any other reason
    // (the window uncovered) draws what is there and restarts the snapshot too.
    impl_->audio.scope().rearm();
}

void ScopeWindow::keyPressEvent(QKeyEvent* event) { windowKey(event); }

void ScopeWindow::showEvent(QShowEvent*) {
    impl_->audio.setScopeVisible(true);
    impl_->timer.start();
}

void ScopeWindow::hideEvent(QHideEvent*) {
    // Nothing is fed while hidden; the last snapshot stays.
    impl_->audio.setScopeVisible(false);
    impl_->timer.stop();
}

}  // namespace ww
