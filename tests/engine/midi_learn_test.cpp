// Knobs learned to MIDI controllers: the value a controller gives, the frame it lands on
// inside a block, and which events turn which knobs.
#include "engine/midi_learn.h"

#include <gtest/gtest.h>

#include <vector>

#include "rig.h"

namespace ww {
namespace {

using test::Rig;

MidiEvent cc(std::uint32_t frame, int number, int value, int channel = 1) {
    return {frame, static_cast<std::uint8_t>(0xB0 | (channel - 1)), static_cast<std::uint8_t>(number),
            static_cast<std::uint8_t>(value)};
}

TEST(MidiLearn, ControllerValuesCoverTheKnobsRange) {
    const std::pair<int, std::int32_t> rows[] = {{0, 0},      {1, 258},     {63, 16254},
                                                 {64, 16513}, {126, 32509}, {127, 32767}};
    for (const auto& [v, value] : rows) EXPECT_EQ(learnedControlValue(v), value) << "controller value " << v;
}

// A link's own range: 0 gives its low end, 127 its high end, in between the nearest
// value; an upside-down range mirrors the whole one.
TEST(MidiLearn, ControllerValuesCoverALinksOwnRange) {
    struct Row {
        std::int32_t low, high;
        int v;
        std::int32_t value;
    };
    const Row rows[] = {
        {0, 21000, 0, 0},           {0, 21000, 1, 165},          {0, 21000, 64, 10583},
        {0, 21000, 126, 20835},     {0, 21000, 127, 21000},      {32767, 0, 0, 32767},
        {32767, 0, 1, 32509},       {32767, 0, 63, 16513},       {32767, 0, 64, 16254},
        {32767, 0, 127, 0},         {-32768, 32767, 0, -32768},  {-32768, 32767, 63, -259},
        {-32768, 32767, 64, 258},   {-32768, 32767, 127, 32767}, {-100, -300, 64, -201},
        {100, 100, 64, 100},
    };
    for (const Row& r : rows)
        EXPECT_EQ(learnedControlValue(r.v, r.low, r.high), r.value)
            << r.low << ".." << r.high << " at controller value " << r.v;
}

// BIT with nothing at its inputs puts out minus its Bits control, frame by frame, so
// OUT's samples show the knob's value at every frame of a block.
TEST(MidiLearn, ALearnedKnobMovesAtItsEventsFrameInsideABlock) {
    // The same events once in one block of 64 frames and once frame by frame: the knob
    // takes each value at the event's frame, so both give the same samples.
    const std::vector<MidiEvent> events = {cc(10, 74, 127), cc(10, 75, 5), cc(40, 74, 64), cc(41, 74, 1, 2)};
    auto render = [&](bool oneBlock) {
        Rig r;
        const int bit = r.add(kTypeBit);
        const int out = r.add(kTypeOut);
        r.connect(out, 2, bit);
        r.table().setControllerLink(bit, 0, {1, 74});
        std::vector<std::int16_t> samples(128);
        std::vector<std::int32_t> knob;
        if (oneBlock) {
            r.synth.renderBlock(samples.data(), 128, events);
        } else {
            for (int f = 0; f < 64; ++f) {
                std::vector<MidiEvent> now;
                for (MidiEvent e : events)
                    if (e.frame == static_cast<std::uint32_t>(f))
                        now.push_back({0, e.status, e.data1, e.data2});
                r.synth.renderBlock(samples.data() + 2 * f, 2, now);
                knob.push_back(control(r[bit], 0));
            }
        }
        return std::make_pair(samples, knob);
    };
    const auto [blockSamples, none] = render(true);
    const auto [frameSamples, knob] = render(false);
    EXPECT_EQ(blockSamples, frameSamples);
    // Before frame 10 the default 0; 127 from frame 10; 64 from 40; channel 2 moves nothing.
    for (int f = 0; f < 64; ++f) {
        const std::int32_t expected = f < 10 ? 0 : f < 40 ? 32767 : 16513;
        EXPECT_EQ(knob[static_cast<std::size_t>(f)], expected) << "frame " << f;
    }
    // And the samples do follow: silence before frame 10, not after.
    EXPECT_EQ(blockSamples[2 * 9], 0);
    EXPECT_NE(blockSamples[2 * 10], 0);
}

TEST(MidiLearn, OnlyTheLearnedChannelAndControllerTurnAKnobAndOneControllerMayTurnMany) {
    Rig r;
    const int a = r.add(kTypeVca), b = r.add(kTypeVca);
    r.table().setControllerLink(a, 0, {3, 20});
    r.table().setControllerLink(b, 0, {3, 20});
    r.table().setControllerLink(b, 1, {3, 21});
    std::int16_t block[8];
    const std::vector<MidiEvent> misses = {
        cc(0, 20, 100, 2), cc(0, 19, 100, 3), {0, 0x92, 20, 100}, {0, 0xE2, 20, 100}};
    r.synth.renderBlock(block, 8, misses);
    EXPECT_EQ(control(r[a], 0), 0);
    EXPECT_EQ(control(r[b], 1), 0);
    r.synth.renderBlock(block, 8, std::vector<MidiEvent>{cc(1, 20, 127, 3)});
    EXPECT_EQ(control(r[a], 0), 32767);
    EXPECT_EQ(control(r[b], 0), 32767);
    EXPECT_EQ(control(r[b], 1), 0);
    // Forgotten, and the slot's module deleted: nothing moves any more.
    r.table().setControllerLink(a, 0, {});
    r.table().deleteModule(b);
    r.set(a, 0, 5);
    r.synth.renderBlock(block, 8, std::vector<MidiEvent>{cc(1, 20, 0, 3)});
    EXPECT_EQ(control(r[a], 0), 5);
}

TEST(MidiLearn, OneControllerTurnsEachKnobOverItsOwnRange) {
    Rig r;
    const int vca = r.add(kTypeVca);
    r.table().setControllerLink(vca, 0, {5, 74});
    r.table().setControllerLink(vca, 1, {5, 74, 0, 21000});
    r.table().setControllerLink(vca, 2, {5, 74, 32767, 0});
    std::int16_t block[16];
    r.synth.renderBlock(block, 8, std::vector<MidiEvent>{cc(3, 74, 64, 5)});
    EXPECT_EQ(control(r[vca], 0), 16513);
    EXPECT_EQ(control(r[vca], 1), 10583);
    EXPECT_EQ(control(r[vca], 2), 16254);
    r.synth.renderBlock(block, 8, std::vector<MidiEvent>{cc(7, 74, 127, 5)});
    EXPECT_EQ(control(r[vca], 1), 21000);
    EXPECT_EQ(control(r[vca], 2), 0);
}

TEST(MidiLearn, TheLastControllerSeenIsKeptForLearning) {
    Rig r;
    EXPECT_EQ(r.synth.controllerLinks().lastSeen(), ControllerSeen{});
    std::int16_t block[8];
    r.synth.renderBlock(block, 8, std::vector<MidiEvent>{cc(0, 7, 1, 16), {1, 0x90, 60, 100}});
    EXPECT_EQ(r.synth.controllerLinks().lastSeen(), (ControllerSeen{1, 16, 7}));
    r.synth.renderBlock(block, 8, std::vector<MidiEvent>{cc(0, 7, 1, 16), cc(2, 127, 9, 1)});
    EXPECT_EQ(r.synth.controllerLinks().lastSeen(), (ControllerSeen{3, 1, 127}));
    EXPECT_EQ(r.synth.controllerLinks().turns(), 0u);
}

// Host parameters (the plugin's) travel as events of their own: one turns the knobs linked
// to its parameter to the value set for it, at its frame, and teaches MIDI learn nothing.
TEST(MidiLearn, AHostParameterEventTurnsItsLinkedKnobsAtItsFrame) {
    Rig r;
    const int bit = r.add(kTypeBit), vca = r.add(kTypeVca);
    const int out = r.add(kTypeOut);
    r.connect(out, 2, bit);
    r.table().setParameterLink(bit, 0, 3);
    r.table().setParameterLink(vca, 1, 3);
    r.table().setParameterLink(vca, 0, 4);
    ControllerLinks& links = r.synth.controllerLinks();
    links.setParameterValue(3, 20000);
    links.setParameterValue(4, 7);
    std::vector<std::int16_t> samples(64);
    const std::vector<MidiEvent> events = {{12, kHostParameterStatus, 3, 0},
                                           {12, kHostParameterStatus, 0, 0},
                                           {12, kHostParameterStatus, 17, 0}};
    r.synth.renderBlock(samples.data(), 64, events);
    EXPECT_EQ(control(r[bit], 0), 20000);
    EXPECT_EQ(control(r[vca], 1), 20000);
    EXPECT_EQ(control(r[vca], 0), 0);  // parameter 4 had no event
    EXPECT_EQ(samples[2 * 11], 0);
    EXPECT_NE(samples[2 * 12], 0);
    EXPECT_EQ(links.lastSeen(), ControllerSeen{});
}

}  // namespace
}  // namespace ww
