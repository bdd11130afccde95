/*
 * Builds the MIDI module's help page as PageParts: a heading, three paragraphs of about text, five
 * controls and eight outputs in the order they appear on the module, a details paragraph and the
 * availability line. The value is made fresh on every call. modulePage in ModulePages.cpp reaches
 * it through soundPage and turns it into page text only once.
 */
#include "help/MidiPage.h"

namespace ww::help {

// The designated initializers must follow the order in which PageParts declares its fields, and
// any part not named keeps its default. The help window's markup rules apply to every string. That
// is why Config &gt; MIDI input writes the greater-than sign as an entity, and why the details
// paragraph marks its three paragraphs with <br> tags.
PageParts midiPage() {
    // The quoted figures agree with each other. 127 times 258 is 32766, the top of Vel, Mod and
    // CC. At 44.1 kHz, 44 frames are 1 ms. Every Div setting divides the 24 clock ticks of a
    // quarter note evenly: Div 4 gives 6 ticks per pulse, high for the first 3.
    return {
        .heading = "MIDI - Notes, controllers and clock from MIDI",
        .about = {"Brings MIDI into the patch: notes from a keyboard or a sequencer, "
                  "controllers, and the MIDI clock with its start and stop. The program plays "
                  "the MIDI input ports chosen in Config &gt; MIDI input; the command line "
                  "program takes ports or a MIDI file. Each event takes effect at its own "
                  "frame.",
                  "For a monophonic synthesizer use one MIDI module with Voice at 0. For a "
                  "polyphonic one build a voice per MIDI module, numbered 1, 2, 3 and so on: "
                  "modules with the same Chan share the notes among them.",
                  "The controls count in steps of 256: the text under each knob says what it "
                  "chose."},
        .controls = {{"Chan", "the MIDI channel, 1 to 16; 0 (\"all\") hears every channel."},
                     {"Voice",
                      "0 (\"mono\") follows the newest held note: releasing it "
                      "returns to the note held before, with a new Trig but without a "
                      "new Gate. 1 to 16 make this module one voice of a polyphonic "
                      "group of as many voices as the highest Voice set on that "
                      "channel. A new note takes the voice released longest ago; when "
                      "all are held, it takes the one holding the oldest note."},
                     {"CC#", "the controller number at the CC output, 0 to 127 (default 74)."},
                     {"Bend",
                      "the pitch bend range, 0 to 24 semitones (default 2). A channel's pitch "
                      "bend sensitivity (RPN 0) sets the range of that channel's notes instead, "
                      "until the knob is turned or the patch is loaded again."},
                     {"Div",
                      "clock pulses per quarter note: 1, 2, 3, 4, 6, 8, 12 or 24 "
                      "(default 4); other settings take the next lower of these."}},
        .outputs = {{"Gate",
                     "32767 while the note is held, or kept by the sustain pedal "
                     "(controller 64), else 0."},
                    {"Pitch",
                     "the note's pitch plus the bend. Into an OSC FM input with Freq. "
                     "at 0 the oscillator plays in tune: note 69 gives 440 Hz. It "
                     "keeps the last note after the release, so an envelope releases "
                     "at the right pitch."},
                    {"Vel", "the note-on velocity times 258 (127 gives 32766), held like Pitch."},
                    {"Trig",
                     "32767 for 44 frames (1 ms) after each note this module takes: "
                     "retriggers an envelope even on legato notes, and comes for a note "
                     "released at the frame it was struck too."},
                    {"Mod", "the modulation wheel (controller 1) times 258."},
                    {"CC", "the controller chosen with CC# times 258."},
                    {"Clock",
                     "Div pulses per quarter note from the MIDI clock (24 ticks per "
                     "quarter note). Each pulse is high for the first half of its "
                     "ticks."},
                    {"Run", "32767 from a MIDI Start or Continue until Stop, else 0."}},
        .details =
            "Stop releases every note. All notes off (controller 123), all sound off (120) and the "
            "mode messages (124 to 127) release the notes of their own channel. Reset all "
            "controllers (121) centres the bend and sets the modulation wheel to 0 on its channel. "
            "Mod and CC show the last value of their controller on the module's channel (on any "
            "channel when Chan is 0); the bend is the one of the note's channel.<br>"
            "A key struck again while it sounds retriggers the voice that plays it, not another "
            "one. Notes above 100 all play the oscillator's highest pitch (about 2756 Hz), not "
            "their own. Channel 10 is pitched like any other: there is no drum map.<br>"
            "From a MIDI file, a note-off and a note-on of one key at the same time end the old "
            "note first, so the new one is heard.",
        .available = "Version 1.13 and later.",
    };
}

}  // namespace ww::help
