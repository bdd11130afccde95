// MIDI learn in the patch editor: a middle click makes a knob wait, the next controller
// moved is learned and then turns it, Shift and a middle click forget it; undo and redo
// cover both, and the knob shows what it is doing.
#include "engine/midi_learn.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QMenu>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <mutex>

#include "editor/UndoHistory.h"
#include "editor_rig.h"
#include "gui/Commands.h"

namespace ww::editortest {
namespace {

// A MIDI keyboard's knobs and keys, as the audio thread hands them to the engine.
void send(EditorRig& r, std::vector<MidiEvent> events) {
    std::int16_t block[16];
    std::scoped_lock lock(r.table().mutex());
    r.synth.renderBlock(block, 16, events);
}
MidiEvent cc(int channel, int number, int value) {
    return {0, static_cast<std::uint8_t>(0xB0 | (channel - 1)), static_cast<std::uint8_t>(number),
            static_cast<std::uint8_t>(value)};
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
}
// Whether a pixel of that colour is within two pixels of the point.
bool markAt(const QImage& image, QPoint p, QColor colour) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (near(pixelAt(image, p.x() + dx, p.y() + dy), colour)) return true;
    return false;
}

struct LearnRig : EditorRig {
    int vca = add("CLP", 100, 100);  // knobs 0, 2 and 4
    // The centre of control k's knob and points on its marks, in window coordinates.
    QPoint knob(int k) const { return window(100 + 48 + 40 * (k / 2) + 12, 100 + 28 + 56 * (k % 2) + 12); }
    QPoint ringTop(int k) const { return knob(k) + QPoint(0, -13); }
    QPoint dot(int k) const { return knob(k) + QPoint(11, -10); }
    QPoint parameterDot(int k) const { return knob(k) + QPoint(-10, -10); }
    // A middle click; when it opens the learn menu, the item of that text is chosen.
    void middle(QPoint at, Qt::KeyboardModifiers mods = {}, const QString& item = kLearnMidiItem) {
        press(at, Qt::MiddleButton, mods);
        release(at, Qt::MiddleButton, mods);
        QMenu* menu = editor->learnMenu();
        if (menu == nullptr || !menu->isVisible()) return;
        QAction* chosen = find(menu, item);
        menu->hide();
        ASSERT_NE(chosen, nullptr) << item.toStdString();
        chosen->trigger();
    }
    static QAction* find(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions()) {
            if (a->text() == text) return a;
            if (a->menu() != nullptr)
                if (QAction* inner = find(a->menu(), text)) return inner;
        }
        return nullptr;
    }
    const ControllerLink& link(int k) { return at(vca).links[static_cast<std::size_t>(k)]; }
};

