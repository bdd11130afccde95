// The toolbar's click ranges at and beside every border, and which window carries out
// each command identifier.
#include <gtest/gtest.h>

#include <optional>

#include "app/MainWindow.h"
#include "app/Toolbar.h"

namespace ww {
namespace {

// Each case pairs an x with the command a click there gives; the border pixels 160, 192, 224 and
// so on give nothing, so command 19, for example, answers only from 161 to 191.
TEST(Toolbar, ClickRangesAreExclusiveAtBothEnds) {
    struct Case {
        int x;
        std::optional<int> command;
    };
    const Case cases[] = {
        {160, {}}, {161, 19}, {191, 19}, {192, {}}, {193, 20}, {223, 20}, {224, {}},
        {225, 21}, {255, 21}, {256, {}}, {257, 22}, {287, 22}, {288, {}}, {300, {}},
        {320, {}}, {321, 14}, {351, 14}, {352, {}}, {353, 15}, {383, 15}, {384, {}},
        {385, 16}, {416, {}}, {417, 17}, {448, {}}, {449, 18}, {479, 18}, {480, {}},
        {0, {}},   {699, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("x = " + std::to_string(c.x));
        // Rows 0 and 31 still hit, while 32 and -1 miss for every x, so the click band spans rows
        // 0 to 31.
        EXPECT_EQ(toolbarCommandAt(c.x, 0, true), c.command);
        EXPECT_EQ(toolbarCommandAt(c.x, 31, true), c.command);
        EXPECT_EQ(toolbarCommandAt(c.x, 32, true), std::nullopt);
        EXPECT_EQ(toolbarCommandAt(c.x, -1, true), std::nullopt);
        // With the editor hidden the colour buttons do nothing.
        EXPECT_EQ(toolbarCommandAt(c.x, 10, false), c.command && *c.command >= 19 ? c.command : std::nullopt);
    }
}

// Any identifier from 0 to 1200 that is outside the list and outside 300 to 363 must go to the
// editor.
TEST(CommandDispatch, TheMainWindowKeepsItsOwnAndPassesEveryOtherIdentifierOn) {
    const std::vector<int> own = {1,  2,  3,  4,  5,  6,  19, 20,  21,  22,  23,  24,  25,  31,  32,
                                  41, 42, 60, 61, 62, 63, 64, 65, 140, 141, 142, 143, 144, 145, 146, 147};
    // Sweeping every value checks the gaps between listed identifiers, not just the listed ones.
    for (int id = 0; id <= 1200; ++id) {
        const bool midiInput = id >= 300 && id <= 363;  // Config > "MIDI input"'s ports
        const bool mine = midiInput || std::find(own.begin(), own.end(), id) != own.end();
        EXPECT_EQ(commandTarget(id), mine ? CommandTarget::MainWindow : CommandTarget::Editor) << id;
    }
}

}  // namespace
}  // namespace ww
