// The main window's comforts: Space plays and stops from every window, the toolbar's
// tooltips, and the window's place kept from one run to the next.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/ClientArea.h"
#include "app/Toolbar.h"
#include "app/ProgramSettings.h"
#include "editor/PatchEditor.h"
#include "app_fixture.h"
#include "audio/core/AudioStream.h"
#include "gui/Commands.h"
#include "windows/HelpWindow.h"
#include "windows/MixerConsole.h"
#include "windows/ScopeWindow.h"
#include "windows/TransportWindow.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

// Each expectation follows the state before the key press, so the loop checks a toggle from each
// tool window: the client area starts playback, the transport window stops it, the scope plays it
// again, and so on.
TEST(Comforts, SpacePlaysAndStopsFromTheMainWindowAndEveryToolWindow) {
    ProgramRun run(freshFolder("space"));
    run.start();
    MainWindow& w = run.window();
    // Reads the stream's state fresh at each call.
    const auto state = [&] { return run.app->audio().playState(); };
    QTest::keyClick(w.clientArea(), Qt::Key_Space);
    EXPECT_EQ(state(), PlayState::kPlaying);
    for (QWidget* tool : {static_cast<QWidget*>(w.transportWindow()), static_cast<QWidget*>(w.scopeWindow()),
                          static_cast<QWidget*>(w.mixerConsole()), static_cast<QWidget*>(w.helpWindow())}) {
        const PlayState before = state();
        QTest::keyClick(tool, Qt::Key_Space);
        EXPECT_EQ(state(), before == PlayState::kPlaying ? PlayState::kStopped : PlayState::kPlaying)
            << tool->windowTitle().toStdString();
    }
    // Paused goes on playing; Ctrl+Space is no play key.
    w.command(cmd::kPause);
    // Ctrl+Space leaves the paused state alone, while plain Space resumes playing from pause.
    QTest::keyClick(w.clientArea(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(state(), PlayState::kPaused);
    QTest::keyClick(w.clientArea(), Qt::Key_Space);
    EXPECT_EQ(state(), PlayState::kPlaying);
    run.stop();
}

// Scans every x from 0 to 699 along y 16, with no window, and reports the first x whose command
// has an empty tooltip.
TEST(Comforts, EveryToolbarButtonHasATooltip) {
    for (int x = 0; x < 700; ++x) {
        if (const std::optional<int> id = toolbarCommandAt(x, 16, true)) {
            EXPECT_STRNE(toolbarTooltip(*id), "") << x;
        }
    }
    EXPECT_STREQ(toolbarTooltip(cmd::kPlay), "Play (Space)");
}

// Three runs share one settings file: the first writes it, the second reads it back, and the third
// starts from a rect placed by hand.
TEST(Comforts, TheMainWindowsPlaceIsKeptAndFittedOntoAScreen) {
    const fs::path folder = freshFolder("window-place");
    const std::string conf = (folder / "config" / "wirewright.conf").string();
    {
        ProgramRun run(folder, {}, conf);
        run.start();
        // The first start: a 700 x 500 client area.
        EXPECT_EQ(run.window().clientArea()->size(), QSize(700, 500));
        // The rect set here is exactly the one stored and later restored by geometry(), so the
        // client geometry is what is kept.
        run.window().setGeometry(40, 50, 520, 410);
        run.stop();
    }
    EXPECT_EQ(ProgramSettings(conf).mainWindowRect(), QRect(40, 50, 520, 410));
    {
        ProgramRun run(folder, {}, conf);
        run.start();
        EXPECT_EQ(run.window().geometry(), QRect(40, 50, 520, 410));
        run.stop();
    }
    // A place off every screen (a screen that has gone) comes back onto one.
    ProgramSettings(conf).setMainWindowRect(QRect(90000, -5000, 100000, 300));
    {
        ProgramRun run(folder, {}, conf);
        run.start();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = run.window().frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        run.stop();
    }
    // A broken file keeps nothing.
    writeFile(conf, "[MainWindow]\nx=1\ny=oops\nwidth=100\nheight=100\n");
    EXPECT_EQ(ProgramSettings(conf).mainWindowRect(), std::nullopt);
}

TEST(Comforts, TheEditorsZoomIsKeptFromOneRunToTheNext) {
    const fs::path folder = freshFolder("zoom-kept");
    const std::string conf = (folder / "config" / "wirewright.conf").string();
    {
        ProgramRun run(folder, {}, conf);
        run.start();
        EXPECT_EQ(run.window().editor()->zoom(), 100);  // the first start
        // Two zoom steps from the first start's 100 give the 125 checked after the run.
        run.window().command(cmd::kZoomIn);
        run.window().command(cmd::kZoomIn);
        run.stop();
    }
    EXPECT_EQ(ProgramSettings(conf).editorZoom(), 125);
    {
        ProgramRun run(folder, {}, conf);
        run.start();
        EXPECT_EQ(run.window().editor()->zoom(), 125);
        run.stop();
    }
    // What a hand-edited file may hold: out of range is clamped, a broken value is 100.
    const std::pair<const char*, int> kept[] = {{"500", 200}, {"10", 50}, {"133", 133}, {"oops", 100}, {"", 100}};
    for (const auto& [text, zoom] : kept) {
        writeFile(conf, std::string("[editor]\nzoom=") + text + "\n");
        EXPECT_EQ(ProgramSettings(conf).editorZoom(), zoom) << text;
    }
    EXPECT_EQ(ProgramSettings("").editorZoom(), 100);
}

}  // namespace
}  // namespace ww::test
