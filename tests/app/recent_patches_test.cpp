// File > "Recent patches" and the recent lists kept in the settings file: the list rules,
// the menu, opening an entry as File > Open does, an entry whose file has gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/FileCommands.h"
#include "app/Menus.h"
#include "app/RecentPatches.h"
#include "app/ProgramSettings.h"
#include "app_fixture.h"
#include "editor/QuickAdd.h"
#include "engine/Synth.h"
#include "file/PatchSession.h"
#include "gui/Commands.h"
#include "patch/ModuleTable.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Nine adds into a list that keeps eight: the oldest, /p/1.wrp, falls off the end and the newest
// is at the front. Entries are compared as full, normalised paths, so the later adds by other
// spellings count as the same entry.
TEST(RecentPatches, NewestFirstOnceAtMostEightByFullPath) {
    RecentPatches list;
    for (int i = 1; i <= 9; ++i) list.add("/p/" + std::to_string(i) + ".wrp");
    EXPECT_EQ(list.entries(), (Paths{"/p/9.wrp", "/p/8.wrp", "/p/7.wrp", "/p/6.wrp", "/p/5.wrp", "/p/4.wrp",
                                     "/p/3.wrp", "/p/2.wrp"}));
    // Again, by another spelling of the same path: it moves to the front, once.
    list.add("/p/x/../5.wrp");
    // The two-argument form resolves the relative name against the base, giving /p/5.wrp again;
    // since it is already at the front, it stays there once.
    list.add("5.wrp", "/p/");
    // Moving an entry to the front never grows the list.
    EXPECT_EQ(list.entries().size(), 8u);
    EXPECT_EQ(list.entries()[0], "/p/5.wrp");
    // /p/9.wrp, the newest before the moves, slides to second place.
    EXPECT_EQ(list.entries()[1], "/p/9.wrp");
    EXPECT_EQ(std::count(list.entries().begin(), list.entries().end(), "/p/5.wrp"), 1);

    // remove normalises as well, so the doubled slash still matches /p/9.wrp and true reports that
    // an entry went; the second call finds nothing and returns false.
    EXPECT_TRUE(list.remove("/p//9.wrp"));
    EXPECT_FALSE(list.remove("/p/9.wrp"));
    // Later entries close up the gap: /p/8.wrp moves up and the size drops from eight to seven.
    EXPECT_EQ(list.entries()[1], "/p/8.wrp");
    EXPECT_EQ(list.entries().size(), 7u);

    struct Case {
        const char* path;
        const char* base;
        const char* want;
    };
    // A relative path is joined to the base; ".", ".." and doubled slashes are folded away; an
    // absolute path ignores the base; an empty path stays empty rather than becoming the base.
    const Case cases[] = {
        {"demo.wrp", "/home/me", "/home/me/demo.wrp"},
        {"./a/../b/c.wrp", "/home/me/", "/home/me/b/c.wrp"},
        {"/x//y/./z.wrp", "/ignored", "/x/y/z.wrp"},
        {"", "/home", ""},
    };
    for (const Case& c : cases) {
        // All cases share one assertion, so the trace tells which path failed.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(recentPatchPath(c.path, c.base), c.want);
    }
    // A relative path with no base is taken from the current folder.
    EXPECT_EQ(recentPatchPath("q.wrp"), (fs::current_path() / "q.wrp").string());

    // As read from the settings file: full paths, no repeats or empty entries, eight.
    const RecentPatches kept(Paths{"/a.wrp", "", "b.wrp", "/a.wrp", "/c", "/d", "/e", "/f", "/g", "/h", "/i"},
                             "/w");
    // Traced: the empty entry is dropped, b.wrp becomes /w/b.wrp, and the second /a.wrp is a
    // repeat. That leaves nine distinct paths, and only the first eight are kept, so /i goes.
    EXPECT_EQ(kept.entries(), (Paths{"/a.wrp", "/w/b.wrp", "/c", "/d", "/e", "/f", "/g", "/h"}));

    // The mnemonic is the position plus one, then the file name, two spaces and the folder in
    // brackets.
    EXPECT_EQ(recentPatchMenuText(0, "/home/me/demo.wrp"), "&1 demo.wrp  (/home/me)");
    // Ampersands in the name and folder are doubled so that Qt shows them rather than taking them
    // as mnemonics.
    EXPECT_EQ(recentPatchMenuText(7, "/R&B/drums & bass.wrp"), "&8 drums && bass.wrp  (/R&&B)");
}

