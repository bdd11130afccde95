/*
 * Shows the audio stream's levels, pattern step and load, and turns clicks into transport
 * commands. The stream drops peaks into a mailbox owned here. While the window is visible, a 30 ms
 * timer takes them, with the heard step, and every 17th tick also the load. Each value that
 * changes repaints only its own rectangle. The constructor registers the mailbox before showing
 * the window, and the destructor turns the feed off and unregisters it.
 */
#include "windows/TransportWindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "file/Log.h"
#include "gui/DrawingKit.h"
#include "windows/TransportLayout.h"

namespace ww {

// How often the UI looks into the level mailbox. Blocks arrive every 3 ms (256 values)
// to 186 ms (16384); the meter needs no more than a smooth picture.
inline constexpr int kMeterPeriodMs = 30;
// The load line changes slowly enough to be read: every 17th look, about twice a second.
inline constexpr int kLoadEveryLooks = 17;

// Button i is TransportButton(1 + i), drawn 32 pixels further right each time, the same columns
// transportButtonAt reads when x is kTransportButtonsX.
void drawTransportButtons(QPainter& painter, int x, int y, PlayState state) {
    const std::array<bool, 4> pressed = pressedButtons(state);
    for (int i = 0; i < 4; ++i) {
        const auto button = static_cast<TransportButton>(1 + i);
        drawTransportIcon(painter, x + 32 * i, y,
                          transportIcon(button, pressed[static_cast<std::size_t>(i)]));
    }
}

// kit, audio, commands and log are borrowed and must outlive the window. The stream keeps the
// mailbox's address, and looks counts collectLevels calls since the last collectLoad.
struct TransportWindow::Impl {
    const DrawingKit& kit;
    AudioStream& audio;
    TransportCommands& commands;
    Log& log;
    LevelMailbox mailbox;
    LevelPeaks levels;
    int patternStep = 0;
    EngineLoadMeter load;
    QString loadText = loadLineText(0, 0);
    int looks = 0;
    QTimer meterTimer;
};

// With CustomizeWindowHint, only a title and a close button appear, with no minimise or maximise
// buttons.
TransportWindow::TransportWindow(const DrawingKit& kit, AudioStream& audio, TransportCommands& commands,
                                 Log& log, QWidget* owner)
    : HidingToolWindow(owner, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      impl_(std::make_unique<Impl>(kit, audio, commands, log)) {
    setWindowTitle("Playback control");
    setFixedSize(kTransportClientWidth, kTransportClientHeight);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kStockLightGrey);
    setPalette(grey);
    // Auto-fill paints the light grey behind the parts paintEvent leaves untouched.
    setAutoFillBackground(true);

    // The listener is set before show(), so the feed that showEvent switches on already has a
    // mailbox to fill.
    audio.setLevelListener(&impl_->mailbox);
    impl_->meterTimer.setInterval(kMeterPeriodMs);
    QObject::connect(&impl_->meterTimer, &QTimer::timeout, this, [this] { collectLevels(); });

    // show() runs showEvent, which turns the meter feed on and starts the timer.
    show();
    log.write("Activated: transportWindow\n");
}

TransportWindow::~TransportWindow() {
    // The feed is switched off and the listener cleared while impl_ and its mailbox still exist.
    impl_->audio.setMeterVisible(false);
    impl_->audio.setLevelListener(nullptr);
    impl_->log.write("Deactivated: transportWindow\n");
}

// A full repaint, since the buttons' pressed faces follow the play state.
void TransportWindow::transportChanged() { update(); }

void TransportWindow::setPatternStep(int step) {
    impl_->patternStep = step;
    update(kPatternStepRect);
}

int TransportWindow::patternStep() const { return impl_->patternStep; }

QString TransportWindow::loadText() const { return impl_->loadText; }

LevelPeaks TransportWindow::levels() const { return impl_->levels; }

// Only a change in lit segments repaints: going from 5000 to 6000 still lights 4 segments and
// paints nothing.
void TransportWindow::showLevels(LevelPeaks peaks) {
    const LevelPeaks before = impl_->levels;
    impl_->levels = peaks;
    if (litSegments(before.left) != litSegments(peaks.left) ||
        litSegments(before.right) != litSegments(peaks.right))
        update(kMeterRect);
}

void TransportWindow::collectLevels() {
    // No block since the last look (paused, hidden): the meter keeps its picture.
    if (const std::optional<LevelPeaks> peaks = impl_->mailbox.take()) showLevels(*peaks);
    // The step of the block being heard, not of the latest one computed.
    StepMailbox::Steps heard;
    // kNone stays if heardSteps writes nothing; patternStepNumber turns mailbox step 3 into 4 and
    // any negative step into 0.
    int patternStep = StepMailbox::kNone;
    if (impl_->audio.heardSteps(heard, patternStep))
        if (const int step = patternStepNumber(patternStep); step != impl_->patternStep) setPatternStep(step);
    // 17 looks of 30 ms each come to about 510 ms; collectLoad sets the counter back to 0.
    if (++impl_->looks >= kLoadEveryLooks) collectLoad();
}

void TransportWindow::collectLoad() {
    impl_->looks = 0;
    const double load = impl_->load.update(impl_->audio.engineWork());
    // The latency follows the buffer size (or the server's period): the tooltip says it.
    if (const QString tip = QString::fromStdString(impl_->audio.latencyDescription()); tip != toolTip())
        setToolTip(tip);
    const QString text = loadLineText(load, impl_->audio.underrunsSincePlay());
    // An unchanged line costs no repaint.
    if (text == impl_->loadText) return;
    impl_->loadText = text;
    update(kLoadRect);
}

void TransportWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // All 28 segments are painted each time, white if lit and black otherwise, so repainting
    // kMeterRect alone fully redraws both bars.
    const int lit[2] = {litSegments(impl_->levels.left), litSegments(impl_->levels.right)};
    for (int channel = 0; channel < 2; ++channel)
        for (int r = 0; r < kMeterSegments; ++r)
            painter.fillRect(meterSegment(channel, r), r < lit[channel] ? Qt::white : Qt::black);

