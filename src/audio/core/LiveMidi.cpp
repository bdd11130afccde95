/*
 * Drains every port queue and the device queue once a block into one frame-ordered list, using
 * only buffers reserved in the constructor. takeTimed runs first: it pops each port's queue into
 * timed_, sorts by arrival time and maps each time onto the block's frames. takeFramed then adds
 * the device events due in this block, keeps the rest in waiting_, and merges them with the ports'
 * events. last_ carries the previous request's time into the next block.
 */
#include "audio/core/LiveMidi.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace ww {

namespace {

// Merges the sorted runs v[0, ends[0]), v[ends[0], ends[1]), ... into one, stably (on a
// tie the earlier run first), through `scratch`, which has v's room: std::stable_sort
// and std::inplace_merge may allocate, which the audio thread must not.
template <class T, class Before>
void mergeRuns(std::vector<T>& v, std::vector<T>& scratch, std::span<const std::size_t> ends, Before before) {
    // Each pass merges run r into the merged prefix [0, mid); a run whose first event is not
    // before the prefix's last is skipped, as simply joining them keeps the order.
    for (std::size_t r = 1; r < ends.size(); ++r) {
        const auto mid = v.begin() + static_cast<std::ptrdiff_t>(ends[r - 1]);
        const auto end = v.begin() + static_cast<std::ptrdiff_t>(ends[r]);
        if (mid == v.begin() || mid == end || !before(*mid, *(mid - 1))) continue;  // already in order
        scratch.clear();
        // scratch has v's reserved room, so back_inserter never reallocates.
        std::merge(v.begin(), mid, mid, end, std::back_inserter(scratch), before);
        std::copy(scratch.begin(), scratch.end(), v.begin());
    }
}

// A stable insertion sort, for what is still out of order after the merge (a port whose
// times went back): nearly sorted input costs one pass.
template <class T, class Before>
void insertionSort(std::vector<T>& v, Before before) {
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (!before(v[i], v[i - 1])) continue;
        // Larger neighbours shift right until one not after x, so equal times keep their order.
        T x = v[i];
        std::size_t j = i;
        for (; j > 0 && before(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

// The device's queue is as large as an input port's.
constexpr std::size_t kWaitingRoom = 4096;

}  // namespace

LiveMidiSource::LiveMidiSource(int queues, std::size_t capacity) {
    std::size_t room = 0;
    for (int i = 0; i < queues; ++i) {
        queues_.push_back(std::make_unique<MidiQueue>(capacity));
        // capacity() is the rounded-up power of two, so room is what all queues can really hold;
        // block_ gets kWaitingRoom more for the device's events.
        room += queues_.back()->capacity();
    }
    timed_.reserve(room);
    timedScratch_.reserve(room);
    runEnds_.reserve(queues_.size());
    waiting_.reserve(kWaitingRoom);
    block_.reserve(room + kWaitingRoom);
    blockScratch_.reserve(room + kWaitingRoom);
}

std::uint64_t LiveMidiSource::dropped() const {
    std::uint64_t n = waitingDropped_.load(std::memory_order_relaxed);
    for (const auto& q : queues_) n += q->dropped();
    if (const FramedMidiQueue* device = device_.load()) n += device->dropped();
    return n;
}

std::int64_t LiveMidiSource::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::span<const MidiEvent> LiveMidiSource::take(int frames) noexcept {
    block_.clear();
    takeTimed(frames, now());
    takeFramed(frames, nullptr);
    return block_;
}

std::span<const MidiEvent> LiveMidiSource::takeForStream(int frames, StreamPlace place) noexcept {
    return takeAt(frames, now(), place);
}

std::span<const MidiEvent> LiveMidiSource::takeAt(int frames, std::int64_t now, StreamPlace place) noexcept {
    block_.clear();
    takeTimed(frames, now);
    takeFramed(frames, &place);
    return block_;
}

void LiveMidiSource::takeTimed(int frames, std::int64_t now) noexcept {
    timed_.clear();
    runEnds_.clear();
    TimedMidiEvent e;
    for (const auto& q : queues_) {
        while (timed_.size() < timed_.capacity() && q->pop(e)) timed_.push_back(e);
        runEnds_.push_back(timed_.size());
    }
    // Ports' events in the order they came; one port's keep their own order.
    const auto earlier = [](const TimedMidiEvent& a, const TimedMidiEvent& b) { return a.time < b.time; };
    mergeRuns(timed_, timedScratch_, std::span<const std::size_t>(runEnds_), earlier);
    // mergeRuns assumes each port's run is sorted; this pass mends a run whose times went back.
    insertionSort(timed_, earlier);
    const std::int64_t span = now - last_;
    for (const TimedMidiEvent& t : timed_) {
        MidiEvent m = t.event;
        std::int64_t frame = 0;
        // The time is clamped into [last_, now] and scaled: last_ 1,000,000, now 6,000,000, 256
        // frames, an event at 3,500,000 lands at frame 128. On the first call (last_ 0) everything
        // goes to frame 0.
        if (last_ != 0 && span > 0) frame = (std::clamp(t.time, last_, now) - last_) * frames / span;
        // An event at exactly now would give frame `frames`; this keeps it on the last frame.
        m.frame = static_cast<std::uint32_t>(std::clamp<std::int64_t>(frame, 0, frames - 1));
        block_.push_back(m);
    }
    last_ = now;
}

void LiveMidiSource::takeFramed(int frames, const StreamPlace* place) noexcept {
    FramedMidiQueue* queue = device_.load();
    if (queue == nullptr && waiting_.empty()) return;
    FramedMidiEvent e;
    if (queue != nullptr) {
        while (queue->pop(e)) {
            // waiting_ never grows past its reserved room; overflowing device events are only
            // counted.
            if (waiting_.size() < waiting_.capacity())
                waiting_.push_back(e);
            else
                waitingDropped_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    const std::size_t timedEvents = block_.size();
    std::size_t due = 0;
    for (; due < waiting_.size(); ++due) {
        MidiEvent m = waiting_[due].event;
        if (place == nullptr) {
            m.frame = 0;
        } else {
            // First 10000, 256 frames, ahead 2048: a stamp of 8100 lands at 10148, frame 148; a
            // stamp of 7900 is late and plays at frame 0.
            const std::uint64_t at = waiting_[due].frame + place->ahead;
            // The walk stops at the first event of a later block, so it and all behind it stay
            // waiting.
            if (at >= place->first + static_cast<std::uint64_t>(frames)) break;  // a later block's
            if (at < place->first) late_.fetch_add(1, std::memory_order_relaxed);
            m.frame = at < place->first ? 0 : static_cast<std::uint32_t>(at - place->first);
        }
        block_.push_back(m);
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(due));
    // Both kinds in frame order; at the same frame the ports' events first.
    const std::size_t ends[] = {timedEvents, block_.size()};
    mergeRuns(block_, blockScratch_, std::span<const std::size_t>(ends),
              [](const MidiEvent& a, const MidiEvent& b) { return a.frame < b.frame; });
}

bool LiveMidiSource::passes(const unsigned char* bytes, std::size_t size) {
    if (size == 0) return false;
    const unsigned char status = bytes[0];
    if (status >= 0x80 && status < 0xF0) {
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
        // messages two.
        const std::size_t length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
        if (size != length) return false;
        // A data byte with the top bit set is a status byte, so the message is broken.
        for (std::size_t i = 1; i < size; ++i)
            if (bytes[i] >= 0x80) return false;
        return true;
    }
    return size == 1 && (status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC);
}

}  // namespace ww
