// The mixer console: strip order, hit areas at every boundary, drag limits and steps, the
// fader cap, and the window's painting, scrolling and drags.
#include <gtest/gtest.h>

#include <QCursor>
#include <QLineEdit>
#include <QWheelEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "gui/Knob.h"
#include "window_fixture.h"
#include "windows/ConsoleDrawing.h"
#include "windows/ConsoleLayout.h"
#include "windows/MixerConsole.h"

namespace ww::test {
namespace {

// Two channel strips and a return, with AUX modules on buses 1 and 3 only (bus 2's
// module deleted), the return in a lower slot than both channels.
struct TwoBusPatch : ::testing::Test {
    // The shared patch world: its synth, session, log and owner widget are what the console under
    // test is built from.
    WindowWorld w;
    // Slots of the return and the two channel strips, filled in SetUp.
    int ret = 0, mono = 0, stereo = 0;
    void SetUp() override {
        // `add` hands back the new slots in the order of the list, so made[0] is the RET, made[1]
        // the CONM2, made[2..4] the three AUX modules and made[5] the CONS.
        const auto made = w.add({kTypeRet, kTypeConM2, kTypeAux, kTypeAux, kTypeAux, kTypeCons});
        ret = made[0];
        mono = made[1];
        stereo = made[5];
        // Deleting the middle AUX leaves buses 1 and 3, so the layout must skip bus 2 rather than
        // renumber bus 3 as 2.
        w.synth.modules().deleteModule(made[3]);
    }
    ConsoleLayout layout() const { return consoleLayout(w.synth.modules()); }
};

TEST_F(TwoBusPatch, ChannelsComeFirstInSlotOrderThenReturns) {
    // Rows are 44 pixels tall below an 8-pixel margin: two bus rows put the pan row at 8 + 2 * 44
    // = 96 and the fader at 96 + 44 = 140. Each strip is 36 pixels wide after the same 8-pixel
    // margin.
    const ConsoleLayout l = layout();
    ASSERT_EQ(l.strips.size(), 3u);
    EXPECT_EQ(l.strips[0].slot, mono);
    EXPECT_FALSE(l.strips[0].stereo);
    EXPECT_EQ(l.strips[1].slot, stereo);
    EXPECT_TRUE(l.strips[1].stereo);
    EXPECT_EQ(l.strips[2].slot, ret);
    EXPECT_TRUE(l.strips[2].stereo);
    EXPECT_TRUE(l.strips[2].isReturn);
    EXPECT_EQ(l.strips[2].number, 3);
    EXPECT_EQ(l.buses, (std::vector<int>{1, 3}));
    EXPECT_EQ(l.panTop(), 96);
    EXPECT_EQ(l.faderTop(), 140);
    EXPECT_EQ(l.contentWidth(), 8 + 3 * 36);
}

TEST_F(TwoBusPatch, PressesHitTheirControlAndNothingOnABoundary) {
    const ConsoleLayout l = layout();
    const ConsoleTarget none{};
    // A target is slot, control index and a third value; pan's is -32768, the others 0. The send
    // index is the bus number plus one, so bus 3's send is index 4 even with bus 2 gone.
    const ConsoleTarget send1{mono, 2, 0}, send3{mono, 4, 0}, pan{mono, 1, -32768}, fader{mono, 0, 0};
    struct Case {
        int x, y, scroll;
        ConsoleTarget want;
    };
    // y' = y - 8: rows (0, 44) bus 1, (44, 88) bus 3, (88, 132) pan, beyond 132 fader.
    const Case cases[] = {
        {0, 20, 0, none},
        {1, 20, 0, send1},
        {35, 20, 0, send1},
        {36, 20, 0, none},
        {10, 8, 0, none},
        {10, 9, 0, send1},
        {10, 51, 0, send1},
        {10, 52, 0, none},
        {10, 53, 0, send3},
        {10, 95, 0, send3},
        {10, 96, 0, none},
        {10, 97, 0, pan},
        {10, 139, 0, pan},
        {10, 140, 0, none},
        {10, 141, 0, fader},
        {10, 184, 0, fader},
        {10, 900, 0, fader},
        {37, 20, 0, {stereo, 2, 0}},
        {71, 141, 0, {stereo, 0, 0}},
        // The return strip: no sends, only pan and fader.
        {73, 20, 0, none},
        {73, 60, 0, none},
        {73, 100, 0, {ret, 1, -32768}},
        {107, 141, 0, {ret, 0, 0}},
        {108, 141, 0, none},
        {109, 141, 0, none},
        // Scrolled: the content x is window x + scroll.
        {1, 141, 36, {stereo, 0, 0}},
        {0, 141, 36, none},
        {-5, 20, 6, send1},
    };
    // SCOPED_TRACE names the case in any failure, since the table has no other labels.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y << " scroll " << c.scroll);
        EXPECT_EQ(consoleHit(l, c.x, c.y, c.scroll), c.want);
    }
}

TEST(ConsoleFader, CapRunsFromTopToTopPlusLengthLess38) {
    // The travel is the length less 38, here 180, and the cap sits that travel minus the value's
    // share below the top: 100 + 180 - 90 = 190.
    EXPECT_EQ(faderCapTop(100, 218, 16384), 190);  // (16384 * 180) / 32768 = 90
    EXPECT_EQ(faderCapTop(100, 218, 32767), 100);
    EXPECT_EQ(faderCapTop(100, 218, 0), 280);
    // A fader shorter than 38 gives a negative travel of -8, so the cap rises above the top: 100 -
    // 8 + 4 = 96.
    EXPECT_EQ(faderCapTop(100, 30, 16384), 96);  // a squashed fader: -8 / 2 toward zero
}

TEST(ConsoleSendKnob, PointerSweepsFromFarLeftToFarRight) {
    // Angle (v - 16384) / 7000: 0 at about -134 degrees, 16384 straight up.
    EXPECT_EQ(knobPointer(sendPointerValue(16384)), (KnobPointer{12, 7, 12, 0}));
    // KnobPointer's last two fields are the tip; the centre is at 12, so a tip below y 12 lies
    // under the centre.
    const KnobPointer low = knobPointer(sendPointerValue(0));
    const KnobPointer high = knobPointer(sendPointerValue(32767));
    EXPECT_LT(low.x1, 12);
    EXPECT_GT(low.y1, 12);  // below the centre: far left
    EXPECT_GT(high.x1, 12);
    EXPECT_GT(high.y1, 12);
    EXPECT_EQ(sendPointerValue(INT32_MAX), INT32_MAX);  // held, not wrapped
}

// --- The window.

QImage paintCanvas(const MixerConsole& console, qreal dpr = 1) {
    // The image is filled with kStockLightGrey, the same colour inkBox treats as empty, and
    // DrawChildren paints child widgets such as an open value entry too.
    QWidget* canvas = console.canvas();
    QImage image = blankImage(canvas->width(), canvas->height(), dpr, kStockLightGrey);
    QPainter painter(&image);
    canvas->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The bounding box of the pixels that differ from the background.
QRect inkBox(const QImage& image) {
    // A default QRect is null, and uniting with it yields the other rectangle, so an image with no
    // differing pixel returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != kStockLightGrey) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(MixerConsoleWindow, AnEmptyPatchShowsOnlyThePanLabelAndADisabledScrollBar) {
    WindowWorld w;
    MixerConsole console(w.kit, w.synth, w.session, w.log, &w.owner);
    console.show();
    QCoreApplication::processEvents();
    const QRect ink = inkBox(paintCanvas(console));
    ASSERT_FALSE(ink.isEmpty());
    // With no strips, all ink must fall inside a small box at the top-left margin, where the pan
    // label sits.
    EXPECT_GE(ink.left(), 8);
    EXPECT_GE(ink.top(), 8);
    EXPECT_LE(ink.right(), 8 + 3 * 12 + 2);
    EXPECT_LE(ink.bottom(), 8 + 16);
    EXPECT_TRUE(console.scrollBar()->isVisible());
    EXPECT_FALSE(console.scrollBar()->isEnabled());
}

TEST(MixerConsoleWindow, ManyStripsScrollAndAWiderWindowPullsThePositionBack) {
    WindowWorld w;
    for (int i = 0; i < 8; ++i) w.add({kTypeAux});
    // i % 3 spreads the 64 strips over CONS, CONM2 and RET; all 64 count toward the width.
    for (int i = 0; i < 64; ++i) w.add({i % 3 == 0 ? kTypeCons : i % 3 == 1 ? kTypeConM2 : kTypeRet});
    MixerConsole console(w.kit, w.synth, w.session, w.log, &w.owner);
    console.resize(500, 520);
    console.show();
    QCoreApplication::processEvents();
    // The scroll bar is read only after one paint and a further pass of the event loop.
    paintCanvas(console);
    QCoreApplication::processEvents();
    const int clientWidth = console.canvas()->width();
    const int content = 8 + 64 * 36;
    EXPECT_TRUE(console.scrollBar()->isEnabled());
    // Of the canvas width, 48 pixels are not scrolled, so the page is width - 48 and the maximum
    // the content less the page: 8 + 64 * 36 = 2312 less the page.
    EXPECT_EQ(console.scrollBar()->maximum(), content - (clientWidth - 48));
    EXPECT_EQ(console.scrollBar()->pageStep(), clientWidth - 48);
    EXPECT_EQ(console.scrollBar()->singleStep(), 16);

    console.scrollBar()->setValue(console.scrollBar()->maximum());
    const QImage end = paintCanvas(console);
    EXPECT_FALSE(inkBox(end).isEmpty());

    // A wider page shrinks the maximum, and the position, left at the old maximum, is pulled back
    // to the new one.
    console.resize(1200, 520);
    QCoreApplication::processEvents();
    paintCanvas(console);
    EXPECT_EQ(console.scrollPosition(), content - (console.canvas()->width() - 48));
    // At 3000 pixels the whole 2312-pixel content fits, so the position returns to 0 and the bar
    // is disabled.
    console.resize(3000, 520);
    QCoreApplication::processEvents();
    paintCanvas(console);
    EXPECT_EQ(console.scrollPosition(), 0);
    EXPECT_FALSE(console.scrollBar()->isEnabled());
}

TEST(MixerConsoleWindow, ASmallWindowWithEightBusesStillPaints) {
    WindowWorld w;
    for (int i = 0; i < 8; ++i) w.add({kTypeAux});
    w.add({kTypeConM2, kTypeRet});
    MixerConsole console(w.kit, w.synth, w.session, w.log, &w.owner);
    console.resize(60, 40);
    console.show();
    QCoreApplication::processEvents();
    // A 60 by 40 window is smaller than the eight bus rows; the paint at device pixel ratio 2 must
    // still produce some ink.
    EXPECT_FALSE(inkBox(paintCanvas(console, 2)).isEmpty());
}

struct ConsoleDragging : TwoBusPatch {
    std::unique_ptr<MixerConsole> console;
    void SetUp() override {
        TwoBusPatch::SetUp();
        console = std::make_unique<MixerConsole>(w.kit, w.synth, w.session, w.log, &w.owner);
        console->show();
        QCoreApplication::processEvents();
        // The real cursor is parked at (400, 400), the anchor the console puts it back to after
        // each sample.
        QCursor::setPos(400, 400);
    }
    std::int32_t value(int slot, int k) { return control(w.synth.modules()[slot], k); }
    // The cursor went `up` pixels above the anchor before the timer's sample.
    void moveAndSample(int up) {
        QCursor::setPos(400, 400 - up);
        // sampleDrag reads how far the pointer moved from the anchor, applies it to the target,
        // and moves the cursor back.
        console->sampleDrag();
    }
};

TEST(ConsoleFader, ADragFollowsThePointerOneToOne) {
    struct Case {
        std::int32_t start;
        std::int64_t up;
        int h;
        std::int32_t want;
    };
    const Case cases[] = {
        {16384, 1, 218, 16566},    // travel 180: 32768 / 180 = 182 a pixel
        {16384, 45, 218, 24576},   // a quarter of the travel
        {0, 180, 218, 32767},      // the whole travel, held at the top
        {16384, -90, 218, 0},      // half the travel down from the middle: 0
        {16384, -1000, 218, 0},
        {100, 2, 38, 132},         // no travel: 16 a pixel
        {40000, 0, 218, 32767},    // a value from a file comes back in range
        {0, 2000000000, 218, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " up " << c.up << " h " << c.h);
        EXPECT_EQ(faderDragValue(c.start, c.up, c.h), c.want);
    }
}

TEST_F(ConsoleDragging, AFaderFollowsThePointerAndFinelyByAQuarter) {
    setControl(w.synth.modules()[mono], 0, 1000);
    const int h = layout().faderLength(console->canvas()->height());
    const int top = layout().faderTop();
    QTest::mousePress(console->canvas(), Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_EQ(console->dragMode(), DragMode::Control);
    // Samples add up from the press, so the cap stays with the pointer.
    for (int tick = 0; tick < 3; ++tick) moveAndSample(10);
    EXPECT_EQ(value(mono, 0), faderDragValue(1000, 30, h));
    EXPECT_EQ(faderCapTop(top, h, 1000) - faderCapTop(top, h, value(mono, 0)), 30);
    EXPECT_EQ(QCursor::pos(), QPoint(400, 400));  // back at the anchor
    EXPECT_TRUE(w.session.patchModified());

    // A right press during a left drag switches to fine mode on the same target; its release
    // returns to Control.
    QTest::mousePress(console->canvas(), Qt::RightButton, {}, QPoint(10, 150));
    EXPECT_EQ(console->dragMode(), DragMode::FineControl);
    const std::int32_t before = value(mono, 0);
    moveAndSample(-10);
    EXPECT_EQ(value(mono, 0), before - 2);
    QTest::mouseRelease(console->canvas(), Qt::RightButton, {}, QPoint(10, 150));
    EXPECT_EQ(console->dragMode(), DragMode::Control);
    moveAndSample(5);  // on from where the fine turn left it
    // After the fine step, the coarse drag resumes from the new value, not from the press value.
    EXPECT_EQ(value(mono, 0), faderDragValue(before - 2, 5, h));

    moveAndSample(-1000);
    EXPECT_EQ(value(mono, 0), 0);
    QTest::mouseRelease(console->canvas(), Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_EQ(console->dragMode(), DragMode::None);
    // Once the drag has ended, moving and sampling must change nothing.
    moveAndSample(100);
    EXPECT_EQ(value(mono, 0), 0);  // no drag, no change
}

TEST_F(ConsoleDragging, TheWheelStepsKnobsAndFadersWithinTheirRanges) {
    const auto wheel = [&](QPoint at, int angle, Qt::KeyboardModifiers mods = {}) {
        // Only the angle delta is set; 120 is one wheel notch.
        QWheelEvent e(QPointF(at), QPointF(console->canvas()->mapToGlobal(at)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(console->canvas(), &e);
    };
    setControl(w.synth.modules()[mono], 0, 1000);
    // One notch moves a fader 512; with Shift it moves 16, and ten notches down stop at 0.
    wheel(QPoint(10, 150), 120);  // fader: 512
    EXPECT_EQ(value(mono, 0), 1512);
    wheel(QPoint(10, 150), -120, Qt::ShiftModifier);
    EXPECT_EQ(value(mono, 0), 1496);
    wheel(QPoint(10, 150), -120 * 10);
    EXPECT_EQ(value(mono, 0), 0);
    wheel(QPoint(40, 120), -120);  // pan: 256, down to -32768
    EXPECT_EQ(value(stereo, 1), -256);
    // Deltas are gathered until a whole notch has built up, so two half notches make one 256 step
    // on the send.
    wheel(QPoint(10, 20), 60);  // half a notch turns nothing yet
    EXPECT_EQ(value(mono, 2), 0);
    wheel(QPoint(10, 20), 60);
    EXPECT_EQ(value(mono, 2), 256);
    // x 36 is the edge between the first two strips, so the wheel there changes no control.
    wheel(QPoint(36, 150), 120);  // a boundary: nothing
    EXPECT_EQ(value(mono, 0), 0);
    EXPECT_TRUE(w.session.patchModified());
}

TEST_F(ConsoleDragging, ADoubleClickTypesAClampedValue) {
    setControl(w.synth.modules()[mono], 0, 1000);
    const auto entry = [&] { return console->canvas()->findChild<QLineEdit*>(); };
    QTest::mouseDClick(console->canvas(), Qt::LeftButton, {}, QPoint(10, 150));
    // The double-click's second press would begin a drag; it must not be left running while the
    // entry is open.
    EXPECT_EQ(console->dragMode(), DragMode::None);  // the second press's drag ended
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->text(), "1000");
    entry()->setText("40000");
    QTest::keyClick(entry(), Qt::Key_Return);
    EXPECT_EQ(value(mono, 0), 32767);
    // The entry is removed by deferred deletion, so posted deletes are run before checking it is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entry(), nullptr);

    // Pan goes down to -32768; Escape leaves the value.
    QTest::mouseDClick(console->canvas(), Qt::LeftButton, {}, QPoint(40, 120));
    ASSERT_NE(entry(), nullptr);
    // A number far below the 32-bit range still clamps to pan's floor of -32768.
    entry()->setText("-99999999999999");
    QTest::keyClick(entry(), Qt::Key_Return);
    EXPECT_EQ(value(stereo, 1), -32768);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseDClick(console->canvas(), Qt::LeftButton, {}, QPoint(40, 120));
    ASSERT_NE(entry(), nullptr);
    entry()->setText("5");
    // Escape closes the entry without applying its text.
    QTest::keyClick(entry(), Qt::Key_Escape);
    EXPECT_EQ(value(stereo, 1), -32768);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entry(), nullptr);
}

TEST_F(ConsoleDragging, APanDragStopsAtItsLowerLimitAndADoubleRightClickResets) {
    QTest::mousePress(console->canvas(), Qt::LeftButton, {}, QPoint(40, 120));
    moveAndSample(-5000);
    EXPECT_EQ(value(stereo, 1), -32768);
    // A second left press during the drag is ignored; the target stays.
    QTest::mousePress(console->canvas(), Qt::LeftButton, {}, QPoint(10, 20));
    moveAndSample(1);
    // One pixel up from the floor adds 16: -32768 + 16 = -32752.
    EXPECT_EQ(value(stereo, 1), -32752);
    EXPECT_EQ(value(mono, 2), 0);

    // A double right-click resets the pan to 0 even while the left drag still holds it.
    QTest::mouseDClick(console->canvas(), Qt::RightButton, {}, QPoint(40, 120));
    EXPECT_EQ(value(stereo, 1), 0);
    QTest::mouseRelease(console->canvas(), Qt::LeftButton, {}, QPoint(40, 120));
}

TEST_F(ConsoleDragging, APressOnABoundaryStartsNoDragAndEscapeHides) {
    QTest::mousePress(console->canvas(), Qt::LeftButton, {}, QPoint(36, 150));
    EXPECT_EQ(console->dragMode(), DragMode::None);
    // y 52 is the edge between the bus 1 and bus 3 rows, so the press hits nothing.
    QTest::mousePress(console->canvas(), Qt::LeftButton, {}, QPoint(10, 52));
    EXPECT_EQ(console->dragMode(), DragMode::None);

    QTest::mousePress(console->canvas(), Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(console->dragMode(), DragMode::Control);
    // Hiding the console must end the drag as well, or sampling would keep moving a cursor for a
    // window no one can see.
    QTest::keyClick(console.get(), Qt::Key_Escape);
    EXPECT_FALSE(console->isVisible());
    EXPECT_EQ(console->dragMode(), DragMode::None);  // a hidden console pulls no cursor
}

TEST_F(ConsoleDragging, WhereThePutBackIsIgnoredAHeldKnobStandsStill) {
    // A window system that leaves the pointer where it is (Wayland): each sample is
    // measured from the last one, so a hand that holds still turns nothing.
    QPoint pointer(400, 400);
    // The pointer is read from a local and the put-back does nothing, as on a system where the
    // cursor cannot be moved.
    console->setPointer({[&pointer] { return pointer; }, [](QPoint) {}});
    setControl(w.synth.modules()[mono], 2, 1000);
    QTest::mousePress(console->canvas(), Qt::LeftButton, {}, QPoint(10, 20));  // a send knob
    pointer = {400, 390};
    console->sampleDrag();
    // 10 pixels at 16 a pixel: 1000 + 160 = 1160.
    EXPECT_EQ(value(mono, 2), 1160);
    for (int tick = 0; tick < 3; ++tick) console->sampleDrag();
    EXPECT_EQ(value(mono, 2), 1160);
    pointer = {400, 385};
    console->sampleDrag();
    // Only the 5 new pixels count: 1160 + 80 = 1240.
    EXPECT_EQ(value(mono, 2), 1240);
    QTest::mouseRelease(console->canvas(), Qt::LeftButton, {}, QPoint(10, 20));
}

TEST_F(ConsoleDragging, ADeletedTargetEndsTheDrag) {
    QTest::mousePress(console->canvas(), Qt::LeftButton, {}, QPoint(10, 150));
    // The target's module goes away mid-drag; the next sample must notice and drop the drag
    // instead of writing to a freed slot.
    w.synth.modules().deleteModule(mono);
    moveAndSample(10);
    EXPECT_EQ(console->dragMode(), DragMode::None);
}

}  // namespace
}  // namespace ww::test
