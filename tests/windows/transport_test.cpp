// The playback control window: meter thresholds, the meter's pixels, the buttons' click
// ranges and borders, pressed buttons by state, and the level feed through the mailbox.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include "audio/core/AudioStream.h"
#include "audio/fake_device.h"
#include "gui/Bevel.h"
#include "window_fixture.h"
#include "windows/TransportLayout.h"
#include "windows/TransportWindow.h"

namespace ww::test {
namespace {

// Each case sits at or one above a threshold, so a one-off error in any boundary fails here. Level
// 64 lights nothing, 65 lights one, and 32256 still lights 13. From 32257 up to 32768 the count
// stays at 14, so the meter never lights more than 14 segments.
TEST(LevelMeter, ASegmentLightsAboveItsThreshold) {
    struct Case {
        int level, lit;
    };
    const Case cases[] = {{0, 0},      {64, 0},     {65, 1},     {1024, 1},   {1025, 2},
                          {2049, 3},   {4097, 4},   {8193, 5},   {12289, 6},  {16385, 7},
                          {20481, 8},  {22529, 9},  {25601, 10}, {27649, 11}, {29697, 12},
                          {31745, 13}, {32256, 13}, {32257, 14}, {32767, 14}, {32768, 14}};
    // The streamed level names the failing case, since the loop would otherwise report only the
    // line.
    for (const Case& c : cases) EXPECT_EQ(litSegments(c.level), c.lit) << "level " << c.level;
}

// QRect corners are inclusive, so rows 57 to 59 are three pixels and columns 4 to 13 are ten.
// Segment 13 sits 13 × 4 = 52 rows above segment 0 (57 − 52 = 5), which gives the three-row
// segment plus one-row gap. Channel 1 starts 12 pixels to the right of channel 0.
TEST(LevelMeter, SegmentsAreThreePixelsHighWithAOnePixelGap) {
    EXPECT_EQ(meterSegment(0, 0), QRect(QPoint(4, 57), QPoint(13, 59)));
    EXPECT_EQ(meterSegment(1, 0), QRect(QPoint(16, 57), QPoint(25, 59)));
    EXPECT_EQ(meterSegment(0, 13), QRect(QPoint(4, 5), QPoint(13, 7)));
    // The top-right and bottom-left segments are the meter's extreme corners; if both fit, every
    // segment lies inside kMeterRect.
    EXPECT_TRUE(kMeterRect.contains(meterSegment(1, 13)));
    EXPECT_TRUE(kMeterRect.contains(meterSegment(0, 0)));
}

// The buttons are 32 pixels wide from x = 32, and the multiples of 32 are their borders. So Stop
// takes 33–63, Pause 65–95, Record 97–127 and Play 129–159. Rows 0 and 31 still hit a button, but
// row 32 lies below the strip.
TEST(TransportButtons, ClickRangesExcludeTheirBorders) {
    using B = TransportButton;
    struct Case {
        int x, y;
        B want;
    };
    const Case cases[] = {
        {32, 10, B::None},   {33, 10, B::Stop},  {63, 10, B::Stop},  {64, 10, B::None},
        {65, 10, B::Pause},  {95, 10, B::Pause}, {96, 10, B::None},  {97, 10, B::Record},
        {127, 0, B::Record}, {128, 10, B::None}, {129, 31, B::Play}, {159, 10, B::Play},
        {160, 10, B::None},  {200, 10, B::None}, {10, 10, B::None},  {40, 32, B::None},
    };
    // The coordinates are printed so a failing case can be found in the table.
    for (const Case& c : cases) EXPECT_EQ(transportButtonAt(c.x, c.y), c.want) << c.x << "," << c.y;
}

// Only the two paused states press two buttons: Pause together with what was paused, Record or
// Play.
TEST(TransportButtons, TheStateShowsItsButtonsPressed) {
    using A = std::array<bool, 4>;  // stop, pause, record, play
    EXPECT_EQ(pressedButtons(PlayState::kStopped), (A{true, false, false, false}));
    EXPECT_EQ(pressedButtons(PlayState::kRecordingPaused), (A{false, true, true, false}));
    EXPECT_EQ(pressedButtons(PlayState::kPaused), (A{false, true, false, true}));
    EXPECT_EQ(pressedButtons(PlayState::kRecording), (A{false, false, true, false}));
    EXPECT_EQ(pressedButtons(PlayState::kPlaying), (A{false, false, false, true}));
    // The icon depends on both the button and its pressed flag, so each button has a raised and a
    // pressed picture.
    EXPECT_EQ(transportIcon(TransportButton::Play, true), kIconPlayPressed);
    EXPECT_EQ(transportIcon(TransportButton::Pause, false), kIconPauseRaised);
}

// Painted buttons: a pressed button's face is the darker grey, a raised one's the light one.
TEST(TransportButtons, PaintedFacesFollowTheState) {
    // The magenta fill cannot match any expected colour, so a pixel left unpainted fails as surely
    // as a wrong one.
    for (const PlayState state : {PlayState::kStopped, PlayState::kRecordingPaused, PlayState::kPaused,
                                  PlayState::kRecording, PlayState::kPlaying}) {
        // 128 × 32 holds exactly the four 32-pixel buttons when they are drawn at the origin.
        QImage image = blankImage(128, 32, 1, Qt::magenta);
        QPainter painter(&image);
        drawTransportButtons(painter, 0, 0, state);
        painter.end();
        const auto pressed = pressedButtons(state);
        for (int i = 0; i < 4; ++i) {
            // Just inside the bevel, clear of the symbol.
            EXPECT_EQ(image.pixelColor(32 * i + 4, 4),
                      pressed[static_cast<std::size_t>(i)] ? kPressedFace : kButtonFace)
                << "state " << static_cast<int>(state) << " button " << i;
            // Each button's top-left corner takes the shadow colour when pressed and the light
            // colour when raised, so the bevel inverts with the state.
            EXPECT_EQ(image.pixelColor(32 * i, 0),
                      pressed[static_cast<std::size_t>(i)] ? kBevelShadow : kBevelLight);
        }
    }
}

// The stub keeps the commands in the order they arrive. It also keeps the dialog owner passed to
// the last record call, so the test can check which widget was handed over.
struct RecordingCommands final : TransportCommands {
    std::vector<std::string> calls;
    QWidget* owner = nullptr;
    void transportStop() override { calls.push_back("stop"); }
    void transportPause() override { calls.push_back("pause"); }
    void transportRecord(QWidget* dialogOwner) override {
        calls.push_back("record");
        owner = dialogOwner;
    }
    void transportPlay() override { calls.push_back("play"); }
};

// Members are built in declaration order, and the window is declared last. It therefore sees a
// finished world, stream and stub, and it is destroyed before them.
struct TransportWindowTest : ::testing::Test {
    WindowWorld w;
    AudioStream audio{w.synth};
    RecordingCommands commands;
    TransportWindow window{w.kit, audio, commands, w.log, &w.owner};

