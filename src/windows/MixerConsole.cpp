#include "windows/MixerConsole.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "engine/Synth.h"
#include "engine/midi_learn.h"
#include "file/Log.h"
#include "file/PatchSession.h"
#include "gui/ControlDrag.h"
#include "gui/DrawingKit.h"
#include "gui/ValueEntry.h"
#include "windows/ConsoleDrawing.h"

namespace ww {
namespace {

inline constexpr int kDragPeriodMs = 100;

}  // namespace

// The client area without the scroll bar: draws the strips and takes the mouse.
class MixerConsole::Canvas final : public QWidget {
public:
    Canvas(MixerConsole& console, Impl& d) : QWidget(&console), console_(console), d_(d) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    ConsoleTarget targetAt(QPointF position) const;

    MixerConsole& console_;
    Impl& d_;
};

struct MixerConsole::Impl {
    const DrawingKit& kit;
    Synth& synth;
    PatchSession& session;
    Log& log;
    Canvas* canvas = nullptr;
    QScrollBar* scrollBar = nullptr;
    QTimer dragTimer;
    // Faders and knobs that MIDI controllers turn are drawn anew at their values.
    QTimer followTimer;
    std::uint32_t turnsSeen = 0;
    ConsolePictures pictures;

    DragMode drag = DragMode::None;  // None, Control or FineControl
    ConsoleTarget target;
    PointerSampler pointer;
    // A fader drag follows the pointer from where the cap was: the value then, and the
    // pixels moved up since.
    std::int32_t faderStart = 0;
    std::int64_t faderUp = 0;
    WheelNotches wheel;

    ConsoleLayout layout() const { return consoleLayout(synth.modules()); }
    void endDrag() {
        drag = DragMode::None;
        dragTimer.stop();
        canvas->unsetCursor();
    }
    void setValue(const ConsoleTarget& t, std::int32_t value) {
        Module& m = synth.modules()[t.slot];
        if (control(m, t.control) == value) return;
        setControl(m, t.control, value);
        session.markPatchModified();
    }
    // Sets the drag's target; a fader drag then goes on from the new value.
    void setTarget(std::int32_t value) {
        setValue(target, value);
        faderStart = control(synth.modules()[target.slot], target.control);
        faderUp = 0;
    }
    bool stillThere(const ConsoleTarget& t) const {
        const int type = synth.modules()[t.slot].type;
        return type == kTypeConM2 || type == kTypeCons || type == kTypeRet;
    }
};

MixerConsole::MixerConsole(const DrawingKit& kit, Synth& synth, PatchSession& session, Log& log,
                           QWidget* owner)
    : HidingToolWindow(owner, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                            Qt::WindowCloseButtonHint),
      impl_(std::make_unique<Impl>(kit, synth, session, log)) {
    setWindowTitle("Mixer Console");
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kStockLightGrey);
    setPalette(grey);
    setAutoFillBackground(true);

    Impl& d = *impl_;
    d.canvas = new Canvas(*this, d);
    d.scrollBar = new QScrollBar(Qt::Horizontal, this);
    d.scrollBar->setSingleStep(kConsoleLineStep);
    d.scrollBar->setFocusPolicy(Qt::NoFocus);  // keys belong to the window (Escape) and the main window
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(d.canvas, 1);
    column->addWidget(d.scrollBar);
    QObject::connect(d.scrollBar, &QScrollBar::valueChanged, d.canvas, [&d] { d.canvas->update(); });

    d.dragTimer.setInterval(kDragPeriodMs);
    QObject::connect(&d.dragTimer, &QTimer::timeout, this, [this] { sampleDrag(); });
    d.followTimer.setInterval(kDragPeriodMs);
    QObject::connect(&d.followTimer, &QTimer::timeout, this, [&d] {
        const std::uint32_t turns = d.synth.controllerLinks().turns();
        if (turns == d.turnsSeen) return;
        d.turnsSeen = turns;
        d.canvas->update();
    });
    d.followTimer.start();

    resize(500, 300);
    log.write("Activated: mixerConsoleWindow\n");
}

MixerConsole::~MixerConsole() { impl_->log.write("Deactivated: mixerConsoleWindow\n"); }

void MixerConsole::consoleChanged() { impl_->canvas->update(); }

QWidget* MixerConsole::canvas() const { return impl_->canvas; }
int MixerConsole::scrollPosition() const { return impl_->scrollBar->value(); }
QScrollBar* MixerConsole::scrollBar() const { return impl_->scrollBar; }
DragMode MixerConsole::dragMode() const { return impl_->drag; }
void MixerConsole::setPointer(ScreenPointer pointer) { impl_->pointer.setPointer(std::move(pointer)); }