// A fresh ProgramSettings is made for each call, so every read goes back to the file. The paths
// hold commas, quotes, =, ;, brackets and backslashes, which a settings format could take as
// separators or escapes.
TEST(RecentSettings, ListsComeBackAsWritten) {
    const std::string file = (freshFolder("recent-settings") / "wirewright.conf").string();
    const Paths paths{"/home/me/a, b.wrp", "/home/me/\xc3\xa9t\xc3\xa9 \"x\".wrp", "/q=1;[x]\\n\\.wrp"};
    ProgramSettings(file).setRecentPatches(paths);
    ProgramSettings(file).setRecentTypes({"S/H"});
    EXPECT_EQ(ProgramSettings(file).recentPatches(), paths);
    EXPECT_EQ(ProgramSettings(file).recentTypes(), Paths{"S/H"});
    // Clearing recent patches leaves recent types alone, because they are kept under a key of
    // their own.
    ProgramSettings(file).setRecentPatches({});
    EXPECT_TRUE(ProgramSettings(file).recentPatches().empty());
    EXPECT_EQ(ProgramSettings(file).recentTypes(), Paths{"S/H"});  // the other key stays
    EXPECT_TRUE(ProgramSettings("").recentPatches().empty());      // no file kept
}

// The "Recent patches" submenus of the bar's File menu and of the popup's copy.
std::vector<QMenu*> recentMenus(const Menus& menus) {
    std::vector<QMenu*> found;
    // Looks only one level down, matching the exact action text, so the bar's copy is found before
    // the popup's.
    const auto search = [&](const QMenu* file) {
        for (QAction* a : file->actions())
            if (a->menu() && a->text() == "Recent patches") found.push_back(a->menu());
    };
    search(menus.menuBar()->actions().front()->menu());
    // The popup carries File as a submenu titled "&File".
    for (QAction* a : menus.popup()->actions())
        if (a->menu() && a->text() == "&File") search(a->menu());
    return found;
}

// One line per action, so a whole menu compares as one string; an action with no data shows 0.
std::string texts(const QMenu* menu) {
    std::string out;
    for (const QAction* a : menu->actions())
        out += a->text().toStdString() + (a->isEnabled() ? "" : " (greyed)") + "=" +
               std::to_string(a->data().toInt()) + "\n";
    return out;
}

TEST(RecentPatches, TheMenuListsThemInBothMenusOrAGreyedEntry) {
    std::vector<int> sent;
    Menus menus([&](int id) { sent.push_back(id); });
    const std::vector<QMenu*> recent = recentMenus(menus);
    ASSERT_EQ(recent.size(), 2u);
    // With no entries, each submenu holds one disabled placeholder that carries no id.
    for (const QMenu* menu : recent) EXPECT_EQ(texts(menu), "No recent patches (greyed)=0\n");

    menus.setRecentPatches({"/p/new.wrp", "/p/old.wrp"});
    for (const QMenu* menu : recent) {
        EXPECT_EQ(texts(menu), "&1 new.wrp  (/p)=140\n&2 old.wrp  (/p)=141\n");
        // The second entry of each copy sends the same id, so the popup's copy is kept in step
        // with the bar's.
        menu->actions()[1]->trigger();
    }
    EXPECT_EQ(sent, (std::vector<int>{cmd::kRecentPatchFirst + 1, cmd::kRecentPatchFirst + 1}));
    EXPECT_EQ(menus.actions(cmd::kRecentPatchFirst).size(), 2u);

    menus.setRecentPatches({});
    for (const QMenu* menu : recent) EXPECT_EQ(texts(menu), "No recent patches (greyed)=0\n");
    // Clearing the list takes the entry actions away, not just their text.
    EXPECT_TRUE(menus.actions(cmd::kRecentPatchFirst).empty());
}

// A patch with one OSC module, in slot 1.
const char* const kOneOsc =
    "FILETYPE WRP\r\nPROGRAM Wirewright\r\nVERSION 1.00\r\nNAME one.wrp\r\n{{{PATCH\r\nOFFSET 0,0\r\n"
    "{{{MODULE 1,OSC\r\nOFFSET 40,50\r\n}}}MODULE\r\n}}}PATCH\r\n";