TEST(MidiLearnEditor, TheNextControllerMovedIsLearnedAndThenTurnsTheKnob) {
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        LearnRig r;
        const QImage plain = r.paint(ratio);
        EXPECT_FALSE(markAt(plain, r.ringTop(0), editor::kLearningRing));
        EXPECT_FALSE(markAt(plain, r.dot(0), editor::kLearnedMark));
        r.middle(r.knob(0));
        EXPECT_EQ(r.editor->state().learnModule, r.vca);
        EXPECT_EQ(r.editor->state().learnControl, 0);
        const QImage waiting = r.paint(ratio);
        EXPECT_TRUE(markAt(waiting, r.ringTop(0), editor::kLearningRing));
        EXPECT_FALSE(markAt(waiting, r.ringTop(2), editor::kLearningRing));

        // Notes and bends teach nothing; the controller does.
        send(r, {{0, 0x92, 60, 100}, {0, 0xE2, 0, 64}});
        r.editor->timerTick();
        EXPECT_EQ(r.editor->state().learnModule, r.vca);
        send(r, {cc(3, 74, 100)});
        r.editor->timerTick();
        EXPECT_EQ(r.editor->state().learnModule, 0);
        EXPECT_EQ(r.link(0), (ControllerLink{3, 74}));
        EXPECT_TRUE(r.session.patchModified());
        const QImage learned = r.paint(ratio);
        EXPECT_TRUE(markAt(learned, r.dot(0), editor::kLearnedMark));
        EXPECT_FALSE(markAt(learned, r.dot(2), editor::kLearnedMark));
        EXPECT_FALSE(markAt(learned, r.ringTop(0), editor::kLearningRing));

        // Its tooltip names the controller.
        QHelpEvent help(QEvent::ToolTip, r.knob(0), r.global(r.knob(0)));
        QCoreApplication::sendEvent(r.editor.get(), &help);
        EXPECT_EQ(QToolTip::text().toStdString(),
                  "MIDI controller 74, channel 3 (Ctrl and a middle click set its range, Shift and a middle "
                  "click forget it)");

        send(r, {cc(3, 74, 127)});
        EXPECT_EQ(control(r.at(r.vca), 0), 32767);
        send(r, {cc(3, 74, 0), cc(2, 74, 90)});
        EXPECT_EQ(control(r.at(r.vca), 0), 0);

        // Undo forgets what was learned (and puts the knob back where it was then), redo
        // learns it again.
        ASSERT_TRUE(r.editor->canUndo());
        r.editor->command(cmd::kUndo);
        EXPECT_FALSE(r.link(0).learned());
        EXPECT_EQ(control(r.at(r.vca), 0), 16384);
        send(r, {cc(3, 74, 127)});
        EXPECT_EQ(control(r.at(r.vca), 0), 16384);
        r.editor->command(cmd::kRedo);
        EXPECT_EQ(r.link(0), (ControllerLink{3, 74}));
    }
}

TEST(MidiLearnEditor, ShiftMiddleClickForgetsAndUndoBringsItBack) {
    LearnRig r;
    r.middle(r.knob(2));
    send(r, {cc(1, 7, 5)});
    r.editor->timerTick();
    ASSERT_EQ(r.link(2), (ControllerLink{1, 7}));
    // Shift and a middle click on another knob forget nothing there; on this one they do.
    r.middle(r.knob(0), Qt::ShiftModifier);
    EXPECT_EQ(r.link(2), (ControllerLink{1, 7}));
    r.middle(r.knob(2), Qt::ShiftModifier);
    EXPECT_FALSE(r.link(2).learned());
    EXPECT_EQ(r.editor->state().learnModule, 0);
    r.editor->command(cmd::kUndo);
    EXPECT_EQ(r.link(2), (ControllerLink{1, 7}));
    r.editor->command(cmd::kRedo);
    EXPECT_FALSE(r.link(2).learned());
}

