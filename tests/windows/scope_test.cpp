// The output scope: where full-scale and silent traces land, the columns of a 512-pixel
// client, the finer trace of a dense screen, and the snapshot hand-over with the stream.
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "audio/core/AudioStream.h"
#include "audio/fake_device.h"
#include "window_fixture.h"
#include "windows/ScopeLayout.h"
#include "windows/ScopeWindow.h"

namespace ww::test {
namespace {

const QColor kGreen{128, 255, 128};

// 4096 frames: the left channel a square wave of 32767 / -32768 switching every 64
// points, the right channel the given constant.
std::vector<std::int16_t> squareBlock(std::int16_t right) {
    std::vector<std::int16_t> block;
    for (int frame = 0; frame < 4 * kScopePoints; ++frame) {
        block.push_back((frame / 256) % 2 == 0 ? 32767 : -32768);
        block.push_back(right);
    }
    return block;
}

QImage paintFeed(const ScopeFeed& feed, qreal dpr) {
    DrawingKit kit;
    QImage image = blankImage(kScopeClientWidth, kScopeClientHeight, dpr, Qt::black);
    QPainter painter(&image);
    paintScope(painter, kit, feed, kScopeClientWidth);
    return image;
}

TEST(ScopeLayout, FullScaleSpansFrom64AboveTo64BelowTheCentre) {
    EXPECT_EQ(scopePointY(32767, 64, 1), 1);
    EXPECT_EQ(scopePointY(-32768, 64, 1), 128);
    EXPECT_EQ(scopePointY(0, 64, 1), 64);
    EXPECT_EQ(scopePointY(-1, 200, 1), 201);  // an arithmetic shift: -1 >> 9 is -1
    EXPECT_EQ(scopePointY(511, 200, 1), 200);
    EXPECT_EQ(scopePointY(32767, 64, 2), 0.5);  // device row 1 of a doubled screen
    EXPECT_EQ(scopePointY(-32768, 64, 2), 128);
}

TEST(ScopeLayout, TwoPointsShareEachColumnOfA512PixelClient) {
    for (int i = 0; i < kScopePoints; i += 2) {
        ASSERT_EQ(scopePointX(i, 512, 1), i / 2);
        ASSERT_EQ(scopePointX(i + 1, 512, 1), i / 2);
    }
    EXPECT_EQ(scopePointX(1023, 512, 2), 511.5);  // a doubled screen: one point a device column
}

TEST(ScopePainting, FullScaleSquareWavesReachRowsOneAnd128) {
    ScopeFeed feed;
    const auto block = squareBlock(-32768);
    feed.feed(block.data(), static_cast<int>(block.size()));
    ASSERT_EQ(feed.fill(), kScopePoints);
    const QImage image = paintFeed(feed, 1);
    // Column 10 lies in the first high half-period, column 40 in the first low one; the
    // right channel sits at full scale down, 64 below its centre line.
    EXPECT_EQ(rowsWith(image, 10, Qt::white), (std::vector<int>{1, 264}));
    EXPECT_EQ(rowsWith(image, 40, Qt::white), (std::vector<int>{128, 264}));
    // The edge from point 63 (column 31) to point 64 (column 32) joins the whole swing
    // (where the "Left" label and the centre line do not lie over it).
    for (int y = 1; y <= 128; ++y) {
        if (y < 48 || y > 64) {
            EXPECT_TRUE(image.pixelColor(31, y) == Qt::white || image.pixelColor(32, y) == Qt::white) << y;
        }
    }
    // The centre lines lie over the traces.
    for (const int x : {0, 10, 511}) {
        EXPECT_EQ(image.pixelColor(x, 64), kGreen);
        EXPECT_EQ(image.pixelColor(x, 200), kGreen);
    }
}

TEST(ScopePainting, SilenceLiesOnTheCentreLinesAndLabelsStandOnThem) {
    ScopeFeed feed;
    const QImage image = paintFeed(feed, 1);
    for (int x = 100; x < 512; x += 37) {
        EXPECT_TRUE(rowsWith(image, x, Qt::white).empty()) << x;
        EXPECT_EQ(rowsWith(image, x, kGreen), (std::vector<int>{64, 200})) << x;
    }
    // "Left" in the 16-pixel rows above its line, nothing green just below it.
    int above = 0, below = 0;
    for (int x = 0; x < 60; ++x) {
        for (int y = 48; y < 64; ++y) above += image.pixelColor(x, y).green() > 100;
        for (int y = 65; y < 80; ++y) below += image.pixelColor(x, y).green() > 100;
    }
    EXPECT_GT(above, 20);
    EXPECT_EQ(below, 0);
}

TEST(ScopePainting, ADenseScreenDrawsOnDevicePixels) {
    ScopeFeed feed;
    const auto block = squareBlock(32767);
    feed.feed(block.data(), static_cast<int>(block.size()));
    const QImage image = paintFeed(feed, 2);
    ASSERT_EQ(image.width(), 1024);
    EXPECT_EQ(rowsWith(image, 20, Qt::white), (std::vector<int>{1, 273}));  // 2 * 137 - 1
    EXPECT_EQ(image.pixelColor(700, 128), kGreen);
    EXPECT_EQ(image.pixelColor(700, 400), kGreen);
}

struct ScopeWindowTest : ::testing::Test {
    WindowWorld w;
    AudioStream audio{w.synth};
    ScopeWindow scope{w.kit, audio, w.log, &w.owner};
};

TEST_F(ScopeWindowTest, APaintShowsTheSnapshotAndRearmsIt) {
    EXPECT_FALSE(scope.isVisible());  // hidden at start
    EXPECT_EQ(scope.size(), QSize(512, 270));
    const auto block = squareBlock(0);
    audio.scope().feed(block.data(), static_cast<int>(block.size()));
    EXPECT_TRUE(scope.checkSnapshot());
    scope.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
    scope.repaint();
    EXPECT_EQ(audio.scope().fill(), 0);
    EXPECT_FALSE(scope.checkSnapshot());
}

TEST_F(ScopeWindowTest, TheStreamFeedsOnlyWhileTheWindowIsVisibleAndNotPaused) {
    FakeDevice device;
    audio.setBufferSize(1024);  // 512 frames a block, 128 points
    ASSERT_TRUE(audio.openAudio(device));
    ASSERT_TRUE(device.waitForBlocks(5));
    EXPECT_EQ(audio.scope().fill(), 0);  // hidden: nothing fed

    scope.show();
    QCoreApplication::processEvents();
    audio.scope().rearm();
    ASSERT_TRUE(device.advance(2));
    EXPECT_EQ(audio.scope().fill(), 256);  // stopped: silent blocks are fed

    audio.transportPlay();
    audio.transportPause();
    ASSERT_TRUE(device.advance(2));
    EXPECT_EQ(audio.scope().fill(), 256);  // paused: nothing

    scope.hide();
    audio.transportStop();
    ASSERT_TRUE(device.advance(2));
    EXPECT_EQ(audio.scope().fill(), 256);
    audio.closeAudio(std::chrono::milliseconds(0));
}

TEST_F(ScopeWindowTest, EscapeHides) {
    scope.show();
    QTest::keyClick(&scope, Qt::Key_Escape);
    EXPECT_FALSE(scope.isVisible());
}

}  // namespace
}  // namespace ww::test
