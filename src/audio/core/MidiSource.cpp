/*
 * Hands out a MIDI file's events block by block, rewriting each absolute frame in place as an
 * offset into the block: with frame_ 1000, frame 1100 becomes 100.
 */
#include "audio/core/MidiSource.h"

#include "file/MidiFile.h"

namespace ww {

MidiFilePlayer::MidiFilePlayer(MidiFile& file) : events_(file.events) {}

std::span<const MidiEvent> MidiFilePlayer::take(int frames) noexcept {
    const std::size_t first = next_;
    const std::uint64_t end = frame_ + static_cast<std::uint64_t>(frames);
    for (; next_ < events_.size() && events_[next_].frame < end; ++next_)
        events_[next_].frame = static_cast<std::uint32_t>(events_[next_].frame - frame_);
    frame_ = end;
    return std::span<const MidiEvent>(events_).subspan(first, next_ - first);
}

}  // namespace ww
