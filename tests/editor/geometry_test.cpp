// The editor's geometry without a window: heights, parts, hit areas, cable ends and sag.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "editor/Geometry.h"
#include "patch/ModuleType.h"

namespace ww::editor {
namespace {

const ModuleType& typeNamed(const char* key) { return moduleTypes[static_cast<std::size_t>(findTypeByKey(key))]; }

TEST(ModuleHeight, ByLastConnectorAndControls) {
    struct Case {
        const char* key;
        int height;
    };
    const Case cases[] = {
        {"NOT", 52}, {"SIN", 52}, {"AUX", 52},  // every connector at index 0, no controls
        {"RND", 80}, {"GLI", 80}, {"BIT", 80},  // controls, connectors end at 0 or 1
        {"CONM2", 66},                          // inputs 0 and 1, no controls
        {"MOS", 80}, {"CLP", 94}, {"OUTS", 178}, {"DRM8", 248},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(moduleHeight(typeNamed(c.key)), c.height);
    }
}

TEST(ModuleHeight, EveryTypeWithControlsFitsBothKnobRows) {
    for (int t = 3; t < kNumModuleTypes; ++t) {
        const ModuleType& type = moduleTypes[static_cast<std::size_t>(t)];
        for (int k = 1; k < kNumControls; k += 2)
            if (hasControl(type, k)) EXPECT_GE(moduleHeight(type), knobOrigin(k).y + kKnobSize) << type.key;
    }
}

TEST(Parts, PresentAndEmptyLabelsBothCount) {
    const ModuleType& osc = typeNamed("OSC");
    EXPECT_TRUE(hasOutput(osc, 0));  // present, no text
    EXPECT_FALSE(hasOutput(osc, 1));
    EXPECT_TRUE(hasControl(osc, 4));
    EXPECT_FALSE(hasControl(osc, 1));
    EXPECT_FALSE(hasInput(osc, 20));
    EXPECT_FALSE(hasInput(osc, -1));
}

TEST(Parts, Positions) {
    EXPECT_EQ(inputBox(0), (Box{0, 28, 10, 38}));
    EXPECT_EQ(inputBox(19), (Box{0, 294, 10, 304}));
    EXPECT_EQ(outputBox(176, 2), (Box{166, 56, 176, 66}));
    EXPECT_EQ(inputLabelAnchor(1), (Point64{14, 52}));
    EXPECT_EQ(outputLabelAnchor(176, 0), (Point64{162, 38}));
    EXPECT_EQ(knobOrigin(0), (Point64{48, 28}));
    EXPECT_EQ(knobOrigin(1), (Point64{48, 84}));
    EXPECT_EQ(knobOrigin(4), (Point64{128, 28}));
    EXPECT_EQ(knobOrigin(15), (Point64{328, 84}));
    EXPECT_EQ(drumCellBox(0, 0), (Box{43, 28, 53, 40}));
    EXPECT_EQ(drumCellBox(7, 15), (Box{283, 224, 293, 236}));
    // Triangle, saw and pulse above; sine, noise and the ramp below.
    EXPECT_EQ(waveButtonOrigin(1), (Point64{90, 84}));
    EXPECT_EQ(waveButtonOrigin(2), (Point64{110, 84}));
    EXPECT_EQ(waveButtonOrigin(4), (Point64{130, 84}));
    EXPECT_EQ(waveButtonOrigin(0), (Point64{90, 104}));
    EXPECT_EQ(waveButtonOrigin(5), (Point64{110, 104}));
    EXPECT_EQ(waveButtonOrigin(3), (Point64{130, 104}));
}

TEST(HitAreas, ConnectorsAndControlsIncludeTheirBounds) {
    EXPECT_TRUE(onTitleBar(0, 27));
    EXPECT_FALSE(onTitleBar(0, 28));
    // Input 1: x 0..10, y 42..52, both bounds inclusive.
    EXPECT_TRUE(onInput(0, 42, 1));
    EXPECT_TRUE(onInput(10, 52, 1));
    EXPECT_FALSE(onInput(11, 42, 1));
    EXPECT_FALSE(onInput(5, 41, 1));
    // Between input 1 (y 42..52) and input 2 (56..66) three rows belong to neither.
    EXPECT_FALSE(onInput(5, 54, 1));
    EXPECT_FALSE(onInput(5, 54, 2));
    EXPECT_TRUE(onOutput(166, 28, 176, 0));
    EXPECT_TRUE(onOutput(176, 38, 176, 0));
    EXPECT_FALSE(onOutput(165, 30, 176, 0));
    // Control 3: the 31 x 31 square from (88, 84).
    EXPECT_TRUE(onControl(88, 84, 3));
    EXPECT_TRUE(onControl(118, 114, 3));
    EXPECT_FALSE(onControl(119, 114, 3));
    EXPECT_FALSE(onControl(87, 100, 3));
}

TEST(HitAreas, WaveButtonsExcludeRightAndBottom) {
    EXPECT_EQ(waveButtonAt(90, 84), 1);
    EXPECT_EQ(waveButtonAt(109, 103), 1);
    EXPECT_EQ(waveButtonAt(110, 84), 2);
    EXPECT_EQ(waveButtonAt(90, 104), 0);
    EXPECT_EQ(waveButtonAt(149, 123), 3);
    EXPECT_EQ(waveButtonAt(150, 123), std::nullopt);
    EXPECT_EQ(waveButtonAt(140, 124), std::nullopt);
    EXPECT_EQ(waveButtonAt(89, 90), std::nullopt);
}

TEST(HitAreas, DrumCellsTakeTheirWholePitch) {
    // 1 to 15 pixels left of the first column: nothing.
    EXPECT_EQ(drumCellAt(28, 30, 4), std::nullopt);
    EXPECT_EQ(drumCellAt(42, 30, 4), std::nullopt);
    EXPECT_EQ(drumCellAt(43, 28, 4), (DrumCell{0, 0}));
    // Between two drawn cells (x 53..58): the cell to the left.
    EXPECT_EQ(drumCellAt(55, 30, 4), (DrumCell{0, 0}));
    EXPECT_EQ(drumCellAt(59, 30, 4), (DrumCell{0, 1}));
    // Below a drawn cell, in the same pitch: that track.
    EXPECT_EQ(drumCellAt(43, 55, 4), (DrumCell{0, 0}));
    EXPECT_EQ(drumCellAt(43, 56, 4), (DrumCell{1, 0}));
    EXPECT_EQ(drumCellAt(298, 139, 4), (DrumCell{3, 15}));
    EXPECT_EQ(drumCellAt(299, 30, 4), std::nullopt);  // step 16
    EXPECT_EQ(drumCellAt(50, 140, 4), std::nullopt);  // track 4 of a DRM4
    EXPECT_EQ(drumCellAt(50, 140, 8), (DrumCell{4, 0}));
    EXPECT_EQ(drumCellAt(50, 252, 8), std::nullopt);
}

// What a press lands on, part by part, on an OSC (width 176: output 0 at 166..176, controls
// 0, 2 and 4 only) and a DRM4 grid.
TEST(HitAreas, APressFindsEveryPartUnderIt) {
    using enum Part;
    struct Case {
        const char* key;
        int width;
        std::int64_t rx, ry;
        std::vector<Hit> hits;
    };
    const Case cases[] = {
        {"OSC", 176, 5, 30, {{Input, 0, {}}}},
        {"OSC", 176, 10, 52, {{Input, 1, {}}}},
        {"OSC", 176, 170, 38, {{Output, 0, {}}}},
        {"OSC", 176, 48, 58, {{Control, 0, {}}}},
        {"OSC", 176, 50, 90, {}},  // control 1's square: the OSC has none
        {"OSC", 176, 90, 104, {{WaveButton, 0, {}}}},
        {"OSC", 176, 129, 123, {{WaveButton, 5, {}}}},
        {"OSC", 176, 5, 27, {{TitleBar, 0, {}}}},
        {"OSC", 176, 60, 200, {}},
        {"DRM4", 400, 298, 111, {{DrumCell, 0, {2, 15}}}},
        {"DRM4", 400, 298, 140, {}},  // below the fourth track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.rx) + ", " + std::to_string(c.ry));
        EXPECT_EQ(hitsAt(findTypeByKey(c.key), c.width, c.rx, c.ry), c.hits);
    }
}

TEST(Cables, EndsSitMidConnectorFourPixelsIn) {
    // Destination at (300, 100), input 2; source at (0, 50), 176 wide, output 1; view (10, 20).
    const CableEnds e = cableEnds({300, 100}, 2, {0, 50}, 176, 1, {10, 20});
    EXPECT_EQ(e.input, (Point64{294, 141}));
    EXPECT_EQ(e.output, (Point64{162, 77}));
    // A module's output to its own input runs from its left edge to its right edge.
    const CableEnds self = cableEnds({0, 0}, 0, {0, 0}, 176, 0, {0, 0});
    EXPECT_EQ(self.input, (Point64{4, 33}));
    EXPECT_EQ(self.output, (Point64{172, 33}));
}

TEST(Cables, FarAwayEndsDoNotOverflow) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const CableEnds e = cableEnds({kMax, kMax}, 19, {kMin, kMin}, 400, 19, {kMin, kMax});
    EXPECT_EQ(e.input.x, std::int64_t{kMax} - kMin + 4);
    EXPECT_EQ(e.output.y, std::int64_t{kMin} - kMax + 33 + 14 * 19);
    const Point64 c = sagPoint(e.input, e.output);
    EXPECT_GT(c.y, e.input.y);
}

TEST(Cables, SagPointOfTheHangingCurve) {
    struct Case {
        Point64 p0, p3, control;
    };
    const Case cases[] = {
        {{100, 50}, {300, 50}, {200, 75}},    // level ends: 200 div 8 below
        {{300, 50}, {100, 150}, {200, 181}},  // 150 + 100 div 16 + 200 div 8
        {{40, 40}, {40, 40}, {40, 40}},       // both ends at one point
        {{-5, 0}, {0, 0}, {-2, 0}},           // halfway truncates toward zero
        {{0, 0}, {7, 15}, {3, 15}},           // 15 div 16 and 7 div 8 are 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p0.x << "," << c.p0.y << " " << c.p3.x << "," << c.p3.y);
        EXPECT_EQ(sagPoint(c.p0, c.p3), c.control);
        EXPECT_EQ(sagPoint(c.p3, c.p0), c.control);
    }
}

TEST(Cables, HangingCurveAndItsChords) {
    // Level ends 200 apart, sag point (200, 75): the curve starts and ends at the
    // connectors and is lowest halfway, at 1/8 P0 + 3/4 C + 1/8 P3.
    const Point64 p0{100, 50}, c{200, 75}, p3{300, 50};
    EXPECT_EQ(hangingCablePoint(p0, c, p3, 0.0), (PointD{100, 50}));
    EXPECT_EQ(hangingCablePoint(p0, c, p3, 1.0), (PointD{300, 50}));
    EXPECT_EQ(hangingCablePoint(p0, c, p3, 0.5), (PointD{200, 68.75}));
    // M = |(100, 25)| = 103.08: sqrt(3/8 M) = 6.2, so 7 chords; never fewer than 2 nor
    // more than 64.
    EXPECT_EQ(hangingCableSteps(p0, c, p3), 7);
    EXPECT_EQ(hangingCableSteps({40, 40}, {40, 40}, {40, 40}), 2);
    EXPECT_EQ(hangingCableSteps({0, 0}, {0, 1000000}, {10, 0}), 64);
}

TEST(Cables, ClipSegmentKeepsTheVisiblePart) {
    const auto s = clipSegment({-100, 50, 200, 50}, 0, 0, 100, 100);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->x0, 0);
    EXPECT_DOUBLE_EQ(s->x1, 100);
    EXPECT_DOUBLE_EQ(s->y0, 50);
    EXPECT_FALSE(clipSegment({-100, 150, 200, 150}, 0, 0, 100, 100));
    EXPECT_FALSE(clipSegment({-100, -100, -50, 300}, 0, 0, 100, 100));
    // Ends 2^32 apart still give a short visible piece.
    const auto far = clipSegment({-4294967296.0, -4294967296.0, 4294967296.0, 4294967296.0}, 0, 0, 100, 100);
    ASSERT_TRUE(far);
    EXPECT_NEAR(far->x0, 0, 1e-3);
    EXPECT_NEAR(far->y1, 100, 1e-3);
    const auto inside = clipSegment({10, 20, 30, 40}, 0, 0, 100, 100);
    ASSERT_TRUE(inside);
    EXPECT_DOUBLE_EQ(inside->x0, 10);
    EXPECT_DOUBLE_EQ(inside->y1, 40);
}

