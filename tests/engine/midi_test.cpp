// The MIDI module: exact frames and values for notes, voices, controllers and the clock,
// and a note played through an oscillator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/midi.h"
#include "rig.h"
#include "patch/OscWaveform.h"

namespace ww {
namespace {

using test::Rig;
using namespace midi;

constexpr int kOut = 72;

MidiEvent on(std::uint32_t frame, int note, int velocity = 100, int channel = 0) {
    return {frame, static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(note),
            static_cast<std::uint8_t>(velocity)};
}
MidiEvent off(std::uint32_t frame, int note, int channel = 0) {
    return {frame, static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note), 64};
}
MidiEvent cc(std::uint32_t frame, int number, int value, int channel = 0) {
    return {frame, static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number),
            static_cast<std::uint8_t>(value)};
}
MidiEvent bend(std::uint32_t frame, int value14, int channel = 0) {
    return {frame, static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(value14 & 127),
            static_cast<std::uint8_t>(value14 >> 7)};
}
MidiEvent realtime(std::uint32_t frame, int status) { return {frame, static_cast<std::uint8_t>(status), 0, 0}; }

// A MIDI module with the given Chan and Voice settings.
int addMidi(Rig& r, int chan = 0, int voice = 0) {
    const int slot = r.add(kTypeMidi);
    r.set(slot, kChan, chan * 256);
    r.set(slot, kVoice, voice * 256);
    return slot;
}

// Runs `frames` frames one at a time, each with the events of its frame, and records the
// listed outputs of the listed modules after each frame: trace[{slot, output}][frame].
using Trace = std::map<std::pair<int, int>, std::vector<std::int32_t>>;
Trace play(Rig& r, const std::vector<MidiEvent>& events, int frames, const std::vector<std::pair<int, int>>& probes) {
    Trace trace;
    for (int f = 0; f < frames; ++f) {
        std::vector<MidiEvent> now;
        for (MidiEvent e : events)
            if (e.frame == static_cast<std::uint32_t>(f)) now.push_back({0, e.status, e.data1, e.data2});
        std::int16_t block[2];
        r.synth.renderBlock(block, 2, now);
        for (const auto& p : probes) trace[p].push_back(r[p.first].outputs[p.second]);
    }
    return trace;
}

const std::vector<std::int32_t>& at(Trace& t, int slot, int output) { return t[{slot, output}]; }
// Frames [first, last) where the values equal `value`; everything else differs.
void expectHighExactly(const std::vector<std::int32_t>& v, int first, int last, std::int32_t value = kHigh) {
    for (int f = 0; f < static_cast<int>(v.size()); ++f)
        EXPECT_EQ(v[static_cast<std::size_t>(f)] == value, f >= first && f < last) << "frame " << f;
}

