// The editor driven by mouse, keys, timer ticks and commands on an offscreen window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <limits>

#include "editor/PatchEdits.h"
#include "editor_rig.h"
#include "gui/Commands.h"
#include "help/HelpTexts.h"

namespace ww::editor {
namespace {

using ww::editortest::EditorRig;

// An OSC at (100, 100) and a VCA at (400, 100), painted once so that hit tests know their
// heights. OSC: inputs at x 100..110, y 128 + 14 i; output 0 at x 266..276, y 128..138;
// knob 0's hit square from (148, 128); title bar above y 128.
struct Two : ::testing::Test {
    EditorRig rig;
    int osc = rig.add("OSC", 100, 100);
    int vca = rig.add("VCA", 400, 100);
    void SetUp() override { rig.paint(); }
    const QPoint oscTitle{150, 110};
    const QPoint vcaTitle{430, 110};
    const QPoint oscOut{270, 132};
    const QPoint oscKnob0{160, 140};
    QPoint vcaIn(int i) const { return {405, 132 + 14 * i}; }
    QPoint oscIn(int i) const { return {105, 132 + 14 * i}; }
    bool selected(int slot) { return rig.at(slot).selected; }
};

TEST_F(Two, ClickSelection) {
    rig.click(oscTitle);
    EXPECT_TRUE(selected(osc));
    rig.click(vcaTitle);  // a plain click deselects the others
    EXPECT_FALSE(selected(osc));
    EXPECT_TRUE(selected(vca));
    rig.click(oscTitle, Qt::ControlModifier);  // Ctrl adds
    EXPECT_TRUE(selected(osc));
    EXPECT_TRUE(selected(vca));
    rig.click(oscTitle, Qt::ControlModifier);  // and never takes away
    EXPECT_TRUE(selected(osc));
    rig.click({700, 500}, Qt::ControlModifier);  // Ctrl on the background changes nothing
    EXPECT_TRUE(selected(osc) && selected(vca));
    rig.click({700, 500});  // a plain click on the background clears
    EXPECT_FALSE(selected(osc) || selected(vca));
    // Every request was served at the end of its event.
    EXPECT_FALSE(rig.editor->state().redrawPending || rig.editor->state().eraseRedrawPending);
}

TEST_F(Two, WiringByClickingOutputsAndInputs) {
    rig.click(vcaIn(0));  // nothing picked: nothing happens
    EXPECT_EQ(rig.at(vca).srcModule[0], 0);
    rig.click(oscOut);
    EXPECT_EQ(rig.editor->state().cableSourceModule, osc);
    EXPECT_EQ(rig.editor->state().cableSourceOutput, 0);
    for (int i = 0; i < 3; ++i) rig.click(vcaIn(i));  // the pick stays: three cables
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.at(vca).srcModule[static_cast<std::size_t>(i)], osc) << i;
    rig.click(oscIn(0));  // a module may feed itself
    EXPECT_EQ(rig.at(osc).srcModule[0], osc);
    // A connected input disconnects, picked source or not.
    rig.click(vcaIn(1));
    EXPECT_EQ(rig.at(vca).srcModule[1], 0);
    EXPECT_EQ(rig.at(vca).inputs[1], rig.table().zeroSignal());
    // Deleting the picked module drops the pick.
    rig.click(oscTitle);
    rig.editor->command(cmd::kDelete);
    EXPECT_EQ(rig.editor->state().cableSourceModule, 0);
    EXPECT_EQ(rig.at(vca).srcModule[0], 0);
}

TEST_F(Two, CableColourFollowsTheCommandsExceptInModeZero) {
    rig.editor->command(cmd::kCableColor0 + 3);  // mode 0 holds the colour at 0
    EXPECT_EQ(rig.editor->cableColorIndex(), 0);
    rig.editor->command(cmd::kCableMode0 + 1);
    rig.editor->command(cmd::kCableColor0 + 3);
    EXPECT_EQ(rig.editor->cableColorIndex(), 3);
    rig.click(oscOut);
    rig.click(vcaIn(0));
    EXPECT_EQ(rig.at(vca).cableColor[0], 3);
    rig.editor->command(cmd::kCableMode0);
    EXPECT_EQ(rig.editor->cableMode(), 0);
    EXPECT_EQ(rig.editor->cableColorIndex(), 0);
    EXPECT_EQ(rig.host.cableChecks, 4);
}

TEST_F(Two, ControlDragSamplesTheTimerAndPutsTheCursorBack) {
    const std::int32_t start = control(rig.at(osc), 0);  // 22000
    rig.press(oscKnob0);
    EXPECT_EQ(rig.editor->state().dragMode, DragMode::Control);
    rig.cursorTo(oscKnob0 + QPoint(0, -10));  // 10 pixels up in one tick: +160
    rig.editor->timerTick();
    EXPECT_EQ(control(rig.at(osc), 0), start + 160);
    EXPECT_EQ(QCursor::pos(), rig.global(oscKnob0));  // put back
    rig.cursorTo(oscKnob0 + QPoint(25, 0));  // sideways alone: nothing, not re-centred
    rig.editor->timerTick();
    EXPECT_EQ(control(rig.at(osc), 0), start + 160);
    EXPECT_EQ(QCursor::pos(), rig.global(oscKnob0 + QPoint(25, 0)));
    // The right button held: a quarter, each tick on its own, truncated toward zero.
    rig.mouse(QEvent::MouseButtonPress, oscKnob0, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(rig.editor->state().dragMode, DragMode::FineControl);
    rig.cursorTo(oscKnob0 + QPoint(0, -10));
    rig.editor->timerTick();
    EXPECT_EQ(control(rig.at(osc), 0), start + 162);
    rig.cursorTo(oscKnob0 + QPoint(0, -3));
    rig.editor->timerTick();
    EXPECT_EQ(control(rig.at(osc), 0), start + 162);
    rig.cursorTo(oscKnob0 + QPoint(0, 7));
    rig.editor->timerTick();
    EXPECT_EQ(control(rig.at(osc), 0), start + 161);
    rig.mouse(QEvent::MouseButtonRelease, oscKnob0, Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(rig.editor->state().dragMode, DragMode::Control);
    // Far up and down, 100 pixels a tick (the pointer is put back each time, so it never
    // meets the screen's edge): the value stops at the ends.
    for (int tick = 0; tick < 8; ++tick) {
        rig.cursorTo(oscKnob0 + QPoint(0, -100));
        rig.editor->timerTick();
    }
    EXPECT_EQ(control(rig.at(osc), 0), 32767);
    for (int tick = 0; tick < 45; ++tick) {
        rig.cursorTo(oscKnob0 + QPoint(0, 100));
        rig.editor->timerTick();
    }
    EXPECT_EQ(control(rig.at(osc), 0), -32768);
    // A double right click while the left button holds the control: 0, still turning.
    rig.mouse(QEvent::MouseButtonPress, oscKnob0, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    rig.mouse(QEvent::MouseButtonRelease, oscKnob0, Qt::RightButton, Qt::LeftButton);
    rig.mouse(QEvent::MouseButtonDblClick, oscKnob0, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(control(rig.at(osc), 0), 0);
    EXPECT_EQ(rig.editor->state().dragMode, DragMode::Control);
    rig.mouse(QEvent::MouseButtonRelease, oscKnob0, Qt::RightButton, Qt::LeftButton);
    rig.release(oscKnob0);
    EXPECT_EQ(rig.editor->state().dragMode, DragMode::None);
    EXPECT_TRUE(rig.session.patchModified());
    // The whole drag is one undo step.
    rig.editor->command(cmd::kUndo);
    EXPECT_EQ(control(rig.at(osc), 0), start);
    EXPECT_FALSE(rig.editor->canUndo());
}

TEST_F(Two, ControlDragWhereThePointerCannotBeMoved) {
    rig.editor->setPointerWarp(false);
    const std::int32_t start = control(rig.at(osc), 0);
    rig.press(oscKnob0);
    rig.cursorTo(oscKnob0 + QPoint(0, -10));
    rig.editor->timerTick();
    EXPECT_EQ(control(rig.at(osc), 0), start + 160);
    EXPECT_EQ(QCursor::pos(), rig.global(oscKnob0 + QPoint(0, -10)));  // left where it is
    rig.cursorTo(oscKnob0 + QPoint(0, -20));  // measured from the last sample
    rig.editor->timerTick();
    EXPECT_EQ(control(rig.at(osc), 0), start + 320);
    rig.editor->timerTick();  // no movement, no change
    EXPECT_EQ(control(rig.at(osc), 0), start + 320);
    rig.release(oscKnob0);
}

TEST_F(Two, MovingTheSelectionAndTheView) {
    rig.click(oscTitle);
    rig.press(vcaTitle, Qt::LeftButton, Qt::ControlModifier);  // both selected, both move
    rig.cursorTo(vcaTitle + QPoint(20, 5));
    rig.editor->timerTick();
    rig.release(vcaTitle + QPoint(20, 5));
    EXPECT_EQ(rig.at(osc).x, 120);
    EXPECT_EQ(rig.at(osc).y, 105);
    EXPECT_EQ(rig.at(vca).x, 420);
    rig.press(QPoint(440, 110));  // without Ctrl: the VCA alone
    rig.cursorTo(QPoint(450, 110));
    rig.editor->timerTick();
    rig.release(QPoint(450, 110));
    EXPECT_EQ(rig.at(osc).x, 120);
    EXPECT_EQ(rig.at(vca).x, 430);

    // The background: the view follows the mouse, and the picture settles 4 ticks later.
    rig.press({700, 500});
    rig.cursorTo({730, 510});
    rig.editor->timerTick();
    rig.release({730, 510});
    EXPECT_EQ(rig.session.viewOffset, (PatchPoint{-30, -10}));
    EXPECT_EQ(rig.editor->state().scrollSettleTicks, 4);
    for (int tick = 3; tick >= 0; --tick) {
        rig.editor->timerTick();
        EXPECT_EQ(rig.editor->state().scrollSettleTicks, tick);
    }
    // Moving the view is no edit; the two module moves are.
    rig.editor->command(cmd::kUndo);
    EXPECT_EQ(rig.at(vca).x, 420);
    EXPECT_EQ(rig.session.viewOffset, (PatchPoint{-30, -10}));
}

TEST_F(Two, DoubleLeftClickActsAsOneClick) {
    rig.click(oscOut);
    rig.press(vcaIn(0));
    rig.release(vcaIn(0));
    rig.mouse(QEvent::MouseButtonDblClick, vcaIn(0), Qt::LeftButton, Qt::LeftButton);
    rig.release(vcaIn(0));
    EXPECT_EQ(rig.at(vca).srcModule[0], osc);
}

void wheel(EditorRig& rig, QPoint at, int angle, Qt::KeyboardModifiers mods = {}) {
    QWheelEvent e(QPointF(at), QPointF(rig.global(at)), QPoint(), QPoint(0, angle), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(rig.editor.get(), &e);
}

TEST_F(Two, TheWheelStepsAKnobOneUndoStepANotch) {
    const std::int32_t start = control(rig.at(osc), 0);  // 22000
    wheel(rig, oscKnob0, 120);
    EXPECT_EQ(control(rig.at(osc), 0), start + 256);
    wheel(rig, oscKnob0, -240, Qt::ShiftModifier);
    EXPECT_EQ(control(rig.at(osc), 0), start + 224);
    EXPECT_TRUE(rig.session.patchModified());
    rig.editor->command(cmd::kUndo);
    EXPECT_EQ(control(rig.at(osc), 0), start + 256);
    rig.editor->command(cmd::kUndo);
    EXPECT_EQ(control(rig.at(osc), 0), start);
    EXPECT_FALSE(rig.editor->canUndo());
    // At the top nothing turns, and no step is kept; nor off the knobs.
    setControl(rig.at(osc), 0, 32767);
    wheel(rig, oscKnob0, 120);
    wheel(rig, oscTitle, 120);
    EXPECT_EQ(control(rig.at(osc), 0), 32767);
    EXPECT_FALSE(rig.editor->canUndo());
}

TEST_F(Two, ADoubleClickOnAKnobTypesAValueAsOneUndoStep) {
    const std::int32_t start = control(rig.at(osc), 0);
    const auto entry = [&] { return rig.editor->findChild<QLineEdit*>(); };
    // The window system's order: press, release, then the double-click message and a
    // release; the press began a drag that the double click ends.
    rig.click(oscKnob0);
    rig.mouse(QEvent::MouseButtonDblClick, oscKnob0, Qt::LeftButton, Qt::LeftButton);
    rig.release(oscKnob0);
    EXPECT_EQ(rig.editor->state().dragMode, DragMode::None);
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->text(), QString::number(start));
    entry()->setText("seven");  // no number: the entry stays
    QTest::keyClick(entry(), Qt::Key_Return);
    EXPECT_FALSE(entry()->isHidden());
    entry()->setText("-40000");
    QTest::keyClick(entry(), Qt::Key_Return);
    EXPECT_EQ(control(rig.at(osc), 0), -32768);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(entry(), nullptr);
    rig.editor->command(cmd::kUndo);
    EXPECT_EQ(control(rig.at(osc), 0), start);
    EXPECT_FALSE(rig.editor->canUndo());

    // Escape leaves the value.
    rig.mouse(QEvent::MouseButtonDblClick, oscKnob0, Qt::LeftButton, Qt::LeftButton);
    rig.release(oscKnob0);
    ASSERT_NE(entry(), nullptr);
    entry()->setText("5");
    QTest::keyClick(entry(), Qt::Key_Escape);
    EXPECT_EQ(control(rig.at(osc), 0), start);
    EXPECT_FALSE(rig.editor->canUndo());
}

TEST(Interaction, AnEmptyPatchShowsTheHintUntilTheFirstModule) {
    EditorRig rig;
    const auto hintPixels = [&] {
        const QImage image = rig.paint();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) != kBackground;
        return n;
    };
    EXPECT_GT(hintPixels(), 100);
    rig.add("OSC", 100000, 100000);  // far out of view
    EXPECT_EQ(hintPixels(), 0);
    // The keys the hint names.
    EXPECT_EQ(keyModuleType('o'), findTypeByKey("OSC"));
    EXPECT_EQ(keyModuleType('t'), findTypeByKey("OUT"));
    EXPECT_EQ(keyModuleType(' '), 0);  // Space is the play key
}

TEST_F(Two, WaveformButtons) {
    rig.click({100 + 130 + 5, 100 + 104 + 5});  // the ramp button
    EXPECT_EQ(loadKind(rig.at(osc)), kKindOscBase + 3);
    rig.click({100 + 110 + 19, 100 + 84 + 19});  // the saw's last pixel
    EXPECT_EQ(loadKind(rig.at(osc)), kKindOscBase + 2);
    rig.click({100 + 110 + 20, 100 + 84 + 5});  // just right of it: the pulse button
    EXPECT_EQ(loadKind(rig.at(osc)), kKindOscBase + 4);
}

TEST(Interaction, TheUppermostModuleTakesTheClick) {
    EditorRig rig;
    const int lower = rig.add("VCA", 100, 100);
    const int upper = rig.add("VCA", 130, 110);
    rig.paint();
    EXPECT_EQ(moduleAt(rig.table(), {140, 115}), upper);
    EXPECT_EQ(moduleAt(rig.table(), {110, 105}), lower);
    // Bounds are inclusive: x + width and y + height still belong to the module.
    const int w = rig.at(upper).width;  // 96
    const int h = rig.at(upper).height;  // 80
    EXPECT_EQ(moduleAt(rig.table(), {130 + w, 110 + h}), upper);
    EXPECT_EQ(moduleAt(rig.table(), {130 + w + 1, 110 + h}), 0);
    EXPECT_EQ(moduleAt(rig.table(), {100, 100 + h}), lower);
    EXPECT_EQ(moduleAt(rig.table(), {100, 100 + h + 1}), 0);
    rig.click({140, 115});
    EXPECT_TRUE(rig.at(upper).selected);
    EXPECT_FALSE(rig.at(lower).selected);
}

TEST(Interaction, DrumCells) {
    EditorRig rig;
    const int drm = rig.add("DRM8", 0, 0);
    rig.paint();
    const auto cell = [&](int t, int s) { return loadBufferByte(rig.at(drm), static_cast<std::size_t>(16 * t + s)); };
    rig.click({30, 30});  // left of the first column
    rig.click({42, 30});
    for (std::size_t b = 0; b < 128; ++b) EXPECT_EQ(loadBufferByte(rig.at(drm), b), 0);
    rig.click({56, 30});  // between two drawn cells: the one to the left
    EXPECT_EQ(cell(0, 0), 1);
    rig.click({43 + 16 * 15 + 3, 28 + 28 * 7 + 20});  // below the drawn cell, same pitch
    EXPECT_EQ(cell(7, 15), 1);
    rig.click({50, 30});
    EXPECT_EQ(cell(0, 0), 0);
    EXPECT_FALSE(rig.editor->state().moduleRedrawPending);  // served
}

TEST(Interaction, KeysCreateAtTheCursorAndDumpTypes) {
    EditorRig rig;
    rig.session.viewOffset = {1000, 2000};
    rig.cursorTo({50, 60});
    rig.type('o');
    rig.type('O');
    rig.type('x');  // no module
    ASSERT_EQ(rig.at(1).type, kTypeOsc);
    EXPECT_EQ(rig.at(1).x, 1050);
    EXPECT_EQ(rig.at(1).y, 2060);
    EXPECT_EQ(rig.at(2).type, findTypeByKey("MOS"));
    EXPECT_EQ(rig.at(3).type, kTypeEmpty);
    rig.log.clear();
    rig.type('/');
    const std::string& dump = rig.log.text();
    EXPECT_EQ(dump.rfind(" Object type dump\n0:(0,0)  1:(3,86)  2:(4,4)  3:(0,0)  ", 0), 0u);
    EXPECT_EQ(dump.back(), '\n');
    EXPECT_NE(dump.find("255:(0,0)  \n"), std::string::npos);
}

TEST(Interaction, PlusAndMinusWalkTheFamilies) {
    EditorRig rig;
    struct Case {
        const char* from;
        char key;
        const char* to;
        int connect = -1;  // an input to wire first
    };
    const Case cases[] = {
        {"AD2", '+', "AD3"},   {"AD8", '+', "AD8"},        {"AD3", '-', "AD2"},
        {"AD2", '-', "AD2"},   {"AD3", '-', "AD3", 2},     {"AD3", '-', "AD2", 1},
        {"OR8", '+', "OR8"},   {"LOR", '+', "OR3"},        {"AND8", '+', "AND8"},
        {"AND4", '-', "AND3"}, {"OUT", '+', "OUTS"},       {"OUTS", '+', "OUTS"},
        {"OUTS", '-', "OUT"},  {"OUTS", '-', "OUTS", 9},   {"OUTS", '-', "OUTS", 8},
        {"OUT", '-', "OUT"},   {"VCA", '+', "VCA"},
    };
    const int src = rig.add("NOT", 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " " << c.key);
        const int m = rig.add(c.from, 100, 100);
        if (c.connect >= 0) rig.table().toggleConnection(m, c.connect, src, 0, 0);
        rig.at(m).selected = true;
        const int width = rig.at(m).width;
        rig.type(c.key);
        EXPECT_EQ(rig.at(m).type, findTypeByKey(c.to));
        EXPECT_EQ(loadKind(rig.at(m)), findTypeByKey(c.to));
        EXPECT_EQ(rig.at(m).width, width);
        if (c.connect >= 0) {
            EXPECT_EQ(rig.at(m).srcModule[static_cast<std::size_t>(c.connect)], src);
        }
        rig.table().deleteModule(m);
    }
}

TEST(Interaction, ArrowKeysStepOneThenEight) {
    EditorRig rig;
    rig.cursorTo({100, 100});
    const QPoint start = QCursor::pos();
    const auto down = [&](int key, bool repeat) {
        QKeyEvent e(QEvent::KeyPress, key, {}, {}, repeat);
        rig.editor->forwardKeyPress(&e);
    };
    const auto up = [&](int key, bool repeat) {
        QKeyEvent e(QEvent::KeyRelease, key, {}, {}, repeat);
        rig.editor->forwardKeyRelease(&e);
    };
    down(Qt::Key_Right, false);
    EXPECT_EQ(QCursor::pos(), start + QPoint(1, 0));
    up(Qt::Key_Right, true);  // auto-repeat: a release that is no release
    down(Qt::Key_Right, true);
    EXPECT_EQ(QCursor::pos(), start + QPoint(9, 0));
    up(Qt::Key_Right, false);
    down(Qt::Key_Up, false);
    EXPECT_EQ(QCursor::pos(), start + QPoint(9, -1));
    up(Qt::Key_Up, false);
    down(Qt::Key_Left, false);
    up(Qt::Key_Left, false);
    down(Qt::Key_Down, false);
    EXPECT_EQ(QCursor::pos(), start + QPoint(8, 0));
    EXPECT_EQ(rig.editor->state().cursorStep, 8);
    up(Qt::Key_Down, false);
    EXPECT_EQ(rig.editor->state().cursorStep, 1);
}

TEST(Interaction, ContextHelp) {
    EditorRig rig;
    const int osc = rig.add("OSC", 0, 0);
    const int aux = rig.add("AUX", 0, 200);
    rig.key(Qt::Key_F1);
    ASSERT_EQ(rig.host.help.size(), 1u);
    EXPECT_EQ(rig.host.help[0].first, "");
    EXPECT_EQ(rig.host.help[0].second, std::string(help::editorText()));
    rig.at(aux).selected = true;
    rig.editor->command(cmd::kContextHelp);
    EXPECT_EQ(rig.host.help.back().second, help::moduleHelp(kTypeAux));
    rig.at(osc).selected = true;  // the first selected in slot order
    rig.key(Qt::Key_F1);
    EXPECT_EQ(rig.host.help.back().second, help::moduleHelp(kTypeOsc));
    // A type without a help field sends no text, so the window shows its own message.
    for (const int slot : {osc, aux}) rig.at(slot).selected = false;
    const int unknown = rig.table().allocateModule(kTypeUnknown);
    ASSERT_NE(unknown, 0);
    rig.at(unknown).selected = true;
    rig.key(Qt::Key_F1);
    EXPECT_EQ(rig.host.help.back().second, "");
}

TEST(Interaction, PopupMenuPlacesTheChosenModule) {
    EditorRig rig;
    rig.session.viewOffset = {-100, 40};
    rig.press({300, 200}, Qt::RightButton);
    rig.release({300, 200}, Qt::RightButton);
    ASSERT_EQ(rig.host.popups.size(), 1u);
    EXPECT_EQ(rig.host.popups[0], rig.global({300, 200}));
    EXPECT_EQ(rig.editor->state().insertPosition, (PatchPoint{200, 240}));
    rig.editor->command(cmd::kModuleBase + findTypeByKey("VCA"));
    EXPECT_EQ(rig.at(1).type, findTypeByKey("VCA"));
    EXPECT_EQ(rig.at(1).x, 200);
    EXPECT_EQ(rig.at(1).y, 240);
    // Enter opens it at the cursor too.
    rig.cursorTo({10, 20});
    rig.key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(rig.host.popups.back(), rig.global({10, 20}));
    EXPECT_EQ(rig.editor->state().insertPosition, (PatchPoint{-90, 60}));
    // Identifiers past the last type create nothing, nor does DEL's.
    rig.editor->command(cmd::kModuleBase + kNumModuleTypes);
    rig.editor->command(cmd::kModuleBase + kTypeDel);
    EXPECT_EQ(rig.at(2).type, kTypeEmpty);
    EXPECT_EQ(loadKind(rig.at(2)), kKindEnd);
}

TEST(Interaction, CloneKeepsTheCablesAmongTheCopies) {
    EditorRig rig;
    const int outside = rig.add("NOT", 0, 0);
    const int a = rig.add("OSC", 100, 100);
    const int b = rig.add("VCA", 400, 100);
    const int drm = rig.add("DRM4", 0, 300);
    setKind(rig.at(a), kKindOscBase + 4);
    setControl(rig.at(a), 4, 1234);
    setBufferByte(rig.at(drm), 17, 1);
    rig.table().toggleConnection(b, 0, a, 0, 3);
    rig.table().toggleConnection(a, 0, outside, 0, 1);
    for (int s : {a, b, drm}) rig.at(s).selected = true;
    rig.key(Qt::Key_D, QString(QChar(4)), Qt::ControlModifier);
    const int ca = 5, cb = 6, cd = 7;
    ASSERT_EQ(rig.at(ca).type, kTypeOsc);
    EXPECT_EQ(loadKind(rig.at(ca)), kKindOscBase + 4);
    EXPECT_EQ(control(rig.at(ca), 4), 1234);
    EXPECT_EQ(rig.at(ca).x, 116);
    EXPECT_EQ(rig.at(ca).y, 116);
    EXPECT_EQ(rig.at(cb).srcModule[0], ca);
    EXPECT_EQ(rig.at(cb).cableColor[0], 3);
    EXPECT_EQ(rig.at(ca).srcModule[0], 0);  // the cable from outside stays behind
    EXPECT_EQ(loadBufferByte(rig.at(cd), 17), 1);
    for (int s : {a, b, drm}) EXPECT_FALSE(rig.at(s).selected);
    for (int s : {ca, cb, cd}) EXPECT_TRUE(rig.at(s).selected);
}

TEST(Interaction, FullTableCreatesNothingAndUndoStillWorks) {
    EditorRig rig;
    for (int s = 1; s <= kLastModuleSlot; ++s) rig.add("NOT", 0, 0);
    rig.at(10).selected = true;
    rig.cursorTo({5, 5});
    rig.type('o');
    rig.editor->command(cmd::kClone);
    rig.editor->command(cmd::kModuleBase + kTypeOsc);
    rig.editor->command(cmd::kCopy);
    rig.editor->command(cmd::kPaste);
    EXPECT_EQ(rig.at(255).type, kTypeEmpty);
    for (int s = 1; s <= kLastModuleSlot; ++s) EXPECT_EQ(rig.at(s).type, findTypeByKey("NOT"));
    EXPECT_FALSE(rig.editor->state().redrawPending);
    // The clone deselected the original, no step recorded for edits that changed nothing.
    EXPECT_FALSE(rig.editor->canUndo());
    rig.at(10).selected = true;
    rig.editor->command(cmd::kDelete);
    EXPECT_EQ(rig.at(10).type, kTypeEmpty);
    rig.editor->command(cmd::kUndo);
    EXPECT_EQ(rig.at(10).type, findTypeByKey("NOT"));
    EXPECT_EQ(loadKind(rig.at(10)), findTypeByKey("NOT"));
}

TEST(Interaction, CutCopyPasteThroughTheClipboard) {
    EditorRig rig;
    const int a = rig.add("OSC", 100, 100);
    const int b = rig.add("VCA", 400, 100);
    rig.table().toggleConnection(b, 0, a, 0, 0);
    rig.editor->command(cmd::kSelectAll);
    EXPECT_TRUE(rig.at(a).selected && rig.at(b).selected);
    rig.log.clear();
    rig.key(Qt::Key_X, QString(QChar(24)), Qt::ControlModifier);
    EXPECT_EQ(rig.at(a).type, kTypeEmpty);
    EXPECT_EQ(rig.log.text().rfind("copySelectedToClipboard: buflen=" + std::to_string(rig.host.clipboard.size() + 1), 0),
              0u);
    rig.session.viewOffset = {-50, 0};  // scrolled: the copies land 50 further left
    rig.editor->command(cmd::kPaste);
    EXPECT_NE(rig.log.text().find("loadDataFromClipboard\n"), std::string::npos);
    EXPECT_EQ(rig.at(1).type, kTypeOsc);
    EXPECT_EQ(rig.at(1).x, 50);
    EXPECT_EQ(rig.at(2).srcModule[0], 1);
    // An empty clipboard: nothing at all, not even the log line.
    rig.host.clipboard.clear();
    rig.log.clear();
    rig.editor->command(cmd::kPaste);
    EXPECT_EQ(rig.log.text(), "");
}

TEST(Interaction, BufferSizesAndLifeLines) {
    EditorRig rig;
    rig.editor->command(cmd::kBufferSize256 + 1);
    EXPECT_EQ(rig.audio.bufferSize(), 512);
    rig.editor->command(cmd::kBufferSize16384);
    EXPECT_EQ(rig.audio.bufferSize(), 16384);
    EXPECT_EQ(rig.host.bufferChecks, 2);
    EXPECT_EQ(rig.log.text().rfind("Activated: patchEditorWindow\n", 0), 0u);
    rig.editor.reset();
    EXPECT_NE(rig.log.text().find("Deactivated: patchEditorWindow\n"), std::string::npos);
}

TEST(Interaction, HitsAreInPatchPixelsAtAnyRatio) {
    EditorRig rig;
    const int osc = rig.add("OSC", 100, 100);
    rig.paint(2.0);
    EXPECT_EQ(rig.at(osc).height, 136);
    rig.click({150, 110});
    EXPECT_TRUE(rig.at(osc).selected);
    rig.click({100 + 176 + 1, 110});
    EXPECT_FALSE(rig.at(osc).selected);
}

TEST(Interaction, FarAwayModulesHitAndMoveWithoutOverflow) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    EditorRig rig;
    // A module whose box reaches past the largest position, seen from a view up there.
    const int edge = rig.add("OSC", kMax - 50, kMax - 60);
    const int far = rig.add("VCA", kMin, kMin);
    rig.session.viewOffset = {kMax - 300, kMax - 300};
    rig.paint();
    rig.press({300, 250});  // its title bar, 10 pixels down
    EXPECT_TRUE(rig.at(edge).selected);
    EXPECT_FALSE(rig.at(far).selected);
    rig.cursorTo({500, 450});  // 200 further: the position stops at the largest
    rig.editor->timerTick();
    rig.release({500, 450});
    EXPECT_EQ(rig.at(edge).x, kMax);
    EXPECT_EQ(rig.at(edge).y, kMax);
    // The background, dragged beyond the smallest view: the view stops there too.
    rig.session.viewOffset = {kMin + 10, kMin + 10};
    rig.press({900, 650});
    rig.cursorTo({950, 680});
    rig.editor->timerTick();
    rig.release({950, 680});
    EXPECT_EQ(rig.session.viewOffset, (PatchPoint{kMin, kMin}));
    rig.paint();
    rig.click({20, 10});  // the far module's title, now in view
    EXPECT_TRUE(rig.at(far).selected);
}

}  // namespace
}  // namespace ww::editor
