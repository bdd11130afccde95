// The question before a patch with unsaved changes is thrown away: New, Open and opening a
// recovered file, each answered Save, Discard and Cancel; and the title's modified mark.
#include <gtest/gtest.h>

#include "app/FileCommands.h"
#include "app_fixture.h"
#include "engine/Synth.h"
#include "file/PatchSession.h"
#include "gui/Commands.h"
#include "patch/ModuleTable.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

// A patch with two modules: OSC in slot 1 and OUT in slot 2.
const char* const kTwoModules =
    "FILETYPE WRP\r\nPROGRAM Wirewright\r\nVERSION 1.00\r\nNAME two.wrp\r\n{{{PATCH\r\nOFFSET 0,0\r\n"
    "{{{MODULE 1,OSC\r\nOFFSET 40,50\r\n}}}MODULE\r\n{{{MODULE 2,OUT\r\nOFFSET 300,60\r\n"
    "INPUT 0,1,0\r\n}}}MODULE\r\n}}}PATCH\r\n";

// Counts the occupied slots from 1 to 254.
int moduleCount(ProgramRun& run) {
    ModuleTable& modules = run.app->synth().modules();
    int n = 0;
    for (int slot = 1; slot < 255; ++slot) n += modules[slot].type != kTypeEmpty;
    return n;
}

// The three ways a changed patch can be replaced.
enum class Path { New, Open, Recovered };

// two.wrp opened and changed (a third module), with other.wrp beside it.
struct ChangedPatch {
    // folder is declared before run so that it is set first: run's initialiser uses it.
    fs::path folder;
    ProgramRun run;
    // Opens two.wrp through the file dialog, then clears the recorded questions so that only later
    // ones count. The added OSC leaves three modules, unsaved.
    explicit ChangedPatch(const std::string& name) : folder(freshFolder(name)), run(folder) {
        writeFile(folder / "two.wrp", kTwoModules);
        writeFile(folder / "other.wrp", kTwoModules);
        run.start();
        run.dialogs.answers.push_back(path("two.wrp"));
        run.window().command(cmd::kOpen);
        run.dialogs.asked.clear();
        run.window().command(cmd::kModuleBase + kTypeOsc);
    }
    std::string path(const char* name) const { return (folder / name).string(); }
    std::string title() { return run.window().windowTitle().toStdString(); }
    // Open queues other.wrp as the file dialog's answer before the command; Recovered opens the
    // file directly, with no dialog.
    void take(Path path) {
        switch (path) {
            case Path::New: run.window().command(cmd::kNew); break;
            case Path::Open:
                run.dialogs.answers.push_back(this->path("other.wrp"));
                run.window().command(cmd::kOpen);
                break;
            case Path::Recovered: run.window().files().openRecoveredFile(this->path("other.wrp")); break;
        }
    }
};

TEST(SavePrompt, TheTitleMarksUnsavedChangesUntilTheyAreSaved) {
    ChangedPatch p("title-mark");
    // The asterisk before the name marks unsaved changes.
    EXPECT_EQ(p.title(), "Wirewright " WW_VERSION " - *two.wrp");
    p.run.window().command(cmd::kSave);
    EXPECT_EQ(p.title(), "Wirewright " WW_VERSION " - two.wrp");
    p.run.window().command(cmd::kNew);  // nothing unsaved: no question
    EXPECT_TRUE(p.run.dialogs.asked.empty());
    // A patch with no file is titled "<< new patch >>".
    EXPECT_EQ(p.title(), "Wirewright " WW_VERSION " - << new patch >>");
    p.run.window().command(cmd::kModuleBase + kTypeOsc);
    EXPECT_EQ(p.title(), "Wirewright " WW_VERSION " - *<< new patch >>");
    p.run.stop();
}

// Nine combinations, each in a folder named after both numbers, so no run sees another's files.
TEST(SavePrompt, EveryPathAsksAndFollowsTheAnswer) {
    for (Path path : {Path::New, Path::Open, Path::Recovered}) {
        for (SaveAnswer answer : {SaveAnswer::Save, SaveAnswer::Discard, SaveAnswer::Cancel}) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << " answer "
                                            << static_cast<int>(answer));
            ChangedPatch p("prompt-" + std::to_string(static_cast<int>(path)) + "-" +
                           std::to_string(static_cast<int>(answer)));
            // The answer must be queued before the command that asks.
            p.run.dialogs.saveAnswers.push_back(answer);
            p.take(path);
            // The question comes first, naming the patch; the file dialog only after it.
            ASSERT_FALSE(p.run.dialogs.asked.empty());
            EXPECT_EQ(p.run.dialogs.asked[0], "saveChanges:two.wrp");
            const std::string written = readFile(p.folder / "two.wrp");
            // find and rfind give different positions only when ",OSC" occurs twice, which happens
            // only if the added OSC was written to disk.
            const bool saved = written.find(",OSC\r\n") != written.rfind(",OSC\r\n");  // two OSCs
            EXPECT_EQ(saved, answer == SaveAnswer::Save);
            if (answer == SaveAnswer::Cancel) {
                EXPECT_EQ(p.run.dialogs.asked.size(), 1u);
                // Cancel keeps the patch, its unsaved mark and its undo history.
                EXPECT_EQ(moduleCount(p.run), 3);
                EXPECT_EQ(p.title(), "Wirewright " WW_VERSION " - *two.wrp");
                EXPECT_TRUE(p.run.window().editor()->canUndo());
            } else {
                // New leaves an empty patch; Open and Recovered both load other.wrp, with two
                // modules.
                EXPECT_EQ(moduleCount(p.run), path == Path::New ? 0 : 2);
                EXPECT_EQ(p.title(), path == Path::New ? "Wirewright " WW_VERSION " - << new patch >>"
                                                       : "Wirewright " WW_VERSION " - other.wrp");
                EXPECT_FALSE(p.run.app->session().patchModified());
            }
            if (answer != SaveAnswer::Save) {
                // Without Save, two.wrp is byte for byte as written.
                EXPECT_EQ(readFile(p.folder / "two.wrp"), kTwoModules);
            }
            p.run.stop();
        }
    }
}

// The save answer alone is queued and no file name follows it, so the Save file dialog is
// cancelled, and so is New.
TEST(SavePrompt, ASaveThatDoesNotHappenKeepsThePatch) {
    // A new patch has no file: Save asks for one, and cancelling that cancels New.
    ProgramRun run(freshFolder("prompt-save-cancelled"));
    run.start();
    run.window().command(cmd::kModuleBase + kTypeOsc);
    run.dialogs.saveAnswers.push_back(SaveAnswer::Save);
    run.window().command(cmd::kNew);
    // The save question comes first and the Save file dialog second.
    EXPECT_EQ(run.dialogs.asked, (std::vector<std::string>{"saveChanges:<< new patch >>", "save:"}));
    EXPECT_EQ(moduleCount(run), 1);
    EXPECT_TRUE(run.app->session().patchModified());
    // Insert File merges as an undoable edit: it does not ask.
    run.dialogs.asked.clear();
    // The only dialog is the one that picks the file to insert.
    run.window().command(cmd::kInsertFile);
    EXPECT_EQ(run.dialogs.asked, (std::vector<std::string>{"open:"}));
    run.stop();
}

}  // namespace
}  // namespace ww::test
