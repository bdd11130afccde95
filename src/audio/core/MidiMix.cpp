#include "audio/core/MidiMix.h"

#include <algorithm>
#include <iterator>

namespace ww {

void MidiMix::add(MidiSource* source, std::size_t room) {
    sources_.push_back({source, room});
    std::size_t total = 0;
    for (const Part& p : sources_) total += p.room;
    block_.reserve(total);
    merged_.reserve(total);
}

void MidiMix::remove(MidiSource* source) {
    std::erase_if(sources_, [source](const Part& p) { return p.source == source; });
}

std::span<const MidiEvent> MidiMix::take(int frames) noexcept { return merge(frames, nullptr); }

std::span<const MidiEvent> MidiMix::takeForStream(int frames, StreamPlace place) noexcept {
    return merge(frames, &place);
}

std::span<const MidiEvent> MidiMix::merge(int frames, const StreamPlace* place) noexcept {
    block_.clear();
    for (const Part& p : sources_) {
        const std::span<const MidiEvent> events =
            place != nullptr ? p.source->takeForStream(frames, *place) : p.source->take(frames);
        const auto n = static_cast<std::ptrdiff_t>(std::min(events.size(), p.room));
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