void MixerConsole::sampleDrag() {
    Impl& d = *impl_;
    if (d.drag == DragMode::None) return;
    // The target's module may have gone meanwhile (a load, an undo): then stop turning.
    if (!d.stillThere(d.target)) {
        d.endDrag();
        return;
    }
    const std::int64_t up = d.pointer.sample();
    if (up == 0) return;
    const Module& m = d.synth.modules()[d.target.slot];
    if (d.target.control == kLevelControl && d.drag == DragMode::Control) {
        d.faderUp += up;
        d.setValue(d.target, faderDragValue(d.faderStart, d.faderUp, d.layout().faderLength(d.canvas->height())));
    } else {
        d.setTarget(controlDragStep(control(m, d.target.control), up, d.drag, d.target.lowerLimit));
    }
    d.canvas->update();
}

ConsoleTarget MixerConsole::Canvas::targetAt(QPointF position) const {
    const QPoint p = position.toPoint();
    return consoleHit(d_.layout(), p.x(), p.y(), d_.scrollBar->value());
}

void MixerConsole::Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ConsoleLayout layout = d_.layout();
    paintConsole(painter, d_.pictures, d_.kit, d_.synth.tables(), d_.synth.modules(), layout, d_.scrollBar->value(),
                 width(), height());
    // The scroll bar follows what was drawn; it stays visible, disabled when nothing is
    // out of view. A shrunken range pulls the position back, which repaints.
    const int maxScroll = consoleMaxScroll(layout, width());
    d_.scrollBar->setPageStep(std::max(1, consolePageSize(width())));
    d_.scrollBar->setRange(0, maxScroll);
    d_.scrollBar->setEnabled(maxScroll > 0);
}

void MixerConsole::Canvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (d_.drag == DragMode::Control) d_.drag = DragMode::FineControl;
        return;
    }
    if (event->button() != Qt::LeftButton || d_.drag != DragMode::None) return;
    const ConsoleTarget target = targetAt(event->position());
    if (!target) return;
    d_.target = target;
    d_.faderStart = control(d_.synth.modules()[target.slot], target.control);
    d_.faderUp = 0;
    d_.pointer.start();
    d_.drag = DragMode::Control;
    // Qt keeps the mouse with this widget while a button is held.
    setCursor(Qt::BlankCursor);
    d_.dragTimer.start();
}

void MixerConsole::Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (d_.drag == DragMode::FineControl) d_.drag = DragMode::Control;
        return;
    }
    if (event->button() == Qt::LeftButton) d_.endDrag();
}

void MixerConsole::Canvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a right double click has already made the drag fine.
    if (event->button() == Qt::RightButton && d_.drag != DragMode::None) {
        d_.drag = DragMode::FineControl;
        d_.setTarget(0);
        update();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A double left click types a value: the drag its second press began ends first.
    const ConsoleTarget target = targetAt(event->position());
    if (!target) return;
    d_.endDrag();
    Impl& d = d_;
    ValueEntry::open(
        this, event->position().toPoint() + QPoint(-8, -8), control(d.synth.modules()[target.slot], target.control),
        {target.lowerLimit, 32767},
        [&d, target](std::int32_t value) {
            if (!d.stillThere(target)) return;
            d.setValue(target, value);
            d.canvas->update();
        },
        &console_);
}

void MixerConsole::Canvas::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Some systems turn a wheel with Shift held into a sideways one.
    const int notches = d_.wheel.take(delta.y() != 0 ? delta.y() : delta.x());
    const ConsoleTarget target = targetAt(event->position());
    if (!target || notches == 0 || d_.drag != DragMode::None) return;
    const std::int32_t step = event->modifiers().testFlag(Qt::ShiftModifier) ? kFineWheelStep
                              : target.control == kLevelControl              ? kFaderWheelStep
                                                                             : kKnobWheelStep;
    const Module& m = d_.synth.modules()[target.slot];
    d_.setValue(target, wheelStep(control(m, target.control), notches, step, target.lowerLimit));
    update();
}

void MixerConsole::keyPressEvent(QKeyEvent* event) { windowKey(event); }

void MixerConsole::hideEvent(QHideEvent*) {
    // A drag cut short by Escape or a hide must not keep pulling the cursor back.
    impl_->endDrag();
}

}  // namespace ww
