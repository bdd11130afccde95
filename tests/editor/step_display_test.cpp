// The playing step in the editor: a sequencer's lit knob and a drum module's marked
// column as painted, and the editor following the stream's mailbox while the patch plays
// (on the null device), repainting only the marks that moved.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <array>
#include <chrono>
#include <thread>

#include "audio/device/NullDevice.h"
#include "editor/PatchPainter.h"
#include "editor_rig.h"
#include "engine/sequencer.h"

namespace ww::editor {
namespace {

using ww::editortest::EditorRig;
using ww::editortest::pixelAt;

QImage paintSteps(EditorRig& rig, const std::array<std::int8_t, 256>& steps, qreal ratio) {
    QImage image(QSize(900, 420) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    PatchPainter painter(rig.kit, rig.synth.tables());
    PaintView view;
    view.steps = &steps;
    painter.paint(p, rig.table(), view, QRect(0, 0, 900, 420));
    if (const char* dir = std::getenv("WW_PICTURE_DIR"))
        image.save(QString("%1/steps-%2.png").arg(dir).arg(ratio));
    return image;
}

TEST(StepDisplay, TheStepsKnobIsLitAndTheDrumColumnMarked) {
    EditorRig rig;
    const int seq = rig.add("SEQ", 10, 10);
    const int sq8 = rig.add("SQ8", 400, 10);
    const int drm = rig.add("DRM4", 10, 200);
    const int binseq = rig.add("BINSEQ", 400, 200);
    std::array<std::int8_t, 256> steps;
    steps.fill(-1);
    steps[static_cast<std::size_t>(seq)] = 9;  // "Step10": control 3, the lower row
    steps[static_cast<std::size_t>(sq8)] = 5;  // control 10
    steps[static_cast<std::size_t>(drm)] = 3;
    steps[static_cast<std::size_t>(binseq)] = 8;  // beyond 8 steps: nothing
    for (int slot : {seq, sq8, binseq})
        for (int k = 0; k < kNumControls; ++k) setControl(rig.at(slot), k, 0);
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = paintSteps(rig, steps, ratio);
        // A knob's body left of its centre, away from the pointer of 0: lit or the kit's
        // dark green.
        const auto body = [&](int slot, int k) {
            const Point64 o = knobOrigin(k);
            return pixelAt(image, rig.at(slot).x + static_cast<int>(o.x) + 6,
                           rig.at(slot).y + static_cast<int>(o.y) + 12);
        };
        const QColor dark(32, 96, 16);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(body(seq, k), k == 3 ? kLitKnobBody : dark) << "SEQ knob " << k;
        for (int k = 0; k < 16; k += 2)
            EXPECT_EQ(body(sq8, k), k == 10 ? kLitKnobBody : dark) << "SQ8 knob " << k;
        for (int k = 0; k < 16; k += 2) EXPECT_EQ(body(binseq, k), dark) << "BINSEQ knob " << k;
        // Between the rows of cells, in the middle of a column: the band or the module body.
        for (int s = 0; s < 16; ++s) {
            const Box c = drumCellBox(0, s);
            EXPECT_EQ(pixelAt(image, 10 + (c.left + c.right) / 2, 200 + c.bottom + 4),
                      s == 3 ? kStepColumn : kModuleBody)
                << "column " << s;
        }
        // A rest inside the marked column shows the band through its frame.
        const Box rest = drumCellBox(2, 3);
        EXPECT_EQ(pixelAt(image, 10 + rest.left + 4, 200 + rest.top + 5), kStepColumn);
    }
}

// Patch: an oscillator clocks a SEQ and, through a counter, a DRM4; a second DRM4 far
// outside the window, and a SEQ without a clock that stays on step 1.
struct Playing : ::testing::Test {
    Playing() {
        ModuleTable& t = rig.table();
        osc = rig.add("OSC", 600, 400);
        setControl(rig.at(osc), 0, 26000);
        bin = rig.add("BIN", 600, 250);
        t.toggleConnection(bin, 0, osc, 0, 0);
        seq = rig.add("SEQ", 10, 10);
        t.toggleConnection(seq, 0, osc, 0, 0);
        drm = rig.add("DRM4", 10, 200);
        for (int b = 0; b < 4; ++b) t.toggleConnection(drm, b, bin, b, 0);
        still = rig.add("SEQ", 500, 10);
        rig.editor->show();
        QCoreApplication::processEvents();
        rig.editor->installEventFilter(&painted);
    }
    ~Playing() override { rig.audio.closeAudio(std::chrono::milliseconds(0)); }