    // The image matches the window's 256 × 64 size at ratio 1, so its pixel coordinates equal
    // widget coordinates.
    QImage paint() {
        QImage image = blankImage(256, 64, 1, Qt::magenta);
        QPainter painter(&image);
        window.render(&painter);
        return image;
    }
};

// The clicks are chosen so that only four of them can run a command: 33 hits Stop, 65 Pause, 97
// Record and 159 Play. The x values 64, 128 and 160 are borders or beyond, (40, 40) is below the
// buttons, and the right click must be ignored.
TEST_F(TransportWindowTest, ClicksRunTheirCommandWithThisWindowOwningTheRecordDialog) {
    EXPECT_TRUE(window.isVisible());  // visible from the start
    EXPECT_EQ(window.size(), QSize(256, 64));
    for (const int x : {33, 64, 65, 97, 128, 159, 160})
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(x, 10));
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(40, 10));
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"stop", "pause", "record", "play"}));
    EXPECT_EQ(commands.owner, &window);
}

TEST_F(TransportWindowTest, TheMeterLightsSegmentsByChannel) {
    // By the threshold table, 65 lights the left channel's bottom segment only. 32768 lights the
    // right channel fully.
    window.showLevels({65, 32768});
    const QImage image = paint();
    for (int r = 0; r < kMeterSegments; ++r) {
        SCOPED_TRACE(r);
        // Lit segments are white and unlit ones black.
        EXPECT_EQ(image.pixelColor(meterSegment(0, r).center()), r < 1 ? Qt::white : Qt::black);
        EXPECT_EQ(image.pixelColor(meterSegment(1, r).center()), Qt::white);
        // The gap above each segment is the window's grey.
        EXPECT_EQ(image.pixelColor(8, meterSegment(0, r).top() - 1), kStockLightGrey);
    }
    // The window starts stopped, and (34, 4) lies inside the Stop button, clear of its bevel.
    EXPECT_EQ(image.pixelColor(34, 4), kPressedFace);  // stopped: Stop pressed
}

// collectLevels reads whatever peaks the stream has posted since the last call. If none arrived,
// it leaves the levels unchanged.
TEST_F(TransportWindowTest, TheStreamFeedsTheMeterOnlyWhileTheWindowIsVisible) {
    FakeDevice device;
    ASSERT_TRUE(audio.openAudio(device));
    ASSERT_TRUE(device.waitForBlocks(5));
    // waitForBlocks(5) first makes sure blocks have been computed, so there are peaks to collect.
    window.collectLevels();  // the first blocks' peaks: silence
    EXPECT_EQ(window.levels(), (LevelPeaks{0, 0}));

    // The nonzero value marks the last picture, so a hidden-window update would show up as zeros.
    window.showLevels({20000, 20000});
    window.hide();
    ASSERT_TRUE(device.advance(3));
    window.collectLevels();
    EXPECT_EQ(window.levels(), (LevelPeaks{20000, 20000}));  // nothing came: last picture stays

    window.show();
    ASSERT_TRUE(device.advance(1));
    window.collectLevels();
    EXPECT_EQ(window.levels(), (LevelPeaks{0, 0}));
    // The stream is closed before the fixture's members are destroyed.
    audio.closeAudio(std::chrono::milliseconds(0));
}

