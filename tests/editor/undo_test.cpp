// Undo and redo of every edit the editor makes: the table comes back slot for slot and
// the patch renders exactly as before, sample for sample, from a fresh engine state.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "editor/UndoHistory.h"
#include "editor_rig.h"
#include "gui/Commands.h"

namespace ww::editor {
namespace {

using ww::editortest::EditorRig;

// Frames from reset module state and the noise generator's start: what an offline
// render of the patch as it stands gives. Both the side-by-side and the plain walk.
std::vector<std::int16_t> render(Synth& synth) {
    std::vector<std::int16_t> out(2 * 8192);
    std::scoped_lock lock(synth.modules().mutex());
    synth.modules().resetModules();
    synth.noise() = {};
    synth.renderBlock(out.data(), 8192);
    synth.renderBlock(out.data() + 8192, 8192);
    std::vector<std::int16_t> plain(2 * 8192);
    synth.modules().resetModules();
    synth.noise() = {};
    synth.renderBlockPlain(plain.data(), 8192);
    synth.renderBlockPlain(plain.data() + 8192, 8192);
    EXPECT_EQ(out, plain);
    return out;
}

struct Snapshot {
    TableImage image;
    std::array<std::int32_t, kNumSlots> kinds{};
    std::vector<std::int16_t> sound;
};

Snapshot snapshot(EditorRig& rig) {
    Snapshot s;
    captureTable(rig.table(), s.image);
    for (int slot = 0; slot < kNumSlots; ++slot) s.kinds[static_cast<std::size_t>(slot)] = loadKind(rig.at(slot));
    s.sound = render(rig.synth);
    return s;
}

// Equal slot for slot: every module where it was, every empty slot end or free as it was.
::testing::AssertionResult sameTable(const Snapshot& a, const Snapshot& b) {
    for (std::size_t s = 0; s < kNumSlots; ++s) {
        if (!a.image[s].samePatch(b.image[s]))
            return ::testing::AssertionFailure() << "slot " << s << " differs (types " << a.image[s].type << ", "
                                                 << b.image[s].type << ")";
        if (a.kinds[s] != b.kinds[s])
            return ::testing::AssertionFailure() << "slot " << s << " kind " << a.kinds[s] << " vs " << b.kinds[s];
    }
    return ::testing::AssertionSuccess();
}

// The demo patch (17 modules) and an AD3 fed by the RND (slot 9) that feeds the OUT
// (slot 17) at its input 4, in a 1400 x 800 window. Slot 4 is an OSC at (640, 20), slot 8 a DRM4 at
// (200, 240), slot 1 a MOS at (20, 20).
struct DemoRig {
    EditorRig rig;
    int adder = 0;
    DemoRig() {
        rig.editor->resize(1400, 800);
        EXPECT_TRUE(rig.session.loadPatchFile(WW_SOURCE_DIR "/patches/demo.wrp", false, true).ok());
        adder = rig.add("AD3", 300, 600);
        rig.table().toggleConnection(adder, 0, 9, 0, 0);
        rig.table().toggleConnection(17, 4, adder, 0, 1);
        rig.paint();
    }
    void drag(QPoint from, QPoint to) {
        rig.press(from);
        rig.cursorTo(to);
        rig.editor->timerTick();
        rig.release(to);
    }
};

struct Edit {
    const char* name;
    std::function<void(DemoRig&)> run;
};

const std::vector<Edit>& edits() {
    static const std::vector<Edit> kEdits = {
        {"delete a wired module",
         [](DemoRig& d) {
             d.rig.click({1100, 30});  // OBVCF, slot 6
             d.rig.key(Qt::Key_Delete);
         }},
        {"delete the last slot",
         [](DemoRig& d) {
             d.rig.editor->command(cmd::kSelectAll);
             d.rig.click({300, 610});  // the AD3 alone, in slot 18
             d.rig.editor->command(cmd::kCut);
         }},
        {"delete everything", [](DemoRig& d) {
             d.rig.editor->command(cmd::kSelectAll);
             d.rig.editor->command(cmd::kDelete);
         }},
        {"create by key",
         [](DemoRig& d) {
             d.rig.table().deleteModule(3);  // a hole: the new module takes slot 3
             d.rig.editor->clearHistory();
             d.rig.cursorTo({300, 700});
             d.rig.type('o');
         }},
        {"create from the menu",
         [](DemoRig& d) {
             d.rig.press({500, 700}, Qt::RightButton);
             d.rig.release({500, 700}, Qt::RightButton);
             d.rig.editor->command(cmd::kModuleBase + findTypeByKey("DLY"));
         }},
        {"move", [](DemoRig& d) { d.drag({700, 30}, {750, 90}); }},
        {"connect",
         [](DemoRig& d) {
             d.rig.click({135, 53});  // MOS output 0
             d.rig.click({645, 67});  // OSC input 1
         }},
        {"disconnect", [](DemoRig& d) { d.rig.click({645, 53}); }},
        {"turn a knob", [](DemoRig& d) { d.drag({700, 60}, {700, 30}); }},
        {"waveform", [](DemoRig& d) { d.rig.click({640 + 95, 20 + 109}); }},
        {"drum cell", [](DemoRig& d) { d.rig.click({246, 240 + 28 + 84 + 3}); }},
        {"paste",
         [](DemoRig& d) {
             d.rig.click({660, 250});  // RND, slot 9
             d.rig.editor->command(cmd::kCopy);
             d.rig.session.viewOffset = {0, -300};
             d.rig.editor->command(cmd::kPaste);
         }},
        {"clone",
         [](DemoRig& d) {
             d.rig.click({880, 250});  // ENV, slot 10
             d.rig.click({1100, 250}, Qt::ControlModifier);  // VCA, slot 11
             d.rig.editor->command(cmd::kClone);
         }},
        {"plus",
         [](DemoRig& d) {
             d.rig.click({300, 610});
             d.rig.type('+');
         }},
        {"minus",
         [](DemoRig& d) {
             d.rig.click({300, 610});
             d.rig.type('-');
         }},
        {"merge a file",
         [](DemoRig& d) {
             d.rig.editor->runUndoable([&] {
                 d.rig.session.loadPatchFile(WW_SOURCE_DIR "/patches/demo.wrp", false, false);
             });
         }},
    };
    return kEdits;
}

TEST(Undo, EveryEditComesBackSlotForSlotAndSoundsTheSame) {
    for (const Edit& edit : edits()) {
        SCOPED_TRACE(edit.name);
        DemoRig d;
        EditorRig& rig = d.rig;
        if (std::string_view(edit.name) == "create by key") {
            rig.table().deleteModule(3);
            rig.paint();
        }
        const Snapshot before = snapshot(rig);
        ASSERT_NE(std::count(before.sound.begin(), before.sound.end(), 0), static_cast<long>(before.sound.size()));
        edit.run(d);
        ASSERT_TRUE(rig.editor->canUndo());
        EXPECT_FALSE(rig.editor->canRedo());
        const Snapshot after = snapshot(rig);
        EXPECT_FALSE(sameTable(before, after));

        rig.key(Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
        EXPECT_FALSE(rig.editor->canUndo());
        const Snapshot undone = snapshot(rig);
        EXPECT_TRUE(sameTable(before, undone));
        EXPECT_TRUE(undone.sound == before.sound);

        rig.key(Qt::Key_Y, QString(QChar(25)), Qt::ControlModifier);
        const Snapshot redone = snapshot(rig);
        EXPECT_TRUE(sameTable(after, redone));
        EXPECT_TRUE(redone.sound == after.sound);
        rig.key(Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier | Qt::ShiftModifier);  // redo: nothing left
        EXPECT_TRUE(sameTable(after, snapshot(rig)));
    }
}

TEST(Undo, AllTheWayBackAndForth) {
    DemoRig d;
    const Snapshot start = snapshot(d.rig);
    // One edit after the other, in an order in which each still finds its target (the
    // move and the paste's scroll shift the others).
    const std::string_view order[] = {"delete a wired module", "connect", "disconnect", "turn a knob",
                                      "waveform", "drum cell", "clone", "plus", "minus",
                                      "create from the menu", "merge a file", "move", "paste"};
    for (std::string_view name : order)
        for (const Edit& edit : edits())
            if (name == edit.name) edit.run(d);
    const Snapshot end = snapshot(d.rig);
    int steps = 0;
    while (d.rig.editor->canUndo()) {
        d.rig.editor->command(cmd::kUndo);
        ++steps;
    }
    EXPECT_EQ(steps, 13);
    const Snapshot back = snapshot(d.rig);
    EXPECT_TRUE(sameTable(start, back));
    EXPECT_TRUE(back.sound == start.sound);
    while (d.rig.editor->canRedo()) d.rig.editor->command(cmd::kRedo);
    const Snapshot forth = snapshot(d.rig);
    EXPECT_TRUE(sameTable(end, forth));
    EXPECT_TRUE(forth.sound == end.sound);
}

TEST(Undo, ANewEditDropsTheRedoStepsAndTheMenusHear) {
    DemoRig d;
    std::vector<std::pair<bool, bool>> told;
    QObject::connect(d.rig.editor.get(), &PatchEditor::undoRedoChanged,
                     [&](bool canUndo, bool canRedo) { told.emplace_back(canUndo, canRedo); });
    edits()[0].run(d);
    d.rig.editor->command(cmd::kUndo);
    EXPECT_TRUE(d.rig.editor->canRedo());
    d.rig.click({645, 53});  // disconnect
    EXPECT_FALSE(d.rig.editor->canRedo());
    d.rig.editor->clearHistory();
    EXPECT_FALSE(d.rig.editor->canUndo());
    const std::vector<std::pair<bool, bool>> expected{{true, false}, {false, true}, {true, false}, {false, false}};
    EXPECT_EQ(told, expected);
}

TEST(Undo, ResizeKeepsTheCablesDrawnFromTheModule) {
    DemoRig d;
    d.rig.click({300, 610});
    d.rig.type('+');
    EXPECT_EQ(d.rig.at(d.adder).type, findTypeByKey("AD4"));
    d.rig.editor->command(cmd::kUndo);
    EXPECT_EQ(d.rig.at(d.adder).type, findTypeByKey("AD3"));
    EXPECT_EQ(d.rig.at(17).srcModule[4], d.adder);
    EXPECT_EQ(d.rig.at(17).inputs[4], &d.rig.at(d.adder).outputs[0]);
}

TEST(Undo, AuxBusesComeBackToTheirEntries) {
    EditorRig rig;
    int aux[9];
    for (int& a : aux) a = rig.add("AUX", 0, 0);
    const auto entryOf = [&](int slot) {
        const auto& sends = rig.table().auxSends();
        return std::find(sends.begin(), sends.end(), &rig.at(slot).state[0]) - sends.begin();
    };
    rig.at(aux[1]).selected = true;
    rig.at(aux[4]).selected = true;
    rig.editor->command(cmd::kDelete);
    rig.editor->command(cmd::kUndo);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(entryOf(aux[k]), k);
    EXPECT_EQ(entryOf(aux[8]), kNumAuxSends);  // the ninth still holds none
}

TEST(UndoHistory, KeepsWithinItsMemoryBound) {
    Synth synth;
    ModuleTable& table = synth.modules();
    const int m = table.allocateModule(kTypeOsc);
    UndoHistory small(64 * 1024);
    for (int k = 1; k <= 200; ++k) {
        small.begin(table);
        setControl(table[m], 0, k);
        ASSERT_TRUE(small.commit(table));
        EXPECT_LE(small.bytes(), small.memoryBound());
    }
    EXPECT_LT(small.undoSteps(), 200u);
    EXPECT_GT(small.undoSteps(), 10u);
    // The newest steps are kept.
    ASSERT_TRUE(small.undo(table));
    EXPECT_EQ(control(table[m], 0), 199);
    // Nested brackets make one step; an edit that changes nothing makes none.
    UndoHistory history;
    history.begin(table);
    history.begin(table);
    setControl(table[m], 1, 5);
    EXPECT_FALSE(history.commit(table));
    table[m].selected = true;  // the selection is no edit
    EXPECT_TRUE(history.commit(table));
    EXPECT_EQ(history.undoSteps(), 1u);
    history.begin(table);
    table[m].selected = false;
    EXPECT_FALSE(history.commit(table));
}

}  // namespace
}  // namespace ww::editor
