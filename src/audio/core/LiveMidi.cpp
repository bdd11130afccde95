#include "audio/core/LiveMidi.h"

#include <algorithm>

namespace ww {

LiveMidiSource::LiveMidiSource(int queues, std::size_t capacity) {
    std::size_t room = 0;
    for (int i = 0; i < queues; ++i) {
        queues_.push_back(std::make_unique<MidiQueue>(capacity));
        room += queues_.back()->capacity();
    }
    timed_.reserve(room);
    block_.reserve(room);
}

std::uint64_t LiveMidiSource::dropped() const {
    std::uint64_t n = 0;
    for (const auto& q : queues_) n += q->dropped();
    return n;
}

std::int64_t LiveMidiSource::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::span<const MidiEvent> LiveMidiSource::take(int frames) noexcept { return takeAt(frames, now()); }

std::span<const MidiEvent> LiveMidiSource::takeAt(int frames, std::int64_t now) noexcept {
    timed_.clear();
    block_.clear();
    TimedMidiEvent e;
    for (const auto& q : queues_)
        while (timed_.size() < timed_.capacity() && q->pop(e)) timed_.push_back(e);
    // Ports' events in the order they came; one port's keep their own order.
    std::stable_sort(timed_.begin(), timed_.end(),
                     [](const TimedMidiEvent& a, const TimedMidiEvent& b) { return a.time < b.time; });
    const std::int64_t span = now - last_;
    for (const TimedMidiEvent& t : timed_) {
        MidiEvent m = t.event;
        std::int64_t frame = 0;
        if (last_ != 0 && span > 0) frame = (std::clamp(t.time, last_, now) - last_) * frames / span;
        m.frame = static_cast<std::uint32_t>(std::clamp<std::int64_t>(frame, 0, frames - 1));
        block_.push_back(m);
    }
    last_ = now;
    return block_;
}

bool LiveMidiSource::passes(const unsigned char* bytes, std::size_t size) {
    if (size == 0) return false;
    const unsigned char status = bytes[0];
    if (status >= 0x80 && status < 0xF0) {
        const std::size_t length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
        if (size != length) return false;
        for (std::size_t i = 1; i < size; ++i)
            if (bytes[i] >= 0x80) return false;
        return true;
    }
    return size == 1 && (status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC);
}

}  // namespace ww
