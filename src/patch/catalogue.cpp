// The catalogue of the 84 module types: keys, texts, buffers, connector and control
// labels with their defaults. Slot numbers are positions on the module: input i and
// output i face each other in row i; control i sits in column i / 2, row i % 2.
#include "patch/ModuleType.h"

#include <initializer_list>
#include <utility>

namespace ww {
namespace {

// Labels of the listed slots; every other slot is absent.
template <std::size_t N>
constexpr std::array<Label, N> slots(std::initializer_list<std::pair<int, Label>> present) {
    // Value-initialising the array gives every slot the default Label, which the table treats as
    // absent. A slot written with "" is different: it is present but carries no text, and the
    // adders and the unknown module use that for bare connectors. N is kNumInputs, kNumOutputs or
    // kNumControls in the table below, so this one helper builds all three label rows of an entry.
    std::array<Label, N> labels{};
    // Each pair writes its text at its own slot index. Pairs may come in any order, gaps stay
    // absent, and a slot listed twice keeps the later text. Every slot must be below N, and the
    // cast turns a negative slot into a huge index, so the caller must keep both bounds. For
    // example, the OB VCF lists inputs 0, 1, 2, 4, 5 and 6, so input 3 stays absent and its Frq
    // inputs start in row 4, facing outputs that have no label there.
    for (const auto& [slot, text] : present) labels[static_cast<std::size_t>(slot)] = text;
    return labels;
}

// Control defaults of the listed slots; every other control starts at 0.
constexpr std::array<std::int32_t, kNumControls> defaults(
    std::initializer_list<std::pair<int, std::int32_t>> values) {
    // Zero-initialised, so any control not named in the list starts at 0. That is the whole result
    // for the many types that pass an empty list, such as MOS, VCA or the sequencers.
    std::array<std::int32_t, kNumControls> result{};
    // Writes each listed value at its control slot, with later pairs overwriting earlier ones for
    // the same slot; slots must lie in 0 to kNumControls - 1. Traced for OSC, defaults({{0,
    // 22000}, {4, 32767}}) sets control 0 (column 0, upper row) to 22000 and control 4 (column 2,
    // upper row) to 32767. Control 2 in column 1 keeps 0, even though it is labelled PWidth.
    for (const auto& [slot, value] : values) result[static_cast<std::size_t>(slot)] = value;
    return result;
}

// The sized families: one module with more or fewer connectors. Labels here, as every
// label, live for the whole run.
constexpr Label kGateOutputLabels[] = {"Gt0", "Gt1", "Gt2",  "Gt3",  "Gt4",  "Gt5",  "Gt6",  "Gt7",
                                       "Gt8", "Gt9", "Gt10", "Gt11", "Gt12", "Gt13", "Gt14", "Gt15"};
// Each sized table holds 16 labels, the most any family below can reach. Four select bits address
// 2^4 = 16 gate outputs in SEL4 and 16 signal inputs in SW4. A family built with more than four
// selects would index past these arrays, so growing a family means growing these tables first.
constexpr Label kSwitchInputLabels[] = {"Inp0", "Inp1", "Inp2",  "Inp3",  "Inp4",  "Inp5",  "Inp6",  "Inp7",
                                        "Inp8", "Inp9", "Inp10", "Inp11", "Inp12", "Inp13", "Inp14", "Inp15"};
// Used only by signalSwitch and read by position, so a switch with k selects gets S0 to S(k - 1).
// Its four entries cap a switch at four selects. The demultiplexers do not read this table and
// pass their own select labels instead.
constexpr Label kSelectLabels[] = {"S0", "S1", "S2", "S3"};

// `inputs` unlabelled inputs and one output: the adders and the OR and AND gates.
constexpr ModuleType plainGate(const char* key, const char* title, const char* menuText, HelpPage page,
                               int inputs, Label output) {
    // Designated initialisers set only the key, the two texts and the help page. Every other
    // member of ModuleType, including bufferBytes, the control labels and the control defaults,
    // takes ModuleType's own default rather than being set here, so these gates have no labelled
    // controls.
    ModuleType type{.key = key, .title = title, .menuText = menuText, .helpPage = page};
    // Marks inputs 0 to inputs - 1 as present with empty text, one per row, and leaves every later
    // input absent; inputs must not exceed kNumInputs. For AD3 that fills rows 0, 1 and 2, while
    // AD8 and OR8 fill rows 0 to 7.
    for (int i = 0; i < inputs; ++i) type.inputLabels[static_cast<std::size_t>(i)] = "";
    // The single output always sits in slot 0, facing input 0 in row 0, whatever the input count.
    // Rows below it hold only inputs, and no other output slot is filled.
    type.outputLabels[0] = output;
    // Returned by value, so each table entry gets its own ModuleType built from the shared recipe.
    // Because the function is constexpr, the same helpers could also be evaluated at compile time.
    return type;
}
// Every adder shares the title ADD and the Adder help page, so only the key, the menu text and the
// input count differ. For example, adder("AD5", ..., 5) gives five unlabelled inputs in rows 0 to
// 4 and one output in row 0.
constexpr ModuleType adder(const char* key, const char* menuText, int inputs) {
    // Passing "" keeps the adder's output present but unlabelled, unlike an absent slot, which the
    // default Label would give.
    return plainGate(key, "ADD", menuText, HelpPage::Adder, inputs, "");
}
// Same shape as the adders, but with the title OR and the Or help page shared by all seven sizes.
// The 2-input variant is keyed LOR, while the larger ones are OR3 to OR8. findTypeByKey matches
// keys exactly, so "OR2" finds nothing.
constexpr ModuleType orGate(const char* key, const char* menuText, int inputs) {
    // The OR output is also present but unlabelled, just as the adder's is.
    return plainGate(key, "OR", menuText, HelpPage::Or, inputs, "");
}
// The AND gates differ from the OR gates in their title, their help page and their output text.
// The 2-input gate is keyed plain AND, and AND3 to AND8 carry their count in the key.
constexpr ModuleType andGate(const char* key, const char* menuText, int inputs) {
    // Unlike the adders and OR gates, the AND output shows the text "and" next to it.
    return plainGate(key, "AND", menuText, HelpPage::And, inputs, "and");
}

// A demultiplexer: its select inputs, and 2^selects gate outputs Gt0, Gt1, ...
constexpr ModuleType demux(const char* key, const char* menuText, HelpPage page,
                           std::initializer_list<Label> selects) {
    // The title DeMux is fixed, while each caller supplies its own key, menu text and help page.
    // This is how the four sizes keep separate help pages under one title.
    ModuleType type{.key = key, .title = "DeMux", .menuText = menuText, .helpPage = page};
    // i walks the select list, so k selects land in input slots 0 to k - 1 in the order given. The
    // slots after them stay absent, because a demultiplexer has no other inputs.
    std::size_t i = 0;
    // Labels are copied exactly as passed, not looked up by position. That is why SEL3 and SEL4
    // can carry S3 and S4 in slots 2 and 3. The list must not be longer than kNumInputs.
    for (Label select : selects) type.inputLabels[i++] = select;
    // Shifting 1 left by the select count gives the number of outputs. One select gives 2 outputs;
    // three selects give 8, labelled Gt0 to Gt7 in slots 0 to 7, so output rows continue below the
    // last select input. More than four selects would read past the 16 entries of
    // kGateOutputLabels, and 2^k must also fit within kNumOutputs.
    for (std::size_t out = 0; out < (std::size_t{1} << selects.size()); ++out)
        type.outputLabels[out] = kGateOutputLabels[out];
    // The returned type sets no buffer and no controls here, so those keep ModuleType's defaults,
    // as they do for the gates.
    return type;
}

// A signal switch: select inputs S0, S1, ..., then 2^selects signal inputs Inp0, Inp1, ...
constexpr ModuleType signalSwitch(const char* key, const char* menuText, HelpPage page, int selects) {
    // Built like demux, but with the title Switch and the caller's help page. The inputs and the
    // single output are filled in below.
    ModuleType type{.key = key, .title = "Switch", .menuText = menuText, .helpPage = page};
    // The select count is converted once and then used twice: as the number of select inputs, and
    // as the slot of the first signal input. It must lie in 0 to 4, because a negative count would
    // wrap to a huge size and a larger one would overrun kSelectLabels.
    const auto count = static_cast<std::size_t>(selects);
    // Selects come from kSelectLabels by position, so SW3 labels its third select S2. SEL3 instead
    // labels its third select S3, because demux takes labels from its caller.
    for (std::size_t i = 0; i < count; ++i) type.inputLabels[i] = kSelectLabels[i];
    // Signal inputs follow straight after the selects. For SW2, count is 2, so Inp0 to Inp3 occupy
    // slots 2 to 5. For SW4, they fill slots 4 to 19, so kNumInputs must be at least count +
    // 2^count for every size in the table.
    for (std::size_t in = 0; in < (std::size_t{1} << count); ++in)
        type.inputLabels[count + in] = kSwitchInputLabels[in];
    // Exactly one output, labelled out, sits in slot 0 and so in row 0, beside the first select
    // input. Output slots from 1 onwards stay absent.
    type.outputLabels[0] = "out";
    return type;
}

}  // namespace

// clang-format off
const std::array<ModuleType, kNumModuleTypes> moduleTypes = {{
    // 0: width 64
    {.key = "---",
     .title = "---",
     .menuText = "xxx - Delete selected module",
     .helpPage = HelpPage::None,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({}),
     .outputLabels = slots<kNumOutputs>({}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 1: width 64
    {.key = "DEL",
     .title = "DEL",
     .menuText = nullptr,
     .helpPage = HelpPage::None,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({}),
     .outputLabels = slots<kNumOutputs>({}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 2: width 80
    {.key = "???",
     .title = "???",
     .menuText = "??? - Unknown module",
     .helpPage = HelpPage::None,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""},
                         {7, ""}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""},
                         {7, ""}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 3: width 176
    {.key = "OSC",
     .title = "OSC",
     .menuText = "OSC - Multifunction oscillator",
     .helpPage = HelpPage::Osc,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "FM"}, {1, "FM"}, {2, "Lin"}, {3, "PW"}, {4, "PW"}, {5, "AM"},
                         {6, "Sync"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Freq."}, {2, "PWidth"}, {4, "Ampl"}}),
     .controlDefaults = defaults({{0, 22000}, {4, 32767}})},
    // 4: width 120
    {.key = "MOS",
     .title = "Mini OSC",
     .menuText = "MOS - Mini oscillator",
     .helpPage = HelpPage::Mos,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "FM"}, {1, "Lin"}, {2, "PW"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Tri"}, {1, "Saw"}, {2, "Pls"}}),
     .controlLabels = slots<kNumControls>({{0, "Freq."}}),
     .controlDefaults = defaults({})},
    // 5: width 136
    {.key = "RND",
     .title = "RND",
     .menuText = "RND - White/colored noise source",
     .helpPage = HelpPage::Rnd,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "AM"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Color"}, {2, "Ampl"}}),
     .controlDefaults = defaults({{0, 32767}, {2, 32767}})},
    // 6: width 176
    {.key = "FRM",
     .title = "Formanzzz",
     .menuText = "Formanzzz - The formant generator",
     .helpPage = HelpPage::Frm,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "FM"}, {1, "Lin"}, {2, "Frmt"}, {3, "AM"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Freq"}, {2, "Formant"}, {4, "Ampl"}}),
     .controlDefaults = defaults({{0, 22000}, {4, 32767}})},
    // 7: width 256
    {.key = "SINBNK",
     .title = "SineBank",
     .menuText = "SineBank - Multiple octave Sine wave oscillator",
     .helpPage = HelpPage::SineBank,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "FM"}, {1, "FM"}, {2, "Lin"}, {3, "AM B"}, {4, "AM*2"},
                         {5, "AM*3"}, {6, "AM*4"}, {7, "AM*5"}, {8, "AM*6"}, {9, "AM*7"}, {10, "AM*8"},
                         {11, "AM*9"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Base"}, {1, "Freq."}, {2, "Base*2"}, {3, "Base*3"},
                         {4, "Base*4"}, {5, "Base*5"}, {6, "Base*6"}, {7, "Base*7"}, {8, "Base*8"},
                         {9, "Base*9"}}),
     .controlDefaults = defaults({{0, 16384}, {1, 22000}})},
    // 8: width 120
    {.key = "OBVCF",
     .title = "OB VCF",
     .menuText = "OB VCF - 12dB OB-type filter",
     .helpPage = HelpPage::ObVcf,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In"}, {1, "In"}, {2, "In"}, {4, "Frq"}, {5, "Frq"}, {6, "Q"}}),
     .outputLabels = slots<kNumOutputs>({{0, "LP"}, {1, "BP"}, {2, "HP"}}),
     .controlLabels = slots<kNumControls>({{0, "Cutoff"}, {1, "Reso"}}),
     .controlDefaults = defaults({{0, 22000}, {1, 8192}})},
    // 9: width 160
    {.key = "MMF",
     .title = "MMFilter",
     .menuText = "MMF - Multimode Mode filter (12/18/24 dB)",
     .helpPage = HelpPage::Mmf,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In"}, {1, "In"}, {2, "In"}, {4, "Frq"}, {5, "Frq"}, {6, "Q"}}),
     .outputLabels = slots<kNumOutputs>({{0, "L12"}, {1, "L18"}, {2, "L24"}, {3, "BP"}, {4, "HP"}}),
     .controlLabels = slots<kNumControls>({{0, "Cutoff"}, {2, "Reso"}, {3, "FdBack"}}),
     .controlDefaults = defaults({{0, 22000}, {2, 8192}})},
    // 10: width 96
    {.key = "VCA",
     .title = "VCA",
     .menuText = "VCA - Amplifier with variable gain",
     .helpPage = HelpPage::Vca,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In"}, {1, "Exp"}, {2, "Lin"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Gain"}}),
     .controlDefaults = defaults({})},
    // 11: width 64
    adder("AD2", "ADD - 2 input adder", 2),
    // 12: width 64
    adder("AD3", "ADD - 3 input adder", 3),
    // 13: width 64
    adder("AD4", "ADD - 4 input adder", 4),
    // 14: width 64
    adder("AD5", "ADD - 5 input adder", 5),
    // 15: width 64
    adder("AD6", "ADD - 6 input adder", 6),
    // 16: width 64
    adder("AD7", "ADD - 7 input adder", 7),
    // 17: width 64
    adder("AD8", "ADD - 8 input adder", 8),
    // 18: width 64
    {.key = "MUL",
     .title = "MUL",
     .menuText = "MUL - Multiplier/Ringmodulator",
     .helpPage = HelpPage::Mul,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, ""}, {1, ""}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 19: width 64
    {.key = "SUB",
     .title = "SUB",
     .menuText = "SUB - Subtractor",
     .helpPage = HelpPage::Sub,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "inv"}, {1, "noninv"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 20: width 80
    {.key = "SPLIT",
     .title = "SPLIT",
     .menuText = "SPLIT - Positive and negative signal splitter",
     .helpPage = HelpPage::Split,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "inp"}}),
     .outputLabels = slots<kNumOutputs>({{0, "pos"}, {1, "neg"}, {2, "abs"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 21: width 64
    orGate("LOR", "OR - 2 input logical OR", 2),
    // 22: width 64
    orGate("OR3", "OR - 3 input logical OR", 3),
    // 23: width 64
    orGate("OR4", "OR - 4 input logical OR", 4),
    // 24: width 64
    orGate("OR5", "OR - 5 input logical OR", 5),
    // 25: width 64
    orGate("OR6", "OR - 6 input logical OR", 6),
    // 26: width 64
    orGate("OR7", "OR - 7 input logical OR", 7),
    // 27: width 64
    orGate("OR8", "OR - 8 input logical OR", 8),
    // 28: width 80
    andGate("AND", "AND - 2 input logical AND", 2),
    // 29: width 80
    andGate("AND3", "AND - 3 input logical AND", 3),
    // 30: width 80
    andGate("AND4", "AND - 4 input logical AND", 4),
    // 31: width 80
    andGate("AND5", "AND - 5 input logical AND", 5),
    // 32: width 80
    andGate("AND6", "AND - 6 input logical AND", 6),
    // 33: width 80
    andGate("AND7", "AND - 7 input logical AND", 7),
    // 34: width 80
    andGate("AND8", "AND - 8 input logical AND", 8),
    // 35: width 80
    {.key = "NOT",
     .title = "NOT",
     .menuText = "NOT - Logical NOT",
     .helpPage = HelpPage::Not,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, ""}}),
     .outputLabels = slots<kNumOutputs>({{0, "not"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 36: width 80
    {.key = "XOR",
     .title = "XOR",
     .menuText = "XOR - Logical Exclusive OR",
     .helpPage = HelpPage::Xor,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, ""}, {1, ""}}),
     .outputLabels = slots<kNumOutputs>({{0, "xor"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 37: width 80
    {.key = "CNT",
     .title = "Pulsar",
     .menuText = "Pulsar - Pulse generator/clock divider",
     .helpPage = HelpPage::Cnt,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Clk"}, {7, "Rst"}}),
     .outputLabels = slots<kNumOutputs>({{0, ":2"}, {1, ":3"}, {2, ":4"}, {3, ":5"}, {4, ":6"}, {5, ":7"},
                         {6, ":8"}, {7, ":16"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 38: width 80
    {.key = "BIN",
     .title = "BIN",
     .menuText = "BIN - 8 bit Binary counter",
     .helpPage = HelpPage::Bin,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "-Clk"}, {7, "Rst"}}),
     .outputLabels = slots<kNumOutputs>({{0, ":2"}, {1, ":4"}, {2, ":8"}, {3, ":16"}, {4, ":32"}, {5, ":64"},
                         {6, ":128"}, {7, ":256"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 39: width 80
    demux("SEL1", "DeMux - 1 to 2 demultiplexer", HelpPage::DeMux1, {"S0"}),
    // 40: width 80
    demux("SEL2", "DeMux - 2 to 4 demultiplexer", HelpPage::DeMux2, {"S0", "S1"}),
    // 41: width 80
    // The third and fourth select inputs are labelled S3 and S4 (there is no S2).
    demux("SEL3", "DeMux - 3 to 8 demultiplexer", HelpPage::DeMux3, {"S0", "S1", "S3"}),
    // 42: width 80
    demux("SEL4", "DeMux - 4 to 16 demultiplexer", HelpPage::DeMux4, {"S0", "S1", "S3", "S4"}),
    // 43: width 80
    {.key = "FF1",
     .title = "FF1",
     .menuText = "FF1 - Set/Reset flip-flop",
     .helpPage = HelpPage::Ff1,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Set"}, {1, "-Tgl"}, {2, "Rst"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Q"}, {1, "-Q"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 44: width 80
    {.key = "FF2",
     .title = "FF2",
     .menuText = "FF2 - JK master/slave flip-flop",
     .helpPage = HelpPage::Ff2,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Set"}, {1, "J"}, {2, "-Clk"}, {3, "K"}, {4, "Rst"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Q"}, {1, "-Q"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 45: width 136
    {.key = "CTR",
     .title = "CTR",
     .menuText = "CTR - Signal controller",
     .helpPage = HelpPage::Ctr,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In"}, {1, "Mod"}, {2, "Offs"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Gain"}, {2, "Offset"}}),
     .controlDefaults = defaults({})},
    // 46: width 216
    {.key = "ENV",
     .title = "ADSR",
     .menuText = "ENV - ADSR Envelope generator",
     .helpPage = HelpPage::Env,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Mod"}, {1, "A"}, {2, "D"}, {3, "S"}, {4, "R"}, {7, "Gate"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{1, "A"}, {3, "D"}, {5, "S"}, {6, "Amount"}, {7, "R"}}),
     .controlDefaults = defaults({{5, 32767}, {6, 32767}})},
    // 47: width 64
    {.key = "AHD",
     .title = "AHD",
     .menuText = "AHD - Attack/Hold/Decay generator",
     .helpPage = HelpPage::Ahd,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "A"}, {1, "H"}, {2, "D"}, {7, "Gate"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 48: width 80
    {.key = "S/H",
     .title = "S/H",
     .menuText = "S/H - Sample and hold",
     .helpPage = HelpPage::SampleHold,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In"}, {2, "Trig"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Out"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 49: width 96
    {.key = "GLI",
     .title = "GLI",
     .menuText = "GLI - Glide/Portamento",
     .helpPage = HelpPage::Gli,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In"}, {1, "Spd"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Speed"}}),
     .controlDefaults = defaults({{0, 32767}})},
    // 50: width 160
    {.key = "TRIG",
     .title = "TRIG",
     .menuText = "TRIG - Delayed gate/trigger/one-shot",
     .helpPage = HelpPage::Trig,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "T-on"}, {1, "T-off"}, {3, "Gate"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Gate"}, {1, "1shot"}}),
     .controlLabels = slots<kNumControls>({{0, "T-On"}, {2, "T-Off"}}),
     .controlDefaults = defaults({})},
    // 51: width 400
    {.key = "SEQ",
     .title = "SEQ",
     .menuText = "SEQ - 16 steps sequencer",
     .helpPage = HelpPage::Seq,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Clk"}, {7, "Rst"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Out"}, {7, "Rst"}}),
     // Steps 1-8 in the upper row, steps 9-16 in the lower row.
     .controlLabels = slots<kNumControls>({{0, "Step 1"}, {1, "Step 9"}, {2, "Step 2"}, {3, "Step10"},
                         {4, "Step 3"}, {5, "Step11"}, {6, "Step 4"}, {7, "Step12"}, {8, "Step 5"},
                         {9, "Step13"}, {10, "Step 6"}, {11, "Step14"}, {12, "Step 7"}, {13, "Step15"},
                         {14, "Step 8"}, {15, "Step16"}}),
     .controlDefaults = defaults({})},
    // 52: width 400
    {.key = "SQ8",
     .title = "SEQ",
     .menuText = "SEQ - 8 steps sequencer",
     .helpPage = HelpPage::Sq8,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Clk"}, {3, "Rst"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Out"}, {3, "Rst"}}),
     .controlLabels = slots<kNumControls>({{0, "Step 1"}, {2, "Step 2"}, {4, "Step 3"}, {6, "Step 4"},
                         {8, "Step 5"}, {10, "Step 6"}, {12, "Step 7"}, {14, "Step 8"}}),
     .controlDefaults = defaults({})},
    // 53: width 400
    {.key = "BINSEQ",
     .title = "BinSeq",
     .menuText = "BinSeq - Binary input 8 steps sequencer",
     .helpPage = HelpPage::BinSeq,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "S0"}, {1, "S1"}, {2, "S2"}, {3, "-OE"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Out"}}),
     .controlLabels = slots<kNumControls>({{0, "Step 1"}, {2, "Step 2"}, {4, "Step 3"}, {6, "Step 4"},
                         {8, "Step 5"}, {10, "Step 6"}, {12, "Step 7"}, {14, "Step 8"}}),
     .controlDefaults = defaults({})},
    // 54: width 80
    {.key = "SEL8",
     .title = "SwiMux",
     .menuText = "SwiMux - 8 steps clockable switch/demultiplexer",
     .helpPage = HelpPage::SwiMux8,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Clk"}, {1, "In1"}, {2, "In2"}, {3, "In3"}, {4, "In4"}, {5, "In5"},
                         {6, "In6"}, {7, "In7"}, {8, "In8"}, {9, "Rst"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Sel"}, {1, "G1"}, {2, "G2"}, {3, "G3"}, {4, "G4"}, {5, "G5"},
                         {6, "G6"}, {7, "G7"}, {8, "G8"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 55: width 80
    {.key = "SEL16",
     .title = "SwiMux",
     .menuText = "SwiMux - 16 steps clockable switch/demultiplexer",
     .helpPage = HelpPage::SwiMux16,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Clk"}, {1, "In1"}, {2, "In2"}, {3, "In3"}, {4, "In4"}, {5, "In5"},
                         {6, "In6"}, {7, "In7"}, {8, "In8"}, {9, "In9"}, {10, "In10"}, {11, "In11"},
                         {12, "In12"}, {13, "In13"}, {14, "In14"}, {15, "In15"}, {16, "In16"}, {17, "Rst"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Sel"}, {1, "G1"}, {2, "G2"}, {3, "G3"}, {4, "G4"}, {5, "G5"},
                         {6, "G6"}, {7, "G7"}, {8, "G8"}, {9, "G9"}, {10, "G10"}, {11, "G11"}, {12, "G12"},
                         {13, "G13"}, {14, "G14"}, {15, "G15"}, {16, "G16"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 56: width 80
    signalSwitch("SW1", "Switch - 2 input signal switch", HelpPage::Switch1, 1),
    // 57: width 80
    signalSwitch("SW2", "Switch - 4 input signal switch", HelpPage::Switch2, 2),
    // 58: width 80
    signalSwitch("SW3", "Switch - 8 input signal switch", HelpPage::Switch3, 3),
    // 59: width 80
    signalSwitch("SW4", "Switch - 16 input signal switch", HelpPage::Switch4, 4),
    // 60: width 200
    {.key = "FLA",
     .title = "FLA",
     .menuText = "FLA - Flanger",
     .helpPage = HelpPage::Fla,
     .bufferBytes = 8192,
     .inputLabels = slots<kNumInputs>({{0, "Inp"}, {1, "Pos"}, {2, "Fdb"}, {3, "Mix"}}),
     .outputLabels = slots<kNumOutputs>({{0, "mix"}, {1, "fla"}}),
     .controlLabels = slots<kNumControls>({{0, "InpLev"}, {2, "FdBack"}, {4, "Mix"}}),
     .controlDefaults = defaults({{0, 28000}, {4, 32767}})},
    // 61: width 200
    {.key = "DLY",
     .title = "Delay",
     .menuText = "DLY - Delay line",
     .helpPage = HelpPage::Dly,
     .bufferBytes = 65536,
     .inputLabels = slots<kNumInputs>({{0, "Inp"}, {1, "Len"}, {2, "Fdb"}}),
     .outputLabels = slots<kNumOutputs>({{0, "mix"}, {1, "dly"}}),
     .controlLabels = slots<kNumControls>({{0, "InpLev"}, {2, "Length"}, {4, "FdBack"}}),
     .controlDefaults = defaults({{0, 28000}, {2, 8192}})},
    // 62: width 160
    {.key = "SDY",
     .title = "SyncDly",
     .menuText = "SyncDly - Syncable Delay line",
     .helpPage = HelpPage::Sdy,
     .bufferBytes = 131072,
     .inputLabels = slots<kNumInputs>({{0, "Inp"}, {1, "Clk"}, {2, "Fdb"}}),
     .outputLabels = slots<kNumOutputs>({{0, "mix"}, {1, "dly"}}),
     .controlLabels = slots<kNumControls>({{0, "InpLev"}, {2, "FdBack"}}),
     .controlDefaults = defaults({{0, 28000}})},
    // 63: width 96
    {.key = "BIT",
     .title = "Bit",
     .menuText = "BIT - Bit reducer",
     .helpPage = HelpPage::Bit,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Inp"}, {1, "bits"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Bits"}}),
     .controlDefaults = defaults({})},
    // 64: width 176
    {.key = "CLP",
     .title = "Clippy",
     .menuText = "Clippy - NoiseGate / Clipper / distorsion",
     .helpPage = HelpPage::Clp,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Inp"}, {1, "lev"}, {2, "gate"}, {3, "drv"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Lev"}, {2, "Gate"}, {4, "Drive"}}),
     .controlDefaults = defaults({{0, 16384}})},
    // 65: width 64
    {.key = "SIN",
     .title = "SIN",
     .menuText = "SIN - SIN wave shaper",
     .helpPage = HelpPage::Sin,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, ""}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 66: width 200
    {.key = "XYZ",
     .title = "XYZ",
     .menuText = "XYZ - Mystery box",
     .helpPage = HelpPage::Xyz,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In"}, {1, "In"}, {2, "In"}, {4, "Frq"}, {5, "Frq"}, {6, "Q"}}),
     .outputLabels = slots<kNumOutputs>({{0, "L12"}, {1, "L18"}, {2, "L24"}, {3, "BP"}, {4, "L+H"},
                         {5, "HPF"}}),
     .controlLabels = slots<kNumControls>({{0, "Cutoff"}, {2, "Reso"}, {3, "Spread"}, {4, "FdBack"}}),
     .controlDefaults = defaults({{0, 22000}, {2, 8192}})},
    // 67: width 160
    {.key = "PAN",
     .title = "PAN",
     .menuText = "PAN - Panning control",
     .helpPage = HelpPage::Pan,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In"}, {1, "Ctr"}, {2, "dly"}}),
     .outputLabels = slots<kNumOutputs>({{0, "left"}, {1, "right"}}),
     .controlLabels = slots<kNumControls>({{0, "Pan"}, {2, "CtrDly"}}),
     .controlDefaults = defaults({{2, 32767}})},
    // 68: width 176
    {.key = "MX3",
     .title = "MIX 3",
     .menuText = "MIX - 3 channel Mixer",
     .helpPage = HelpPage::Mx3,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In1"}, {1, "In2"}, {2, "In3"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Lev 1"}, {2, "Lev 2"}, {4, "Lev 3"}}),
     .controlDefaults = defaults({})},
    // 69: width 216
    {.key = "MX4",
     .title = "MIX 4",
     .menuText = "MIX - 4 channel Mixer",
     .helpPage = HelpPage::Mx4,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In1"}, {1, "In2"}, {2, "In3"}, {3, "In4"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Lev 1"}, {2, "Lev 2"}, {4, "Lev 3"}, {6, "Lev 4"}}),
     .controlDefaults = defaults({})},
    // 70: width 216
    {.key = "MX8",
     .title = "MIX 8",
     .menuText = "MIX - 8 channel Mixer",
     .helpPage = HelpPage::Mx8,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In1"}, {1, "In2"}, {2, "In3"}, {3, "In4"}, {4, "In5"}, {5, "In6"},
                         {6, "In7"}, {7, "In8"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Lev 1"}, {1, "Lev 5"}, {2, "Lev 2"}, {3, "Lev 6"},
                         {4, "Lev 3"}, {5, "Lev 7"}, {6, "Lev 4"}, {7, "Lev 8"}}),
     .controlDefaults = defaults({})},
    // 71: width 208
    {.key = "MXO",
     .title = "MIX & OUT",
     .menuText = "MXO - Output with mixer control",
     .helpPage = HelpPage::Mxo,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "L1"}, {1, "L2"}, {2, "M1"}, {3, "M2"}, {4, "M3"}, {5, "M4"},
                         {6, "R1"}, {7, "R2"}}),
     .outputLabels = slots<kNumOutputs>({}),
     .controlLabels = slots<kNumControls>({{0, "L1"}, {1, "M1"}, {2, "L2"}, {3, "M2"}, {4, "R1"}, {5, "M3"},
                         {6, "R2"}, {7, "M4"}}),
     .controlDefaults = defaults({{0, 28000}, {1, 28000}, {2, 28000}, {3, 28000}, {4, 28000}, {5, 28000},
                                  {6, 28000}, {7, 28000}})},
    // 72: width 64
    {.key = "OUT",
     .title = "OUT",
     .menuText = "OUT - Output",
     .helpPage = HelpPage::Out,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Left"}, {1, "Left"}, {2, "Mid"}, {3, "Mid"}, {4, "Mid"},
                         {5, "Mid"}, {6, "Right"}, {7, "Right"}}),
     .outputLabels = slots<kNumOutputs>({}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 73: width 64
    {.key = "OUTS",
     .title = "OUT",
     .menuText = "OUT - Output with surround",
     .helpPage = HelpPage::Outs,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "Left"}, {1, "Left"}, {2, "Mid"}, {3, "Mid"}, {4, "Mid"},
                         {5, "Mid"}, {6, "Right"}, {7, "Right"}, {8, "Surrnd"}, {9, "Surrnd"}}),
     .outputLabels = slots<kNumOutputs>({}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 74: width 64
    {.key = "CONM2",
     .title = "CON",
     .menuText = "CON - Mixer console mono channel",
     .helpPage = HelpPage::ConMono,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, ""}, {1, ""}}),
     .outputLabels = slots<kNumOutputs>({}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 75: width 64
    {.key = "CONS",
     .title = "CON",
     .menuText = "CON - Mixer console stereo channel",
     .helpPage = HelpPage::ConStereo,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "L"}, {1, "L"}, {2, "M"}, {3, "M"}, {4, "M"}, {5, "M"}, {6, "R"},
                         {7, "R"}}),
     .outputLabels = slots<kNumOutputs>({}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 76: width 64
    {.key = "AUX",
     .title = "AUX",
     .menuText = "AUX - Mixer console aux send",
     .helpPage = HelpPage::Aux,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 77: width 64
    {.key = "RET",
     .title = "RET",
     .menuText = "RET - Mixer console aux return",
     .helpPage = HelpPage::Ret,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "L"}, {1, "R"}}),
     .outputLabels = slots<kNumOutputs>({}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 78: width 280
    {.key = "ECF",
     .title = "ECF 12dB",
     .menuText = "ECF - Envelope Controlled 12 dB OB-type Filter",
     .helpPage = HelpPage::Ecf,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In1"}, {1, "In2"}, {2, "In3"}, {3, "Mod"}, {4, "Frq"}, {5, "Frq"},
                         {6, "Q"}, {7, "Gate"}}),
     .outputLabels = slots<kNumOutputs>({{0, "LP"}, {1, "BP"}, {2, "HP"}}),
     .controlLabels = slots<kNumControls>({{0, "Lev 1"}, {1, "A"}, {2, "Lev 2"}, {3, "D"}, {4, "Lev 3"},
                         {5, "S"}, {6, "EnvMod"}, {7, "R"}, {8, "Cutoff"}, {9, "Reso"}}),
     .controlDefaults = defaults({{0, 28000}, {2, 28000}, {4, 28000}, {5, 32767}, {6, 32767}, {8, 22000},
                                  {9, 8192}})},
    // 79: width 216
    {.key = "ECA",
     .title = "ECA",
     .menuText = "ECA - Envelope Controlled Amplifier",
     .helpPage = HelpPage::Eca,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "In1"}, {1, "In2"}, {2, "In3"}, {3, "Vol"}, {4, "A"}, {5, "D"},
                         {6, "R"}, {7, "Gate"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({{0, "Lev 1"}, {1, "A"}, {2, "Lev 2"}, {3, "D"}, {4, "Lev 3"},
                         {5, "S"}, {6, "Volume"}, {7, "R"}}),
     .controlDefaults = defaults({{0, 28000}, {2, 28000}, {4, 28000}, {5, 32767}, {6, 8192}})},
    // 80: width 336
    {.key = "DRM4",
     .title = "DRM",
     .menuText = "DRM - Drum pattern generator (4 outputs)",
     .helpPage = HelpPage::Drm4,
     .bufferBytes = 64,
     .inputLabels = slots<kNumInputs>({{0, "S0"}, {1, "S1"}, {2, "S2"}, {3, "S3"}, {4, "-OE"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Gt1"}, {2, "Gt2"}, {4, "Gt3"}, {6, "Gt4"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 81: width 336
    {.key = "DRM8",
     .title = "DRM",
     .menuText = "DRM - Drum pattern generator (8 outputs)",
     .helpPage = HelpPage::Drm8,
     .bufferBytes = 128,
     .inputLabels = slots<kNumInputs>({{0, "S0"}, {1, "S1"}, {2, "S2"}, {3, "S3"}, {4, "-OE"}}),
     .outputLabels = slots<kNumOutputs>({{0, "Gt1"}, {2, "Gt2"}, {4, "Gt3"}, {6, "Gt4"}, {8, "Gt5"},
                         {10, "Gt6"}, {12, "Gt7"}, {14, "Gt8"}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 82: width 64
    {.key = "SAMP",
     .title = "SAMP",
     .menuText = "SAMP - Sample playback (sample based instrument)",
     .helpPage = HelpPage::Samp,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({{0, "freq"}, {1, "am"}, {2, "instr"}, {3, "gate"}}),
     .outputLabels = slots<kNumOutputs>({{0, ""}}),
     .controlLabels = slots<kNumControls>({}),
     .controlDefaults = defaults({})},
    // 83: width 200
    {.key = "MIDI",
     .title = "MIDI",
     .menuText = "MIDI - Notes, controllers and clock from MIDI",
     .helpPage = HelpPage::Midi,
     .bufferBytes = 0,
     .inputLabels = slots<kNumInputs>({}),
     .outputLabels = slots<kNumOutputs>({{0, "Gate"}, {1, "Pitch"}, {2, "Vel"}, {3, "Trig"}, {4, "Mod"},
                         {5, "CC"}, {6, "Clock"}, {7, "Run"}}),
     .controlLabels = slots<kNumControls>({{0, "Chan"}, {1, "Voice"}, {2, "CC#"}, {3, "Bend"}, {4, "Div"}}),
     .controlDefaults = defaults({{2, 18944}, {3, 512}, {4, 1024}})},
}};
// clang-format on

int findTypeByKey(std::string_view key) {
    // A linear scan over all kNumModuleTypes entries that compares each key as an exact,
    // case-sensitive string. The keys in the table are distinct, so the first match is the only
    // one. The returned index is the entry's table position: "OSC" gives 3, "SW2" gives 57 and
    // "MIDI" gives 83. Each entry's key is compared, including DEL, whose menu text is null but
    // whose key is set.
    for (int t = 0; t < kNumModuleTypes; ++t)
        if (key == moduleTypes[static_cast<std::size_t>(t)].key) return t;
    return -1;
}

}  // namespace ww
