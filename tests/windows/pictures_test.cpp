// Pictures of the tool windows for a person to look at: each window in a few states saved
// as PNG files. Off by default; run with
//   QT_SCALE_FACTOR=2 build/tests/test_windows --gtest_also_run_disabled_tests
//       --gtest_filter='WindowPictures.*'
// (the scale factor gives the device pixel ratio; the files go to $WW_PICTURES_DIR or
// /tmp/ww-windows).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <cmath>
#include <cstdlib>

#include "audio/core/AudioStream.h"
#include "window_fixture.h"
#include "windows/MasterPatchWindow.h"
#include "windows/MixerConsole.h"
#include "windows/ScopeWindow.h"
#include "windows/TransportWindow.h"

namespace ww::test {
namespace {

struct NoCommands final : TransportCommands {
    void transportStop() override {}
    void transportPause() override {}
    void transportRecord(QWidget*) override {}
    void transportPlay() override {}
};

QString picturePath(const QString& name, const QWidget& widget) {
    const char* dir = std::getenv("WW_PICTURES_DIR");
    const QString folder = dir != nullptr ? QString::fromLocal8Bit(dir) : QStringLiteral("/tmp/ww-windows");
    QDir().mkpath(folder);
    return QStringLiteral("%1/%2@%3x.png").arg(folder, name).arg(widget.devicePixelRatioF());
}

// show() comes first and processEvents then runs the pending layout and paint events, so grab()
// captures the finished window.
void save(QWidget& widget, const QString& name) {
    widget.show();
    QCoreApplication::processEvents();
    const QPixmap picture = widget.grab();
    const QImage image = picture.toImage();
    EXPECT_GT(image.width(), 0);
    EXPECT_TRUE(image.save(picturePath(name, widget)));
}

// The DISABLED_ prefix makes gtest skip this test unless --gtest_also_run_disabled_tests is given.
TEST(WindowPictures, DISABLED_SaveEachWindow) {
    WindowWorld w;
    ModuleTable& t = w.synth.modules();
    // made holds the indices of the seven new modules in t, in the order listed.
    const auto made = w.add({kTypeAux, kTypeConM2, kTypeCons, kTypeAux, kTypeConM2, kTypeRet, kTypeCons});
    // One row of four control values for each of the five strips in strips.
    const std::int32_t values[][4] = {{24000, 0, 8000, 0},
                                      {16384, -12000, 20000, 4000},
                                      {30000, 9000, 0, 32767},
                                      {12000, 0, 0, 0},
                                      {20000, 20000, 16384, 2000}};
    // The strips are made[1], [2], [4], [5] and [6], leaving out the modules at positions 0 and 3.
    const int strips[] = {made[1], made[2], made[4], made[5], made[6]};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 4; ++k) setControl(t[strips[i]], k, values[i][k]);

    MixerConsole console(w.kit, w.synth, w.session, w.log, &w.owner);
    console.resize(300, 330);
    save(console, "console");
    console.resize(160, 330);
    save(console, "console-narrow");  // the paint sets the scroll range
    // The narrow paint has set the bar's range, so its maximum now scrolls to the far end.
    console.scrollBar()->setValue(console.scrollBar()->maximum());
    save(console, "console-scrolled");

    AudioStream audio(w.synth);
    NoCommands commands;
    TransportWindow transport(w.kit, audio, commands, w.log, &w.owner);
    transport.showLevels({3000, 900});
    save(transport, "transport-stopped");
    audio.transportPlay();
    transport.showLevels({30000, 24000});
    save(transport, "transport-playing");
    audio.transportPause();
    save(transport, "transport-paused");

    ScopeWindow scope(w.kit, audio, w.log, &w.owner);
    std::vector<std::int16_t> block;
    // Frames are interleaved as left then right. Left is a sine of amplitude 24000 with a period
    // of 1000 frames. Right adds sines of 12000 and 6000 with periods of 450 and 97 frames, so its
    // peak of 18000 stays within int16.
    for (int frame = 0; frame < 4096; ++frame) {
        block.push_back(static_cast<std::int16_t>(24000 * std::sin(frame * 2 * M_PI / 1000.0)));
        block.push_back(static_cast<std::int16_t>(12000 * std::sin(frame * 2 * M_PI / 450.0) +
                                                  6000 * std::sin(frame * 2 * M_PI / 97.0)));
    }
    audio.scope().feed(block.data(), static_cast<int>(block.size()));
    save(scope, "scope");

    // The master page is placed in a plain 320×420 parent, and that parent is what gets grabbed.
    QWidget page;
    MasterPatchWindow master(w.log, &page);
    page.resize(320, 420);
    master.setGeometry(0, 0, 320, 420);
    master.show();
    save(page, "master");
}

}  // namespace
}  // namespace ww::test
