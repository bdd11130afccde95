// Live MIDI on its way to the audio thread: the queue drops and counts what does not fit,
// only short messages pass, and each event lands in the block where its time puts it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "audio/core/LiveMidi.h"
#include "engine/Synth.h"
#include "engine/midi.h"

namespace ww {
namespace {

MidiEvent note(int n) { return {0, 0x90, static_cast<std::uint8_t>(n & 127), 100}; }

TEST(LiveMidi, AFullQueueDropsAndCountsWithoutBlocking) {
    LiveMidiSource source(1, 16);
    for (int i = 0; i < 10000; ++i) source.queue(0).push({note(i), 1000 + i});
    EXPECT_EQ(source.dropped(), 10000u - 16u);
    const auto events = source.takeAt(128, 20000);
    ASSERT_EQ(events.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(events[static_cast<std::size_t>(i)].data1, i);  // the first that came
    EXPECT_TRUE(source.takeAt(128, 30000).empty());
}

TEST(LiveMidi, OnlyShortMessagesPass) {
    struct Row {
        std::vector<unsigned char> bytes;
        bool passes;
    };
    const Row rows[] = {
        {{0x90, 60, 100}, true}, {{0x80, 60, 0}, true},      {{0xC3, 5}, true},      {{0xE0, 0, 64}, true},
        {{0xF8}, true},          {{0xFA}, true},            {{0xFC}, true},         {{}, false},
        {{0x90, 60}, false},     {{0x90, 60, 100, 1}, false}, {{0x90, 0x80, 1}, false}, {{0xC3, 5, 6}, false},
        {{0xF0, 0x7E, 0xF7}, false}, {{0xFE}, false},        {{0x3C, 0x64}, false},
    };
    for (const Row& row : rows) EXPECT_EQ(LiveMidiSource::passes(row.bytes.data(), row.bytes.size()), row.passes);
}

TEST(LiveMidi, EventsLandWhereTheirTimeFallsBetweenTwoRequests) {
    LiveMidiSource source(2);
    source.takeAt(100, 1000);  // the first request only starts the clock
    source.queue(0).push({note(1), 1000});
    source.queue(1).push({note(2), 1250});
    source.queue(0).push({note(3), 1500});
    source.queue(1).push({note(4), 1999});
    source.queue(1).push({note(5), 900});  // late from its port: the block's start
    const auto events = source.takeAt(100, 2000);
    ASSERT_EQ(events.size(), 5u);
    const int expected[][2] = {{5, 0}, {1, 0}, {2, 25}, {3, 50}, {4, 99}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(events[i].data1, expected[i][0]);
        EXPECT_EQ(events[i].frame, static_cast<std::uint32_t>(expected[i][1]));
    }
}

// A producer thread floods the queue while the
// audio side renders: every event is either played or counted, nothing waits.
TEST(LiveMidi, AFloodFromAnotherThreadIsPlayedOrCounted) {
    LiveMidiSource source(1, 256);
    Synth synth;
    synth.modules().allocateModule(kTypeMidi);
    constexpr int kEvents = 200000;
    std::thread producer([&source] {
        for (int i = 0; i < kEvents; ++i) source.queue(0).push({note(i), LiveMidiSource::now()});
    });
    std::uint64_t played = 0;
    std::vector<std::int16_t> block(256);
    auto drain = [&] {
        const auto events = source.take(128);
        played += events.size();
        synth.renderBlock(block.data(), 256, events);
    };
    while (played + source.dropped() < static_cast<std::uint64_t>(kEvents)) drain();
    producer.join();
    EXPECT_EQ(played + source.dropped(), static_cast<std::uint64_t>(kEvents));
}

}  // namespace
}  // namespace ww