TEST(Midi, ControlsReadInStepsOf256WithTheirUnitTexts) {
    struct Row {
        int control;
        std::int32_t value;
        int meaning;
        const char* text;
    };
    const Row rows[] = {
        {kChan, 0, 0, "all"},       {kChan, 767, 2, "ch 2"},    {kChan, 768, 3, "ch 3"},
        {kChan, -1, 0, "all"},      {kChan, 32767, 16, "ch 16"}, {kVoice, 0, 0, "mono"},
        {kVoice, 512, 2, "v 2"},    {kVoice, 5000, 16, "v 16"}, {kCcNumber, 18944, 74, "CC74"},
        {kCcNumber, 32767, 127, "CC127"}, {kBend, 512, 2, "2 st"}, {kBend, 9999, 24, "24 st"},
        {kDiv, 1024, 4, "4/q"},     {kDiv, 1280, 4, "4/q"},     {kDiv, 1792, 6, "6/q"},
        {kDiv, 0, 1, "1/q"},        {kDiv, 23 * 256, 12, "12/q"}, {kDiv, 32767, 24, "24/q"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(midiControl(row.control, row.value), row.meaning);
        EXPECT_EQ(midiControlText(row.control, row.value), row.text);
    }
    const ModuleType& type = moduleTypes[kTypeMidi];
    EXPECT_STREQ(type.key, "MIDI");
    EXPECT_EQ(midiControlText(kCcNumber, type.controlDefaults[kCcNumber]), "CC74");
    EXPECT_EQ(midiControlText(kBend, type.controlDefaults[kBend]), "2 st");
    EXPECT_EQ(midiControlText(kDiv, type.controlDefaults[kDiv]), "4/q");
}

TEST(Midi, NoteOnAndOffGiveGateTrigVelocityAndPitchAtTheirFrames) {
    Rig r;
    const int m = addMidi(r);
    const std::int32_t p60 = r.synth.midi().notePitch(60);
    auto t = play(r, {on(3, 60, 100), off(100, 60), on(120, 72, 127)}, 200,
                  {{m, kGate}, {m, kTrig}, {m, kVel}, {m, kPitch}});
    for (int f = 0; f < 200; ++f)
        EXPECT_EQ(at(t, m, kGate)[static_cast<std::size_t>(f)] == kHigh, (f >= 3 && f < 100) || f >= 120) << f;
    // Trig: the event's frame and the 43 after it.
    const auto& trig = at(t, m, kTrig);
    for (int f = 0; f < 200; ++f)
        EXPECT_EQ(trig[static_cast<std::size_t>(f)] == kHigh, (f >= 3 && f < 47) || (f >= 120 && f < 164)) << f;
    // Velocity and pitch stay after the release.
    EXPECT_EQ(at(t, m, kVel)[2], 0);
    EXPECT_EQ(at(t, m, kVel)[3], 25800);
    EXPECT_EQ(at(t, m, kVel)[110], 25800);
    EXPECT_EQ(at(t, m, kVel)[120], 32766);
    EXPECT_EQ(at(t, m, kPitch)[2], 0);
    EXPECT_EQ(at(t, m, kPitch)[3], p60);
    EXPECT_EQ(at(t, m, kPitch)[110], p60);
    // An octave is 2184.5 pitch units.
    EXPECT_NEAR(at(t, m, kPitch)[120] - p60, 2184.5, 1.0);
    // Concert A is the OSC's 440 Hz value; note-on with velocity 0 is a note-off.
    EXPECT_EQ(r.synth.midi().notePitch(69), 26985);
    auto t2 = play(r, {on(0, 72, 0)}, 1, {{m, kGate}});
    EXPECT_EQ(at(t2, m, kGate)[0], 0);
}

TEST(Midi, EventsInsideOneBlockTakeEffectAtTheirFrames) {
    // Trig to the left, Gate to the right (OUT halves them): the block shows the frames.
    Rig r;
    const int m = addMidi(r);
    const int out = r.add(kOut);
    r.connect(out, 0, m, kTrig);
    r.connect(out, 6, m, kGate);
    std::vector<std::int16_t> block(2 * 256);
    const MidiEvent events[] = {on(10, 60), off(100, 60), on(200, 62), off(9999, 62)};
    r.synth.renderBlock(block.data(), static_cast<int>(block.size()), events);
    for (int f = 0; f < 256; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(block[2 * f] == kHigh / 2, (f >= 10 && f < 54) || (f >= 200 && f < 244));
        // The last event lies beyond the block: it counts at the last frame.
        EXPECT_EQ(block[2 * f + 1] == kHigh / 2, (f >= 10 && f < 100) || (f >= 200 && f < 255));
    }
}

TEST(Midi, BendMovesThePitchByItsRangeRounded) {
    struct Row {
        int value14, semitones;
        std::int32_t pitch;
    };
    // round(b / 8192 x range x 32767 / 180) for a bend of 8192 + b.
    const Row rows[] = {{8192, 2, 0},      {16383, 2, 364}, {0, 2, -364},    {0, 24, -4369},
                        {16383, 24, 4368}, {12288, 12, 1092}, {8214, 1, 0},  {8215, 1, 1}, {8169, 1, -1},
                        {0, 0, 0},         {4096, 1, -91}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.value14) + " over " + std::to_string(row.semitones));
        Rig r;
        const int m = addMidi(r);
        r.set(m, kBend, row.semitones * 256);
        auto t = play(r, {on(0, 60), bend(1, row.value14), off(2, 60)}, 4, {{m, kPitch}});
        const std::int32_t p60 = r.synth.midi().notePitch(60);
        EXPECT_EQ(at(t, m, kPitch)[0], p60);
        EXPECT_EQ(at(t, m, kPitch)[1], p60 + row.pitch);
        EXPECT_EQ(at(t, m, kPitch)[3], p60 + row.pitch);  // after the release too
    }
}

