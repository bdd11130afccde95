// The module help pages. Numbers quoted here are what the engine computes: pitch and time
// values follow its exponential tables (2184.5 units to an octave, or to a doubling), and
// a signal's full range is -32768 .. 32767. The texts may not contain a bare "&" or "<":
// the help window reads "&" as the start of an entity and "<" as the start of a tag.
//
// Each page opens with the type's heading, describes the module, and then lists its
// controls, inputs and outputs by the labels they carry on the module, each in bold
// followed by " - " and what it does. A connector without a label on the module is listed
// as "In" or "Out". Every page is its parts (PageBuilder.h); this file holds the sound
// sources, filters, arithmetic, modulators and effects, ClockedPages.cpp and SignalPages.cpp
// the rest.
#include <array>
#include <optional>
#include <string>

#include "help/HelpTexts.h"
#include "help/MidiPage.h"
#include "help/PageBuilder.h"

namespace ww::help {
namespace {

PageParts oscPage() {
    // The two FM inputs and the two PW inputs each get a single entry, whose text says there are
    // two. The module does not label them separately.
    return {
        .heading = "OSC - Multifunction oscillator",
        .about = {"The main sound source: one oscillator with six waveforms, chosen with the "
                  "six small buttons on the module. Top row: triangle, saw, pulse. Bottom row: "
                  "sine, triggered noise and off. The lit button shows the waveform in use; a "
                  "new OSC starts with the saw. Switching the waveform keeps the oscillator "
                  "running from where it is.",
                  "The pitch is exponential: 2184.5 units raise it by one octave, about 182 "
                  "units by a semitone. The default 22000 is 90.4 Hz, 24184 is 180.9 Hz, 26985 "
                  "is 440 Hz (concert A) and 32767, the top, is 2756 Hz; 0 stops the "
                  "oscillator. The Freq. knob shows the frequency in hertz, with the unit in "
                  "place of the decimal point: 90Hz39 means 90.39 Hz."},
        .controls = {{"Freq.", "the pitch, added to the two FM inputs."},
                     {"PWidth",
                      "the pulse width of the pulse waveform, added to the two PW "
                      "inputs. 0 gives a square wave; positive values make the high "
                      "part shorter, negative values longer; at 32767 the pulse "
                      "vanishes into a constant low level."},
                     {"Ampl",
                      "the amplitude, added to the AM input. 32767 (the default) is "
                      "full level, 0 is silence, and negative values turn the waveform "
                      "upside down."}},
        .inputs = {{"FM",
                    "two pitch inputs, both added to Freq. on the same exponential "
                    "scale: a signal of 2184 raises the pitch by an octave, -2184 lowers "
                    "it by one. Use one for the note pitch and the other for vibrato "
                    "from a slow oscillator."},
                   {"Lin",
                    "linear frequency modulation: each unit adds about 0.168 Hz, "
                    "whatever the pitch. Audio at this input gives metallic, bell-like "
                    "FM sounds."},
                   {"PW",
                    "two pulse width inputs, added to PWidth. A slow oscillator here "
                    "gives the classic pulse width modulation."},
                   {"AM",
                    "added to Ampl. Turn Ampl to 0 and connect an envelope here to shape "
                    "the volume of each note."},
                   {"Sync",
                    "every rising edge (the signal going from 0 or below to above 0) "
                    "restarts the waveform's cycle: hard sync to another oscillator. "
                    "The noise waveform ignores it."}},
        .outputs = {{"Out",
                     "the unlabelled output: the waveform, swinging between minus and "
                     "plus the amplitude."}},
        .details =
            "The saw and pulse waveforms average each sample with the one before, which "
            "softens the jump at the end of each cycle. The triggered noise draws a new "
            "random value eight times per cycle and holds it in between: at low pitches "
            "it is a stepped random voltage, at high pitches a hiss whose colour "
            "follows Freq. The off waveform outputs 0 and leaves the oscillator's phase "
            "where it was.",
        .available = "Version 0.99 and later.",
    };
}

// MOS's page, on OSC's pitch scale. Freq. 8000 lies 14000 units, about 6.4 octaves, below 22000.
// 90.4 Hz divided by 2 to the 6.4 is about 1.06 Hz, the "about 1 Hz" of the text. Pls swings
// between 32766 and -32768, not symmetrically. No .details part is set, so that part keeps its
// default.
PageParts mosPage() {
    return {
        .heading = "MOS - Mini oscillator",
        .about = {"A small oscillator that gives three waveforms at once, each at full level: "
                  "triangle, saw and pulse. It has no amplitude control and no sync; put a VCA "
                  "or MUL after it to change its level. Useful as a slow modulation source (an "
                  "LFO) or as a second voice beside an OSC.",
                  "The pitch scale is that of OSC: 2184.5 units to the octave, 22000 for 90.4 "
                  "Hz, 26985 for 440 Hz. The knob starts at 0, where the oscillator stands "
                  "still: turn it up, or feed the FM input, to hear it."},
        .controls = {{"Freq.",
                      "the pitch, added to the FM input. Values around 8000 give "
                      "about 1 Hz, a good speed for vibrato and sweeps."}},
        .inputs = {{"FM",
                    "added to Freq. on the exponential scale: 2184 up is an octave "
                    "higher."},
                   {"Lin", "linear frequency modulation: each unit adds about 0.168 Hz."},
                   {"PW",
                    "the pulse width of the Pls output. 0 (nothing connected) gives a "
                    "square wave; positive values shorten the high part, negative values "
                    "lengthen it."}},
        .outputs = {{"Tri", "the triangle wave, from -32768 to 32767."},
                    {"Saw", "the rising saw wave over the full range."},
                    {"Pls", "the pulse wave, switching between 32766 and -32768."}},
        .available = "Version 1.00 and later.",
    };
}

// RND's page. Color is described as clamped to 0 .. 32767, and Ampl as a signed gain in the same
// way as OSC's Ampl. The details paragraph ties RND to OSC's triggered noise through one shared
// random sequence, so a change to either text may call for the other.
PageParts rndPage() {
    return {
        .heading = "RND - White/colored noise source",
        .about = {"A noise generator with a simple tone control. At full Color it gives white "
                  "noise, a bright hiss with all frequencies at the same strength; turning "
                  "Color down passes the noise through a low-pass filter, so it gets darker "
                  "and softer, toward a rumble. Use it for wind, drums, breath in a sound, or "
                  "random modulation."},
        .controls = {{"Color",
                      "the brightness, 0 to 32767. 32767 (the default) is almost "
                      "white noise; lower values filter out the high frequencies; at "
                      "0 the output stops changing. Values outside 0 .. 32767 act as "
                      "the nearest end."},
                     {"Ampl",
                      "the amplitude, added to the AM input. 32767 (the default) is "
                      "full level; negative values invert the noise."}},
        .inputs = {{"AM", "added to Ampl. With Ampl at 0, an envelope here makes noise bursts."}},
        .outputs = {{"Out", "the unlabelled output: the noise."}},
        .details =
            "All noise modules of a patch, RND and the noise waveform of OSC, take "
            "their values from one shared random sequence, which is the same in every "
            "run.",
        .available = "Version 0.99 and later.",
    };
}

// Formanzzz's page. Its pitch is OSC's scale moved four octaves, 4 × 2184.5 = 8738 units. So 18247
// + 8738 = 26985, OSC's 440 Hz, and 22000 gives 90.4 Hz × 16 ≈ 1446 Hz. Unlike most pages here it
// sets no .available part, which therefore keeps its default.
PageParts frmPage() {
    return {
        .heading = "Formanzzz - The formant generator",
        .about = {"A buzzy oscillator for vocal and nasal sounds. Every cycle of the "
                  "fundamental it starts a fast bit pattern whose speed is set by Formant; the "
                  "pattern gives the sound a strong band of overtones (a formant) that stays "
                  "in place while the pitch changes. Sweeping Formant gives talking, wah-like "
                  "effects.",
                  "The pitch scale has 2184.5 units to the octave like OSC's, but the same "
                  "value sounds four octaves (sixteen times) higher: 22000 is 1446 Hz, 13262 "
                  "is 89 Hz and 18247 is 440 Hz."},
        .controls = {{"Freq", "the pitch of the fundamental, added to the FM input."},
                     {"Formant",
                      "the formant speed, added to the Frmt input. At 0 (the "
                      "default) the module is silent: turn it up to hear it. Small "
                      "values give dull, hollow sounds, large values bright and "
                      "noisy ones."},
                     {"Ampl",
                      "the amplitude, added to the AM input; 32767 (the default) is "
                      "full level."}},
        .inputs = {{"FM", "added to Freq on the exponential scale: 2184 up is an octave higher."},
                   {"Lin", "linear frequency modulation: each unit adds about 1.35 Hz."},
                   {"Frmt",
                    "added to Formant. An envelope or slow oscillator here moves the "
                    "formant."},
                   {"AM", "added to Ampl."}},
        .outputs = {{"Out", "the unlabelled output: the formant wave."}},
        .details =
            "A formant counter grows by the Formant value every sample and is folded "
            "into the wave by an exclusive or; both are cleared at the start of each "
            "cycle of the fundamental.",
    };
}

// SineBank's page. Controls and inputs come in pairs: Base with AM B, then Base*N with AM*N for N
// from 2 to 9. The warning in .details comes from adding nine sines: nine levels of 16384 could
// add up to 147456, far beyond 32767.
PageParts sineBankPage() {
    return {
        .heading = "SineBank - Multiple octave Sine wave oscillator",
        .about = {"An additive oscillator: nine sine waves at one pitch and its harmonics, "
                  "each with its own level. The first sine is at the pitch of Freq., the "
                  "second at twice that frequency (one octave up), the third at three times "
                  "(an octave and a fifth), and so on up to nine times. Mixing them builds "
                  "organ-like and bell-like tones; modulating the levels makes the tone change "
                  "while it sounds.",
                  "The pitch scale is that of OSC: 2184.5 units to the octave, 22000 for 90.4 "
                  "Hz, 26985 for 440 Hz. The Freq. knob shows the frequency in hertz."},
        .controls = {{"Base",
                      "the level of the fundamental, added to the AM B input. The "
                      "default 16384 is half level, so a new SineBank plays a plain "
                      "sine."},
                     {"Freq.", "the pitch, added to the two FM inputs."},
                     {"Base*2",
                      "the level of the 2nd harmonic (twice the frequency), added to "
                      "AM*2."},
                     {"Base*3", "the level of the 3rd harmonic, added to AM*3."},
                     {"Base*4", "the level of the 4th harmonic, added to AM*4."},
                     {"Base*5", "the level of the 5th harmonic, added to AM*5."},
                     {"Base*6", "the level of the 6th harmonic, added to AM*6."},
                     {"Base*7", "the level of the 7th harmonic, added to AM*7."},
                     {"Base*8", "the level of the 8th harmonic, added to AM*8."},
                     {"Base*9", "the level of the 9th harmonic, added to AM*9."}},
        .inputs = {{"FM", "two pitch inputs, added to Freq. on the exponential scale."},
                   {"Lin",
                    "linear frequency modulation: each unit adds about 0.168 Hz to the "
                    "fundamental (and its multiples to the harmonics)."},
                   {"AM B", "added to Base."},
                   {"AM*2", "added to Base*2."},
                   {"AM*3", "added to Base*3."},
                   {"AM*4", "added to Base*4."},
                   {"AM*5", "added to Base*5."},
                   {"AM*6", "added to Base*6."},
                   {"AM*7", "added to Base*7."},
                   {"AM*8", "added to Base*8."},
                   {"AM*9", "added to Base*9."}},
        .outputs = {{"Out", "the unlabelled output: the sum of the nine sines."}},
        .details =
            "A level of 32767 gives a sine at full range. The sum is not limited: when "
            "the levels together exceed 32767 the output goes beyond the 16-bit range, "
            "and the sound distorts where it is finally played. Keep the total of the "
            "levels below 32767, or lower the signal with a VCA before the output.",
        .available = "Version 1.10 and later.",
    };
}

PageParts obVcfPage() {
    return {
        .heading = "OB VCF - 12dB OB-type filter",
        .about = {"A resonant two-pole filter (12 dB per octave) with low-pass, band-pass and "
                  "high-pass outputs. It takes the harsh upper harmonics off an oscillator "
                  "(low-pass), leaves a band of them (band-pass) or only the top (high-pass). "
                  "Turning the resonance up gives the filter a singing peak at the cutoff.",
                  "The cutoff is linear, 0 to 21000: roughly 220 Hz at 1000, 900 Hz at 4000, 2 "
                  "kHz at 8000, 4.7 kHz at 16000 and 7.2 kHz at 21000. The control and the Frq "
                  "inputs are added; a sum above 21000 acts as 21000, and a sum of 0 or below "
                  "freezes the filter: LP and BP then hold their last values."},
        .controls = {{"Cutoff",
                      "the cutoff, added to the two Frq inputs. The default 22000 "
                      "leaves the filter fully open."},
                     {"Reso",
                      "the resonance, 0 to 21000, added to the Q input. The default "
                      "8192 gives a mild peak; 16000 and above ring strongly."}},
        .inputs = {{"In",
                    "three audio inputs, added together: the filter is also a small "
                    "mixer."},
                   {"Frq",
                    "two cutoff inputs, added to Cutoff. Connect an envelope for a "
                    "filter sweep on every note (with Cutoff turned down), or an "
                    "oscillator for a wah effect."},
                   {"Q", "added to Reso."}},
        .outputs = {{"LP", "low-pass: the sound with the frequencies above the cutoff removed."},
                    {"BP", "band-pass: the frequencies around the cutoff."},
                    {"HP", "high-pass: the frequencies above the cutoff."}},
        .details =
            "Two one-pole stages in a loop: the first stage (BP) is fed back with the "
            "gain Reso/8192, the second (LP) with the gain -4. The high-pass signal is "
            "the input after this feedback, limited to the 16-bit range, which keeps "
            "very loud inputs and strong resonance from running away.",
        .available = "Version 0.99 and later.",
    };
}

// MMF's page, written as a contrast to OB VCF: same cutoff scale and defaults, but the sum is
// clamped to 0 .. 21000 and the filter never freezes. Its feedback gains, Reso/16384 and
// FdBack/16384, are half of OB VCF's Reso/8192. So Reso 16384 gives a gain of 1 here where OB VCF
// would reach 2.
PageParts mmfPage() {
    return {
        .heading = "MMF - Multimode Mode filter (12/18/24 dB)",
        .about = {"A four-pole resonant filter with five outputs: three low-pass slopes (12, "
                  "18 and 24 dB per octave), a band-pass and a high-pass. The steeper slopes "
                  "sound fuller and darker; the resonance gives a peak at the cutoff.",
                  "The cutoff is linear, 0 to 21000: roughly 220 Hz at 1000, 900 Hz at 4000, 2 "
                  "kHz at 8000 and 7.2 kHz at 21000. The control and the Frq inputs are added "
                  "and the sum is kept within 0 .. 21000; unlike OB VCF this filter never "
                  "freezes, even at a cutoff of 0."},
        .controls = {{"Cutoff",
                      "the cutoff, added to the two Frq inputs. The default 22000 "
                      "leaves the filter fully open."},
                     {"Reso", "the resonance, 0 to 21000, added to the Q input; default 8192."},
                     {"FdBack",
                      "feeds the L12 output back, inverted, into the input: higher "
                      "values thin the low end and change the character of the "
                      "resonance. 0 (the default) is off; negative values act as 0."}},
        .inputs = {{"In",
                    "three audio inputs, added together (and halved, so that the sum of "
                    "two loud signals still fits)."},
                   {"Frq", "two cutoff inputs, added to Cutoff."},
                   {"Q", "added to Reso."}},
        .outputs = {{"L12", "low-pass, 12 dB per octave."},
                    {"L18", "low-pass, 18 dB per octave."},
                    {"L24", "low-pass, 24 dB per octave."},
                    {"BP", "band-pass: the first stage minus the fourth."},
                    {"HP", "high-pass: the input minus the L12 output."}},
        .details =
            "Four one-pole stages in a row; the band-pass output is fed back into the "
            "first stage with the gain Reso/16384, and the L12 output back into the "
            "input with the gain FdBack/16384.",
        .available = "Version 1.00 and later.",
    };
}

// VCA's page. 32767 − 28400 = 4367 units, about two steps of 2184.5, so the gain doubles twice,
// from 1 to 4. On the linear side the gain counts in 1/8192, so Lin 8192 is 1 and 32767 is just
// under 4. The default Gain 0 lies 28400 / 2184.5 = 13 halvings below unity, which the text calls
// silence.
PageParts vcaPage() {
    return {
        .heading = "VCA - Amplifier with variable gain",
        .about = {"An amplifier whose gain is set by a knob and by control signals. Put it "
                  "after an oscillator or filter and feed an envelope to one of its gain "
                  "inputs to give each note its volume curve.",
                  "The gain runs from 0 (silence) to almost 4 (+12 dB). Gain and the Exp input "
                  "act on an exponential scale, like a fader marked in decibels: 28400 is a "
                  "gain of 1 (the signal passes unchanged), 32767 is a gain of 4, and every "
                  "2184.5 units lower halves the gain (-6 dB). The Lin input adds to the gain "
                  "linearly: 8192 there is a gain of 1."},
        .controls = {{"Gain",
                      "the exponential gain, added to the Exp input. The default 0 is "
                      "silence, so a new VCA passes nothing until you turn it up or "
                      "connect a gain input."}},
        .inputs = {{"In", "the signal to amplify."},
                   {"Exp",
                    "added to Gain on the exponential scale. An envelope here gives a "
                    "natural sounding fade, quick at first and slow at the end."},
                   {"Lin",
                    "added to the gain after the exponential scale, linearly: 8192 "
                    "passes the signal unchanged, 32767 multiplies it by 4."}},
        .outputs = {{"Out",
                     "the unlabelled output: the amplified signal. It is not limited, "
                     "so a gain above 1 can push a loud signal beyond the 16-bit range."}},
        .details =
            "The total gain is kept between 0 and 32767 (in units of 1/8192): a "
            "negative sum gives silence, never an inverted signal. Use MUL or CTR to "
            "invert.",
        .available = "Version 0.99 and later.",
    };
}

// ADD's page covers all seven adder sizes with one text, so the unlabelled inputs are listed once
// as In. Two full-scale inputs of 32767 give 65534, about twice the 16-bit range: the case
// .details warns of.
PageParts adderPage() {
    return {
        .heading = "ADD - 2-8 input adder",
        .about = {"Adds its inputs together: a simple mixer for audio at full level, or a way "
                  "to combine control signals, for example a keyboard pitch and a vibrato "
                  "before an oscillator's FM input. There are seven sizes, with 2 to 8 inputs. "
                  "Select an adder and press '+' to give it one more input, or '-' to take the "
                  "last one away (only when nothing is connected to it)."},
        .inputs = {{"In", "the unlabelled inputs, 2 to 8 of them, all alike."}},
        .outputs = {{"Out", "the unlabelled output: the sum of all inputs."}},
        .details =
            "The sum is not limited: two full-scale signals give twice the 16-bit "
            "range. Lower the levels before the output (VCA, CTR) when you add loud "
            "audio signals.",
        .available = "Version 0.99 and later.",
    };
}

// MUL's page. The scaling it describes matches dividing the product by 32768. 32767 × 32767 =
// 1073676289, and that divided by 32768 rounds down to 32766. A control of 16384 likewise gives
// half the audio, and 0 gives 0.
PageParts mulPage() {
    return {
        .heading = "MUL - Multiplier/Ringmodulator",
        .about = {"Multiplies its two inputs. With two audio signals it is a ring modulator: "
                  "the result holds the sum and difference of their frequencies, a metallic, "
                  "bell-like or robotic sound. With an audio signal and a control signal it is "
                  "a simple amplifier: a control of 32767 passes the audio unchanged, 16384 "
                  "halves it, 0 silences it and negative values invert it."},
        .inputs = {{"In",
                    "the two unlabelled inputs; which signal goes where makes no "
                    "difference."}},
        .outputs = {{"Out",
                     "the unlabelled output: the product, scaled so that two full-scale "
                     "signals give a full-scale result (32767 times 32767 gives 32766)."}},
        .available = "Version 0.99 and later.",
    };
}

// SUB's page. The labels inv and noninv are written in lower case, as the module shows them. With
// nothing at noninv the output is minus inv, the inverter use named in the about text.
PageParts subPage() {
    return {
        .heading = "SUB - Subtractor",
        .about = {"Subtracts one signal from another. With only the inv input connected it is "
                  "an inverter: the output is the input upside down."},
        .inputs = {{"inv", "the signal that is subtracted (it reaches the output inverted)."},
                   {"noninv",
                    "the signal that is subtracted from (it reaches the output as it "
                    "is)."}},
        .outputs = {{"Out", "the unlabelled output: noninv minus inv. It is not limited."}},
        .available = "Version 0.99 and later.",
    };
}

// SPLIT's page. pos and neg add up to the input, and abs equals pos minus neg, so the three
// outputs can be described by sign alone. An input of exactly 0 gives 0 on all three.
PageParts splitPage() {
    return {
        .heading = "SPLIT - Positive and negative signal splitter",
        .about = {"Splits a signal by its sign. The halves of a waveform can be treated "
                  "separately, and the absolute value doubles the frequency of a sine or "
                  "triangle and adds bright overtones (a full-wave rectifier)."},
        .inputs = {{"inp", "the signal to split."}},
        .outputs = {{"pos", "the input where it is above 0, otherwise 0."},
                    {"neg", "the input where it is below 0, otherwise 0."},
                    {"abs", "the absolute value of the input: negative parts turned positive."}},
        .available = "Version 1.00 and later.",
    };
}

// CTR's page. Out is In × (Gain + Mod) / 16384 + Offset + Offs. Gain 16384 gives In unchanged,
// 8192 gives half, and 32767 gives 1.99994 times In. With Gain and Mod both at 0 only the offsets
// remain: the constant source of the about text.
PageParts ctrPage() {
    return {
        .heading = "CTR - Signal controller",
        .about = {"Scales a signal and adds an offset: an attenuator, amplifier, inverter and "
                  "constant source in one module. Use it to set how deep a modulation goes, to "
                  "shift a control signal, or on its own as a fixed value (with nothing at In, "
                  "the output is just the offset)."},
        .controls = {{"Gain",
                      "the scale factor, added to the Mod input: 16384 passes In "
                      "unchanged, 8192 halves it, 32767 almost doubles it, 0 (the "
                      "default) shuts it off, and negative values invert it."},
                     {"Offset", "a constant added to the output, together with the Offs input."}},
        .inputs = {{"In", "the signal to scale."},
                   {"Mod", "added to Gain: a control signal here makes CTR a linear amplifier."},
                   {"Offs", "added to the output with Offset."}},
        .outputs = {{"Out",
                     "the unlabelled output: In times (Gain + Mod)/16384, plus Offset "
                     "and Offs. It is not limited."}},
        .available = "Version 1.00 and later.",
    };
}

// S/H's page. Its rising-edge rule, from 0 or below to above 0, uses the same wording as OSC's
// Sync and SyncDly's Clk, so a trigger held high samples only once. It sets no controls part, so
// the page lists connectors only.
PageParts sampleHoldPage() {
    return {
        .heading = "S/H - Sample and hold",
        .about = {"Takes the value of a signal at the moment of a trigger and holds it until "
                  "the next trigger. Fed with noise and clocked by a pulse, it gives the "
                  "classic random stepped voltage; fed with a slow waveform, it turns it into "
                  "a staircase."},
        .inputs = {{"In", "the signal to sample."},
                   {"Trig",
                    "each rising edge (going from 0 or below to above 0) takes a new "
                    "sample. A trigger that stays high takes only one."}},
        .outputs = {{"Out", "the value taken at the last trigger."}},
        .available = "Version 1.00 and later.",
    };
}

// GLI's page. The Speed times are quoted points on an exponential scale, each the time to cover
// two thirds of a jump: 16384 about 8 ms, 8192 about 0.11 s, 4096 about 0.5 s, 1 about 1.5 s.
// Speed and Spd add, and a sum of 0 or below holds the output where it is.
PageParts gliPage() {
    return {
        .heading = "GLI - Glide/Portamento",
        .about = {"Lets a signal move smoothly instead of jumping: the output follows the "
                  "input, slower or faster as set by Speed. Between a note pitch and an "
                  "oscillator it slides from note to note (portamento); on a control signal it "
                  "smooths steps and clicks."},
        .controls = {{"Speed",
                      "how fast the output follows, added to the Spd input, on an "
                      "exponential scale. At 32767 (the default) the output follows "
                      "at once; at 16384 it takes about 8 ms to cover two thirds of a "
                      "jump, at 8192 about 0.11 s, at 4096 about 0.5 s and at 1 about "
                      "1.5 s. At 0 or below the output stays where it is."}},
        .inputs = {{"In", "the signal to follow."}, {"Spd", "added to Speed."}},
        .outputs = {{"Out", "the unlabelled output: the smoothed signal."}},
        .available = "Version 1.00 and later.",
    };
}

PageParts trigPage() {
    return {
        .heading = "TRIG - Delayed gate/trigger/one-shot",
        .about = {"Delays the start and the end of a gate, and makes a pulse of fixed length "
                  "from it. Use it to start a second envelope later than the first, to let a "
                  "note ring on after the key is released, or to turn gates of any length into "
                  "equal triggers.",
                  "The two times are set on an exponential scale and shown on the knobs in "
                  "seconds, with the s in place of the decimal point (s0677 means 0.0677 s). 0 "
                  "is no delay, 8000 about 0.07 s, 12000 about 0.26 s, 16384 about 1 s, 22000 "
                  "about 6 s and 32767 about 190 s; every 2184.5 units more doubles the time."},
        .controls = {{"T-On",
                      "the delay between the gate going high and the Gate output going "
                      "high, added to the T-on input."},
                     {"T-Off",
                      "the delay between the gate going low and the Gate output going "
                      "low, added to the T-off input. It also sets the length of the "
                      "1shot pulse."}},
        .inputs = {{"T-on", "added to T-On."},
                   {"T-off", "added to T-Off."},
                   {"Gate", "the gate to delay; high is above 0."}},
        .outputs = {{"Gate", "the delayed gate: 32767 while on, 0 while off."},
                    {"1shot",
                     "a pulse of 32767 that starts together with the delayed Gate "
                     "output and lasts the T-Off time (at least one sample), however "
                     "long the input gate is."}},
        .details =
            "The delays are taken when the gate changes: turning a knob during a delay "
            "changes the next one. A new rising edge starts both delays again and ends "
            "a pulse that is running. A gate shorter than the on-delay never makes the "
            "Gate output rise, but the pulse still comes when the on-delay has passed.",
        .available = "Version 1.10 and later.",
    };
}

// FLA's page. The Pos rule gives 2049 samples at 0 and one sample less per step of 16. 32767 / 16
// is 2047.9, which leaves about one sample. 2049 samples at 44100 per second last 46.5 ms, well
// within the 4096-sample line. InpLev 28000 / 16384 is 1.71, the "about 1.7" of the text.
PageParts flaPage() {
    return {
        .heading = "FLA - Flanger",
        .about = {"A very short delay whose length is moved by a signal. Mixed with the "
                  "original, the moving delay gives the sweeping, jet-like sound of flanging; "
                  "with feedback it gets more intense and metallic. Connect a slow oscillator "
                  "(an MOS at about 1 Hz) to the Pos input to hear it: the delay has no knob "
                  "of its own."},
        .controls = {{"InpLev",
                      "the input level: 16384 passes the input unchanged; the "
                      "default 28000 raises it by about 1.7."},
                     {"FdBack",
                      "how much of the delayed signal goes back into the delay, "
                      "added to the Fdb input: 0 (the default) is none, 32767 almost "
                      "all; negative values feed it back inverted, which gives a "
                      "hollower sound."},
                     {"Mix",
                      "the level of the direct signal in the mix output, 0 to 32767, "
                      "added to the Mix input. At 32767 (the default) direct and "
                      "delayed signal are equally loud, at 0 only the delayed signal is "
                      "heard."}},
        .inputs = {{"Inp", "the signal to flange."},
                   {"Pos",
                    "the delay time: 0 (nothing connected) delays by 2049 samples (46 "
                    "ms), 32767 by about one sample, and each step of 16 by one sample. "
                    "The steps in between are interpolated, so sweeps are smooth."},
                   {"Fdb", "added to FdBack."},
                   {"Mix", "added to the Mix control."}},
        .outputs = {{"mix",
                     "the direct signal (after InpLev, scaled by Mix) plus the delayed "
                     "signal."},
                    {"fla", "the delayed signal alone."}},
        .details =
            "The delay line holds 4096 samples. At the sixteen lowest Pos values the "
            "delay wraps around to the newest samples. Neither output is limited.",
        .available = "Version 1.10 and later.",
    };
}

// DLY's page, at 44100 samples per second. Length + 1 gives 8193 samples, 185.8 ms, at the default
// 8192, and 32768 samples, 0.743 s, at 32767. Each 1000 units add 22.7 ms. InpLev uses FLA's
// scale, with 16384 as unity.
PageParts dlyPage() {
    return {
        .heading = "DLY - Delay line",
        .about = {"A delay of up to three quarters of a second, for echoes, doubling and "
                  "slap-back effects. With feedback the echoes repeat and fade away."},
        .controls = {{"InpLev",
                      "the input level: 16384 passes the input unchanged; the "
                      "default 28000 raises it by about 1.7."},
                     {"Length",
                      "the delay time, added to the Len input: the delay is Length + "
                      "1 samples, from 1 sample at 0 to 32768 samples (0.74 s) at "
                      "32767. The default 8192 is 186 ms; each 1000 units add about "
                      "23 ms."},
                     {"FdBack",
                      "how much of the delayed signal goes back into the delay, "
                      "added to the Fdb input: 0 (the default) gives a single echo, "
                      "higher values more repeats, 32767 an almost endless one; "
                      "negative values make every second echo inverted."}},
        .inputs = {{"Inp", "the signal to delay."},
                   {"Len", "added to Length; the sum is kept within 0 .. 32767."},
                   {"Fdb", "added to FdBack."}},
        .outputs = {{"mix", "the input (after InpLev) plus the delayed signal."},
                    {"dly", "the delayed signal alone."}},
        .details =
            "What goes into the delay line is limited to the 16-bit range, so strong "
            "feedback saturates instead of growing without end.",
        .available = "Version 1.00 and later.",
    };
}

// SyncDly's page. 65536 samples at 44100 per second is 1.486 s. Halving rule: a clock period of
// 100000 samples is halved once, to 50000, which fits, so the echo comes after half a period. A
// period above 131072 samples needs a second halving.
PageParts sdyPage() {
    return {
        .heading = "SyncDly - Syncable Delay line",
        .about = {"A delay whose time follows a clock: it measures the time between two rising "
                  "edges at the Clk input and delays by exactly that much. Clock it with the "
                  "pulse that drives your sequencer or drums, and the echoes stay in time with "
                  "the music."},
        .controls = {{"InpLev",
                      "the input level: 16384 passes the input unchanged; the "
                      "default 28000 raises it by about 1.7."},
                     {"FdBack",
                      "how much of the delayed signal goes back into the delay, "
                      "added to the Fdb input: 0 (the default) gives a single echo, "
                      "higher values more repeats."}},
        .inputs = {{"Inp", "the signal to delay."},
                   {"Clk",
                    "the clock. Each rising edge (going from 0 or below to above 0) "
                    "sets the delay to the time since the edge before. Without a clock "
                    "the delay stays at one sample."},
                   {"Fdb", "added to FdBack."}},
        .outputs = {{"mix", "the input (after InpLev) plus the delayed signal."},
                    {"dly", "the delayed signal alone."}},
        .details =
            "The delay line holds 65536 samples (1.49 s). A clock period longer than "
            "that is halved, and halved again if needed, until it fits: the echo then "
            "comes after half or a quarter of a clock period.",
        .available = "Version 1.12 and later.",
    };
}

// BIT's page. The step counts are 65536 divided by the step size: 2048 gives 32 steps (5 bits),
// 8192 gives 8, 16384 gives 4. The Out text describes moving one step further from zero, so 0
// itself comes out one step below zero. No .available part is set.
PageParts bitPage() {
    return {
        .heading = "BIT - Bit reducer",
        .about = {"Rounds a signal to coarse steps, like a sampler with few bits: the sound "
                  "gets grainy and buzzy, the lo-fi effect of early digital machines. On a "
                  "slow control signal it makes a staircase."},
        .controls = {{"Bits",
                      "the size of the steps, added to the bits input. 0 (the default) "
                      "lets the signal pass unchanged. 2048 leaves 32 steps over the "
                      "full range (5 bits), 8192 leaves 8 (3 bits), 16384 only 4. The "
                      "sign of the sum does not matter."}},
        .inputs = {{"Inp", "the signal to reduce."}, {"bits", "added to Bits."}},
        .outputs = {{"Out",
                     "the unlabelled output: the input moved to a multiple of the step "
                     "size, one step further from zero. Silence (0) becomes one step "
                     "below zero."}},
    };
}

// Clippy's page. The controls are listed in the order the about text gives the stages: level,
// gate, drive. Drive follows 1 + Drive/8192, so 8192 gives 2 and 32767 almost 5. Lev uses 16384 as
// unity, like CTR's Gain. No .available part is set.
PageParts clpPage() {
    return {
        .heading = "Clippy - NoiseGate / Clipper / distorsion",
        .about = {"Three effects in a row: a level control, a gate that removes quiet parts, "
                  "and an overdrive that clips the signal. Use it to clean up noise, to square "
                  "off a waveform, or as a distortion for a harder sound."},
        .controls = {{"Lev",
                      "the input level, added to the lev input: 16384 (the default) "
                      "passes the input unchanged, 8192 halves it, 32767 almost doubles "
                      "it."},
                     {"Gate",
                      "the gate threshold, added to the gate input. Everything closer "
                      "to zero than the threshold becomes silence, and the rest is "
                      "moved toward zero by the threshold. 0 (the default) is off."},
                     {"Drive",
                      "the overdrive, added to the drv input: the signal is amplified "
                      "by 1 + Drive/8192 and then clipped at the 16-bit range. 0 (the "
                      "default) is no drive, 8192 doubles the level, 32767 gives five "
                      "times the level and hard clipping."}},
        .inputs = {{"Inp", "the signal to process."},
                   {"lev", "added to Lev."},
                   {"gate", "added to Gate."},
                   {"drv", "added to Drive."}},
        .outputs = {{"Out",
                     "the unlabelled output: the gated and driven signal, always within "
                     "the 16-bit range."}},
    };
}

// PAN's page. Pan and Ctr add, from −32768 at the left to 32767 at the right. In the centre both
// outputs carry the full signal, so a sound at 0 is louder in total than one at either end. CtrDly
// at 0 freezes the position, like GLI's Speed at 0.
PageParts panPage() {
    return {
        .heading = "PAN - Panning control",
        .about = {"Places a mono signal between the left and the right speaker. Connect left "
                  "and right to the two sides of a stereo output. A modulation signal at Ctr "
                  "moves the sound around; CtrDly smooths the movement.",
                  "In the centre both outputs carry the full signal; moving toward one side "
                  "lowers only the other side, evenly, until it is silent at the end."},
        .controls = {{"Pan",
                      "the position, added to the Ctr input: -32768 is left, 0 (the "
                      "default) the centre, 32767 right."},
                     {"CtrDly",
                      "how fast the position follows Pan and Ctr, added to the dly "
                      "input, on an exponential scale: at 32767 (the default) it "
                      "follows at once, lower values make it glide, and at 0 it does "
                      "not move at all."}},
        .inputs = {{"In", "the signal to place."}, {"Ctr", "added to Pan."}, {"dly", "added to CtrDly."}},
        .outputs = {{"left", "the left channel."}, {"right", "the right channel."}},
        .available = "Version 1.00 and later.",
    };
}

// ECF's page. It repeats OB VCF's filter rules and shares its envelope wording with ECA's page, so
// a change to one may be needed in the others. The full envelope at EnvMod 32767 adds 32767 to
// Cutoff, and since the cutoff ends at 21000, the default Cutoff of 22000 stays open anyway. Lev 1
// .. 3 count 8192 as unity, so 28000 is 3.4 times.
PageParts ecfPage() {
    return {
        .heading = "ECF - Envelope Controlled 12 dB OB-type Filter",
        .about = {"A complete filter section for one voice: a three-input mixer, an ADSR "
                  "envelope and the resonant 12 dB filter of OB VCF, in one module. The "
                  "envelope opens and closes the filter on each note, played by the Gate input.",
                  "The envelope: while the gate is high (above 0) it rises in the attack time "
                  "to the top, then falls in the decay time to the sustain level and stays "
                  "there; when the gate goes low it falls to zero in the release time. The "
                  "cutoff is Cutoff plus the envelope times EnvMod; like OB VCF's, it is "
                  "linear and ends at 21000. The default Cutoff, 22000, leaves the filter open "
                  "whatever the envelope does: turn Cutoff down to 1000 .. 4000 to hear the "
                  "sweep."},
        .controls = {{"Lev 1",
                      "the level of In1: 8192 passes it unchanged; the default 28000 "
                      "raises it by about 3.4."},
                     {"A",
                      "the attack time: 0 is instant, 16384 about 33 ms, 20000 about 0.1 "
                      "s, 24000 0.4 s, 28000 1.7 s; at 32767 the envelope never rises."},
                     {"Lev 2", "the level of In2, as Lev 1."},
                     {"D",
                      "the decay time: 0 is instant, 16384 about 0.15 s, 20000 0.46 s, "
                      "24000 1.6 s, 28000 6.5 s (the time to fall two thirds of the way); "
                      "at 32767 the envelope stays at the top."},
                     {"Lev 3", "the level of In3, as Lev 1."},
                     {"S", "the sustain level, 0 to 32767; the default 32767 holds the top."},
                     {"EnvMod",
                      "how far the envelope moves the cutoff, added to the Mod "
                      "input: at 32767 (the default) the full envelope adds 32767, "
                      "at 0 the envelope does nothing, and negative values close the "
                      "filter instead."},
                     {"R", "the release time, on the same scale as D."},
                     {"Cutoff", "the cutoff without envelope, added to the two Frq inputs."},
                     {"Reso", "the resonance, 0 to 21000, added to the Q input; default 8192."}},
        .inputs = {{"In1", "the first mixer input."},
                   {"In2", "the second mixer input."},
                   {"In3", "the third mixer input."},
                   {"Mod", "added to EnvMod: for example a velocity or a slow oscillator."},
                   {"Frq", "two cutoff inputs, added to Cutoff."},
                   {"Q", "added to Reso."},
                   {"Gate", "the gate that plays the envelope: high above 0."}},
        .outputs = {{"LP", "low-pass."}, {"BP", "band-pass."}, {"HP", "high-pass."}},
        .details =
            "The mixer's sum is limited to the 16-bit range before the filter. The "
            "attack rises in a straight line; decay and release fall along a curve, "
            "fast at first and slower toward the target. A gate that returns during the "
            "release starts the attack from the present level.",
        .available = "Version 1.10 and later.",
    };
}

// ECA's page. Lev 1 .. 3 count 8192 as unity, and Volume counts 4096 at the top of the envelope.
// So the defaults 28000 and 8192 multiply a signal by about 3.4 and 2, nearly 7 in all, which is
// why .details advises 8192 and 4096 for a clean signal. Unlike ECF, its A, D and R also have
// inputs, listed after Vol.
PageParts ecaPage() {
    return {
        .heading = "ECA - Envelope Controlled Amplifier",
        .about = {"A complete amplifier section for one voice: a three-input mixer, an ADSR "
                  "envelope and an amplifier, in one module. Each note played at the Gate "
                  "input gets its volume curve from the envelope.",
                  "The envelope: while the gate is high (above 0) it rises in the attack time "
                  "to the top, then falls in the decay time to the sustain level and stays "
                  "there; when the gate goes low it falls to zero in the release time. With "
                  "nothing at Gate the module is silent."},
        .controls = {{"Lev 1",
                      "the level of In1: 8192 passes it unchanged; the default 28000 "
                      "raises it by about 3.4."},
                     {"A",
                      "the attack time, added to the A input: 0 is instant, 16384 about "
                      "33 ms, 20000 about 0.1 s, 24000 0.4 s, 28000 1.7 s; at 32767 the "
                      "envelope never rises."},
                     {"Lev 2", "the level of In2, as Lev 1."},
                     {"D",
                      "the decay time, added to the D input: 0 is instant, 16384 about "
                      "0.15 s, 20000 0.46 s, 24000 1.6 s, 28000 6.5 s (the time to fall "
                      "two thirds of the way); at 32767 the envelope stays at the top."},
                     {"Lev 3", "the level of In3, as Lev 1."},
                     {"S", "the sustain level, 0 to 32767; the default 32767 holds the top."},
                     {"Volume",
                      "the output volume, added to the Vol input. At the top of the "
                      "envelope 4096 passes the mix unchanged and the default 8192 "
                      "doubles it; negative values invert the output."},
                     {"R", "the release time, added to the R input, on the same scale as D."}},
        .inputs = {{"In1", "the first mixer input."},
                   {"In2", "the second mixer input."},
                   {"In3", "the third mixer input."},
                   {"Vol", "added to Volume."},
                   {"A", "added to the A control."},
                   {"D", "added to the D control."},
                   {"R", "added to the R control."},
                   {"Gate", "the gate that plays the envelope: high above 0."}},
        .outputs = {{"Out",
                     "the unlabelled output: the mix shaped by the envelope and Volume, "
                     "limited to the 16-bit range."}},
        .details =
            "The mixer's sum is limited to the 16-bit range, and so is the output: with "
            "the default levels a loud input is clipped. Lower Lev 1 .. 3 to about 8192 "
            "and Volume to about 4096 for a clean signal. The attack rises in a "
            "straight line; decay and release fall along a curve, fast at first and "
            "slower toward the target.",
        .available = "Version 1.10 and later.",
    };
}

}  // namespace

// Maps the pages held in this file, and MIDI's from MidiPage.cpp, to their parts. Any other value,
// HelpPage::None included, goes to default and gets nothing, so that pageParts can ask clockedPage
// and signalPage next. A page added to this file needs a case here, or the lookup passes it on to
// the other two groups.
std::optional<PageParts> soundPage(HelpPage page) {
    switch (page) {
        case HelpPage::Osc: return oscPage();
        case HelpPage::Mos: return mosPage();
        case HelpPage::Rnd: return rndPage();
        case HelpPage::Frm: return frmPage();
        case HelpPage::SineBank: return sineBankPage();
        case HelpPage::ObVcf: return obVcfPage();
        case HelpPage::Mmf: return mmfPage();
        case HelpPage::Vca: return vcaPage();
        case HelpPage::Adder: return adderPage();
        case HelpPage::Mul: return mulPage();
        case HelpPage::Sub: return subPage();
        case HelpPage::Split: return splitPage();
        case HelpPage::Ctr: return ctrPage();
        case HelpPage::SampleHold: return sampleHoldPage();
        case HelpPage::Gli: return gliPage();
        case HelpPage::Trig: return trigPage();
        case HelpPage::Fla: return flaPage();
        case HelpPage::Dly: return dlyPage();
        case HelpPage::Sdy: return sdyPage();
        case HelpPage::Bit: return bitPage();
        case HelpPage::Clp: return clpPage();
        case HelpPage::Pan: return panPage();
        case HelpPage::Ecf: return ecfPage();
        case HelpPage::Eca: return ecaPage();
        case HelpPage::Midi: return midiPage();
        default: return std::nullopt;
    }
}

// Asks the three page groups in turn and returns the first answer; a page that none of them knows
// gives nothing. If two groups both handled a value, this file's text would win, since soundPage
// is asked first.
std::optional<PageParts> pageParts(HelpPage page) {
    if (auto parts = soundPage(page)) return parts;
    if (auto parts = clockedPage(page)) return parts;
    return signalPage(page);
}

// Returns a view into text that is built at most once, so the view stays valid for the rest of the
// program. The language initialises the static only once even when several threads make the first
// call together, and the first call pays for building every page.
std::string_view modulePage(HelpPage page) {
    // Put together once, on first use; constant afterwards.
    static const auto pages = [] {
        // One slot per HelpPage value below Count. A slot whose page has no parts in any group
        // stays an empty string.
        std::array<std::string, static_cast<std::size_t>(HelpPage::Count)> texts;
        // The loop starts at 1, so slot 0 is never filled and the value 0 always has an empty
        // page.
        for (std::size_t i = 1; i < texts.size(); ++i)
            if (const std::optional<PageParts> parts = pageParts(static_cast<HelpPage>(i)))
                texts[i] = buildPage(*parts);
        return texts;
    }();
    // A value at or beyond Count gets an empty view instead of a read past the array. That
    // includes Count itself, and a negative number cast to the enum, which becomes a huge index.
    const auto index = static_cast<std::size_t>(page);
    return index < pages.size() ? std::string_view(pages[index]) : std::string_view();
}

}  // namespace ww::help
