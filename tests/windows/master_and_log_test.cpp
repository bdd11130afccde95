// The master patch page's fixed drawing, and the Activated / Deactivated lines of the tool
// windows in the order the main window creates and destroys them.
#include <gtest/gtest.h>

#include "audio/core/AudioStream.h"
#include "window_fixture.h"
#include "gui/Bevel.h"
#include "windows/HelpWindow.h"
#include "windows/MasterPatchWindow.h"
#include "windows/MixerConsole.h"
#include "windows/ScopeWindow.h"
#include "windows/TransportWindow.h"

namespace ww::test {
namespace {

// Paints the page into a 10×10 image and a 700×468 image. The small one only has to paint without
// harm. The large one is checked for eight rows on a 48-pixel pitch starting at y 16. Each row has
// raised boxes at x 16..79 and 112..143, each 32 pixels tall, with grey between them. The last row
// starts at 16 + 48 × 7 = 352 and ends at 383.
TEST(MasterPatch, EightRowsWhateverTheSize) {
    for (const QSize size : {QSize(10, 10), QSize(700, 468)}) {
        QImage image = blankImage(size.width(), size.height(), 1, kStockGrey);
        QPainter painter(&image);
        paintMasterPatch(painter, QFont());
        painter.end();
        if (size.width() < 100) continue;  // drawn beyond the page: nothing to look at
        for (int i = 0; i < 8; ++i) {
            const int top = 16 + 48 * i;
            SCOPED_TRACE(i);
            EXPECT_EQ(image.pixelColor(16, top), kBevelLight);            // raised: light top-left
            EXPECT_EQ(image.pixelColor(79, top + 31), kBevelDarkShadow);  // dark bottom-right
            EXPECT_EQ(image.pixelColor(48, top + 16), kButtonFace);
            EXPECT_EQ(image.pixelColor(112, top), kBevelLight);
            EXPECT_EQ(image.pixelColor(143, top + 31), kBevelDarkShadow);
            EXPECT_EQ(image.pixelColor(100, top + 16), kStockGrey);  // between the boxes
        }
        EXPECT_EQ(image.pixelColor(143, 383), kBevelDarkShadow);  // the last row ends at 384
        EXPECT_EQ(image.pixelColor(143, 384), kStockGrey);
    }
}

// Commands that do nothing, so the transport window can be built without acting on anything.
struct NoCommands final : TransportCommands {
    void transportStop() override {}
    void transportPause() override {}
    void transportRecord(QWidget*) override {}
    void transportPlay() override {}
};

// Each window writes its Activated line in its constructor and its Deactivated line in its
// destructor. The expected text therefore pins both the creation order and the reset order below.
TEST(WindowLog, ActivatedInCreationOrderDeactivatedInShutdownOrder) {
    WindowWorld w;
    // The transport and scope windows both take this stream built on the synth.
    AudioStream audio(w.synth);
    NoCommands commands;
    {
        auto help = std::make_unique<HelpWindow>(w.log, &w.owner);
        auto master = std::make_unique<MasterPatchWindow>(w.log, &w.owner);
        auto transport = std::make_unique<TransportWindow>(w.kit, audio, commands, w.log, &w.owner);
        auto scope = std::make_unique<ScopeWindow>(w.kit, audio, w.log, &w.owner);
        auto console = std::make_unique<MixerConsole>(w.kit, w.synth, w.session, w.log, &w.owner);
        EXPECT_FALSE(master->isVisible());
        EXPECT_FALSE(console->isVisible());
        EXPECT_FALSE(scope->isVisible());
        console.reset();
        scope.reset();
        transport.reset();
        master.reset();
        help.reset();
    }
    EXPECT_EQ(w.log.text(),
              "Activated: onlineHelpWindow\n"
              "Activated: masterPatchWindow\n"
              "Activated: transportWindow\n"
              "Activated: scopeWindow\n"
              "Activated: mixerConsoleWindow\n"
              "Deactivated: mixerConsoleWindow\n"
              "Deactivated: scopeWindow\n"
              "Deactivated: transportWindow\n"
              "Deactivated: masterPatchWindow\n"
              "Deactivated: onlineHelpWindow\n");
}

}  // namespace
}  // namespace ww::test