TEST(Midi, MonoFollowsTheNewestHeldNoteAndReturnsWithoutANewGate) {
    Rig r;
    const int m = addMidi(r);
    const MidiState& s = r.synth.midi();
    auto t = play(r, {on(0, 60), on(100, 64), on(200, 67), off(300, 67), off(400, 60), off(500, 64)}, 600,
                  {{m, kGate}, {m, kTrig}, {m, kPitch}, {m, kVel}});
    expectHighExactly(at(t, m, kGate), 0, 500);
    // A Trig at each note-on and at the return from 67 to 64, none when 60 (not sounding) ends.
    const auto& trig = at(t, m, kTrig);
    for (int start : {0, 100, 200, 300}) EXPECT_EQ(trig[static_cast<std::size_t>(start + 43)], kHigh) << start;
    for (int quiet : {44, 144, 244, 344, 400, 450, 500}) EXPECT_EQ(trig[static_cast<std::size_t>(quiet)], 0) << quiet;
    const auto& pitch = at(t, m, kPitch);
    EXPECT_EQ(pitch[99], s.notePitch(60));
    EXPECT_EQ(pitch[100], s.notePitch(64));
    EXPECT_EQ(pitch[200], s.notePitch(67));
    EXPECT_EQ(pitch[300], s.notePitch(64));
    EXPECT_EQ(pitch[400], s.notePitch(64));
    EXPECT_EQ(pitch[599], s.notePitch(64));
}

TEST(Midi, ChannelsFilterNotesAndControllers) {
    Rig r;
    const int all = addMidi(r, 0);
    const int ch2 = addMidi(r, 2);
    auto t = play(r, {on(0, 60, 100, 0), on(10, 62, 90, 1), cc(20, 1, 10, 0), cc(30, 74, 100, 1), cc(40, 74, 5, 0)},
                  50, {{all, kPitch}, {ch2, kPitch}, {ch2, kGate}, {all, kMod}, {ch2, kMod}, {all, kCc}, {ch2, kCc}});
    const MidiState& s = r.synth.midi();
    EXPECT_EQ((at(t, ch2, kGate)[9]), 0);
    EXPECT_EQ((at(t, ch2, kPitch)[10]), s.notePitch(62));
    EXPECT_EQ((at(t, all, kPitch)[10]), s.notePitch(62));
    EXPECT_EQ((at(t, all, kMod)[20]), 2580);
    EXPECT_EQ((at(t, ch2, kMod)[49]), 0);
    EXPECT_EQ((at(t, all, kCc)[30]), 25800);
    EXPECT_EQ((at(t, ch2, kCc)[30]), 25800);
    EXPECT_EQ((at(t, all, kCc)[40]), 1290);   // the newest value of any channel
    EXPECT_EQ((at(t, ch2, kCc)[40]), 25800);  // channel 1's controller is not channel 2's
}

