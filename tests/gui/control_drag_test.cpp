// The control drag shared by the patch editor and the mixer console: the step of one
// sample, and the pointer sampler's put-back rule with a pointer of the test's own.
#include "gui/ControlDrag.h"

#include <gtest/gtest.h>

namespace ww {
namespace {

TEST(ControlDrag, StepsAndLimits) {
    struct Case {
        std::int32_t value;
        int up;
        DragMode mode;
        std::int32_t lower;
        std::int32_t want;
    };
    const Case cases[] = {
        {100, 3, DragMode::Control, 0, 148},
        {100, -3, DragMode::Control, 0, 52},
        {100, -7, DragMode::Control, 0, 0},                 // a fader or send stops at 0
        {-32000, -100, DragMode::Control, -32768, -32768},  // pan at -32768
        {32000, 100, DragMode::Control, 0, 32767},          // all at 32767
        {32000, 100, DragMode::Control, -32768, 32767},
        {100, 7, DragMode::FineControl, 0, 101},  // 7 / 4 = 1
        {100, -7, DragMode::FineControl, 0, 99},  // toward zero: -1, not -2
        {100, 3, DragMode::FineControl, 0, 100},
        {40000, 0, DragMode::Control, 0, 32767},       // a value from a file comes back in range
        {0, 2000000000, DragMode::Control, 0, 32767},  // no overflow on a wild cursor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " up " << c.up);
        EXPECT_EQ(controlDragStep(c.value, c.up, c.mode, c.lower), c.want);
    }
}

TEST(ControlDrag, APutBackThatDoesNotTakeMeasuresFromTheLastSample) {
    QPoint pointer(400, 400);
    bool obeys = true;  // the window system moves the pointer when asked
    PointerSampler sampler;
    sampler.setPutBack(true);
    sampler.setPointer({[&pointer] { return pointer; }, [&](QPoint p) {
                            if (obeys) pointer = p;
                        }});
    sampler.start();
    pointer = {400, 390};
    EXPECT_EQ(sampler.sample(), 10);
    EXPECT_EQ(pointer, QPoint(400, 400));  // put back
    pointer = {420, 400};
    EXPECT_EQ(sampler.sample(), 0);  // sideways only: nothing
    EXPECT_EQ(pointer, QPoint(420, 400));

    obeys = false;
    pointer = {400, 395};
    EXPECT_EQ(sampler.sample(), 5);
    EXPECT_FALSE(sampler.putBack());  // found out: from now on from the last sample
    EXPECT_EQ(sampler.sample(), 0);
    pointer = {400, 398};
    EXPECT_EQ(sampler.sample(), -3);
}

}  // namespace
}  // namespace ww