// The load is printed with one decimal place, and the underrun count is printed in full without
// separators.
TEST(TransportText, TheLoadLine) {
    EXPECT_EQ(loadLineText(0, 0), " load: 0.0 %, underruns: 0");
    EXPECT_EQ(loadLineText(12.349, 3), " load: 12.3 %, underruns: 3");
    EXPECT_EQ(loadLineText(112.35, 1234567), " load: 112.3 %, underruns: 1234567");
    // Steps count from zero internally and are shown from one, so −1 (no step) shows as 0.
    EXPECT_EQ(patternStepNumber(-1), 0);
    EXPECT_EQ(patternStepNumber(0), 1);
    EXPECT_EQ(patternStepNumber(15), 16);
}

// Dark text pixels in a rectangle.
int darkPixels(const QImage& image, const QRect& r) {
    // Bounds are inclusive, and the threshold is 80 on QColor's 0–255 lightness scale.
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) dark += image.pixelColor(x, y).lightness() < 80;
    return dark;
}

TEST_F(TransportWindowTest, StoppedThePatternStepIsZeroAndTheLoadLineShown) {
    EXPECT_EQ(window.patternStep(), 0);
    EXPECT_EQ(window.loadText(), " load: 0.0 %, underruns: 0");
    const QImage image = paint();
    // Rows 32–46 hold the step line and rows 48–63 the load line. More than 20 dark pixels in each
    // shows that both lines were painted.
    EXPECT_GT(darkPixels(image, QRect(32, 32, 192, 15)), 20);
    EXPECT_GT(darkPixels(image, QRect(32, 48, 224, 16)), 20);
}

// A hand-driven source addresses the first drum module (step 5: S0 and S2 high) and a
// second one (step 2) in a higher slot.
TEST_F(TransportWindowTest, PlayingThePatternStepFollowsTheFirstDrumModuleAndTheLoadIsMeasured) {
    ModuleTable& t = w.synth.modules();
    const int source = t.allocateModule(kTypeUnknown);
    const int first = t.allocateModule(kTypeDrm4);
    const int second = t.allocateModule(kTypeDrm8);
    for (int b = 0; b < 4; ++b) t.toggleConnection(first, b, source, b, 0);
    t.toggleConnection(second, 1, source, 4, 0);
    // Every source output is zeroed before the listed ones are raised, and the table's mutex is
    // held while they are written. Driving {0, 2, 4} gives the first module 1 + 4 = 5, shown as 6.
    // Driving {1} gives 2, shown as 3.
    const auto drive = [&](std::initializer_list<int> high) {
        std::scoped_lock lock(t.mutex());
        for (int k = 0; k < 5; ++k) t[source].outputs[static_cast<std::size_t>(k)] = 0;
        for (int k : high) t[source].outputs[static_cast<std::size_t>(k)] = 1000;
    };
    FakeDevice device;
    audio.setBufferSize(4096);
    ASSERT_TRUE(audio.openAudio(device));
    ASSERT_TRUE(device.waitForBlocks(5));
    window.collectLoad();  // starts the count

    // Five buffers are out at a time: a block is heard once the five before it played.
    device.underrunCount = 7;
    audio.transportPlay();
    drive({0, 2, 4});
    // Four blocks are not enough, because the block computed with the new outputs still waits
    // behind earlier buffers.
    ASSERT_TRUE(device.advance(4));
    window.collectLevels();
    EXPECT_EQ(window.patternStep(), 0) << "the first computed block is not heard yet";
    ASSERT_TRUE(device.advance(1));
    window.collectLevels();
    EXPECT_EQ(window.patternStep(), 6) << "step 5 from 1";
    drive({1});
    ASSERT_TRUE(device.advance(4));
    window.collectLevels();
    EXPECT_EQ(window.patternStep(), 6);
    ASSERT_TRUE(device.advance(1));
    window.collectLevels();
    EXPECT_EQ(window.patternStep(), 3);

    // The expected count of 2 in the load line is the rise from the 7 set before playing to 9.
    device.underrunCount = 9;
    window.collectLoad();
    const QString text = window.loadText();
    EXPECT_TRUE(QRegularExpression("^ load: [0-9]+\\.[0-9] %, underruns: 2$").match(text).hasMatch())
        << text.toStdString();

    // Stopped, the modules are reset and no drum module plays, once that block is heard.
    audio.transportStop();
    // The stop takes effect in the next block, which needs five more blocks before it is heard.
    ASSERT_TRUE(device.advance(5));
    window.collectLevels();
    EXPECT_EQ(window.patternStep(), 0);
    audio.closeAudio(std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace ww::test
