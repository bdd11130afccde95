// Live MIDI on its way to the audio thread: the queue drops and counts what does not fit,
// only short messages pass, and each event lands in the block where its time puts it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "audio/core/LiveMidi.h"
#include "audio/device/MidiPorts.h"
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

// A device's events are stamped with the stream frame playing when they came; each is
// computed `ahead` frames later, in whichever block holds that frame: one due in a later
// block waits for it, one whose block has gone by plays at the next block's start.
TEST(LiveMidi, DeviceEventsLandTheirStampPlusTheLeadIntoTheStream) {
    LiveMidiSource source(1);
    FramedMidiQueue device(64);
    source.setDeviceQueue(&device);
    constexpr std::uint64_t kAhead = 640;  // five blocks of 128 frames
    for (auto [n, stamp] : {std::pair{1, 0}, {2, 1}, {3, 127}, {4, 128}, {5, 300}, {6, 511}})
        device.push({note(n), static_cast<std::uint64_t>(stamp)});
    const auto take = [&](std::uint64_t first) {
        std::vector<std::pair<int, std::uint32_t>> got;
        for (const MidiEvent& e : source.takeAt(128, 0, {first, kAhead})) got.emplace_back(e.data1, e.frame);
        return got;
    };
    EXPECT_TRUE(take(512).empty());
    EXPECT_EQ(take(640), (std::vector<std::pair<int, std::uint32_t>>{{1, 0}, {2, 1}, {3, 127}}));
    EXPECT_EQ(take(768), (std::vector<std::pair<int, std::uint32_t>>{{4, 0}}));
    // Stamp 300 is due at 940, in the block from 896, which was not computed (paused):
    // it plays at the start of the next one, counted as late; stamp 511 (1151) is on
    // that block's last frame.
    EXPECT_EQ(take(1024), (std::vector<std::pair<int, std::uint32_t>>{{5, 0}, {6, 127}}));
    EXPECT_EQ(source.late(), 1u);
    EXPECT_EQ(source.dropped(), 0u);
    // What the device's full queue could not take is counted with the ports' drops.
    for (int i = 0; i < 100; ++i) device.push({note(i), 2000});
    EXPECT_EQ(source.dropped(), 100u - 64u);
}

// A port's events by arrival time and the device's by frame, in one block in frame order.
TEST(LiveMidi, PortAndDeviceEventsMergeInFrameOrder) {
    LiveMidiSource source(1);
    FramedMidiQueue device(64);
    source.setDeviceQueue(&device);
    source.takeAt(100, 1000, {0, 500});  // starts the clock
    source.queue(0).push({note(1), 1100});  // frame 10
    source.queue(0).push({note(2), 1500});  // frame 50
    device.push({note(3), 0});              // frame 0 (500 - 500)
    device.push({note(4), 30});             // frame 30
    device.push({note(5), 50});             // frame 50: after the port's event at 50
    std::vector<std::pair<int, std::uint32_t>> got;
    for (const MidiEvent& e : source.takeAt(100, 2000, {500, 500})) got.emplace_back(e.data1, e.frame);
    EXPECT_EQ(got, (std::vector<std::pair<int, std::uint32_t>>{{3, 0}, {1, 10}, {4, 30}, {2, 50}, {5, 50}}));
}

// What play reports of ports that went away: each once, the others not.
TEST(LiveMidi, AVanishedPortIsReportedOnce) {
    const std::vector<std::string> opened = {"a:out", "b:out", "c:out"};
    std::vector<std::string> reported;
    EXPECT_TRUE(newlyGonePorts(opened, {"a:out", "b:out", "c:out", "d:out"}, reported).empty());
    EXPECT_EQ(newlyGonePorts(opened, {"a:out", "c:out"}, reported), std::vector<std::string>{"b:out"});
    EXPECT_TRUE(newlyGonePorts(opened, {"a:out", "c:out"}, reported).empty());
    EXPECT_EQ(newlyGonePorts(opened, {}, reported), (std::vector<std::string>{"a:out", "c:out"}));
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
