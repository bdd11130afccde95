// Where the audio thread gets MIDI events from, block by block: a MIDI file played from
// its start, or live input ports through a queue.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/MidiEvent.h"

namespace ww {

struct MidiFile;

// Where a block stands in the stream the audio thread queues on the device.
struct StreamPlace {
    // The block's first frame, counted from the device's opening over every block queued
    // (silent ones too): the count a device that stamps events with frames uses.
    std::uint64_t first = 0;
    // How far the stream is computed ahead of what the device plays: the frames of all
    // the wave buffers. A block that starts at `first` never begins before the device
    // plays frame first - ahead, so an event stamped with the frame playing when it came
    // can always be placed at its stamp + ahead.
    std::uint64_t ahead = 0;
};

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
    // The same for a block of the stream at `place`. A source that knows no frames of
    // the device ignores it.
    virtual std::span<const MidiEvent> takeForStream(int frames, StreamPlace /*place*/) noexcept {
        return take(frames);
    }
};

// A MIDI file's events in time, from its start, played once. Each block's events are
// handed out where they lie, their frames made the block's in place: the file is
// used up, and no copy of its events is needed.
class MidiFilePlayer final : public MidiSource {
public:
    explicit MidiFilePlayer(MidiFile& file);
    std::span<const MidiEvent> take(int frames) noexcept override;

private:
    std::vector<MidiEvent>& events_;
    std::size_t next_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace ww
