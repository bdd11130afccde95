// Typed control values and wheel notches.
#include <gtest/gtest.h>

#include "gui/ControlDrag.h"
#include "gui/ValueEntry.h"

namespace ww {
namespace {

// Blanks around the number and a leading sign are accepted. Values out of range are clamped rather
// than refused, even digit strings too long for any integer type. Empty text, a lone sign, an
// exponent, an inner blank or hex gives nullopt.
TEST(ValueEntry, TypedTextIsAWholeNumberClampedToTheRange) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> want;
    };
    const Case cases[] = {
        {"26985", 26985},   {" -12 ", -12},      {"+7", 7},          {"-0", 0},
        {"32768", 32767},   {"-32769", -32768},  {"99999999999999999999999", 32767},
        {"", std::nullopt}, {"-", std::nullopt}, {"1e3", std::nullopt}, {"12 3", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseControlValue(c.text, -32768, 32767), c.want);
    }
    // The lower limit comes from the caller, so the same text clamps differently: -5 stays -5 with
    // -32768 but becomes 0 here.
    EXPECT_EQ(parseControlValue("-5", 0, 32767), 0);  // a fader or send stops at 0
}

// Each number is clamped on its own and their order is kept, so "-5 -7" stays reversed. One
// number, three numbers, a double comma or a trailing blank is refused.
TEST(ValueEntry, ATypedRangeIsTwoNumbersApartByBlanksOrOneComma) {
    struct Case {
        const char* text;
        std::optional<TypedRange> want;
    };
    const Case cases[] = {
        {"0 21000", TypedRange{0, 21000}},  {" 0 , 21000 ", TypedRange{0, 21000}}, {"0,21000", TypedRange{0, 21000}},
        {"0\t21000", TypedRange{0, 21000}}, {"-5 -7", TypedRange{-5, -7}},          {"40000 -40000", TypedRange{32767, -32768}},
        {"0", std::nullopt},                {"0 1 2", std::nullopt},               {"0,,1", std::nullopt},
        {"a 1", std::nullopt},              {"1 ", std::nullopt},                  {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseControlRange(c.text, -32768, 32767), c.want);
    }
}

// The remainder carries between calls, and by these numbers a notch is 120. So 240 gives 2, and
// three turns of 40 reach 120 for 1. Then -100 and -20 reach -120 for -1.
TEST(WheelNotches, FineTurnsAddUpToWholeNotchesEitherWay) {
    WheelNotches wheel;
    EXPECT_EQ(wheel.take(240), 2);
    EXPECT_EQ(wheel.take(40), 0);
    EXPECT_EQ(wheel.take(40), 0);
    EXPECT_EQ(wheel.take(40), 1);
    EXPECT_EQ(wheel.take(-100), 0);
    EXPECT_EQ(wheel.take(-20), -1);
    // A notch step clamps at 32767 and at the lower limit passed in.
    EXPECT_EQ(wheelStep(32700, 1, kKnobWheelStep, -32768), 32767);
    EXPECT_EQ(wheelStep(-32700, -1, kKnobWheelStep, -32768), -32768);
    EXPECT_EQ(wheelStep(100, -1, kFaderWheelStep, 0), 0);
}

}  // namespace
}  // namespace ww
