/*
 * Checks the module type catalogue `moduleTypes` against expected values written out in this file.
 * `kRows` gives each type's key, width and whether it has a help page. The first test walks every
 * type and compares these with `moduleWidth`, with a module freshly allocated in a `ModuleTable`,
 * and with `helpPage`. `presentSlots` and `expectControls` check label layouts, where a nullptr
 * label means no slot and an empty string means an unlabelled slot that is present. The last test
 * checks that types sharing a title have distinct keys that `findTypeByKey` resolves, and that the
 * adders have one more input per type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "patch/ModuleTable.h"

namespace ww {
namespace {

// Records only whether a type has a help page; the test compares it with `HelpPage::None`, never
// with a particular page.
enum class Help { kNone, kPage };
using enum Help;

// One expected catalogue row, indexed by type number in `kRows`.
struct Row {
    const char* key;
    int width;
    Help help;
};

// Key, width in pixels and help page of every type, in type order, as the catalogue lists them.
// The widths are the golden values of the width rule; every real type has a help page.
const Row kRows[kNumModuleTypes] = {
    {"---", 64, kNone},  // 0
    {"DEL", 64, kNone},  // 1
    {"???", 80, kNone},  // 2
    {"OSC", 176, kPage},  // 3
    {"MOS", 120, kPage},  // 4
    {"RND", 136, kPage},  // 5
    {"FRM", 176, kPage},  // 6
    {"SINBNK", 256, kPage},  // 7
    {"OBVCF", 120, kPage},  // 8
    {"MMF", 160, kPage},  // 9
    {"VCA", 96, kPage},  // 10
    {"AD2", 64, kPage},  // 11
    {"AD3", 64, kPage},  // 12
    {"AD4", 64, kPage},  // 13
    {"AD5", 64, kPage},  // 14
    {"AD6", 64, kPage},  // 15
    {"AD7", 64, kPage},  // 16
    {"AD8", 64, kPage},  // 17
    {"MUL", 64, kPage},  // 18
    {"SUB", 64, kPage},  // 19
    {"SPLIT", 80, kPage},  // 20
    {"LOR", 64, kPage},  // 21
    {"OR3", 64, kPage},  // 22
    {"OR4", 64, kPage},  // 23
    {"OR5", 64, kPage},  // 24
    {"OR6", 64, kPage},  // 25
    {"OR7", 64, kPage},  // 26
    {"OR8", 64, kPage},  // 27
    {"AND", 80, kPage},  // 28
    {"AND3", 80, kPage},  // 29
    {"AND4", 80, kPage},  // 30
    {"AND5", 80, kPage},  // 31
    {"AND6", 80, kPage},  // 32
    {"AND7", 80, kPage},  // 33
    {"AND8", 80, kPage},  // 34
    {"NOT", 80, kPage},  // 35
    {"XOR", 80, kPage},  // 36
    {"CNT", 80, kPage},  // 37
    {"BIN", 80, kPage},  // 38
    {"SEL1", 80, kPage},  // 39
    {"SEL2", 80, kPage},  // 40
    {"SEL3", 80, kPage},  // 41
    {"SEL4", 80, kPage},  // 42
    {"FF1", 80, kPage},  // 43
    {"FF2", 80, kPage},  // 44
    {"CTR", 136, kPage},  // 45
    {"ENV", 216, kPage},  // 46
    {"AHD", 64, kPage},  // 47
    {"S/H", 80, kPage},  // 48
    {"GLI", 96, kPage},  // 49
    {"TRIG", 160, kPage},  // 50
    {"SEQ", 400, kPage},  // 51
    {"SQ8", 400, kPage},  // 52
    {"BINSEQ", 400, kPage},  // 53
    {"SEL8", 80, kPage},  // 54
    {"SEL16", 80, kPage},  // 55
    {"SW1", 80, kPage},  // 56
    {"SW2", 80, kPage},  // 57
    {"SW3", 80, kPage},  // 58
    {"SW4", 80, kPage},  // 59
    {"FLA", 200, kPage},  // 60
    {"DLY", 200, kPage},  // 61
    {"SDY", 160, kPage},  // 62
    {"BIT", 96, kPage},  // 63
    {"CLP", 176, kPage},  // 64
    {"SIN", 64, kPage},  // 65
    {"XYZ", 200, kPage},  // 66
    {"PAN", 160, kPage},  // 67
    {"MX3", 176, kPage},  // 68
    {"MX4", 216, kPage},  // 69
    {"MX8", 216, kPage},  // 70
    {"MXO", 208, kPage},  // 71
    {"OUT", 64, kPage},  // 72
    {"OUTS", 64, kPage},  // 73
    {"CONM2", 64, kPage},  // 74
    {"CONS", 64, kPage},  // 75
    {"AUX", 64, kPage},  // 76
    {"RET", 64, kPage},  // 77
    {"ECF", 280, kPage},  // 78
    {"ECA", 216, kPage},  // 79
    {"DRM4", 336, kPage},  // 80
    {"DRM8", 336, kPage},  // 81
    {"SAMP", 64, kPage},  // 82
    {"MIDI", 200, kPage},  // 83
};

// Runs every check for all `kNumModuleTypes` types in one loop, so a change to any row of the
// catalogue shows up here.
TEST(Catalogue, EveryRowHasItsKeyWidthAndHelp) {
    for (int t = 0; t < kNumModuleTypes; ++t) {
        const Row& row = kRows[t];
        // `moduleTypes` is indexed with `std::size_t`, hence the cast of the loop counter.
        const ModuleType& type = moduleTypes[static_cast<std::size_t>(t)];
        // Tags each failure with the type number and expected key, e.g. "type 7 SINBNK", because
        // the loop makes every failure come from the same lines.
        SCOPED_TRACE(std::string("type ") + std::to_string(t) + " " + row.key);
        EXPECT_STREQ(type.key, row.key);
        EXPECT_EQ(moduleWidth(type), row.width);

        // A freshly created module carries the same width (types 0 and 1 included: the rule
        // does not care that they are not real modules).
        auto table = std::make_unique<ModuleTable>();
        // A new table per iteration keeps the allocated slot at 1; reusing one table would hand
        // out 2, 3 and so on, and the slot check would fail from the second type on.
        const int slot = table->allocateModule(t);
        // `ASSERT` ends the whole test here, not just this iteration, since indexing the table
        // with an unexpected slot would read the wrong module.
        ASSERT_EQ(slot, 1);
        EXPECT_EQ((*table)[slot].width, row.width);

        // Compares two booleans, so it passes when both sides say "no help" or both say "has
        // help", whatever the page is.
        EXPECT_EQ(type.helpPage == HelpPage::None, row.help == kNone);
    }
}

// Collects the indices of non-null entries among the first `n` labels. Only nullptr counts as
// absent, so an empty string is a present slot: OSC's outputs `{"", nullptr, ...}` give `{0}`.
std::vector<int> presentSlots(const Label* labels, int n) {
    std::vector<int> slots;
    for (int i = 0; i < n; ++i)
        if (labels[i] != nullptr) slots.push_back(i);
    return slots;
}

TEST(Catalogue, AbsentAndEmptyLabelsDiffer) {
    const ModuleType& osc = moduleTypes[kTypeOsc];
    // OSC's single output is present but unlabelled: it takes 8 pixels of label room, not 32.
    ASSERT_NE(osc.outputLabels[0], nullptr);
    // Present but empty, the case the comment above sets apart from an absent slot.
    EXPECT_STREQ(osc.outputLabels[0], "");
    EXPECT_EQ(presentSlots(osc.outputLabels.data(), kNumOutputs), std::vector<int>{0});
    // OSC has seven inputs in slots 0 to 6, with the last one named Sync.
    EXPECT_EQ(presentSlots(osc.inputLabels.data(), kNumInputs), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_STREQ(osc.inputLabels[6], "Sync");

    // The unknown type has all eight inputs and outputs present and unlabelled, but no controls.
    const ModuleType& unknown = moduleTypes[kTypeUnknown];
    const std::vector<int> zeroToSeven{0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(presentSlots(unknown.inputLabels.data(), kNumInputs), zeroToSeven);
    EXPECT_EQ(presentSlots(unknown.outputLabels.data(), kNumOutputs), zeroToSeven);
    for (int i : zeroToSeven) {
        // Streaming `i` names the failing slot, since the loop repeats the same two checks.
        EXPECT_STREQ(unknown.inputLabels[i], "") << i;
        EXPECT_STREQ(unknown.outputLabels[i], "") << i;
    }
    EXPECT_TRUE(presentSlots(unknown.controlLabels.data(), kNumControls).empty());

    // Types 0 and 1 have no slots at all; AUX has just its unlabelled output.
    for (int t : {kTypeEmpty, kTypeDel}) {
        // For types 0 and 1, every input, output and control slot must be nullptr.
        EXPECT_TRUE(presentSlots(moduleTypes[t].inputLabels.data(), kNumInputs).empty());
        EXPECT_TRUE(presentSlots(moduleTypes[t].outputLabels.data(), kNumOutputs).empty());
        EXPECT_TRUE(presentSlots(moduleTypes[t].controlLabels.data(), kNumControls).empty());
    }
    const ModuleType& aux = moduleTypes[kTypeAux];
    EXPECT_TRUE(presentSlots(aux.inputLabels.data(), kNumInputs).empty());
    // AUX's only output is present with an empty label.
    EXPECT_STREQ(aux.outputLabels[0], "");

    // The drum modules' gates sit on the even output slots only.
    EXPECT_EQ(presentSlots(moduleTypes[kTypeDrm8].outputLabels.data(), kNumOutputs),
              (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14}));
    // The eighth gate is at slot 2 × 7 = 14, following the even-slot pattern.
    EXPECT_STREQ(moduleTypes[kTypeDrm8].outputLabels[14], "Gt8");
}

// The expected contents of one control slot, covering both its label and its default.
struct ControlCase {
    int slot;
    Label label;  // nullptr: no control in this slot
    std::int32_t defaultValue;
};

// Checks a type's whole control row. `cases` must list all `kNumControls` slots, so empty slots
// are stated too, each with a nullptr label and a default of 0.
void expectControls(int type, const std::vector<ControlCase>& cases) {
    const ModuleType& t = moduleTypes[static_cast<std::size_t>(type)];
    // A wrong count returns from this helper before any slot is checked; the calling test still
    // goes on.
    ASSERT_EQ(cases.size(), static_cast<std::size_t>(kNumControls));
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(std::string(t.key) + " control " + std::to_string(c.slot));
        const Label label = t.controlLabels[static_cast<std::size_t>(c.slot)];
        // A nullptr expectation checks the pointer itself, so an empty string in that slot counts
        // as a failure.
        if (c.label == nullptr) {
            EXPECT_EQ(label, nullptr);
        } else {
            EXPECT_STREQ(label, c.label);
        }
        EXPECT_EQ(t.controlDefaults[static_cast<std::size_t>(c.slot)], c.defaultValue);
    }
}

// The listed slots suggest that even slots form the upper row and odd slots the lower one: Freq.,
// PWidth and Ampl sit at 0, 2 and 4.
TEST(Catalogue, OscControls) {
    // Three controls side by side in the upper row; the lower row stays empty.
    expectControls(kTypeOsc, {{0, "Freq.", 22000}, {1, nullptr, 0}, {2, "PWidth", 0}, {3, nullptr, 0},
                              {4, "Ampl", 32767}, {5, nullptr, 0}, {6, nullptr, 0}, {7, nullptr, 0},
                              {8, nullptr, 0}, {9, nullptr, 0}, {10, nullptr, 0}, {11, nullptr, 0},
                              {12, nullptr, 0}, {13, nullptr, 0}, {14, nullptr, 0}, {15, nullptr, 0}});
}

TEST(Catalogue, Mx8LevelsOneToFourAboveFiveToEightBelow) {
    constexpr int kMx8 = kTypeMx8;
    // Each column pairs level n above with level n + 4 below: Lev 1 at slot 0 with Lev 5 at slot
    // 1, and Lev 4 at slot 6 with Lev 8 at slot 7.
    expectControls(kMx8, {{0, "Lev 1", 0}, {1, "Lev 5", 0}, {2, "Lev 2", 0}, {3, "Lev 6", 0},
                          {4, "Lev 3", 0}, {5, "Lev 7", 0}, {6, "Lev 4", 0}, {7, "Lev 8", 0},
                          {8, nullptr, 0}, {9, nullptr, 0}, {10, nullptr, 0}, {11, nullptr, 0},
                          {12, nullptr, 0}, {13, nullptr, 0}, {14, nullptr, 0}, {15, nullptr, 0}});
    // MX8's eighth input sits in slot 7.
    EXPECT_STREQ(moduleTypes[kMx8].inputLabels[7], "In8");
}

TEST(Catalogue, SineBankControls) {
    // Base and Freq. have non-zero defaults; the eight harmonics Base*2 to Base*9 fill slots 2 to
    // 9 with default 0, and slots 10 to 15 are empty.
    expectControls(kTypeSinBank, {{0, "Base", 16384}, {1, "Freq.", 22000}, {2, "Base*2", 0},
                                  {3, "Base*3", 0}, {4, "Base*4", 0}, {5, "Base*5", 0},
                                  {6, "Base*6", 0}, {7, "Base*7", 0}, {8, "Base*8", 0},
                                  {9, "Base*9", 0}, {10, nullptr, 0}, {11, nullptr, 0},
                                  {12, nullptr, 0}, {13, nullptr, 0}, {14, nullptr, 0},
                                  {15, nullptr, 0}});
}

TEST(Catalogue, SequencerStepsRunAlongTheUpperRowThenTheLower) {
    constexpr int kSeq = kTypeSeq;
    const ModuleType& seq = moduleTypes[kSeq];
    // Step n for n from 1 to 8 sits at slot 2(n − 1), and step n for n from 9 to 16 sits at slot
    // 2(n − 9) + 1. For example, step 10 lands at 2 × 1 + 1 = 3.
    EXPECT_STREQ(seq.controlLabels[0], "Step 1");
    EXPECT_STREQ(seq.controlLabels[14], "Step 8");
    EXPECT_STREQ(seq.controlLabels[1], "Step 9");
    EXPECT_STREQ(seq.controlLabels[3], "Step10");
    EXPECT_STREQ(seq.controlLabels[15], "Step16");
}

// Each group lists all the keys that share a display title.
TEST(Catalogue, SharedTitlesHaveDistinctKeys) {
    const struct {
        const char* title;
        std::vector<const char*> keys;
    } groups[] = {
        {"ADD", {"AD2", "AD3", "AD4", "AD5", "AD6", "AD7", "AD8"}},
        {"OR", {"LOR", "OR3", "OR4", "OR5", "OR6", "OR7", "OR8"}},
        {"AND", {"AND", "AND3", "AND4", "AND5", "AND6", "AND7", "AND8"}},
        {"OUT", {"OUT", "OUTS"}},
        {"CON", {"CONM2", "CONS"}},
        {"SEQ", {"SEQ", "SQ8"}},
        {"DRM", {"DRM4", "DRM8"}},
    };
    for (const auto& g : groups) {
        int withTitle = 0;
        // Counts every type whose title matches, with each comparison adding 0 or 1. Matching the
        // key count means no type outside the group uses the title.
        for (const ModuleType& t : moduleTypes) withTitle += std::strcmp(t.title, g.title) == 0;
        EXPECT_EQ(withTitle, static_cast<int>(g.keys.size())) << g.title;
        for (const char* key : g.keys) {
            const int type = findTypeByKey(key);
            // A negative result means the key was not found, and the test stops there rather than
            // indexing `moduleTypes` with it.
            ASSERT_GE(type, 0) << key;
            EXPECT_STREQ(moduleTypes[static_cast<std::size_t>(type)].title, g.title) << key;
        }
    }
    // The adders: two to eight unlabelled inputs, one per type.
    for (int t = 11; t <= 17; ++t)
        EXPECT_EQ(presentSlots(moduleTypes[t].inputLabels.data(), kNumInputs).size(),
                  static_cast<std::size_t>(t - 9))
            << moduleTypes[t].key;
}

}  // namespace
}  // namespace ww