// --- Zoom: window points (device-independent pixels) and patch points.

TEST(Zoom, StepsWalkTheListFromAnyZoomAndStopAtTheEnds) {
    struct Case {
        int zoom, direction, expected;
    };
    const Case cases[] = {
        {100, 1, 110}, {100, -1, 90}, {90, 1, 100},   {67, -1, 50},
        {175, 1, 200}, {200, 1, 200}, {50, -1, 50},                    // the ends stay
        {60, 1, 67},   {60, -1, 50},  {130, 1, 150},  {130, -1, 125},  // between two steps
        {20, 1, 67},   {20, -1, 50},  {900, -1, 175}, {900, 1, 200},   // out of range: clamped first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + (c.direction > 0 ? " in" : " out"));
        EXPECT_EQ(zoomStep(c.zoom, c.direction), c.expected);
    }
    EXPECT_EQ(clampZoom(49), 50);
    EXPECT_EQ(clampZoom(201), 200);
    EXPECT_EQ(clampZoom(133), 133);
}

TEST(Zoom, HitsAtEveryZoomAndRatioAreThePatchPixelsThePointerIsOn) {
    // An input connector at patch x 100..110 (bounds inclusive), the view at (40, 20). At
    // ratio 2 a device pixel is half a window pixel, so a window point may fall mid-pixel:
    // the patch pixel that holds it counts.
    struct Case {
        int zoom;
        double ratio;
        int firstHit, lastHit;  // device pixels
    };
    const Case cases[] = {
        {50, 1, 30, 35},    {50, 2, 60, 70},  // patch 110 ends half way through window pixel 35
        {100, 1, 60, 70},   {100, 2, 120, 141},
        {200, 1, 120, 141}, {200, 2, 240, 283},  // patch 110 takes window pixels 140 and 141
    };
    const Point64 view{40, 20};
    const int moduleX = 100;
    const auto hits = [&](const Case& c, int device) {
        const Point64 p = windowToPatch(device / c.ratio, 0.0, view, c.zoom);
        return onInput(p.x - moduleX, kConnectorTop, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + ", ratio " +
                     std::to_string(static_cast<int>(c.ratio)));
        EXPECT_FALSE(hits(c, c.firstHit - 1));
        EXPECT_TRUE(hits(c, c.firstHit));
        EXPECT_TRUE(hits(c, c.lastHit));
        EXPECT_FALSE(hits(c, c.lastHit + 1));
        // And back: the connector's left edge lies at the first hit.
        EXPECT_DOUBLE_EQ(patchToWindow({moduleX, 20}, view, c.zoom).x, c.firstHit / c.ratio);
    }
}

