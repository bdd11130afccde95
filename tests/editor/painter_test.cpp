// Pixel facts of the painted patch area: modules, knobs, connectors, cables per display
// mode, the simplified picture while scrolling, the console numbers, far-away positions.
#include <gtest/gtest.h>

#include <limits>

#include "editor/PatchPainter.h"
#include "editor_rig.h"
#include "gui/Knob.h"

namespace ww::editor {
namespace {

using ww::editortest::EditorRig;
using ww::editortest::pixelAt;

const QColor kGrey = kBackground;
const QColor kBody = kModuleBody;

// Paints the table through the painter alone, as the editor's paint does.
QImage paintWith(EditorRig& rig, const PaintView& view, qreal ratio = 1.0, QSize size = {800, 500}) {
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    PatchPainter painter(rig.kit, rig.synth.tables());
    painter.paint(p, rig.table(), view, QRect(QPoint(0, 0), size));
    return image;
}

int countColour(const QImage& image, QRect area, const QColor& colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += pixelAt(image, x, y) == colour;
    return n;
}

TEST(Painter, ModuleBodyKnobAndBackgroundAtEitherRatio) {
    EditorRig rig;
    const int osc = rig.add("OSC", 100, 100);
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = paintWith(rig, {}, ratio);
        EXPECT_EQ(pixelAt(image, 50, 50), kGrey);
        EXPECT_EQ(pixelAt(image, 100 + 30, 100 + 125), kBody);
        // Knob 0 at (148, 128): its pointer at 22000 / 14000 rad points down-right; the
        // body fills the circle, the frame is the green outline.
        EXPECT_EQ(pixelAt(image, 148 + 12, 128 + 1), QColor(32, 96, 16));
        EXPECT_EQ(pixelAt(image, 148 + 12, 128 + 24), QColor(0, 128, 0));
        const KnobPointer ptr = knobPointer(22000);
        EXPECT_EQ(pixelAt(image, 148 + (ptr.x0 + ptr.x1) / 2, 128 + (ptr.y0 + ptr.y1) / 2), QColor(224, 224, 224));
        // The corners are rounded: the very corner pixel stays background.
        EXPECT_EQ(pixelAt(image, 100, 100), kGrey);
        EXPECT_EQ(pixelAt(image, 100 + 88, 100), Qt::black);  // top edge, mid-way
    }
    EXPECT_EQ(rig.at(osc).height, 52 + 14 * 6);  // set with the type, before any paint
}

TEST(Painter, WaveButtonsShowTheCurrentWaveformOn) {
    EditorRig rig;
    const int osc = rig.add("OSC", 0, 0);  // saw (2) from the start
    QImage image = paintWith(rig, {});
    const QColor on(255, 0, 0), off(128, 0, 0);
    // A face pixel of each button, away from bevel and picture.
    const auto face = [&](int w) {
        const Point64 o = waveButtonOrigin(w);
        return pixelAt(image, static_cast<int>(o.x) + 17, static_cast<int>(o.y) + 3);
    };
    for (int w = 0; w < 6; ++w) EXPECT_EQ(face(w), w == 2 ? on : off) << w;
    setKind(rig.at(osc), kKindOscBase + 5);
    image = paintWith(rig, {});
    for (int w = 0; w < 6; ++w) EXPECT_EQ(face(w), w == 5 ? on : off) << w;
}

TEST(Painter, SelectedTitleOnWhite) {
    EditorRig rig;
    const int vca = rig.add("VCA", 20, 20);
    const QRect titleBox(20 + 8, 20 + 4, 30, 14);
    EXPECT_EQ(countColour(paintWith(rig, {}), titleBox, Qt::white), 0);
    rig.at(vca).selected = true;
    EXPECT_GT(countColour(paintWith(rig, {}), titleBox, Qt::white), 100);
}

TEST(Painter, HigherSlotCoversLowerOne) {
    EditorRig rig;
    rig.add("OSC", 100, 100);  // knob 0 covers (148..172, 128..152)
    const QImage alone = paintWith(rig, {});
    EXPECT_EQ(pixelAt(alone, 160, 147), QColor(32, 96, 16));
    rig.add("VCA", 140, 122);  // a higher slot, its plain body over the knob
    EXPECT_EQ(pixelAt(paintWith(rig, {}), 160, 147), kBody);
}

TEST(Painter, ConnectorFills) {
    EditorRig rig;
    const int src = rig.add("OSC", 0, 0);
    const int dst = rig.add("VCA", 300, 0);
    rig.table().toggleConnection(dst, 0, src, 0, 2);  // green
    const QPoint inputInside(300 + 5, 33);
    const QPoint outputInside(176 - 5, 33);
    struct Case {
        int mode;
        int colour;
        QColor input;
    };
    const Case cases[] = {
        {0, 2, kBody},                 // mode 0 fills nothing
        {1, 2, QColor(0, 255, 0)},     // the bright colour
        {2, 2, QColor(0, 255, 0)},
        {1, 0, kBody},                 // colour 0 is left unfilled
        {2, 7, QColor(255, 0, 0)},     // above 4: colour 0's bright fill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " colour " << c.colour);
        rig.at(dst).cableColor[0] = c.colour;
        const QImage image = paintWith(rig, {{}, c.mode, 0, 0, true});  // no cables over the plug
        EXPECT_EQ(pixelAt(image, inputInside.x(), inputInside.y()), c.input);
    }
    EXPECT_EQ(pixelAt(paintWith(rig, {{}, 0, 0, 0, true}), outputInside.x(), outputInside.y()), kBody);
    EXPECT_EQ(pixelAt(paintWith(rig, {{}, 0, src, 0, true}), outputInside.x(), outputInside.y()), Qt::black);
    // A pick of another output of the module fills only that one.
    EXPECT_EQ(pixelAt(paintWith(rig, {{}, 0, src, 1, true}), outputInside.x(), outputInside.y()), kBody);
}

// Two modules side by side, output 0 of the left one wired to input 0 of the right one,
// both ends at y = 333: P3 = (172, 333), P0 = (404, 333).
struct CableRig {
    EditorRig rig;
    int src = rig.add("OSC", 0, 300);
    int dst = rig.add("VCA", 400, 300);
    CableRig(int colour) { rig.table().toggleConnection(dst, 0, src, 0, colour); }
    // The rows of column x, from 320 to 380, holding the colour.
    std::vector<int> rows(const QImage& image, int x, const QColor& colour) {
        std::vector<int> found;
        for (int y = 320; y <= 380; ++y)
            if (pixelAt(image, x, y) == colour) found.push_back(y);
        return found;
    }
};

TEST(Cables, ModeZeroIsTwoBlackPixelsWhateverTheColour) {
    for (int colour : {0, 3}) {
        CableRig c(colour);
        for (qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(::testing::Message() << "colour " << colour << " ratio " << ratio);
            const QImage image = paintWith(c.rig, {{}, 0, 0, 0, false}, ratio);
            const auto rows = c.rows(image, 290, Qt::black);
            ASSERT_EQ(rows.size(), ratio == 1.0 ? 2u : 2u);
            EXPECT_TRUE(rows[0] == 332 || rows[0] == 333);
            EXPECT_EQ(rows[1], rows[0] + 1);
        }
    }
}

TEST(Cables, ModeOneIsTheDarkPenWithTheBrightCentre) {
    CableRig c(2);
    const QImage image = paintWith(c.rig, {{}, 1, 0, 0, false});
    EXPECT_EQ(c.rows(image, 290, QColor(0, 255, 0)), std::vector<int>{333});
    EXPECT_EQ(c.rows(image, 290, QColor(0, 128, 0)), (std::vector<int>{332, 334}));
}

TEST(Cables, ModeTwoHangsBelowTheEnds) {
    // The sag point is (288, 333 + 232 div 8) = (288, 362); halfway along, the curve is at
    // y = (333 + 6 * 362 + 333) / 8 = 354.75.
    CableRig c(0);
    const QImage image = paintWith(c.rig, {{}, 2, 0, 0, false});
    const auto red = c.rows(image, 288, QColor(255, 0, 0));
    ASSERT_FALSE(red.empty());
    EXPECT_GE(red.front(), 354);
    EXPECT_LE(red.back(), 356);
    EXPECT_EQ(pixelAt(image, 288, 333), kGrey);  // nothing on the straight line
    EXPECT_FALSE(c.rows(image, 288, Qt::black).empty());  // the dark pass beside the centre
    // Colour 7 from a file draws as colour 0.
    c.rig.at(c.dst).cableColor[0] = 7;
    EXPECT_EQ(c.rows(paintWith(c.rig, {{}, 2, 0, 0, false}), 288, QColor(255, 0, 0)), red);
}

TEST(Cables, OtherModesDrawAsModeZero) {
    CableRig c(3);
    const QImage image = paintWith(c.rig, {{}, 5, 0, 0, false});
    EXPECT_EQ(c.rows(image, 290, Qt::black).size(), 2u);
}

TEST(Painter, ScrollingLeavesOutCablesAndDrumGrids) {
    EditorRig rig;
    const int drm = rig.add("DRM4", 0, 0);
    setBufferByte(rig.at(drm), 0, 1);  // track 1, step 1: a hit
    CableRig c(0);
    for (bool scrolling : {false, true}) {
        SCOPED_TRACE(scrolling);
        const QImage image = paintWith(rig, {{}, 0, 0, 0, scrolling});
        EXPECT_EQ(pixelAt(image, 43 + 5, 28 + 6), scrolling ? kBody : QColor(Qt::black));  // the hit
        EXPECT_EQ(pixelAt(image, 59, 28), scrolling ? kBody : QColor(Qt::black));         // a rest's frame
        EXPECT_EQ(pixelAt(image, 64, 34), kBody);                                          // inside the rest
        EXPECT_EQ(c.rows(paintWith(c.rig, {{}, 0, 0, 0, scrolling}), 290, Qt::black).size(), scrolling ? 0u : 2u);
    }
}

TEST(Painter, ConsoleNumbers) {
    EditorRig rig;
    int aux[9];
    for (int& a : aux) a = rig.add("AUX", 0, 0);
    const int ret = rig.add("RET", 0, 0);
    const int strip1 = rig.add("CONM2", 0, 0);
    const int strip2 = rig.add("CONS", 0, 0);
    const int strip3 = rig.add("CONM2", 0, 0);
    const auto numbers = consoleNumbers(rig.table());
    EXPECT_EQ(numbers[static_cast<std::size_t>(aux[0])], 1);
    EXPECT_EQ(numbers[static_cast<std::size_t>(aux[7])], 8);
    EXPECT_EQ(numbers[static_cast<std::size_t>(aux[8])], 0);  // the ninth holds no bus
    EXPECT_EQ(consoleNumberText(0), "**");
    EXPECT_EQ(consoleNumberText(3), " 3");
    EXPECT_EQ(consoleNumberText(12), "12");
    // Returns count on after every channel strip, wherever those lie.
    EXPECT_EQ(numbers[static_cast<std::size_t>(ret)], 4);
    EXPECT_EQ(numbers[static_cast<std::size_t>(strip1)], 1);
    EXPECT_EQ(numbers[static_cast<std::size_t>(strip2)], 2);
    EXPECT_EQ(numbers[static_cast<std::size_t>(strip3)], 3);
    // Deleting an early AUX frees its bus for the next one; the others keep theirs.
    rig.table().deleteModule(aux[2]);
    const int again = rig.add("AUX", 0, 0);
    const auto after = consoleNumbers(rig.table());
    EXPECT_EQ(after[static_cast<std::size_t>(again)], 3);
    EXPECT_EQ(after[static_cast<std::size_t>(aux[3])], 4);
}

TEST(Painter, FarAwayPositionsDrawWithoutOverflow) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    EditorRig rig;
    const int near = rig.add("OSC", kMax - 300, kMin + 100);
    const int farLeft = rig.add("OSC", kMin, kMax);
    const int farRight = rig.add("VCA", kMax - 10, kMax - 10);
    rig.table().toggleConnection(near, 0, farLeft, 0, 1);
    rig.table().toggleConnection(farRight, 0, near, 0, 2);
    const PatchPoint view{kMax - 400, kMin};
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const QImage image = paintWith(rig, {view, mode, 0, 0, false});
        // The near module sits at window (100, 100); its knob 0 at (148, 128).
        EXPECT_EQ(pixelAt(image, 148 + 12, 128 + 24), QColor(0, 128, 0));
    }
    // Straight cables to the far modules cross the window: some cable pixels show.
    const QImage image = paintWith(rig, {view, 1, 0, 0, false});
    EXPECT_GT(countColour(image, QRect(0, 0, 800, 500), QColor(0, 255, 0)), 0);
}

}  // namespace
}  // namespace ww::editor

namespace ww::editor {
namespace {

// Knobs stand 40 pixels apart in each row; every type's labels, as drawn, leave a gap.
TEST(KnobLabels, NoTwoLabelsInARowRunIntoEachOther) {
    DrawingKit kit;
    for (const ModuleType& type : moduleTypes) {
        for (int k = 0; k + 2 < kNumControls; ++k) {
            if (!hasControl(type, k) || !hasControl(type, k + 2)) continue;
            const char* a = type.controlLabels[static_cast<std::size_t>(k)];
            const char* b = type.controlLabels[static_cast<std::size_t>(k + 2)];
            if (a[0] == '\0' || b[0] == '\0') continue;
            SCOPED_TRACE(testing::Message() << (type.key ? type.key : "?") << ": " << a << " | " << b);
            const int centres = static_cast<int>(knobOrigin(k + 2).x - knobOrigin(k).x);
            EXPECT_LE((knobLabelWidth(kit, a) + 1) / 2 + (knobLabelWidth(kit, b) + 1) / 2 + 2, centres);
        }
    }
}

}  // namespace
}  // namespace ww::editor