TEST(Midi, FourVoicesTakeTheVoiceReleasedLongestAgoThenStealTheOldestNote) {
    Rig r;
    std::vector<int> v;
    for (int voice = 1; voice <= 4; ++voice) v.push_back(addMidi(r, 0, voice));
    const int other = addMidi(r, 2, 1);  // a group of its own, on channel 2
    std::vector<std::pair<int, int>> probes;
    for (int slot : v) {
        probes.push_back({slot, kPitch});
        probes.push_back({slot, kGate});
        probes.push_back({slot, kTrig});
    }
    probes.push_back({other, kPitch});
    auto t = play(r,
                  {on(0, 60), on(1, 62), on(2, 64), on(3, 65), off(10, 62), off(20, 60), on(30, 67), on(40, 69),
                   on(100, 71), on(200, 67)},
                  300, probes);
    const MidiState& s = r.synth.midi();
    auto pitchAt = [&](int voice, int frame) { return at(t, v[static_cast<std::size_t>(voice - 1)], kPitch)[static_cast<std::size_t>(frame)]; };
    auto gateAt = [&](int voice, int frame) { return at(t, v[static_cast<std::size_t>(voice - 1)], kGate)[static_cast<std::size_t>(frame)]; };
    // The first four notes fill the voices in order.
    for (int voice = 1; voice <= 4; ++voice) EXPECT_EQ(gateAt(voice, 5), kHigh);
    EXPECT_EQ(pitchAt(1, 5), s.notePitch(60));
    EXPECT_EQ(pitchAt(2, 5), s.notePitch(62));
    EXPECT_EQ(pitchAt(3, 5), s.notePitch(64));
    EXPECT_EQ(pitchAt(4, 5), s.notePitch(65));
    EXPECT_EQ(gateAt(2, 10), 0);
    EXPECT_EQ(gateAt(1, 20), 0);
    // 62 (voice 2) was released first, so 67 goes there, then 69 to voice 1.
    EXPECT_EQ(pitchAt(2, 30), s.notePitch(67));
    EXPECT_EQ(gateAt(2, 30), kHigh);
    EXPECT_EQ(pitchAt(1, 30), s.notePitch(60));
    EXPECT_EQ(pitchAt(1, 40), s.notePitch(69));
    // All four held: 71 steals the oldest note, 64 on voice 3, and retriggers it.
    EXPECT_EQ(pitchAt(3, 100), s.notePitch(71));
    EXPECT_EQ(gateAt(3, 100), kHigh);
    EXPECT_EQ((at(t, v[2], kTrig)[100]), kHigh);
    EXPECT_EQ((at(t, v[2], kTrig)[99]), 0);
    // A note that is held already retriggers its own voice.
    EXPECT_EQ(pitchAt(2, 200), s.notePitch(67));
    EXPECT_EQ((at(t, v[1], kTrig)[200]), kHigh);
    for (int voice : {1, 3, 4}) EXPECT_EQ((at(t, v[static_cast<std::size_t>(voice - 1)], kTrig)[200]), 0);
    // Channel 2's group heard nothing.
    EXPECT_EQ((at(t, other, kPitch)[299]), 0);
}

TEST(Midi, SustainKeepsReleasedNotesUntilThePedalLifts) {
    Rig r;
    const int mono = addMidi(r);
    const int v1 = addMidi(r, 1, 1);
    const int v2 = addMidi(r, 1, 2);
    auto t = play(r, {on(0, 60), cc(10, 64, 127), off(20, 60), on(30, 64), off(40, 64), on(50, 64), cc(60, 64, 63),
                      off(70, 64)},
                  100, {{mono, kGate}, {v1, kGate}, {v2, kGate}, {mono, kPitch}});
    expectHighExactly(at(t, mono, kGate), 0, 70);
    expectHighExactly(at(t, v1, kGate), 0, 60);  // 60, sustained, released with the pedal
    expectHighExactly(at(t, v2, kGate), 30, 70);  // 64 sustained, played again, held past the pedal
    EXPECT_EQ((at(t, mono, kPitch)[65]), r.synth.midi().notePitch(64));
}

TEST(Midi, ClockDividesTwentyFourTicksAQuarterNote) {
    // Start at frame 5, then a tick every 10 frames from frame 10.
    std::vector<MidiEvent> events = {realtime(5, 0xFA)};
    for (int tick = 0; tick < 48; ++tick) events.push_back(realtime(10 + 10 * static_cast<std::uint32_t>(tick), 0xF8));
    struct Row {
        int div;
        int ticksHigh, ticksPerPulse;
    };
    for (const Row row : {Row{1, 12, 24}, Row{2, 6, 12}, Row{3, 4, 8}, Row{4, 3, 6}, Row{6, 2, 4}, Row{8, 2, 3},
                          Row{12, 1, 2}}) {
        SCOPED_TRACE(row.div);
        Rig r;
        const int m = addMidi(r);
        r.set(m, kDiv, row.div * 256);
        auto t = play(r, events, 500, {{m, kClock}, {m, kRun}});
        for (int f = 0; f < 500; ++f) {
            const int tick = f < 10 ? -1 : std::min((f - 10) / 10, 47);  // the tick that came last
            const bool high = tick >= 0 && tick % row.ticksPerPulse < row.ticksHigh;
            EXPECT_EQ(at(t, m, kClock)[static_cast<std::size_t>(f)] == kHigh, high) << "frame " << f;
        }
        expectHighExactly(at(t, m, kRun), 5, 500);
    }
    // At 24 a pulse lasts half a tick: 5 of the 10 frames.
    Rig r;
    const int m = addMidi(r);
    r.set(m, kDiv, 24 * 256);
    auto t = play(r, events, 100, {{m, kClock}});
    for (int f = 20; f < 100; ++f) EXPECT_EQ(at(t, m, kClock)[static_cast<std::size_t>(f)] == kHigh, f % 10 < 5) << f;
}

