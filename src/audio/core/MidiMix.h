// Several MIDI sources heard as one: the desktop program's checked input ports, each with
// a source of its own, merged in frame order for the audio thread. The set of sources
// changes while the stream runs, always with the engine mutex held, which the audio
// thread holds while it takes a block's events.
#pragma once

#include <span>
#include <vector>

#include "audio/core/MidiSource.h"

namespace ww {

class MidiMix final : public MidiSource {
public:
    // UI thread, engine mutex held. `room` is how many events the source can give in one
    // block at most (its queues' capacity): the merge never allocates on the audio thread.
    void add(MidiSource* source, std::size_t room);
    void remove(MidiSource* source);
    std::size_t size() const { return sources_.size(); }

    // Audio thread, engine mutex held.
    std::span<const MidiEvent> take(int frames) noexcept override;
    // Each source hears the block's place, so a JACK port's events keep their frames.
    std::span<const MidiEvent> takeForStream(int frames, StreamPlace place) noexcept override;
    bool live() const noexcept override { return true; }

private:
    std::span<const MidiEvent> merge(int frames, const StreamPlace* place) noexcept;
    struct Part {
        MidiSource* source;
        std::size_t room;
    };
    std::vector<Part> sources_;
    std::vector<MidiEvent> block_;
    std::vector<MidiEvent> merged_;
};

}  // namespace ww
