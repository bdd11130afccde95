// Several live sources heard as one, and live MIDI while the transport stands: drained
// into the engine at once, where a MIDI file waits for Play.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "audio/core/AudioStream.h"
#include "audio/core/LiveMidi.h"
#include "audio/core/MidiMix.h"
#include "engine/Synth.h"
#include "engine/midi.h"
#include "engine/midi_learn.h"
#include "fake_device.h"
#include "file/MidiFile.h"

namespace ww {
namespace {

// A source that gives the same events every block.
struct FixedSource final : MidiSource {
    std::vector<MidiEvent> events;
    std::span<const MidiEvent> take(int) noexcept override { return events; }
};

MidiEvent at(std::uint32_t frame, std::uint8_t data1) { return {frame, 0x90, data1, 100}; }

TEST(MidiMix, MergesItsSourcesInFrameOrderEarlierSourceFirstInATie) {
    FixedSource a, b, c;
    a.events = {at(0, 1), at(5, 2), at(9, 3)};
    b.events = {at(5, 20), at(7, 21)};
    c.events = {at(1, 30), at(2, 31), at(3, 32)};
    MidiMix mix;
    mix.add(&a, 3);
    mix.add(&b, 2);
    mix.add(&c, 2);  // gives no more than its room
    std::vector<int> order;
    for (const MidiEvent& e : mix.take(16)) order.push_back(e.data1);
    EXPECT_EQ(order, (std::vector<int>{1, 30, 31, 2, 20, 21, 3}));
    mix.remove(&a);
    order.clear();
    // a's notes end first (sustain off, all notes off on its channel).
    for (const MidiEvent& e : mix.take(16)) order.push_back(e.data1);
    EXPECT_EQ(order, (std::vector<int>{64, 123, 30, 31, 20, 21}));
    EXPECT_TRUE(mix.live());
}

// A source added twice (two ports through one device) is taken once and stays until
// removed twice; gone for good, it ends what it held: sustain off and all notes off on
// the channels where it played a note or pressed the sustain, once, at the next block.
TEST(MidiMix, ASourceAddedTwiceIsTakenOnceAndReleasesItsChannelsWhenItGoes) {
    FixedSource shared, other;
    shared.events = {{0, 0x92, 60, 100}, {1, 0xB4, 64, 127}, {2, 0xB6, 7, 90}, {3, 0x97, 61, 0}};
    other.events = {{0, 0x90, 70, 100}};
    MidiMix mix;
    mix.add(&shared, 4);
    mix.add(&other, 1);
    mix.add(&shared, 4);
    EXPECT_EQ(mix.size(), 2u);
    EXPECT_EQ(mix.take(16).size(), 5u);
    mix.remove(&shared);
    EXPECT_EQ(mix.take(16).size(), 5u) << "one removal of two took it off";
    mix.remove(&shared);
    const std::span<const MidiEvent> first = mix.take(16);
    const std::vector<MidiEvent> released(first.begin(), first.end());
    // Channel 2 (a note), 4 (the sustain); not 6 (another controller) nor 7 (velocity 0).
    EXPECT_EQ(released, (std::vector<MidiEvent>{{0, 0xB2, 64, 0},
                                                {0, 0xB2, 123, 0},
                                                {0, 0xB4, 64, 0},
                                                {0, 0xB4, 123, 0},
                                                {0, 0x90, 70, 100}}));
    const std::span<const MidiEvent> next = mix.take(16);
    EXPECT_EQ(std::vector<MidiEvent>(next.begin(), next.end()), other.events);
    mix.remove(&other);
    mix.remove(&other);  // once too often: nothing
    EXPECT_EQ(mix.take(16).size(), 2u);
    EXPECT_TRUE(mix.take(16).empty());
}

TEST(MidiMix, WhileTheTransportStandsLiveEventsReachTheEngineAndAFileWaits) {
    Synth synth;
    const int vca = synth.modules().allocateModule(kTypeVca);
    synth.modules().setControllerLink(vca, 0, {1, 7});
    test::FakeDevice device;
    AudioStream stream(synth);
    LiveMidiSource live(1, 16);
    stream.setMidiSource(&live);
    ASSERT_TRUE(stream.openAudio(device));
    ASSERT_TRUE(device.waitForBlocks(5));
    live.queue(0).push({{0, 0xB0, 7, 127}, LiveMidiSource::now()});
    ASSERT_TRUE(device.advance(2));
    {
        std::scoped_lock lock(synth.modules().mutex());
        EXPECT_EQ(control(synth.modules()[vca], 0), 32767);
        EXPECT_EQ(synth.controllerLinks().lastSeen(), (ControllerSeen{1, 1, 7}));
    }

    // A file's first controller comes only once the transport moves.
    MidiFile file;
    file.events = {{0, 0xB0, 7, 0}};
    MidiFilePlayer player(file);
    stream.setMidiSource(&player);
    ASSERT_TRUE(device.advance(2));
    {
        std::scoped_lock lock(synth.modules().mutex());
        EXPECT_EQ(control(synth.modules()[vca], 0), 32767);
    }
    stream.transportPlay();
    ASSERT_TRUE(device.advance(1));
    {
        std::scoped_lock lock(synth.modules().mutex());
        EXPECT_EQ(control(synth.modules()[vca], 0), 0);
    }
    stream.setMidiSource(nullptr);
    stream.closeAudio(std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace ww
