// Quick add: what a query finds, the field Tab opens, and the recent types.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "app/Menus.h"
#include "editor/QuickAdd.h"
#include "editor/QuickAddField.h"
#include "editor_rig.h"
#include "gui/Commands.h"

namespace ww {
namespace {

using editor::quickAddResults;
using editortest::EditorRig;

std::vector<int> types(std::initializer_list<const char*> keys) {
    std::vector<int> list;
    for (const char* key : keys) list.push_back(findTypeByKey(key));
    return list;
}

std::string keysOf(const std::vector<int>& list) {
    std::string text;
    for (const int type : list)
        text += std::string(text.empty() ? "" : " ") + moduleTypes[static_cast<std::size_t>(type)].key;
    return text;
}

TEST(QuickAdd, AQueryFindsTheTypesWithAWordBeginningSoInOrder) {
    struct Case {
        const char* query;
        const char* want;  // keys, in order
    };
    const Case cases[] = {
        {"env", "ENV ECF ECA"},                     // the key first, then "Envelope ..." in the menu texts
        {"adsr", "ENV"},                            // its title
        {"filt", "OBVCF MMF ECF"},                  // "filter", "Filter"
        {"seq", "SEQ SQ8 BINSEQ"},                  // the key, a title, then "sequencer"
        {"OSC", "OSC MOS SINBNK"},                  // any case: "Mini OSC", "oscillator"
        {"out", "OUT OUTS MXO DRM4 DRM8"},          // key, key prefix, "Output", "(4 outputs)"
        {"mux", "SEL1 SEL2 SEL3 SEL4 SEL8 SEL16"},  // "DeMux", "SwiMux": a capital begins a word
        {"8 steps", "SQ8 BINSEQ SEL8"},             // every word must match
        {"mix 8", "MX8"},
        {"s/h", "S/H"},
        {" midi ", "MIDI"},  // spaces around do not count
        {"scillator", ""},   // inside a word: no match
        {"ahd", ""},         // a type of patch texts only
        {"sin", "SINBNK"},   // nor SIN, its sibling of patch texts
        {"xq", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(keysOf(quickAddResults(c.query, {})), c.want);
    }
    // The empty query offers every type, in catalogue order.
    EXPECT_EQ(quickAddResults("", {}), editor::quickAddTypes());
    EXPECT_EQ(quickAddResults("  ", {}).size(), 77u);  // 84 less ---, DEL, ???, AHD, SIN, XYZ, SAMP
}

TEST(QuickAdd, TheFieldOffersTheTypesOfTheModuleMenus) {
    std::set<int> inMenus;
    const std::function<void(const std::vector<MenuEntry>&)> walk =
        [&](const std::vector<MenuEntry>& entries) {
            for (const MenuEntry& e : entries) {
                if (e.kind == MenuEntry::Kind::Submenu) walk(e.children);
                if (e.kind == MenuEntry::Kind::Item) inMenus.insert(e.id - cmd::kModuleBase);
            }
        };
    walk(moduleMenusTable());
    const std::vector<int>& offered = editor::quickAddTypes();
    EXPECT_EQ(std::set<int>(offered.begin(), offered.end()), inMenus);
}

TEST(QuickAdd, RecentTypesComeFirstNewestFirstWhenTheyMatch) {
    const std::vector<int> recent = types({"DLY", "ECA", "OSC"});
    const std::vector<int> all = quickAddResults("", recent);
    ASSERT_EQ(all.size(), editor::quickAddTypes().size());  // each type once
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 3), recent);
    EXPECT_EQ(keysOf(quickAddResults("env", recent)), "ECA ENV ECF");
    EXPECT_EQ(keysOf(quickAddResults("filt", recent)), "OBVCF MMF ECF");  // none of them matches

    // Choosing puts a type first, once; five are kept.
    std::vector<int> list;
    for (const char* key : {"OSC", "VCA", "ENV", "OUT", "MMF", "DLY", "VCA"})
        editor::rememberQuickAddType(list, findTypeByKey(key));
    EXPECT_EQ(keysOf(list), "VCA DLY MMF OUT ENV");
    // As kept between runs: keys; unknown keys, types of no menu and repeats go.
    EXPECT_EQ(editor::recentTypeKeys(list), (std::vector<std::string>{"VCA", "DLY", "MMF", "OUT", "ENV"}));
    EXPECT_EQ(keysOf(editor::recentTypesFromKeys(
                  {"ENV", "NOPE", "ENV", "AHD", "OSC", "", "S/H", "CTR", "DLY", "VCA"})),
              "ENV OSC S/H CTR DLY");
}

// The field is a child of the editor; it goes at the next turn of the event loop.
struct Field : ::testing::Test {
    EditorRig rig;
    const QPoint pointer{300, 200};