TEST(Midi, StopReleasesEverythingAndContinueRunsAgain) {
    Rig r;
    const int mono = addMidi(r);
    const int v1 = addMidi(r, 0, 1);
    auto t = play(r, {realtime(0, 0xFA), on(1, 60), cc(2, 64, 127), realtime(10, 0xFC), realtime(20, 0xFB), on(30, 62),
                      cc(40, 123, 0)},
                  50, {{mono, kGate}, {v1, kGate}, {mono, kRun}});
    for (int slot : {mono, v1}) {
        const auto& gate = at(t, slot, kGate);
        for (int f = 0; f < 50; ++f)
            EXPECT_EQ(gate[static_cast<std::size_t>(f)] == kHigh, (f >= 1 && f < 10) || (f >= 30 && f < 40)) << f;
    }
    for (int f = 0; f < 50; ++f) EXPECT_EQ((at(t, mono, kRun)[static_cast<std::size_t>(f)] == kHigh), f < 10 || f >= 20) << f;
}

TEST(Midi, TenThousandEventsInOneBlockEndInTheLastState) {
    Rig r;
    const int m = addMidi(r);
    const int v1 = addMidi(r, 0, 1);
    std::vector<MidiEvent> events;
    for (int i = 0; i < 10000; ++i)
        events.push_back(i % 2 == 0 ? on(static_cast<std::uint32_t>(i / 80), i % 128) : off(static_cast<std::uint32_t>(i / 80), (i - 1) % 128));
    events.push_back(on(127, 42));
    std::vector<std::int16_t> block(256);
    r.synth.renderBlock(block.data(), 256, events);
    EXPECT_EQ(r[m].outputs[kGate], kHigh);
    EXPECT_EQ(r[m].outputs[kPitch], r.synth.midi().notePitch(42));
    EXPECT_EQ(r[v1].outputs[kPitch], r.synth.midi().notePitch(42));
}

// A note struck and released at one frame: no Gate, but its Trig, in the mono view and
// in a voice alike, at the very first frame too; the same after another note, and never
// again for the old one.
TEST(Midi, ANoteOfNoLengthStillTriggers) {
    Rig r;
    const int mono = addMidi(r);
    const int v1 = addMidi(r, 0, 1);
    auto t = play(r, {on(0, 60), off(0, 60), on(100, 62), off(100, 62)}, 200,
                  {{mono, kGate}, {mono, kTrig}, {v1, kGate}, {v1, kTrig}});
    for (int slot : {mono, v1}) {
        expectHighExactly(at(t, slot, kGate), 0, 0);
        const auto& trig = at(t, slot, kTrig);
        for (int f = 0; f < 200; ++f)
            EXPECT_EQ(trig[static_cast<std::size_t>(f)] == kHigh, f < 44 || (f >= 100 && f < 144))
                << slot << " frame " << f;
    }
    // A module made afterwards takes no Trig from the old note.
    const int late = addMidi(r);
    t = play(r, {}, 50, {{late, kTrig}});
    expectHighExactly(at(t, late, kTrig), 0, 0);
}

