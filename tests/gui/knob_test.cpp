// The unit texts of frequency and time controls and the knob's pointer.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "engine/tables.h"
#include "gui/DrawingKit.h"
#include "gui/Knob.h"

namespace ww {
namespace {

TEST(UnitText, DigitsAreCutNotRounded) {
    struct Case {
        double x;
        const char* unit;
        const char* text;
    };
    const Case cases[] = {
        {440.56, "Hz", "440Hz5"},  {12.345, "Hz", "12Hz34"}, {0.25, "s", "s2500"},
        {1000.0, "Hz", "1000Hz"},  {999.99, "Hz", "999Hz9"}, {100.0, "Hz", "100Hz0"},
        {99.999, "Hz", "99Hz99"},  {10.0, "s", "10s00"},     {9.9999, "s", "9s999"},
        {1.0, "Hz", "1Hz000"},     {0.99999, "Hz", "Hz9999"}, {0.00009, "s", "s0000"},
        {0.0, "Hz", "Hz0000"},     {21000.7, "Hz", "21000Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(formatUnitText(c.x, c.unit), c.text);
    }
}

TEST(UnitText, ControlValuesThroughThePitchTable) {
    const EngineTables& t = sharedTables();
    // The pitch table's telling rows: [22000] = 8804235 (90.39.. Hz, 6.238.. s),
    // [16384] = 1474953, [32767] = 268427264 (2756.1.. Hz), [1] = 2.
    EXPECT_EQ(formatHertz(t, 22000), "90Hz39");
    EXPECT_EQ(formatSeconds(t, 22000), "6s238");
    EXPECT_EQ(formatHertz(t, 16384), "15Hz14");
    EXPECT_EQ(formatHertz(t, 32767), "2756Hz");
    EXPECT_EQ(formatSeconds(t, 32767), "190s2");
    EXPECT_EQ(formatHertz(t, 1), "Hz0000");
    // Zero and below read pitch 0.
    for (int v : {0, -1, -32768}) {
        EXPECT_EQ(formatHertz(t, v), "Hz0000");
        EXPECT_EQ(formatSeconds(t, v), "s0000");
    }
    // Values above the table read its last entry.
    EXPECT_EQ(formatHertz(t, 40000), formatHertz(t, 32767));
}

TEST(KnobPointer, PointsUpAtZeroAndTurnsClockwise) {
    EXPECT_EQ(knobPointer(0), (KnobPointer{12, 7, 12, 0}));
    const KnobPointer up = knobPointer(32767);   // about 134 degrees clockwise: down and right
    const KnobPointer down = knobPointer(-32768);
    EXPECT_GT(up.x1, 12);
    EXPECT_GT(up.y1, 12);
    EXPECT_LT(down.x1, 12);
    EXPECT_GT(down.y1, 12);
    // a = pi/2 (value 21991): straight right, 5 and 12 pixels out; trunc(5 cos a) is 0.
    EXPECT_EQ(knobPointer(21991), (KnobPointer{16, 12, 23, 12}));
}

TEST(DrawKnob, BodyPointerAndTextInTheBox) {
    DrawingKit kit;
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage image(QSize(80, 80) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter p(&image);
        drawKnob(p, kit, sharedTables(), 10, 10, "Freq.", 0, formatHertz);
        p.end();
        const auto at = [&](int x, int y) { return QColor(image.pixel(QPoint(x, y) * ratio)); };
        EXPECT_EQ(at(10 + 12, 10 + 3), QColor(224, 224, 224));  // the pointer, straight up
        EXPECT_EQ(at(10 + 6, 10 + 16), QColor(32, 96, 16));     // the green body
        EXPECT_EQ(at(10 + 12, 10 + 24), QColor(0, 128, 0));     // the outline at the bottom
        int dark = 0;  // some text below the knob
        for (int y = 35; y < 75; ++y)
            for (int x = 0; x < 50; ++x) dark += at(x, y).lightness() < 100;
        EXPECT_GT(dark, 20);
    }
}

}  // namespace
}  // namespace ww