    editor::QuickAddField* field() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return rig.editor->quickAddField();
    }
    editor::QuickAddField* open() {
        rig.cursorTo(pointer);
        rig.key(Qt::Key_Tab, "\t");
        return field();
    }
    int modules() {
        int n = 0;
        for (int s = 1; s < kNumSlots; ++s) n += rig.at(s).type != kTypeEmpty;
        return n;
    }
    int firstModule() {
        for (int s = 1; s < kNumSlots; ++s)
            if (rig.at(s).type != kTypeEmpty) return s;
        return 0;
    }
    // Opens the field, types the query and presses Enter after `downs` Down presses.
    void choose(const char* query, int downs = 0) {
        editor::QuickAddField* f = open();
        ASSERT_NE(f, nullptr);
        QTest::keyClicks(f->entry(), query);
        for (int i = 0; i < downs; ++i) QTest::keyClick(f->entry(), Qt::Key_Down);
        QTest::keyClick(f->entry(), Qt::Key_Return);
        EXPECT_EQ(field(), nullptr);
    }
};

TEST_F(Field, EnterCreatesTheChosenTypeWhereThePointerWasAsOneUndoStep) {
    rig.session.viewOffset = {1000, -50};
    QSignalSpy recentChanged(rig.editor.get(), &PatchEditor::recentTypesChanged);
    editor::QuickAddField* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pos(), pointer);
    QTest::keyClicks(f->entry(), "env");
    EXPECT_EQ(keysOf(f->matches()), "ENV ECF ECA");
    EXPECT_EQ(f->current(), 0);
    QTest::keyClick(f->entry(), Qt::Key_Down);
    QTest::keyClick(f->entry(), Qt::Key_Down);
    QTest::keyClick(f->entry(), Qt::Key_Down);  // stays on the last
    QTest::keyClick(f->entry(), Qt::Key_Up);
    EXPECT_EQ(f->current(), 1);
    QTest::keyClick(f->entry(), Qt::Key_Return);
    EXPECT_EQ(field(), nullptr);

    // Where a popup menu item opened at the same point puts its module: the patch point
    // under the pointer.
    ASSERT_EQ(modules(), 1);
    const int slot = firstModule();
    EXPECT_EQ(rig.at(slot).type, findTypeByKey("ECF"));
    EXPECT_EQ(rig.at(slot).x, 1300);
    EXPECT_EQ(rig.at(slot).y, 150);
    EXPECT_EQ(rig.editor->recentTypes(), types({"ECF"}));
    EXPECT_EQ(recentChanged.count(), 1);
    EXPECT_TRUE(rig.session.patchModified());

    rig.editor->command(cmd::kUndo);
    EXPECT_EQ(modules(), 0);
    EXPECT_FALSE(rig.editor->canUndo());
    rig.editor->command(cmd::kRedo);
    ASSERT_EQ(modules(), 1);
    EXPECT_EQ(rig.at(slot).type, findTypeByKey("ECF"));
    EXPECT_EQ(rig.at(slot).x, 1300);
    EXPECT_EQ(rig.at(slot).y, 150);
}

TEST_F(Field, EscapeAClickBesideItOrNoMatchLeaveNothing) {
    editor::QuickAddField* f = open();
    ASSERT_NE(f, nullptr);
    QTest::keyClicks(f->entry(), "xq");
    EXPECT_EQ(f->current(), -1);
    QTest::keyClick(f->entry(), Qt::Key_Return);  // nothing to choose: it stays
    ASSERT_EQ(field(), f);
    QTest::keyClick(f->entry(), Qt::Key_Escape);
    EXPECT_EQ(field(), nullptr);

    f = open();
    ASSERT_NE(f, nullptr);
    QTest::keyClicks(f->entry(), "osc");
    rig.click({700, 500});  // the background
    EXPECT_EQ(field(), nullptr);

    EXPECT_EQ(modules(), 0);
    EXPECT_FALSE(rig.editor->canUndo());
    EXPECT_TRUE(rig.editor->recentTypes().empty());
    EXPECT_FALSE(rig.session.patchModified());
    // With Ctrl, Alt or Shift held, Tab opens nothing.
    rig.key(Qt::Key_Tab, "\t", Qt::ControlModifier);
    rig.key(Qt::Key_Tab, "\t", Qt::AltModifier);
    EXPECT_EQ(field(), nullptr);
}

TEST_F(Field, TheLastFiveChosenComeFirstNewestFirst) {
    for (const char* query : {"osc", "vca", "env", "out", "mmf", "dly"}) choose(query);
    EXPECT_EQ(keysOf(rig.editor->recentTypes()), "DLY MMF OUT ENV VCA");
    editor::QuickAddField* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(keysOf({f->matches().begin(), f->matches().begin() + 6}), "DLY MMF OUT ENV VCA OSC");
    // Choosing a recent one again moves it to the front.
    QTest::keyClick(f->entry(), Qt::Key_Down);
    QTest::keyClick(f->entry(), Qt::Key_Down);
    QTest::keyClick(f->entry(), Qt::Key_Return);
    EXPECT_EQ(keysOf(rig.editor->recentTypes()), "OUT DLY MMF ENV VCA");
    EXPECT_EQ(modules(), 7);
}

}  // namespace
}  // namespace ww