    // The buttons start at (32, 0), the same origin transportButtonAt uses for clicks.
    drawTransportButtons(painter, kTransportButtonsX, 0, impl_->audio.playState());

    painter.setFont(impl_->kit.labelFont);
    painter.setPen(Qt::black);
    painter.drawText(kPatternStepRect, Qt::AlignLeft | Qt::AlignTop,
                     QString(" pattern step: %1").arg(impl_->patternStep));
    painter.drawText(kLoadRect, Qt::AlignLeft | Qt::AlignTop, impl_->loadText);
}

void TransportWindow::mousePressEvent(QMouseEvent* event) {
    // Only left clicks act; clicks between buttons or below y 32 do nothing.
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    switch (transportButtonAt(p.x(), p.y())) {
        case TransportButton::Stop: impl_->commands.transportStop(); break;
        case TransportButton::Pause: impl_->commands.transportPause(); break;
        // Record gets this window as the owner of any dialog it opens.
        case TransportButton::Record: impl_->commands.transportRecord(this); break;
        case TransportButton::Play: impl_->commands.transportPlay(); break;
        case TransportButton::None: break;
    }
}

void TransportWindow::showEvent(QShowEvent*) {
    // The tooltip is refreshed on showing, since collectLoad updates it only while the timer runs.
    setToolTip(QString::fromStdString(impl_->audio.latencyDescription()));
    impl_->audio.setMeterVisible(true);
    impl_->meterTimer.start();
}

void TransportWindow::hideEvent(QHideEvent*) {
    // While hidden no level messages come; the meter keeps its last picture.
    impl_->audio.setMeterVisible(false);
    impl_->meterTimer.stop();
}

}  // namespace ww
