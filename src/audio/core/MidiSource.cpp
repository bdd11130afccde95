#include "audio/core/MidiSource.h"

#include "file/MidiFile.h"

namespace ww {

MidiFilePlayer::MidiFilePlayer(const MidiFile& file) : events_(file.events) { block_.reserve(events_.size()); }

std::span<const MidiEvent> MidiFilePlayer::take(int frames) noexcept {
    block_.clear();
    const std::uint64_t end = frame_ + static_cast<std::uint64_t>(frames);
    for (; next_ < events_.size() && events_[next_].frame < end; ++next_) {
        MidiEvent e = events_[next_];
        e.frame = static_cast<std::uint32_t>(e.frame - frame_);
        block_.push_back(e);
    }
    frame_ = end;
    return block_;
}

}  // namespace ww
