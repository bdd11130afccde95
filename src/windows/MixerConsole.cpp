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

// The client area without the scroll bar. Forwards everything to the console.
class ConsoleCanvas final : public QWidget {
public:
    explicit ConsoleCanvas(MixerConsole& console) : QWidget(&console) {}
    std::function<void(QPainter&)> paint;
    std::function<void(QMouseEvent*)> press, release, doubleClick;
    std::function<void(QWheelEvent*)> wheel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paint(painter);
    }
    void mousePressEvent(QMouseEvent* event) override { press(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { release(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { doubleClick(event); }
    void wheelEvent(QWheelEvent* event) override { wheel(event); }
};

}  // namespace

struct MixerConsole::Impl {
    const DrawingKit& kit;
    Synth& synth;
    PatchSession& session;
    Log& log;
    ConsoleCanvas* canvas = nullptr;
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
    d.canvas = new ConsoleCanvas(*this);
    d.scrollBar = new QScrollBar(Qt::Horizontal, this);
    d.scrollBar->setSingleStep(kConsoleLineStep);
    d.scrollBar->setFocusPolicy(Qt::NoFocus);  // keys belong to the window (Escape) and the main window
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(d.canvas, 1);
    column->addWidget(d.scrollBar);
    QObject::connect(d.scrollBar, &QScrollBar::valueChanged, d.canvas, [&d] { d.canvas->update(); });

    d.canvas->paint = [this](QPainter& painter) {
        Impl& d = *impl_;
        const ConsoleLayout layout = d.layout();
        const int clientWidth = d.canvas->width();
        paintConsole(painter, d.pictures, d.kit, d.synth.tables(), d.synth.modules(), layout,
                     d.scrollBar->value(), clientWidth, d.canvas->height());
        // The scroll bar follows what was drawn; it stays visible, disabled when nothing is
        // out of view. A shrunken range pulls the position back, which repaints.
        const int maxScroll = consoleMaxScroll(layout, clientWidth);
        d.scrollBar->setPageStep(std::max(1, consolePageSize(clientWidth)));
        d.scrollBar->setRange(0, maxScroll);
        d.scrollBar->setEnabled(maxScroll > 0);
    };
    d.canvas->press = [this](QMouseEvent* event) {
        Impl& d = *impl_;
        if (event->button() == Qt::RightButton) {
            if (d.drag == DragMode::Control) d.drag = DragMode::FineControl;
            return;
        }
        if (event->button() != Qt::LeftButton || d.drag != DragMode::None) return;
        const QPoint p = event->position().toPoint();
        const ConsoleTarget target = consoleHit(d.layout(), p.x(), p.y(), d.scrollBar->value());
        if (!target) return;
        d.target = target;
        d.faderStart = control(d.synth.modules()[target.slot], target.control);
        d.faderUp = 0;
        d.pointer.start();
        d.drag = DragMode::Control;
        // Qt keeps the mouse with this widget while a button is held.
        d.canvas->setCursor(Qt::BlankCursor);
        d.dragTimer.start();
    };
    d.canvas->release = [this](QMouseEvent* event) {
        Impl& d = *impl_;
        if (event->button() == Qt::RightButton) {
            if (d.drag == DragMode::FineControl) d.drag = DragMode::Control;
            return;
        }
        if (event->button() == Qt::LeftButton) d.endDrag();
    };
    d.canvas->doubleClick = [this](QMouseEvent* event) {
        Impl& d = *impl_;
        // The second press of a right double click has already made the drag fine.
        if (event->button() == Qt::RightButton && d.drag != DragMode::None) {
            d.drag = DragMode::FineControl;
            d.setTarget(0);
            d.canvas->update();
            return;
        }
        if (event->button() != Qt::LeftButton) return;
        // A double left click types a value: the drag its second press began ends first.
        const QPoint p = event->position().toPoint();
        const ConsoleTarget target = consoleHit(d.layout(), p.x(), p.y(), d.scrollBar->value());
        if (!target) return;
        d.endDrag();
        ValueEntry::open(
            d.canvas, p + QPoint(-8, -8), control(d.synth.modules()[target.slot], target.control),
            {target.lowerLimit, 32767},
            [this, target](std::int32_t value) {
                Impl& d = *impl_;
                if (!d.stillThere(target)) return;
                d.setValue(target, value);
                d.canvas->update();
            },
            this);
    };
    d.canvas->wheel = [this](QWheelEvent* event) {
        Impl& d = *impl_;
        const QPoint delta = event->angleDelta();
        // Some systems turn a wheel with Shift held into a sideways one.
        const int notches = d.wheel.take(delta.y() != 0 ? delta.y() : delta.x());
        const QPoint p = event->position().toPoint();
        const ConsoleTarget target = consoleHit(d.layout(), p.x(), p.y(), d.scrollBar->value());
        if (!target || notches == 0 || d.drag != DragMode::None) return;
        const std::int32_t step = event->modifiers().testFlag(Qt::ShiftModifier) ? kFineWheelStep
                                  : target.control == kLevelControl      ? kFaderWheelStep
                                                                          : kKnobWheelStep;
        const Module& m = d.synth.modules()[target.slot];
        d.setValue(target, wheelStep(control(m, target.control), notches, step, target.lowerLimit));
        d.canvas->update();
    };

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

void MixerConsole::keyPressEvent(QKeyEvent* event) { windowKey(event); }

void MixerConsole::hideEvent(QHideEvent*) {
    // A drag cut short by Escape or a hide must not keep pulling the cursor back.
    impl_->endDrag();
}

}  // namespace ww
