// File > "Examples": the library by group in both File menus; an example opens as a copy
// under its title, Save asks where to save it, and the example's file is never written.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/ExamplesMenu.h"
#include "app/Menus.h"
#include "app_fixture.h"
#include "engine/Synth.h"
#include "gui/Commands.h"
#include "help/Examples.h"
#include "patch/ModuleTable.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

// Returns the menu of the first action with exactly this text, or nullptr; mnemonic ampersands
// count as part of the text.
QMenu* submenu(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->menu() != nullptr && a->text() == text) return a->menu();
    return nullptr;
}

// The menu bar and the popup both carry a File menu titled "&File".
QMenu* fileMenu(const QList<QAction*>& actions) {
    for (QAction* a : actions)
        if (a->menu() != nullptr && a->text() == QStringLiteral("&File")) return a->menu();
    return nullptr;
}

// Walks the Examples submenu, then the submenu of the example's group found by the group's title,
// then the item with the example's title; a miss at any level returns nullptr.
QAction* exampleItem(QMenu* file, const Example& e) {
    QMenu* examples = submenu(file, QString::fromLatin1(kExamplesMenuText));
    if (examples == nullptr) return nullptr;
    for (const ExampleGroup& g : exampleGroups()) {
        if (std::string_view(g.folder) != e.group) continue;
        if (QMenu* group = submenu(examples, QString::fromUtf8(g.title)))
            for (QAction* a : group->actions())
                if (a->text() == QString::fromUtf8(e.title)) return a;
    }
    return nullptr;
}

// The same layout is checked in both the menu bar's and the popup's File menu.
TEST(ExamplesMenu, ListsEveryExampleByGroupAfterTheRecentPatches) {
    ProgramRun run(freshFolder("examples-menu"));
    run.start();
    for (QMenu* file : {fileMenu(run.window().menus().menuBar()->actions()),
                        fileMenu(run.window().menus().popup()->actions())}) {
        ASSERT_NE(file, nullptr);
        const QList<QAction*> items = file->actions();
        // Examples must sit directly after Recent patches.
        qsizetype recent = -1, examplesAt = -1;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i]->text() == QStringLiteral("Recent patches")) recent = i;
            if (items[i]->text() == QString::fromLatin1(kExamplesMenuText)) examplesAt = i;
        }
        EXPECT_EQ(examplesAt, recent + 1);
        QMenu* library = submenu(file, QString::fromLatin1(kExamplesMenuText));
        ASSERT_NE(library, nullptr);
        // The library holds one submenu per group and nothing else at its top level.
        ASSERT_EQ(library->actions().size(), static_cast<qsizetype>(exampleGroups().size()));
        for (const Example& e : examples())
            EXPECT_NE(exampleItem(file, e), nullptr) << e.title;
    }
    run.stop();
}

TEST(ExamplesMenu, AnExampleOpensAsACopyAndSaveAsksForAName) {
    const fs::path folder = freshFolder("examples-copy");
    ProgramRun run(folder);
    run.start();
    const Example& e = examples().front();
    // The library is found next to the test executable; the source's bytes and timestamp are kept
    // to show the example's file is never written.
    const std::optional<std::string> library = examplesFolder(QCoreApplication::applicationDirPath());
    ASSERT_TRUE(library.has_value());
    const fs::path source = fs::path(*library) / examplePath(e);
    const std::string before = readFile(source);
    const auto stamp = fs::last_write_time(source);

    QAction* item = exampleItem(fileMenu(run.window().menus().menuBar()->actions()), e);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(run.messages.shown.empty());
    EXPECT_EQ(run.window().windowTitle().toStdString(), std::string("Wirewright " WW_VERSION " - ") + e.title);
    int modules = 0;
    // Counts the non-empty module slots from 1 to 254.
    for (int slot = 1; slot < 255; ++slot) modules += run.app->synth().modules()[slot].type != kTypeEmpty;
    EXPECT_GT(modules, 0);

    // An edit, then Save: the dialog asks, offering the example's file name but not its
    // folder; cancelled, nothing is written.
    run.window().command(cmd::kModuleBase + kTypeOsc);
    run.window().command(cmd::kSave);
    ASSERT_EQ(run.dialogs.asked.size(), 1u);
    EXPECT_TRUE(run.dialogs.asked[0].starts_with("save:")) << run.dialogs.asked[0];
    // The proposed name ends with the example's file name and contains no part of the library's
    // path.
    EXPECT_TRUE(run.dialogs.asked[0].ends_with(fs::path(examplePath(e)).filename().string())) << run.dialogs.asked[0];
    EXPECT_EQ(run.dialogs.asked[0].find(*library), std::string::npos) << run.dialogs.asked[0];
    EXPECT_EQ(readFile(source), before);
    // The timestamp check also catches a rewrite with identical bytes.
    EXPECT_EQ(fs::last_write_time(source), stamp);

    // Answered, the copy becomes that file and the title follows it.
    const std::string mine = (folder / "mine.wrp").string();
    // The queued answer is consumed by the next file dialog Save opens.
    run.dialogs.answers.push_back(mine);
    run.window().command(cmd::kSave);
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_EQ(run.window().windowTitle().toStdString(), "Wirewright " WW_VERSION " - mine.wrp");
    EXPECT_EQ(readFile(source), before);
    run.stop();
}

}  // namespace
}  // namespace ww::test