    // Waits until the audio thread has published more blocks.
    bool waitForBlocks() {
        const auto count = rig.audio.steps().count();
        for (int i = 0; i < 500; ++i) {
            if (rig.audio.steps().count() > count + 2) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The window rectangle of a module's mark for a step (the view stays at 0, 0).
    QRect markRect(int slot, int step) {
        const Box b = stepMarkBox(rig.at(slot).type, step);
        return {rig.at(slot).x + b.left, rig.at(slot).y + b.top, b.width(), b.height()};
    }

    struct PaintRecorder : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } painted;
    EditorRig rig;
    NullDevice device;
    int osc = 0, bin = 0, seq = 0, drm = 0, still = 0;
};

TEST_F(Playing, TheEditorShowsTheStepsOfTheLatestBlockAndRepaintsOnlyTheMarksThatMoved) {
    EXPECT_FALSE(rig.editor->followingSteps()) << "no timer while stopped";
    ASSERT_TRUE(rig.audio.openAudio(device));
    rig.audio.setBufferSize(512);
    rig.audio.transportPlay();
    rig.editor->transportChanged(rig.audio.playState());
    EXPECT_TRUE(rig.editor->followingSteps());
    // From here the test takes the timer's steps itself, so that none comes in between;
    // the stream plays on.
    rig.editor->transportChanged(PlayState::kPaused);

    // The device first plays the blocks queued before Play: wait until it hears one
    // computed since.
    for (int i = 0; i < 1000; ++i) {
        StepMailbox::Steps heard{};
        int pattern = 0;
        if (rig.audio.heardSteps(heard, pattern) && heard[static_cast<std::size_t>(still)] == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    int changes = 0;
    for (int look = 0; look < 6; ++look) {
        ASSERT_TRUE(waitForBlocks());
        painted.region = {};
        const int seqBefore = rig.editor->shownStep(seq);
        // Every mark that moved in one of the timer's steps, old and new.
        QRegion marks;
        std::array<int, 3> shown{seqBefore, rig.editor->shownStep(drm), rig.editor->shownStep(still)};
        const std::array<int, 3> watched{seq, drm, still};
        const auto noteMoves = [&] {
            for (std::size_t i = 0; i < watched.size(); ++i) {
                const int now = rig.editor->shownStep(watched[i]);
                if (now != shown[i])
                    marks += QRegion(markRect(watched[i], shown[i])) + markRect(watched[i], now);
                shown[i] = now;
            }
        };
        {
            // Under the engine mutex no block comes in between: the editor shows the steps
            // of the block being heard, which the device may not have reached yet.
            // The device's thread may report a block played in between: then look again.
            std::scoped_lock lock(rig.table().mutex());
            StepMailbox::Steps heard{};
            int pattern = 0;
            std::optional<std::uint64_t> block;
            for (int tries = 0; tries < 10; ++tries) {
                block = rig.audio.heardSteps(heard, pattern);
                rig.editor->stepTick();
                noteMoves();
                if (block == rig.audio.heardSteps(heard, pattern)) break;
            }
            ASSERT_TRUE(block);
            EXPECT_LE(*block, rig.audio.steps().count() - 1);
            EXPECT_EQ(rig.editor->shownStep(seq), heard[static_cast<std::size_t>(seq)]);
            EXPECT_EQ(rig.editor->shownStep(drm), heard[static_cast<std::size_t>(drm)]);
            EXPECT_EQ(rig.editor->shownStep(still), 0);
            EXPECT_EQ(rig.editor->shownStep(osc), -1);
        }
        QCoreApplication::processEvents();
        // Only the marks that moved, old and new, are repainted.
        EXPECT_EQ(painted.region, marks) << "look " << look;
        changes += rig.editor->shownStep(seq) != seqBefore;
    }
    EXPECT_GT(changes, 0);

    // Paused, the marks stay and the timer stops; stopped, they go.
    rig.audio.transportPause();
    rig.editor->transportChanged(rig.audio.playState());
    EXPECT_FALSE(rig.editor->followingSteps());
    EXPECT_EQ(rig.editor->shownStep(still), 0);
    rig.audio.transportStop();
    painted.region = {};
    rig.editor->transportChanged(rig.audio.playState());
    EXPECT_FALSE(rig.editor->followingSteps());
    for (int slot : {seq, drm, still}) EXPECT_EQ(rig.editor->shownStep(slot), -1) << slot;
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.region.contains(markRect(still, 0)));
}

}  // namespace
}  // namespace ww::editor
