// The playback control window: meter thresholds, the meter's pixels, the buttons' click
// ranges and borders, pressed buttons by state, and the level feed through the mailbox.
#include <gtest/gtest.h>

#include <QTest>

#include "audio/core/AudioStream.h"
#include "audio/fake_device.h"
#include "window_fixture.h"
#include "gui/Bevel.h"
#include "windows/TransportLayout.h"
#include "windows/TransportWindow.h"

namespace ww::test {
namespace {

TEST(LevelMeter, ASegmentLightsAboveItsThreshold) {
    struct Case {
        int level, lit;
    };
    const Case cases[] = {{0, 0},      {64, 0},     {65, 1},     {1024, 1},   {1025, 2},
                          {2049, 3},   {4097, 4},   {8193, 5},   {12289, 6},  {16385, 7},
                          {20481, 8},  {22529, 9},  {25601, 10}, {27649, 11}, {29697, 12},
                          {31745, 13}, {32256, 13}, {32257, 14}, {32767, 14}, {32768, 14}};
    for (const Case& c : cases) EXPECT_EQ(litSegments(c.level), c.lit) << "level " << c.level;
}

TEST(LevelMeter, SegmentsAreThreePixelsHighWithAOnePixelGap) {
    EXPECT_EQ(meterSegment(0, 0), QRect(QPoint(4, 57), QPoint(13, 59)));
    EXPECT_EQ(meterSegment(1, 0), QRect(QPoint(16, 57), QPoint(25, 59)));
    EXPECT_EQ(meterSegment(0, 13), QRect(QPoint(4, 5), QPoint(13, 7)));
    EXPECT_TRUE(kMeterRect.contains(meterSegment(1, 13)));
    EXPECT_TRUE(kMeterRect.contains(meterSegment(0, 0)));
}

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
    for (const Case& c : cases) EXPECT_EQ(transportButtonAt(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(TransportButtons, TheStateShowsItsButtonsPressed) {
    using A = std::array<bool, 4>;  // stop, pause, record, play
    EXPECT_EQ(pressedButtons(PlayState::kStopped), (A{true, false, false, false}));
    EXPECT_EQ(pressedButtons(PlayState::kRecordingPaused), (A{false, true, true, false}));
    EXPECT_EQ(pressedButtons(PlayState::kPaused), (A{false, true, false, true}));
    EXPECT_EQ(pressedButtons(PlayState::kRecording), (A{false, false, true, false}));
    EXPECT_EQ(pressedButtons(PlayState::kPlaying), (A{false, false, false, true}));
    EXPECT_EQ(transportIcon(TransportButton::Play, true), kIconPlayPressed);
    EXPECT_EQ(transportIcon(TransportButton::Pause, false), kIconPauseRaised);
}

// Painted buttons: a pressed button's face is the darker grey, a raised one's the light one.
TEST(TransportButtons, PaintedFacesFollowTheState) {
    for (const PlayState state : {PlayState::kStopped, PlayState::kRecordingPaused, PlayState::kPaused,
                                  PlayState::kRecording, PlayState::kPlaying}) {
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
            EXPECT_EQ(image.pixelColor(32 * i, 0),
                      pressed[static_cast<std::size_t>(i)] ? kBevelShadow : kBevelLight);
        }
    }
}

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

struct TransportWindowTest : ::testing::Test {
    WindowWorld w;
    AudioStream audio{w.synth};
    RecordingCommands commands;
    TransportWindow window{w.kit, audio, commands, w.log, &w.owner};

    QImage paint() {
        QImage image = blankImage(256, 64, 1, Qt::magenta);
        QPainter painter(&image);
        window.render(&painter);
        return image;
    }
};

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
    window.showLevels({65, 32768});
    const QImage image = paint();
    for (int r = 0; r < kMeterSegments; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(image.pixelColor(meterSegment(0, r).center()), r < 1 ? Qt::white : Qt::black);
        EXPECT_EQ(image.pixelColor(meterSegment(1, r).center()), Qt::white);
        // The gap above each segment is the window's grey.
        EXPECT_EQ(image.pixelColor(8, meterSegment(0, r).top() - 1), kStockLightGrey);
    }
    EXPECT_EQ(image.pixelColor(34, 4), kPressedFace);  // stopped: Stop pressed
}

TEST_F(TransportWindowTest, TheStreamFeedsTheMeterOnlyWhileTheWindowIsVisible) {
    FakeDevice device;
    ASSERT_TRUE(audio.openAudio(device));
    ASSERT_TRUE(device.waitForBlocks(5));
    window.collectLevels();  // the first blocks' peaks: silence
    EXPECT_EQ(window.levels(), (LevelPeaks{0, 0}));

    window.showLevels({20000, 20000});
    window.hide();
    ASSERT_TRUE(device.advance(3));
    window.collectLevels();
    EXPECT_EQ(window.levels(), (LevelPeaks{20000, 20000}));  // nothing came: last picture stays

    window.show();
    ASSERT_TRUE(device.advance(1));
    window.collectLevels();
    EXPECT_EQ(window.levels(), (LevelPeaks{0, 0}));
    audio.closeAudio(std::chrono::milliseconds(0));
}

TEST_F(TransportWindowTest, ThePatternStepLineShowsZero) {
    EXPECT_EQ(window.patternStep(), 0);
    // Some dark text pixels in the line below the buttons.
    const QImage image = paint();
    int dark = 0;
    for (int y = 32; y < 64; ++y)
        for (int x = 32; x < 224; ++x) dark += image.pixelColor(x, y).lightness() < 80;
    EXPECT_GT(dark, 20);
}

}  // namespace
}  // namespace ww::test
