// The pages of the envelope ENV, the shapers and the filter without a menu entry, the
// mixers, the output modules and the console modules. Times and levels are the engine's:
// the envelope times were measured on its envelope step, the levels read from its gain
// table (2184.5 units to a doubling).
#include <string>

#include "help/PageBuilder.h"
#include "patch/ModuleType.h"

namespace ww::help {
namespace {

// Every heading in this file comes from here, so a page's title follows the type's menu text
// wherever that text is set. The result of findTypeByKey is cast and used directly as an index
// into moduleTypes, so each key passed must be one that findTypeByKey finds.
const ModuleType& typeOf(const char* key) {
    return moduleTypes[static_cast<std::size_t>(findTypeByKey(key))];
}

// Fields left out of the designated initializer stay empty: here only "available" does, so
// buildPage writes no "Available:" section for ENV. The controls and inputs appear on the page in
// the order of these vectors. The times follow the stated doubling rule: A at 20000 is 3616 units
// above 16384, about 1.66 doublings, so 33 ms times about 3.15 gives the listed 105 ms.
PageParts envPage() {
    return {
        .heading = typeOf("ENV").menuText,
        .about = {"An ADSR envelope: the shape of a note in time. While the gate at Gate is high "
                  "(above 0) the output rises in the attack time A to the top, then falls in the "
                  "decay time D to the sustain level S and stays there; when the gate goes low it "
                  "falls to zero in the release time R. Amount scales the whole shape.",
                  "The top is 32766 at the default Amount. Into an OSC's AM input (with its Ampl "
                  "at 0) that is full level. Into a VCA's Exp input (Gain at 0) it is a gain of "
                  "4, 12 dB up: turn Amount down to 28400 for a gain of 1 at the top.",
                  "The times are exponential: each 2184.5 units more doubles them. The attack "
                  "rises in a straight line; decay and release fall along a curve, fast at first "
                  "and slower toward the end, and the times below are those to fall two thirds of "
                  "the way; to fall to a tenth takes about twice as long, to silence about ten "
                  "times as long."},
        .controls = {{"A",
                      "the attack time, added to the A input: 0 is 0.2 ms, 8192 2.5 ms, 12000 "
                      "8 ms, 16384 33 ms, 20000 105 ms, 22000 200 ms, 24000 390 ms, 26000 0.8 s, "
                      "28000 1.7 s, 30000 4.2 s; at 32767 the envelope never rises."},
                     {"D",
                      "the decay time, added to the D input: 0 is 0.8 ms, 8192 11 ms, 12000 "
                      "36 ms, 16384 145 ms, 20000 460 ms, 22000 0.9 s, 24000 1.6 s, 28000 "
                      "6.5 s; at 32767 the envelope stays at the top."},
                     {"S",
                      "the sustain level, added to the S input and kept within 0 .. 32767: "
                      "32767 (the default) holds the top, so D changes nothing until S is "
                      "turned down; 16384 is half the top."},
                     {"Amount",
                      "the size of the envelope, added to the Mod input: 32767 (the "
                      "default) full size, 16384 half, 0 none; negative values turn it "
                      "upside down, for a filter that closes on each note."},
                     {"R",
                      "the release time, added to the R input, on the scale of D: 16384 is "
                      "145 ms, 24000 1.6 s; at 32767 the level holds after the gate ends."}},
        .inputs = {{"Mod", "added to Amount, for example a velocity or a slow oscillator."},
                   {"A", "added to the A control."},
                   {"D", "added to the D control."},
                   {"S", "added to the S control."},
                   {"R", "added to the R control."},
                   {"Gate",
                    "plays the envelope while it is above 0. With nothing here the output "
                    "is 0."}},
        .outputs = {{"Out", "the unlabelled output: the envelope, 0 up to about Amount."}},
        .details = "A gate shorter than the attack ends the attack early, so the note does not "
                   "reach the top: the one-sample pulses of Pulsar are too short, lengthen them "
                   "with TRIG. A gate that comes back during the release starts the attack from "
                   "the present level, not from 0. Raising S above the present level during the "
                   "decay makes the level rise toward it at the decay rate.",
    };
}

// With no controls and no details given, the page has only the about paragraph and the Inputs and
// Outputs sections. Each input is still listed by its label, with its lack of effect noted.
PageParts ahdPage() {
    return {
        .heading = typeOf("AHD").menuText,
        .about = {"An attack, hold and decay generator that this version does not compute: its "
                  "output stays at 0 whatever is connected. It is not in the module menus; it "
                  "comes only from patch files and the clipboard, and such a patch loads with its "
                  "cables. Use an ENV instead (S at 0 gives an attack-decay shape)."},
        .inputs = {{"A", "the attack time (no effect)."},
                   {"H", "the hold time (no effect)."},
                   {"D", "the decay time (no effect)."},
                   {"Gate", "the gate (no effect)."}},
        .outputs = {{"Out", "the unlabelled output: always 0."}},
    };
}

// The examples in the text follow from -32767 times the sine of the input over a 65536-unit
// period. For 8192, a quarter of a half period (pi/4), sin is about 0.7071, which gives -23169.
// For 16384 (pi/2) it gives -32767.
PageParts sinPage() {
    return {
        .heading = typeOf("SIN").menuText,
        .about = {"A wave shaper that reads a sine table with the input: the range -32768 .. "
                  "32767 covers one whole sine period, upside down. 0 gives 0, 8192 gives "
                  "-23169, 16384 gives -32767 and -16384 gives 32767. A full-range saw in gives "
                  "an inverted sine out; a triangle gives a rounder, buzzier shape.",
                  "Inputs beyond the 16-bit range wrap around (only their low 16 bits count), so "
                  "a signal amplified past the range folds over into more and more sine periods: "
                  "turning up the level before SIN adds bright overtones. It is not in the module "
                  "menus; it comes only from patch files, and Copy and Paste take it into others."},
        .inputs = {{"In", "the unlabelled input: the signal to shape."}},
        .outputs = {{"Out",
                     "the unlabelled output: -32767 times the sine of the input, within "
                     "-32767 .. 32767."}},
    };
}

// Used as one of the about paragraphs in xyzPage. buildPage wraps it in its own paragraph like any
// other string in about.
const char kCutoffScale[] =
    "The cutoff is linear, 0 to 21000: roughly 220 Hz at 1000, 900 Hz at 4000, 2 kHz at 8000 "
    "and 7.2 kHz at 21000; sums beyond the ends act as the ends.";

// The feedback gains in the details are divided by 8192. The default Reso of 8192 feeds BP back at
// a gain of 1, and Reso 16384 feeds it back at 2. FdBack 8192 returns L+H to the input unchanged.
PageParts xyzPage() {
    return {
        .heading = typeOf("XYZ").menuText,
        .about = {"A four-pole resonant filter like MMF whose last two stages can be tuned apart "
                  "from the first two with Spread, and whose feedback comes from the band between "
                  "them. It is not in the module menus; it comes only from patch files, and Copy and "
                  "Paste take it into others.",
                  kCutoffScale,
                  "Unlike MMF it does not halve its input, and its resonance is twice as strong "
                  "for the same Reso: loud inputs with high Reso clip inside the filter."},
        .controls = {{"Cutoff",
                      "the cutoff of the first two stages, added to the two Frq inputs; "
                      "the default 22000 leaves the filter open."},
                     {"Reso",
                      "the resonance, 0 to 21000, added to the Q input; default 8192."},
                     {"Spread",
                      "added to the cutoff of the last two stages only: positive "
                      "values open them above the first two, negative values close "
                      "them below. 0 (the default) tunes all four alike."},
                     {"FdBack",
                      "feeds the L+H output back into the input, 0 to 21000 (negative "
                      "values act as 0); 0 (the default) is off."}},
        .inputs = {{"In", "three audio inputs, added together."},
                   {"Frq", "two cutoff inputs, added to Cutoff."},
                   {"Q", "added to Reso."}},
        .outputs = {{"L12", "low-pass after two stages, 12 dB per octave."},
                    {"L18", "low-pass after three stages, 18 dB per octave."},
                    {"L24", "low-pass after four stages, 24 dB per octave."},
                    {"BP", "the first stage minus the third: a band-pass."},
                    {"L+H",
                     "the second stage minus the fourth: with Spread, the band between "
                     "the two cutoffs."},
                    {"HPF", "high-pass: the input minus L12."}},
        .details = "Four one-pole stages in a row; the first two follow Cutoff, the last two "
                   "Cutoff plus Spread. BP is fed back into the first stage with the gain "
                   "Reso/8192, and L+H into the input with the gain FdBack/8192.",
    };
}

// The labels are written in lower case, as the module carries them. buildPage prints each item's
// name exactly as given, in bold.
PageParts sampPage() {
    return {
        .heading = typeOf("SAMP").menuText,
        .about = {"A sample player that this version does not compute: it loads no samples, and "
                  "its output stays at 0 whatever is connected. It is not in the module menus; it "
                  "comes only from patch files and the clipboard, and such a patch loads with its "
                  "cables."},
        .inputs = {{"freq", "the pitch (no effect)."},
                   {"am", "the level (no effect)."},
                   {"instr", "the instrument number (no effect)."},
                   {"gate", "the gate (no effect)."}},
        .outputs = {{"Out", "the unlabelled output: always 0."}},
    };
}

// Shared by mixerPage and mxoPage. The numbers follow from 2184.5 units per halving around 30583.
// 30583 - 2184.5 = 28398.5, which is the listed 28400 (-6 dB). 32767 is 2184 above 30583, just
// short of one full doubling, hence "nearly doubles".
const char kLevelScale[] =
    "The levels are exponential, like a fader marked in decibels: 32767 nearly doubles the "
    "input (+6 dB), 30583 passes it unchanged (0 dB), 28400 halves it (-6 dB), 28000 is "
    "-7 dB, 26000 -13 dB, 24000 -18 dB and 20000 -29 dB; every 2184.5 units lower halves "
    "the level again, and 0 or below is off.";

// MX3, MX4, MX8.
PageParts mixerPage(const char* key, int channels) {
    // One function serves all three mixers. The key and the channel count must match the type,
    // because the heading comes from the key while the labels and the about text come from the
    // count.
    const ModuleType& type = typeOf(key);
    std::vector<PageItem> controls, inputs;
    // Numbering starts at 1 to match the module's labels. For 3 channels this gives "Lev 1" ..
    // "Lev 3" with a space and "In1" .. "In3" without one, and each control's text names its input
    // in the second form.
    for (int i = 1; i <= channels; ++i) {
        const std::string n = std::to_string(i);
        controls.push_back({"Lev " + n, "the level of In" + n + "; 0 (the default) is off."});
        inputs.push_back({"In" + n, "channel " + n + "."});
    }
    // "Mixes " plus std::to_string makes a std::string, so the literals that follow join onto it.
    // The conditional adds the sentence about the two rows of knobs only when there are 8
    // channels, and an empty string for 3 or 4.
    return {
        .heading = type.menuText,
        .about = {"Mixes " + std::to_string(channels) +
                      " signals into one, each at its own level. "
                      "Use it to combine oscillators before a filter, or voices before an output." +
                      (channels == 8 ? " Levels 1 to 4 are the upper row of knobs, 5 to 8 the lower row."
                                     : ""),
                  kLevelScale,
                  "A new mixer passes nothing: every level starts at 0. The sum is not limited: "
                  "loud inputs at high levels go beyond the 16-bit range and are clipped at the "
                  "output."},
        .controls = controls,
        .inputs = inputs,
        .outputs = {{"Out", "the unlabelled output: the sum of the inputs, each at its level."}},
    };
}

// The worked figure in the third paragraph comes from the level scale. 28000 is 2583 units below
// 30583, about 1.18 halvings, a factor of about 0.44, and 32767 times that is about 14437.
// Controls and inputs are listed in the same order, L, M, R, so each level sits beside its input's
// entry.
PageParts mxoPage() {
    return {
        .heading = typeOf("MXO").menuText,
        .about = {"An output module with a mixer in front: eight inputs, each with its own level, "
                  "go straight to the speakers. The L inputs go to the left channel, the R inputs "
                  "to the right, and the M inputs to both at full level, in the middle. It has no "
                  "outputs: the sound leaves the patch here.",
                  kLevelScale,
                  "Every level starts at 28000 (-7 dB, a factor 0.44): a full-range signal at one "
                  "input reaches the speakers at 14437. Several loud inputs together clip where "
                  "the left and right sums are turned into sound; lower the levels, and watch "
                  "the Playback control's meter."},
        .controls = {{"L1", "the level of input L1."},
                     {"L2", "the level of input L2."},
                     {"M1", "the level of input M1."},
                     {"M2", "the level of input M2."},
                     {"M3", "the level of input M3."},
                     {"M4", "the level of input M4."},
                     {"R1", "the level of input R1."},
                     {"R2", "the level of input R2."}},
        .inputs = {{"L1", "to the left channel."},
                   {"L2", "to the left channel."},
                   {"M1", "to both channels."},
                   {"M2", "to both channels."},
                   {"M3", "to both channels."},
                   {"M4", "to both channels."},
                   {"R1", "to the right channel."},
                   {"R2", "to the right channel."}},
    };
}

// Shared by outPage and outsPage, since both send the same Left, Mid and Right sums.
const char kOutSums[] =
    "Each channel gets half the sum of its inputs: a signal at one Left input reaches the left "
    "speaker at half its level, and a Mid input reaches both at half level. A patch may have "
    "any number of output modules; they all add up. Nothing is heard from a patch without one.";

// With neither controls nor outputs given, buildPage writes only the Inputs section after the
// about paragraphs.
PageParts outPage() {
    return {
        .heading = typeOf("OUT").menuText,
        .about = {"Sends signals to the speakers (and to a recording). The Left inputs go to the "
                  "left channel, the Right inputs to the right one, and the Mid inputs to both. "
                  "It has no controls: set levels before it, with a VCA, a mixer or CTR.",
                  kOutSums,
                  "What reaches each channel is clipped to the 16-bit range, so several loud "
                  "signals together distort. Keep an eye on the Playback control's meter."},
        .inputs = {{"Left", "two inputs to the left channel."},
                   {"Mid", "four inputs to both channels."},
                   {"Right", "two inputs to the right channel."}},
    };
}

// The entries match outPage, with one more input entry for Surrnd. The second paragraph is the
// same shared kOutSums text.
PageParts outsPage() {
    return {
        .heading = typeOf("OUTS").menuText,
        .about = {"The OUT module with two surround inputs: what comes into Surrnd goes to the "
                  "left channel as it is and to the right channel upside down. A surround decoder "
                  "after the sound card sends it to the rear speakers; on plain stereo it sounds "
                  "wide and hard to place.",
                  kOutSums,
                  "The surround signal cancels out when left and right are mixed to mono, and it "
                  "is clipped with the rest at the 16-bit range."},
        .inputs = {{"Left", "two inputs to the left channel."},
                   {"Mid", "four inputs to both channels."},
                   {"Right", "two inputs to the right channel."},
                   {"Surrnd",
                    "two surround inputs: to the left channel, and inverted to the "
                    "right."}},
    };
}

// Shared by conMonoPage and conStereoPage. retPage describes its own strip in a paragraph of its
// own because a return strip has no sends. Worked: on the linear fader 16384 is about half of
// 32767, so it halves the signal.
const char kConsoleStrip[] =
    "It has no knobs: its fader, pan and aux sends are in the Mixing Console window (Window "
    "menu), as the strip with the number the module shows. A new strip is silent: raise its "
    "fader in the console. The fader is linear, 32767 passes the signal unchanged and 16384 "
    "halves it; pan 0 is the centre, where both sides get the full signal.";

// The two unlabelled inputs are listed as one "In" item, in line with the rule that an unlabelled
// connector is named "In".
PageParts conMonoPage() {
    return {
        .heading = typeOf("CONM2").menuText,
        .about = {"A mono channel of the mixing console: an output module whose level, place "
                  "between the speakers and effect sends are set on a channel strip in the "
                  "Mixing Console. Its two inputs are added.",
                  kConsoleStrip,
                  "The sends to the aux buses take the signal before the fader and the pan, so "
                  "an effect still gets it with the fader down."},
        .inputs = {{"In", "the two unlabelled inputs, added together."}},
    };
}

// The third paragraph sets the stereo send apart from the mono one: the stereo strip sends the
// mono sum of all its inputs.
PageParts conStereoPage() {
    return {
        .heading = typeOf("CONS").menuText,
        .about = {"A stereo channel of the mixing console: an output module whose level, balance "
                  "and effect sends are set on a channel strip in the Mixing Console. The L "
                  "inputs go to the left side, the R inputs to the right side, and the M inputs "
                  "to both, at full level.",
                  kConsoleStrip,
                  "The sends to the aux buses take the sum of all inputs, in mono, before the "
                  "fader and the pan."},
        .inputs = {{"L", "two inputs to the left side."},
                   {"M", "four inputs to both sides."},
                   {"R", "two inputs to the right side."}},
    };
}

// An AUX has no inputs and no controls, so the only section after the about paragraphs is Outputs.
// Its one item is the unlabelled output, named "Out".
PageParts auxPage() {
    return {
        .heading = typeOf("AUX").menuText,
        .about = {"An aux bus of the mixing console, for effects that several channels share. "
                  "Each AUX module takes the next free bus (up to 8), and the console shows a "
                  "send knob for it on every channel strip. The module's output carries the sum "
                  "of what the channels send: patch it through an effect, a DLY for example, "
                  "into a RET module, whose strip brings the effect back into the mix.",
                  "A ninth AUX module gets no bus and stays silent. Deleting an AUX module frees "
                  "its bus, and the next one created takes it with the send levels still set on "
                  "the strips."},
        .outputs = {{"Out",
                     "the unlabelled output: the bus, the sum of the sends, limited to the "
                     "16-bit range."}},
    };
}

// Only the Inputs section follows the about paragraphs, because a return has no knobs on the
// module and no outputs.
PageParts retPage() {
    return {
        .heading = typeOf("RET").menuText,
        .about = {"An aux return of the mixing console: a stereo output module for the signal "
                  "coming back from an effect. Its fader and pan are on a return strip in the "
                  "Mixing Console, after the channel strips; it has no sends, so an effect cannot "
                  "feed itself through the console.",
                  "A new return strip is silent: raise its fader in the console. The fader is "
                  "linear, 32767 passes the signal unchanged; pan 0 is the centre."},
        .inputs = {{"L", "the left side."}, {"R", "the right side."}},
    };
}

}  // namespace

// Builds the parts anew on each call, from this file's family of pages only. The three mixers
// share mixerPage with their own key and count. Any identifier not listed here falls to the
// default and gives nothing, which lets pageParts try the other families' functions for it.
std::optional<PageParts> signalPage(HelpPage page) {
    switch (page) {
        case HelpPage::Env: return envPage();
        case HelpPage::Ahd: return ahdPage();
        case HelpPage::Sin: return sinPage();
        case HelpPage::Xyz: return xyzPage();
        case HelpPage::Samp: return sampPage();
        case HelpPage::Mx3: return mixerPage("MX3", 3);
        case HelpPage::Mx4: return mixerPage("MX4", 4);
        case HelpPage::Mx8: return mixerPage("MX8", 8);
        case HelpPage::Mxo: return mxoPage();
        case HelpPage::Out: return outPage();
        case HelpPage::Outs: return outsPage();
        case HelpPage::ConMono: return conMonoPage();
        case HelpPage::ConStereo: return conStereoPage();
        case HelpPage::Aux: return auxPage();
        case HelpPage::Ret: return retPage();
        default: return std::nullopt;
    }
}

}  // namespace ww::help