// RPN 0 (CC 101 0, CC 100 0, then data entry CC 6) sets the bend range of its channel's
// notes; turning the knob takes the range back, a later message takes it again, and a
// cleared patch forgets it.
TEST(Midi, PitchBendSensitivitySetsTheRangeUntilTheKnobTurns) {
    Rig r;
    const int ch1 = addMidi(r, 1);
    const int ch2 = addMidi(r, 2);
    const MidiState& s = r.synth.midi();
    const auto rpn = [](std::uint32_t f, int semitones, int channel) {
        return std::vector<MidiEvent>{cc(f, 101, 0, channel), cc(f, 100, 0, channel),
                                      cc(f, 6, semitones, channel)};
    };
    std::vector<MidiEvent> events = {on(0, 60, 100, 0), on(0, 60, 100, 1), bend(0, 16383, 0),
                                     bend(0, 16383, 1)};
    for (const auto& part : {rpn(10, 12, 0), rpn(20, 7, 1),
                             // A non-registered parameter deselects RPN 0: its data entry changes nothing.
                             std::vector<MidiEvent>{cc(30, 99, 0, 0), cc(30, 98, 0, 0), cc(30, 6, 3, 0)},
                             // Ranges above 24 are 24.
                             rpn(40, 100, 1)})
        events.insert(events.end(), part.begin(), part.end());
    auto t = play(r, events, 50, {{ch1, kPitch}, {ch2, kPitch}});
    const std::int32_t p60 = s.notePitch(60);
    const auto pitch = [&](int slot, int frame) {
        return at(t, slot, kPitch)[static_cast<std::size_t>(frame)] - p60;
    };
    EXPECT_EQ(pitch(ch1, 5), 364);  // the knob's 2 semitones
    EXPECT_EQ(pitch(ch1, 10), s.bendPitch(0, 12));
    EXPECT_EQ(pitch(ch2, 10), 364) << "another channel's message";
    EXPECT_EQ(pitch(ch2, 20), s.bendPitch(1, 7));
    EXPECT_EQ(pitch(ch1, 30), s.bendPitch(0, 12));
    EXPECT_EQ(pitch(ch2, 45), s.bendPitch(1, 24));

    r.set(ch1, kBend, 5 * 256);
    t = play(r, rpn(10, 1, 0), 20, {{ch1, kPitch}});
    EXPECT_EQ(pitch(ch1, 5), s.bendPitch(0, 5));
    EXPECT_EQ(pitch(ch1, 10), s.bendPitch(0, 1));

    r.synth.modules().clearPatch();
    const int fresh = addMidi(r, 1);
    t = play(r, {on(0, 60, 100, 0)}, 5, {{fresh, kPitch}});
    EXPECT_EQ(pitch(fresh, 1), 364) << "the knob's range after the patch was cleared";
}

// CC 121 centres the bend and zeroes the modulation; CC 120 and 123 to 127 release the
// notes of their own channel only.
TEST(Midi, ResetAndModeControllersActOnTheirChannel) {
    Rig r;
    const int m = addMidi(r, 1);
    auto t = play(r, {on(0, 60), bend(0, 0), cc(0, 1, 100), cc(10, 121, 0, 1), cc(20, 121, 0)}, 30,
                  {{m, kPitch}, {m, kMod}});
    const std::int32_t p60 = r.synth.midi().notePitch(60);
    EXPECT_EQ((at(t, m, kPitch)[5]), p60 - 364);
    EXPECT_EQ((at(t, m, kMod)[5]), 25800);
    EXPECT_EQ((at(t, m, kPitch)[15]), p60 - 364) << "channel 2's reset";
    EXPECT_EQ((at(t, m, kPitch)[25]), p60);
    EXPECT_EQ((at(t, m, kMod)[25]), 0);

    for (int number : {120, 123, 124, 125, 126, 127}) {
        SCOPED_TRACE(number);
        Rig q;
        const int a = addMidi(q, 1);
        const int b = addMidi(q, 2);
        auto g = play(q, {on(0, 60, 100, 0), on(0, 62, 100, 1), cc(10, number, 0, 1), cc(20, number, 0, 0)},
                      30, {{a, kGate}, {b, kGate}});
        expectHighExactly(at(g, a, kGate), 0, 20);
        expectHighExactly(at(g, b, kGate), 0, 10);
    }
}

// Note 69 through an OSC sine at Freq. 0: 440 Hz within 0.05 %.
TEST(Midi, NoteSixtyNineThroughAnOscillatorPlaysConcertA) {
    Rig r;
    const int m = addMidi(r);
    const int osc = r.add(kTypeOsc);
    setKind(r[osc], oscKind(OscWaveform::Sine));
    r.set(osc, 0, 0);
    r.connect(osc, 0, m, kPitch);
    const int out = r.add(kOut);
    r.connect(out, 0, osc, 0);
    std::vector<std::int16_t> block(2 * 44100);
    const MidiEvent note[] = {on(0, 69)};
    r.synth.renderBlock(block.data(), static_cast<int>(block.size()), note);
    // Rising zero crossings, placed between samples by linear interpolation.
    std::vector<double> crossings;
    for (std::size_t f = 1; f < 44100; ++f) {
        const double a = block[2 * (f - 1)], b = block[2 * f];
        if (a < 0 && b >= 0) crossings.push_back(static_cast<double>(f - 1) + (-a) / (b - a));
    }
    ASSERT_GT(crossings.size(), 400u);
    const double hz = 44100.0 * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
    EXPECT_NEAR(hz, 440.0, 440.0 * 0.0005);
}

}  // namespace
}  // namespace ww
