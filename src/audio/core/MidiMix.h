// Several MIDI sources heard as one: the desktop program's checked input ports, each with
// a source of its own, merged in frame order for the audio thread. The set of sources
// changes while the stream runs, always with the engine mutex held, which the audio
// thread holds while it takes a block's events.
//
// A source may be added more than once (the desktop's checked JACK ports all play
// through the device's one source): it is taken once a block, and stays until removed
// as often. When it goes for good, the notes it held are ended at the next block:
// sustain off and all notes off on each channel it played a note or held the sustain
// on, so none hangs after its port closed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "audio/core/MidiSource.h"

namespace ww {

class MidiMix final : public MidiSource {
public:
    // UI thread, engine mutex held. `room` is how many events the source can give in one
    // block at most (its queues' capacity): the merge never allocates on the audio thread.
    // A source added again only counts up.
    void add(MidiSource* source, std::size_t room);
    // Counts down; at zero the source is taken off and its channels are released.
    void remove(MidiSource* source);
    // The sources taken each block (a source added twice counts once).
    std::size_t size() const { return sources_.size(); }

    // Audio thread, engine mutex held.
    std::span<const MidiEvent> take(int frames) noexcept override;
    // Each source hears the block's place, so a JACK port's events keep their frames.
    std::span<const MidiEvent> takeForStream(int frames, StreamPlace place) noexcept override;
    bool live() const noexcept override { return true; }

private:
    std::span<const MidiEvent> merge(int frames, const StreamPlace* place) noexcept;
    void release() noexcept;
    struct Part {
        MidiSource* source;
        std::size_t room;
        int adds = 1;
        std::uint16_t held = 0;  // bit c: a note or the sustain came on channel c
    };
    std::vector<Part> sources_;
    std::uint16_t releasing_ = 0;  // channels to release at the next block
    std::vector<MidiEvent> block_;
    std::vector<MidiEvent> merged_;
};

}  // namespace ww
