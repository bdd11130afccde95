// Where the audio thread gets MIDI events from, block by block: a MIDI file played from
// its start, or live input ports through a queue.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/MidiEvent.h"

namespace ww {

struct MidiFile;

class MidiSource {
public:
    virtual ~MidiSource() = default;
    // Audio thread, engine mutex held: the events of the next `frames` stereo frames, in
    // frame order, counted from the block's first frame. Never blocks nor allocates; the
    // span stays valid until the next call.
    virtual std::span<const MidiEvent> take(int frames) noexcept = 0;
    // A live source is drained while the transport stands too: its notes and controllers
    // then reach the engine's MIDI state and the learned knobs at once, so nothing of it
    // is heard late as a burst at the next Play. A file waits instead.
    virtual bool live() const noexcept { return false; }
};

// A MIDI file's events in time, from its start.
class MidiFilePlayer final : public MidiSource {
public:
    explicit MidiFilePlayer(const MidiFile& file);
    std::span<const MidiEvent> take(int frames) noexcept override;

private:
    const std::vector<MidiEvent>& events_;
    std::vector<MidiEvent> block_;  // room for every event: taking never allocates
    std::size_t next_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace ww
