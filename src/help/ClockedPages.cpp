// The pages of the logic gates, counters, flip-flops, sequencers, switches and drum
// pattern generators. Logic levels are 32767 (high, on) and 0 (low, off); an input is high
// when it is above 0, so an unconnected input (0) is low.
#include <string>

#include "help/PageBuilder.h"
#include "patch/ModuleType.h"

namespace ww::help {
namespace {

// The heading is the module type's menu text. The key must name a type in moduleTypes, because the
// result of findTypeByKey is used as an index without a check.
std::string headingOf(const char* key) {
    return moduleTypes[static_cast<std::size_t>(findTypeByKey(key))].menuText;
}

// A shared ending for input descriptions. It is a plain char array, so each use starts from
// std::string(...), making + concatenate text rather than add pointers.
const char kHigh[] = "high means above 0";

// Each page uses designated initializers, which must keep the declaration order of PageParts:
// heading, about, controls, inputs, outputs. Members that are left out take their defaults.
PageParts orPage() {
    return {
        .heading = "OR - 2-8 input logical OR",
        .about = {"Gives a high output while at least one input is high: it merges gates and "
                  "triggers, for example the hits of two drum tracks that should play the same "
                  "sound. There are seven sizes, with 2 to 8 inputs; select an OR and press '+' "
                  "or '-' to change the number of inputs.",
                  "The low level differs between the sizes: the 2, 4, 6 and 8 input ORs give 0, "
                  "the 3, 5 and 7 input ORs give -32768. Where a low of -32768 would pull a pitch "
                  "or a level down, use an even size, or an AND or NOT after it."},
        .inputs = {{"In", std::string("the unlabelled inputs, 2 to 8 of them, all alike; ") + kHigh +
                              ". An input of exactly 0 counts as low."}},
        .outputs = {{"Out",
                     "the unlabelled output: 32767 while any input is high; otherwise 0, or "
                     "-32768 for the 3, 5 and 7 input ORs."}},
    };
}

// The single "In" item stands for all 2 to 8 unlabelled inputs, as it does on the OR page.
PageParts andPage() {
    return {
        .heading = "AND - 2-8 input logical AND",
        .about = {"Gives a high output only while all its inputs are high. Use it to let a gate "
                  "through only during another one, for example a clock only while a sequencer "
                  "step is on. There are seven sizes, with 2 to 8 inputs; select an AND and press "
                  "'+' or '-' to change the number of inputs.",
                  "Every input counts, also an unconnected one, which is low: an AND with a free "
                  "input never goes high. Take the smaller size or remove the input with '-'."},
        .inputs = {{"In", std::string("the unlabelled inputs, 2 to 8 of them, all alike; ") + kHigh + "."}},
        .outputs = {{"and", "32767 while every input is high, otherwise 0."}},
    };
}

// Unlike the OR and AND pages, this heading comes from the module type via headingOf.
PageParts notPage() {
    return {
        .heading = headingOf("NOT"),
        .about = {"Turns a gate upside down: high becomes low and low becomes high. With nothing "
                  "connected the output is always 32767, a handy constant high level."},
        .inputs = {{"In", std::string("the unlabelled input; ") + kHigh + "."}},
        .outputs = {{"not", "32767 while the input is 0 or below, 0 while it is above 0."}},
    };
}

// There is one input item for both unlabelled inputs, and one output item.
PageParts xorPage() {
    return {
        .heading = headingOf("XOR"),
        .about = {"Gives a high output while exactly one of its two inputs is high, and a low "
                  "output while both are high or both low. Two clocks of different speeds give "
                  "a rhythm that neither has."},
        .inputs = {{"In", std::string("the two unlabelled inputs; ") + kHigh + "."}},
        .outputs = {{"xor", "32767 while exactly one input is high, otherwise 0."}},
    };
}

// The eight divider outputs are written out one by one, because the ratios 2 to 8 and 16 follow no
// single rule, unlike binPage's doubling.
PageParts cntPage() {
    return {
        .heading = headingOf("CNT"),
        .about = {"A clock divider: it counts the rising edges at Clk (the signal going from 0 "
                  "or below to above 0) and gives a pulse on every 2nd, 3rd, 4th, 5th, 6th, 7th, "
                  "8th and 16th edge. Feed it a fast clock, from an MOS Pls output for example, "
                  "and take slower rhythms from its outputs; the odd ratios give polyrhythms "
                  "against the even ones.",
                  "Every pulse is 32767 for one sample only (23 microseconds). That is enough to "
                  "clock a sequencer, a counter or a S/H, but too short as a gate for an "
                  "envelope, which needs the gate to stay high: make it longer with a TRIG (its "
                  "1shot output lasts the T-Off time)."},
        .inputs = {{"Clk", "the clock; each rising edge counts one."},
                   {"Rst",
                    "while high (above 0) the counts stay at zero and no pulse comes; the "
                    "first edge after it counts as the first again."}},
        .outputs = {{":2", "a pulse on every 2nd edge."},
                    {":3", "a pulse on every 3rd edge."},
                    {":4", "a pulse on every 4th edge."},
                    {":5", "a pulse on every 5th edge."},
                    {":6", "a pulse on every 6th edge."},
                    {":7", "a pulse on every 7th edge."},
                    {":8", "a pulse on every 8th edge."},
                    {":16", "a pulse on every 16th edge."}},
    };
}

PageParts binPage() {
    std::vector<PageItem> outputs;
    // bit runs from 0 to 7, giving one output for each bit of the 0..255 count.
    for (int bit = 0; bit < 8; ++bit) {
        // 2 << bit doubles with each bit: bit 0 gives ":2" and 1/2, bit 3 gives ":16" and 1/16,
        // bit 7 gives ":256" and 1/256.
        const int ratio = 2 << bit;
        outputs.push_back({":" + std::to_string(ratio),
                           "bit " + std::to_string(bit) + " of the count: a square wave at 1/" +
                               std::to_string(ratio) + " of the clock's rate (32767 or 0)."});
    }
    return {
        .heading = headingOf("BIN"),
        .about = {"An 8-bit binary counter. Each falling edge at -Clk (the signal going from above "
                  "0 to 0 or below) adds one, and the eight outputs show the count in binary, "
                  "from 0 to 255 and round again. Each output is a square wave at half the rate "
                  "of the one before: a chain of octave dividers for a clock or a square wave.",
                  "Its outputs address the other step modules: :2, :4 and :8 to S0, S1 and S2 of "
                  "a BinSeq step through its 8 steps; :2, :4, :8 and :16 to S0 .. S3 of a DRM "
                  "step through its 16-step pattern.",
                  "It counts on the falling edge, not the rising one: the clock's rising edge "
                  "reaches modules clocked by it half a clock period before BIN's count "
                  "changes."},
        .inputs = {{"-Clk", "the clock; each falling edge counts one."},
                   {"Rst", "while high (above 0) the count is 0 and all outputs are 0."}},
        .outputs = outputs,
    };
}

// The demultiplexers SEL1 .. SEL4: n select inputs, 2^n gate outputs.
PageParts deMuxPage(const char* key, int selects) {
    // The select inputs take their names from the module type, while the outputs are named Gt0
    // upward here.
    const ModuleType& type = moduleTypes[static_cast<std::size_t>(findTypeByKey(key))];
    // selects 1 gives 2 gates and selects 4 gives 16. The type must have at least selects input
    // labels, because they are indexed without a check.
    const int gates = 1 << selects;
    std::vector<PageItem> inputs;
    // The weights double with each input: b 0 counts 1 and b 3 counts 8.
    for (int b = 0; b < selects; ++b)
        inputs.push_back({type.inputLabels[static_cast<std::size_t>(b)],
                          "counts " + std::to_string(1 << b) + " while high (above 0)."});
    std::vector<PageItem> outputs;
    for (int g = 0; g < gates; ++g)
        outputs.push_back({"Gt" + std::to_string(g),
                           "32767 while the select inputs count " + std::to_string(g) + ", otherwise 0."});
    // The weight list grows with the size; selects 3 gives "(S0 counts 1, S1 counts 2, the third
    // 4)". The third and fourth inputs are named by position, because the extra paragraphs below
    // say their labels do not match their weights.
    std::vector<std::string> about = {
        "Turns a binary number into one gate out of " + std::to_string(gates) +
            ": the select inputs that are high add up their weights (S0 counts 1" +
            (selects > 1 ? std::string(", S1 counts 2") : std::string()) +
            (selects > 2 ? ", the third 4" : "") + (selects > 3 ? ", the fourth 8" : "") +
            "), and the output of that number is high while all "
            "others are low. With a BIN counter at the select inputs the high output walks along the "
            "outputs, one step per count: a gate for each step of a pattern.",
        "With nothing connected Gt0 is high."};
    // Only the 3- and 4-select pages get this note; SEL1 and SEL2 have just the two paragraphs.
    if (selects == 3) about.push_back("The third select input is labelled S3, but it counts 4.");
    if (selects == 4) about.push_back("The third select input is labelled S3 and the fourth S4, but they count 4 and 8.");
    // controls is left at its default, since the demultiplexer pages list no controls.
    return {.heading = type.menuText, .about = about, .inputs = inputs, .outputs = outputs};
}

// The Q and -Q items are worded the same as on the FF2 page.
PageParts ff1Page() {
    return {
        .heading = headingOf("FF1"),
        .about = {"A flip-flop: a memory of one bit. Set switches it on, Rst off, and each falling "
                  "edge at -Tgl (the signal going from above 0 to 0 or below) turns it over. Fed "
                  "with a clock at -Tgl it divides the clock by two; with Set and Rst from two "
                  "triggers it holds a gate from one to the other.",
                  "Set and Rst act while they are high, not on their edges: while either is high "
                  "the toggle input is ignored, and when both are high Rst wins."},
        .inputs = {{"Set", "while high (above 0), Q is on (32767)."},
                   {"-Tgl", "each falling edge turns Q over, when neither Set nor Rst is high."},
                   {"Rst", "while high, Q is off (0); it wins over Set."}},
        .outputs = {{"Q", "the state: 32767 (on) or 0 (off); off at the start."},
                    {"-Q", "the opposite: 32767 minus Q."}},
    };
}

// FF2 has five inputs against FF1's three; J and K decide what a falling -Clk edge does.
PageParts ff2Page() {
    return {
        .heading = headingOf("FF2"),
        .about = {"A JK flip-flop: a memory of one bit that changes only on a falling edge at -Clk "
                  "(the signal going from above 0 to 0 or below), in the way J and K say at that "
                  "moment: J high and K low switches it on, K high and J low switches it off, both "
                  "high turn it over, both low keep it. With J and K both high it divides the "
                  "clock by two; a chain of them counts.",
                  "Set and Rst act at once and while they are high, whatever the clock does; Rst "
                  "wins when both are high."},
        .inputs = {{"Set", "while high (above 0), Q is on (32767)."},
                   {"J", "high at a falling clock edge: switch on (or turn over, with K high)."},
                   {"-Clk", "the clock; Q changes only on its falling edges."},
                   {"K", "high at a falling clock edge: switch off (or turn over, with J high)."},
                   {"Rst", "while high, Q is off (0); it wins over Set."}},
        .outputs = {{"Q", "the state: 32767 (on) or 0 (off); off at the start."},
                    {"-Q", "the opposite: 32767 minus Q."}},
    };
}

// The second paragraph shared by seqPage and binSeqPage. Its figures are multiples of 182: 364 is
// twice it and 2184 twelve times it.
const char kStepValues[] =
    "Each step's value is sent out as it is, so it can be a pitch, a level or a cutoff. As a "
    "pitch, added to an oscillator's FM input or Freq, about 182 units make a semitone: 364 is "
    "a whole tone, 1274 a fifth, 2184 an octave.";

// SEQ (16 steps) and SQ8: the clock, the reset and the step knobs.
PageParts seqPage(const char* key, int steps) {
    const ModuleType& type = moduleTypes[static_cast<std::size_t>(findTypeByKey(key))];
    std::vector<PageItem> controls;
    // The controls are gathered by matching the type's control labels against "Step 1" .. "Step
    // 9", with a space, and "Step10" upward, without one. The step loop is the outer one, so items
    // come in step order whatever the label order. Null labels and labels that match no step are
    // skipped, and a step with no matching label gets no item.
    for (int step = 1; step <= steps; ++step)
        for (const Label label : type.controlLabels)
            if (label != nullptr &&
                std::string(label) == (step < 10 ? "Step " : "Step") + std::to_string(step))
                controls.push_back({label, step == 1
                                               ? "the value of step 1 (any value, also negative)."
                                               : "the value of step " + std::to_string(step) +
                                                     "; a negative value ends the sequence before it."});
    // n is the step count as text, used in "16 steps" and "After step 16".
    const std::string n = std::to_string(steps);
    // The about text is built by concatenation; only the 16-step page adds the sentence about the
    // two rows of knobs.
    return {
        .heading = type.menuText,
        .about = {"A step sequencer with " + n +
                      " steps. Each rising edge at Clk (the signal going "
                      "from 0 or below to above 0) moves to the next step, and Out gives that step's "
                      "value until the next edge. After step " +
                      n + " it starts again at step 1." +
                      (steps == 16 ? " Steps 1 to 8 are the upper row of knobs, 9 to 16 the lower row." : ""),
                  kStepValues,
                  "A shorter sequence: turn the knob of the first step that should not play below 0. "
                  "The sequencer then goes from the step before it back to step 1, so a negative "
                  "Step 5 gives a sequence of four steps. The value of step 1 is never tested.",
                  "A clock: the Pls output of an MOS gives a rising edge per cycle; its Freq. at "
                  "8000 gives about 1 step a second, 12242 gives 4 (eighth notes at 120 beats a "
                  "minute). Use the same pulse as the gate of the envelope, so that every step is "
                  "played as a note."},
        .controls = controls,
        .inputs = {{"Clk", "the clock; each rising edge moves one step on."},
                   {"Rst", "while high (above 0) the sequencer stands on step 1."}},
        .outputs = {{"Out", "the value of the present step."},
                    {"Rst",
                     "a pulse of 32767 for one sample each time the sequence goes back to "
                     "step 1 on a clock edge, and 32767 for as long as the Rst input is high: "
                     "chain it to the Rst of another sequencer, or count bars with it."}},
    };
}

PageParts binSeqPage() {
    // The eight controls are named here rather than read from the module type as in seqPage. Step
    // k is the one chosen when the select count is k - 1, so step 1 is chosen at count 0.
    std::vector<PageItem> controls;
    for (int step = 1; step <= 8; ++step)
        controls.push_back({"Step " + std::to_string(step),
                            "the value given while S0 .. S2 count " + std::to_string(step - 1) + "."});
    return {
        .heading = headingOf("BINSEQ"),
        .about = {"Eight step values chosen by a binary number instead of a clock: the high select "
                  "inputs add up their weights (S0 counts 1, S1 2, S2 4) and Out gives the value "
                  "of the step one above that number: Step 1 with all inputs low, Step 8 with "
                  "all high. It has no clock of its own: drive S0, S1 and S2 from the :2, :4 and "
                  ":8 outputs of a BIN counter for a sequence, or from anything else for jumps "
                  "and patterns.",
                  kStepValues,
                  "Unlike SEQ, a negative step value is played like any other. Out follows the "
                  "select inputs at once, so two of them changing a sample apart pass through a "
                  "step in between for that sample."},
        .controls = controls,
        .inputs = {{"S0", "counts 1 while high (above 0)."},
                   {"S1", "counts 2 while high."},
                   {"S2", "counts 4 while high."},
                   {"-OE", "output enable: while high, Out is 0 whatever the steps say."}},
        .outputs = {{"Out", "the value of the selected step."}},
    };
}

// SEL8 and SEL16: a clocked selector.
PageParts swiMuxPage(const char* key, int ways) {
    // ways is 8 for SEL8 and 16 for SEL16. Only the heading comes from the module type; every
    // label is made here.
    const ModuleType& type = moduleTypes[static_cast<std::size_t>(findTypeByKey(key))];
    const std::string n = std::to_string(ways);
    // The inputs run Clk, In1 .. In<ways>, then Rst, so SEL8 gets ten input items and SEL16
    // eighteen.
    std::vector<PageItem> inputs = {{"Clk", "the clock; each rising edge moves to the next input."}};
    for (int i = 1; i <= ways; ++i)
        inputs.push_back(
            {"In" + std::to_string(i), "the signal passed to Sel at position " + std::to_string(i) + "."});
    // Unlike the other pages, this Rst text says any nonzero value resets the switch, as the about
    // text repeats.
    inputs.push_back({"Rst", "while it is not 0 (negative values too) the switch stands on position 1."});
    // The outputs are Sel, then one gate G1 .. G<ways> per position, so SEL8 gets nine output
    // items.
    std::vector<PageItem> outputs = {{"Sel", "the input of the present position."}};
    for (int i = 1; i <= ways; ++i)
        outputs.push_back({"G" + std::to_string(i),
                           "32767 while the switch is at position " + std::to_string(i) + ", otherwise 0."});
    return {
        .heading = type.menuText,
        .about = {"A rotary switch turned by a clock. It stands on one of " + n +
                      " positions; each "
                      "rising edge at Clk (from 0 or below to above 0) moves it to the next, and after "
                      "position " +
                      n +
                      " back to 1. Sel passes the input of the present position, and "
                      "the G output of that position is high. Feed it fixed voltages for a simple "
                      "sequence, or several sound sources to play them in turn.",
                  "Unlike the other modules, Rst resets on any value that is not 0, also a negative "
                  "one: a bipolar signal at Rst holds the switch at position 1 nearly all the time. "
                  "The switch changes within one sample, which can click on audio signals."},
        .inputs = inputs,
        .outputs = outputs,
    };
}

// SW1 .. SW4: n select inputs choose one of 2^n inputs.
PageParts switchPage(const char* key, int selects) {
    const ModuleType& type = moduleTypes[static_cast<std::size_t>(findTypeByKey(key))];
    // ways is 2^selects: SW1 passes one of 2 inputs and SW4 one of 16.
    const int ways = 1 << selects;
    std::vector<PageItem> inputs;
    // The select inputs S0 .. S<selects-1> come first, then the data inputs Inp0 .. Inp<ways-1>;
    // SW2 gets S0, S1 and Inp0 .. Inp3.
    for (int b = 0; b < selects; ++b)
        inputs.push_back(
            {"S" + std::to_string(b), "counts " + std::to_string(1 << b) + " while high (above 0)."});
    for (int i = 0; i < ways; ++i)
        inputs.push_back({"Inp" + std::to_string(i),
                          "passed to out while the select inputs count " + std::to_string(i) + "."});
    // The weight list in the about text follows selects; SW3 reads "(S0 counts 1, S1 2, S2 4)".
    return {
        .heading = type.menuText,
        .about = {"Passes one of its " + std::to_string(ways) +
                      " inputs to the output, chosen by "
                      "the select inputs: those that are high add up their weights (S0 counts 1" +
                      (selects > 1 ? std::string(", S1 2") : std::string()) + (selects > 2 ? ", S2 4" : "") +
                      (selects > 3 ? ", S3 8" : "") +
                      ") and the input of that number is passed. With "
                      "nothing at the select inputs Inp0 is passed. A gate at S0 switches between two "
                      "sounds or two pitches; a BIN counter at the select inputs steps through all of "
                      "them.",
                  "The switch changes within one sample, which can click on audio signals."},
        .inputs = inputs,
        .outputs = {{"out", "the selected input."}},
    };
}

// DRM4 and DRM8: a pattern grid read at the step the select inputs give.
PageParts drumPage(const char* key, int tracks) {
    // tracks is 4 or 8. The outputs Gt1 .. Gt<tracks> match grid rows 1 .. tracks, top first,
    // while both sizes share the same four select inputs and -OE.
    const ModuleType& type = moduleTypes[static_cast<std::size_t>(findTypeByKey(key))];
    std::vector<PageItem> outputs;
    for (int t = 1; t <= tracks; ++t)
        outputs.push_back({"Gt" + std::to_string(t), "the gate of track " + std::to_string(t) + " (row " +
                                                         std::to_string(t) + " of the grid)."});
    return {
        .heading = type.menuText,
        .about = {"A drum pattern of 16 steps with " + std::to_string(tracks) +
                      " tracks, drawn on "
                      "the module as a grid: one row per track (track 1 at the top), one column per "
                      "step. Click a box to switch a hit on (filled) or off. The pattern is saved with "
                      "the patch.",
                  "The module does not count by itself: the step comes from the select inputs, "
                  "whose high inputs add up to the step number minus one (S0 counts 1, S1 2, S2 4, "
                  "S3 8). Connect the :2, :4, :8 and :16 outputs of a BIN counter, driven by a "
                  "clock at four times the beat for 16th notes, to S0 .. S3. Each output is high "
                  "(32767) while the present step has a hit on its track, and feeds the gate of an "
                  "envelope or an ECA.",
                  "Two hits next to each other on one track make one long gate, not two: an "
                  "envelope then plays one note. To hear every hit, AND the output with the clock, "
                  "so the gate falls between the steps. With nothing at the select inputs the "
                  "module stands on step 1."},
        .inputs = {{"S0", "counts 1 while high (above 0)."},
                   {"S1", "counts 2 while high."},
                   {"S2", "counts 4 while high."},
                   {"S3", "counts 8 while high."},
                   {"-OE", "output enable: while high, every output is 0 (a mute)."}},
        .outputs = outputs,
    };
}

}  // namespace

// Returns the page for each logic, counting, sequencing and switching module listed below, and
// nothing for any other page. Each case passes a module key together with its size, and the two
// must agree with the module type, since deMuxPage indexes the type's input labels by the select
// count.
std::optional<PageParts> clockedPage(HelpPage page) {
    switch (page) {
        case HelpPage::Or: return orPage();
        case HelpPage::And: return andPage();
        case HelpPage::Not: return notPage();
        case HelpPage::Xor: return xorPage();
        case HelpPage::Cnt: return cntPage();
        case HelpPage::Bin: return binPage();
        // SEL1 .. SEL4 are demultiplexers with 1 to 4 select inputs, while SEL8 and SEL16 below
        // are clocked selectors built by swiMuxPage.
        case HelpPage::DeMux1: return deMuxPage("SEL1", 1);
        case HelpPage::DeMux2: return deMuxPage("SEL2", 2);
        case HelpPage::DeMux3: return deMuxPage("SEL3", 3);
        case HelpPage::DeMux4: return deMuxPage("SEL4", 4);
        case HelpPage::Ff1: return ff1Page();
        case HelpPage::Ff2: return ff2Page();
        // SEQ and SQ8 share seqPage. The count must match the type's Step labels, because a step
        // with no matching label gets no control item.
        case HelpPage::Seq: return seqPage("SEQ", 16);
        case HelpPage::Sq8: return seqPage("SQ8", 8);
        case HelpPage::BinSeq: return binSeqPage();
        case HelpPage::SwiMux8: return swiMuxPage("SEL8", 8);
        case HelpPage::SwiMux16: return swiMuxPage("SEL16", 16);
        // The select count here sets both the S inputs and the 2^selects data inputs listed.
        case HelpPage::Switch1: return switchPage("SW1", 1);
        case HelpPage::Switch2: return switchPage("SW2", 2);
        case HelpPage::Switch3: return switchPage("SW3", 3);
        case HelpPage::Switch4: return switchPage("SW4", 4);
        // DRM4 and DRM8 differ only in the number of track outputs and the track count in the
        // text.
        case HelpPage::Drm4: return drumPage("DRM4", 4);
        case HelpPage::Drm8: return drumPage("DRM8", 8);
        // Pages outside this group give an empty optional rather than a page.
        default: return std::nullopt;
    }
}

}  // namespace ww::help
