#include "audio/core/MidiMix.h"

#include <algorithm>
#include <iterator>

namespace ww {

namespace {

constexpr int kChannels = 16;
// Sustain off and all notes off for each channel.
constexpr std::size_t kReleaseRoom = 2 * kChannels;

// The channel's bit when the event starts something that a lost note-off or sustain-off
// would leave sounding.
std::uint16_t holds(const MidiEvent& e) {
    const bool noteOn = (e.status & 0xF0) == 0x90 && e.data2 != 0;
    const bool sustainOn = (e.status & 0xF0) == 0xB0 && e.data1 == 64 && e.data2 >= 64;
    return noteOn || sustainOn ? static_cast<std::uint16_t>(1u << (e.status & 0x0F)) : 0;
}

}  // namespace

void MidiMix::add(MidiSource* source, std::size_t room) {
    const auto it = std::find_if(sources_.begin(), sources_.end(), [source](const Part& p) { return p.source == source; });
    if (it != sources_.end()) {
        ++it->adds;
        return;
    }
    sources_.push_back({source, room});
    std::size_t total = kReleaseRoom;
    for (const Part& p : sources_) total += p.room;
    block_.reserve(total);
    merged_.reserve(total);
}

void MidiMix::remove(MidiSource* source) {
    const auto it = std::find_if(sources_.begin(), sources_.end(), [source](const Part& p) { return p.source == source; });
    if (it == sources_.end() || --it->adds > 0) return;
    releasing_ |= it->held;
    sources_.erase(it);
}

std::span<const MidiEvent> MidiMix::take(int frames) noexcept { return merge(frames, nullptr); }

std::span<const MidiEvent> MidiMix::takeForStream(int frames, StreamPlace place) noexcept {
    return merge(frames, &place);
}

void MidiMix::release() noexcept {
    for (int channel = 0; channel < kChannels; ++channel) {
        if ((releasing_ & (1u << channel)) == 0) continue;
        const auto status = static_cast<std::uint8_t>(0xB0 | channel);
        block_.push_back({0, status, 64, 0});
        block_.push_back({0, status, 123, 0});
    }
    releasing_ = 0;
}

std::span<const MidiEvent> MidiMix::merge(int frames, const StreamPlace* place) noexcept {
    block_.clear();
    if (releasing_ != 0) release();
    for (Part& p : sources_) {
        const std::span<const MidiEvent> events =
            place != nullptr ? p.source->takeForStream(frames, *place) : p.source->take(frames);
        const auto n = static_cast<std::ptrdiff_t>(std::min(events.size(), p.room));
        for (auto e = events.begin(); e != events.begin() + n; ++e) p.held |= holds(*e);
        // Each source's events are in frame order; an earlier port's come first in a tie.
        // std::merge into the second buffer: inplace_merge may allocate.
        merged_.clear();
        std::merge(block_.begin(), block_.end(), events.begin(), events.begin() + n,
                   std::back_inserter(merged_),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.frame < b.frame; });
        block_.swap(merged_);
    }
    return block_;
}

}  // namespace ww