// Ctrl and a middle click on a learned knob open an entry with its two ends; what is typed
// there becomes its range, as one undo step, and the controller then turns it over it.
TEST(MidiLearnEditor, CtrlMiddleClickTypesALearnedKnobsRange) {
    LearnRig r;
    const auto entry = [&] { return r.editor->findChild<QLineEdit*>(); };
    const auto closeEntry = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // Not on a knob that has learned nothing.
    r.middle(r.knob(2), Qt::ControlModifier);
    EXPECT_EQ(entry(), nullptr);
    r.middle(r.knob(2));
    send(r, {cc(1, 7, 5)});
    r.editor->timerTick();
    ASSERT_EQ(r.link(2), (ControllerLink{1, 7}));

    r.middle(r.knob(2), Qt::ControlModifier);
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->text(), "0 32767");
    EXPECT_EQ(r.editor->state().learnModule, 0) << "no wait starts";
    for (const char* text : {"21000", "a b", "1 2 3", ""}) {
        entry()->setText(text);
        QTest::keyClick(entry(), Qt::Key_Return);
        EXPECT_FALSE(entry()->isHidden()) << text << ": not two numbers, the entry stays";
    }
    entry()->setText(" 0 , 21000 ");
    QTest::keyClick(entry(), Qt::Key_Return);
    closeEntry();
    EXPECT_EQ(entry(), nullptr);
    EXPECT_EQ(r.link(2), (ControllerLink{1, 7, 0, 21000}));
    send(r, {cc(1, 7, 64)});
    EXPECT_EQ(control(r.at(r.vca), 2), 10583);

    QHelpEvent help(QEvent::ToolTip, r.knob(2), r.global(r.knob(2)));
    QCoreApplication::sendEvent(r.editor.get(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(),
              "MIDI controller 7, channel 1, from 0 to 21000 (Ctrl and a middle click set its range, Shift and "
              "a middle click forget it)");

    // Upside down, each end clamped to a knob's values.
    r.middle(r.knob(2), Qt::ControlModifier);
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->text(), "0 21000");
    entry()->setText("40000 -5");
    QTest::keyClick(entry(), Qt::Key_Return);
    closeEntry();
    EXPECT_EQ(r.link(2), (ControllerLink{1, 7, 32767, -5}));
    send(r, {cc(1, 7, 127)});
    EXPECT_EQ(control(r.at(r.vca), 2), -5);

    // Escape changes nothing; undo takes a range back, one step at a time.
    r.middle(r.knob(2), Qt::ControlModifier);
    ASSERT_NE(entry(), nullptr);
    entry()->setText("1 2");
    QTest::keyClick(entry(), Qt::Key_Escape);
    closeEntry();
    EXPECT_EQ(r.link(2), (ControllerLink{1, 7, 32767, -5}));
    r.editor->command(cmd::kUndo);
    EXPECT_EQ(r.link(2), (ControllerLink{1, 7, 0, 21000}));
    r.editor->command(cmd::kUndo);
    EXPECT_EQ(r.link(2), (ControllerLink{1, 7}));
}

TEST(MidiLearnEditor, AWaitEndsWithASecondClickAClickElsewhereOrTheModulesDeletion) {
    LearnRig r;
    const auto waitingThen = [&](const std::function<void()>& action) {
        r.middle(r.knob(0));
        EXPECT_EQ(r.editor->state().learnModule, r.vca);
        action();
        EXPECT_EQ(r.editor->state().learnModule, 0);
        send(r, {cc(1, 20, 1)});
        r.editor->timerTick();
        EXPECT_FALSE(r.link(0).learned());
    };
    waitingThen([&] { r.middle(r.knob(0)); });
    waitingThen([&] { r.middle(r.window(20, 500)); });
    // A middle click on another knob moves the wait there.
    r.middle(r.knob(0));
    r.middle(r.knob(2));
    EXPECT_EQ(r.editor->state().learnControl, 2);
    r.middle(r.knob(2));
    waitingThen([&] {
        r.click(r.window(110, 105));  // the title: selects the VCA
        r.editor->command(cmd::kDelete);
    });
    // A controller moved before the click is not the one learned.
    LearnRig s;
    send(s, {cc(1, 30, 1)});
    s.middle(s.knob(0));
    s.editor->timerTick();
    EXPECT_EQ(s.editor->state().learnModule, s.vca);
}

TEST(MidiLearnEditor, CloneAndDeleteKeepTheLinksWithTheirModules) {
    LearnRig r;
    r.middle(r.knob(0));
    send(r, {cc(5, 1, 5)});
    r.editor->timerTick();
    r.click(r.window(110, 105));
    r.editor->command(cmd::kClone);
    int copy = 0;
    for (int s = 1; s < kNumSlots; ++s)
        if (s != r.vca && r.at(s).type == kTypeClp) copy = s;
    ASSERT_NE(copy, 0);
    EXPECT_EQ(r.at(copy).links[0], (ControllerLink{5, 1}));
    send(r, {cc(5, 1, 127)});
    EXPECT_EQ(control(r.at(copy), 0), 32767);
    EXPECT_EQ(control(r.at(r.vca), 0), 32767);
    // Deleted, the copy's knob no longer follows; undone, it does again.
    r.editor->command(cmd::kDelete);
    ASSERT_EQ(r.at(copy).type, kTypeEmpty);
    r.editor->command(cmd::kUndo);
    ASSERT_EQ(r.at(copy).type, kTypeClp);
    EXPECT_EQ(r.at(copy).links[0], (ControllerLink{5, 1}));
    send(r, {cc(5, 1, 0)});
    EXPECT_EQ(control(r.at(copy), 0), 0);
}