int moduleCount(ProgramRun& run) {
    int n = 0;
    for (int slot = 1; slot < 255; ++slot) n += run.app->synth().modules()[slot].type != kTypeEmpty;
    return n;
}

// Opened and saved patches go into the list, persist into the next run, and reopen through the
// same save question as File > Open.
TEST(RecentPatches, OpenedAndSavedPatchesAreListedKeptAndOpenedAsFileOpenDoes) {
    const fs::path folder = freshFolder("recent-program");
    const std::string config = (folder / "config" / "wirewright.conf").string();
    const std::string a = (folder / "a.wrp").string(), b = (folder / "b.wrp").string();
    writeFile(a, kOneOsc);
    {
        ProgramRun run(folder, {}, config);
        run.start();
        EXPECT_TRUE(run.window().files().recentPatches().empty());
        run.dialogs.answers.push_back(a);
        run.window().command(cmd::kOpen);
        run.window().command(cmd::kModuleBase + kTypeVca);
        run.dialogs.answers.push_back(b);
        run.window().command(cmd::kSaveAs);
        // Save As puts the saved file in front of the opened one.
        EXPECT_EQ(run.window().files().recentPatches(), (Paths{b, a}));
        EXPECT_EQ(texts(recentMenus(run.window().menus())[0]),
                  "&1 b.wrp  (" + folder.string() + ")=140\n&2 a.wrp  (" + folder.string() + ")=141\n");

        // An entry with unsaved changes asks first, as File > Open does; Cancel keeps all.
        run.window().command(cmd::kModuleBase + kTypeVca);
        run.dialogs.asked.clear();
        // The second entry is a.wrp. The extra VCA makes the patch unsaved, so the question comes
        // first, and with no save answer queued the patch keeps its three modules: OSC and two
        // VCAs.
        run.window().command(cmd::kRecentPatchFirst + 1);
        EXPECT_EQ(run.dialogs.asked, Paths{"saveChanges:b.wrp"});
        EXPECT_EQ(moduleCount(run), 3);
        run.dialogs.saveAnswers.push_back(SaveAnswer::Discard);
        run.window().command(cmd::kRecentPatchFirst + 1);
        // a.wrp holds a single module.
        EXPECT_EQ(moduleCount(run), 1);
        EXPECT_EQ(run.window().windowTitle().toStdString(), "Wirewright " WW_VERSION " - a.wrp");
        // Opening clears the undo history.
        EXPECT_FALSE(run.window().editor()->canUndo());
        EXPECT_EQ(run.window().files().recentPatches(), (Paths{a, b}));
        EXPECT_TRUE(run.messages.shown.empty());

        // Quick add's recent types go to the same file.
        run.window().editor()->setRecentTypes({findTypeByKey("ENV")});
        // The signal is emitted here so that the recent types are written before stop.
        emit run.window().editor()->recentTypesChanged();
        run.stop();
    }
    {
        // The next run has both lists. An entry whose file has gone is taken off with a
        // message, before any question.
        fs::remove(b);
        ProgramRun run(folder, {}, config);
        run.start();
        // Entries are not checked against the disk at start, so b is still listed.
        EXPECT_EQ(run.window().files().recentPatches(), (Paths{a, b}));
        EXPECT_EQ(run.window().editor()->recentTypes(), std::vector<int>{findTypeByKey("ENV")});
        run.window().command(cmd::kModuleBase + kTypeVca);
        run.dialogs.asked.clear();
        run.window().command(cmd::kRecentPatchFirst + 1);
        // The missing file is found before the save question, although the patch is unsaved.
        EXPECT_TRUE(run.dialogs.asked.empty());
        ASSERT_EQ(run.messages.shown.size(), 1u);
        EXPECT_EQ(run.messages.shown[0].text, recentPatchGoneText(b));
        EXPECT_EQ(run.messages.shown[0].caption, "Wirewright Open error");
        EXPECT_EQ(run.window().files().recentPatches(), Paths{a});
        // The removal is written to the settings file at once.
        EXPECT_EQ(ProgramSettings(config).recentPatches(), Paths{a});
        EXPECT_TRUE(run.app->session().patchModified());   // nothing else happened
        // Only one entry is left, so this id names no entry.
        run.window().command(cmd::kRecentPatchFirst + 5);  // no such entry: nothing
        EXPECT_EQ(run.messages.shown.size(), 1u);
        run.stop();
    }
}

}  // namespace
}  // namespace ww::test
