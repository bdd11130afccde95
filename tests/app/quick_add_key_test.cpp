// Quick add in the whole program: Tab reaches the editor through the main window, which
// keeps the focus (no focus move), and the field takes the keys the main window would.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/ClientArea.h"
#include "app_fixture.h"
#include "audio/core/AudioStream.h"
#include "editor/QuickAddField.h"
#include "engine/Synth.h"
#include "patch/ModuleTable.h"

namespace ww::test {
namespace {

TEST(QuickAddKey, TabInTheMainWindowOpensTheFieldWhichTakesSpaceAndEnter) {
    ProgramRun run(freshFolder("quick-add-key"));
    run.start();
    MainWindow& w = run.window();
    QTest::keyClick(w.clientArea(), Qt::Key_Tab);
    editor::QuickAddField* field = w.editor()->quickAddField();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field->entry(), "mix 8");  // Space types, it does not play
    EXPECT_EQ(run.app->audio().playState(), PlayState::kStopped);
    QTest::keyClick(field->entry(), Qt::Key_Return);
    int found = 0;
    for (int slot = 1; slot < kNumSlots; ++slot)
        if (run.app->synth().modules()[slot].type != kTypeEmpty)
            found = run.app->synth().modules()[slot].type;
    EXPECT_EQ(found, findTypeByKey("MX8"));
    EXPECT_TRUE(w.editor()->canUndo());
    run.stop();
}

}  // namespace
}  // namespace ww::test