// The same gesture links a knob to a plugin parameter: the knob is marked, its tooltip and
// the menu say which parameter, choosing it again unlinks it, and Shift with a middle click
// forgets it with the controller; undo covers each.
TEST(MidiLearnEditor, TheLearnMenuLinksAKnobToAPluginParameter) {
    LearnRig r;
    r.middle(r.knob(2), {}, "Plugin parameter 3");
    EXPECT_EQ(r.at(r.vca).parameters[2], 3);
    EXPECT_EQ(r.editor->state().learnModule, 0);  // no wait for a controller
    EXPECT_TRUE(r.session.patchModified());
    const QImage linked = r.paint(1.0);
    EXPECT_TRUE(markAt(linked, r.parameterDot(2), editor::kParameterMark));
    EXPECT_FALSE(markAt(linked, r.parameterDot(0), editor::kParameterMark));
    EXPECT_FALSE(markAt(linked, r.dot(2), editor::kLearnedMark));
    QHelpEvent help(QEvent::ToolTip, r.knob(2), r.global(r.knob(2)));
    QCoreApplication::sendEvent(r.editor.get(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), "Plugin parameter 3 (Shift and a middle click forget it)");

    // The menu shows the knob's parameter; "Forget" only where there is something to forget.
    const auto opened = [&](int k) {
        r.press(r.knob(k), Qt::MiddleButton);
        r.release(r.knob(k), Qt::MiddleButton);
        QMenu* menu = r.editor->learnMenu();
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
        return menu;
    };
    QMenu* menu = opened(2);
    EXPECT_TRUE(LearnRig::find(menu, "Plugin parameter 3")->isChecked());
    EXPECT_FALSE(LearnRig::find(menu, "Plugin parameter 4")->isChecked());
    EXPECT_TRUE(LearnRig::find(menu, kForgetLinksItem)->isEnabled());
    menu = opened(0);
    EXPECT_FALSE(LearnRig::find(menu, "Plugin parameter 3")->isChecked());
    EXPECT_FALSE(LearnRig::find(menu, kForgetLinksItem)->isEnabled());

    r.middle(r.knob(2), {}, "Plugin parameter 3");
    EXPECT_EQ(r.at(r.vca).parameters[2], 0);
    r.editor->command(cmd::kUndo);
    EXPECT_EQ(r.at(r.vca).parameters[2], 3);

    // A knob may follow a controller and a parameter; forgetting takes both, in one step.
    r.middle(r.knob(2));
    send(r, {cc(2, 9, 1)});
    r.editor->timerTick();
    ASSERT_EQ(r.link(2), (ControllerLink{2, 9}));
    QCoreApplication::sendEvent(r.editor.get(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(),
              "MIDI controller 9, channel 2; plugin parameter 3 (Ctrl and a middle click set its range, "
              "Shift and a middle click forget it)");
    r.middle(r.knob(2), Qt::ShiftModifier);
    EXPECT_FALSE(r.link(2).learned());
    EXPECT_EQ(r.at(r.vca).parameters[2], 0);
    r.editor->command(cmd::kUndo);
    EXPECT_EQ(r.link(2), (ControllerLink{2, 9}));
    EXPECT_EQ(r.at(r.vca).parameters[2], 3);
}

}  // namespace
}  // namespace ww::editortest