TEST(Zoom, DragsMoveTheirWholeScreenMovementInPatchPixels) {
    struct Case {
        std::int64_t screen;
        int zoom;
        std::int64_t patch;
    };
    const Case cases[] = {
        {10, 100, 10}, {-10, 100, -10}, {10, 200, 5}, {11, 200, 5}, {-11, 200, -5},
        {1, 200, 0},   {10, 50, 20},    {-3, 50, -6}, {10, 67, 14}, {-10, 67, -14},  // toward zero either way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + " at " + std::to_string(c.zoom));
        EXPECT_EQ(patchDistance(c.screen, c.zoom), c.patch);
    }
}

TEST(Zoom, ZoomingKeepsThePatchPointUnderThePointerAndComesBack) {
    struct Case {
        int from, to;
        double wx, wy;
        Point64 view;  // after
    };
    const Point64 start{40, 20};
    const Case cases[] = {
        {100, 200, 300, 200, {190, 120}},  // patch (340, 220) stays at (300, 200)
        {100, 50, 300, 200, {-260, -180}},
        {100, 67, 301, 200, {-108, -78}},    // 301 / 0.67 = 449.25: the pixel, not a part
        {100, 200, 300.5, 200, {190, 120}},  // mid-pixel at ratio 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        const Point64 under = windowToPatch(c.wx, c.wy, start, c.from);
        const Point64 v = viewForZoom(start, c.from, c.to, c.wx, c.wy);
        EXPECT_EQ(v, c.view);
        EXPECT_EQ(windowToPatch(c.wx, c.wy, v, c.to), under);
        EXPECT_EQ(viewForZoom(v, c.to, c.from, c.wx, c.wy), start);  // and back, exactly
    }
}

TEST(Zoom, RectanglesRoundOutward) {
    // A module's rectangle to the window pixels a repaint must cover, and the window's
    // pixels to the patch rectangle a paint must draw.
    const WindowRect z = zoomedRect({60, 80, 236, 216}, 67);  // 40.2, 53.6, 158.12, 144.72
    EXPECT_EQ((std::array<std::int64_t, 4>{z.left, z.top, z.right, z.bottom}),
              (std::array<std::int64_t, 4>{40, 53, 159, 145}));
    const WindowRect w = zoomedRect({-7, -3, 5, 9}, 200);
    EXPECT_EQ((std::array<std::int64_t, 4>{w.left, w.top, w.right, w.bottom}),
              (std::array<std::int64_t, 4>{-14, -6, 10, 18}));
    const WindowRect u = unzoomedRect({5, 5, 10, 10}, 67);
    EXPECT_EQ((std::array<std::int64_t, 4>{u.left, u.top, u.right, u.bottom}),
              (std::array<std::int64_t, 4>{7, 7, 15, 15}));
    const WindowRect whole = unzoomedRect({0, 0, 700, 500}, 200);
    EXPECT_EQ((std::array<std::int64_t, 4>{whole.left, whole.top, whole.right, whole.bottom}),
              (std::array<std::int64_t, 4>{0, 0, 350, 250}));
}

}  // namespace
}  // namespace ww::editor
