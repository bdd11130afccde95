#include "file/MidiFile.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace ww {

namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 beats a minute
constexpr std::uint64_t kSampleRate = 44100;

// One event of a track: a tempo change or a channel message, at its tick.
struct Timed {
    std::uint64_t tick = 0;
    bool tempo = false;
    std::uint32_t value = 0;  // the tempo, or the message as status | data1 << 8 | data2 << 16
};

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
    bool left(std::size_t n) const { return b_.size() - pos_ >= n; }
    std::size_t pos() const { return pos_; }
    std::uint8_t u8() { return b_[pos_++]; }
    std::uint8_t peek() const { return b_[pos_]; }
    std::uint32_t be(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | b_[pos_++];
        return v;
    }
    void skip(std::size_t n) { pos_ += n; }
    // A variable-length quantity of at most four bytes; false when it runs off the end.
    bool vlq(std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (!left(1)) return false;
            const std::uint8_t c = u8();
            v = (v << 7) | (c & 0x7F);
            if ((c & 0x80) == 0) return true;
        }
        return false;
    }

private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
};

int dataBytes(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// A track's events one at a time. The first pass reads every track to its end, which
// finds any error; the second reads them again side by side, and then cannot fail.
class TrackReader {
public:
    enum class Step { Event, End, Error };

    TrackReader(std::span<const std::uint8_t> data, int track) : b_(data), track_(track) {}

    Step next(Timed& out, std::string& error) {
        while (b_.left(1)) {
            std::uint32_t delta = 0;
            if (!b_.vlq(delta)) return fail(error, " is truncated or has a bad delta time");
            tick_ += delta;
            if (!b_.left(1)) return fail(error, " is truncated");
            std::uint8_t status = b_.peek();
            if (status >= 0x80)
                b_.skip(1);
            else if (running_ == 0)
                return fail(error, ": a data byte without a status");
            else
                status = running_;
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                running_ = 0;
                std::uint8_t type = 0;
                if (status == 0xFF) {
                    if (!b_.left(1)) return fail(error, " is truncated");
                    type = b_.u8();
                }
                std::uint32_t length = 0;
                if (!b_.vlq(length) || !b_.left(length))
                    return fail(error, ": an event's length runs past the track's end");
                if (status == 0xFF && type == 0x51) {
                    if (length != 3)
                        return fail(error, ": a tempo change of " + std::to_string(length) + " bytes");
                    const std::uint32_t tempo = b_.be(3);
                    if (tempo == 0) return fail(error, ": a tempo of 0");
                    out = {tick_, true, tempo};
                    return Step::Event;
                }
                b_.skip(length);
                if (status == 0xFF && type == 0x2F) return Step::End;
                continue;
            }
            if (status >= 0xF0) return fail(error, ": an unexpected status byte");
            running_ = status;
            const int n = dataBytes(status);
            if (!b_.left(static_cast<std::size_t>(n))) return fail(error, " is truncated");
            std::uint32_t message = status;
            for (int i = 0; i < n; ++i) {
                const std::uint8_t d = b_.u8();
                if (d >= 0x80) return fail(error, ": a status byte where a data byte belongs");
                message |= static_cast<std::uint32_t>(d) << (8 * (i + 1));
            }
            out = {tick_, false, message};
            return Step::Event;
        }
        return Step::End;
    }

private:
    Step fail(std::string& error, const std::string& what) const {
        error = "track " + std::to_string(track_ + 1) + what;
        return Step::Error;
    }

    Bytes b_;
    int track_;
    std::uint64_t tick_ = 0;
    std::uint8_t running_ = 0;
};

}  // namespace

bool readMidiFile(std::span<const std::uint8_t> bytes, MidiFile& file, std::string& error) {
    file = {};
    Bytes b(bytes);
    if (!b.left(14) || b.be(4) != 0x4D546864) {  // "MThd"
        error = "not a Standard MIDI File";
        return false;
    }
    const std::uint32_t headerLength = b.be(4);
    if (headerLength < 6 || !b.left(headerLength)) {
        error = "the file's header has a bad length";
        return false;
    }
    const std::uint32_t format = b.be(2);
    const std::uint32_t tracks = b.be(2);
    const std::uint32_t division = b.be(2);
    b.skip(headerLength - 6);
    if (format > 1) {
        error = "MIDI file format " + std::to_string(format) + " is not supported (only 0 and 1)";
        return false;
    }
    if ((division & 0x8000) != 0) {
        error = "SMPTE time division is not supported";
        return false;
    }
    if (division == 0) {
        error = "a division of 0 ticks a quarter note";
        return false;
    }
    // First pass: every track read through, its tempo changes kept and its messages
    // counted.
    std::vector<std::span<const std::uint8_t>> chunks;
    std::vector<Timed> tempos;
    std::size_t messages = 0;
    while (chunks.size() < tracks) {
        if (!b.left(8)) {
            error = "the file ends after " + std::to_string(chunks.size()) + " of its " +
                    std::to_string(tracks) + " tracks";
            return false;
        }
        const std::uint32_t id = b.be(4);
        const std::uint32_t length = b.be(4);
        const int track = static_cast<int>(chunks.size());
        if (!b.left(length)) {
            error = (id == 0x4D54726B ? "track " + std::to_string(track + 1) : std::string("a chunk")) +
                    " is truncated: its length runs past the file's end";
            return false;
        }
        if (id == 0x4D54726B) {  // "MTrk"; other chunks are skipped
            const auto chunk = bytes.subspan(b.pos(), length);
            TrackReader reader(chunk, track);
            Timed t;
            TrackReader::Step step;
            while ((step = reader.next(t, error)) == TrackReader::Step::Event) {
                if (t.tempo)
                    tempos.push_back(t);
                else
                    ++messages;
            }
            if (step == TrackReader::Step::Error) return false;
            chunks.push_back(chunk);
        }
        b.skip(length);
    }
    // A later track's tempo change at the same tick wins.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const Timed& x, const Timed& y) { return x.tick < y.tick; });

    // Second pass: the tracks' messages merged by tick, ties in track order, each timed
    // through the tempo map. Only the messages themselves are kept, so memory stays at a
    // few bytes for each byte of the file however many tracks and events it has.
    std::vector<TrackReader> readers;
    std::vector<Timed> pending(chunks.size());
    using Next = std::pair<std::uint64_t, std::size_t>;  // tick, track
    std::priority_queue<Next, std::vector<Next>, std::greater<>> queue;
    const auto advance = [&](std::size_t track) {
        std::string unused;
        Timed& t = pending[track];
        while (readers[track].next(t, unused) == TrackReader::Step::Event)
            if (!t.tempo) {
                queue.emplace(t.tick, track);
                return;
            }
    };
    readers.reserve(chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) readers.emplace_back(chunks[i], static_cast<int>(i));
    for (std::size_t i = 0; i < chunks.size(); ++i) advance(i);
    file.events.reserve(messages);

    // Time in units of 1 / (division x 1000000) frames, so that rounding happens once.
    __extension__ using Wide = unsigned __int128;
    const Wide unit = static_cast<Wide>(division) * 1000000u;
    Wide time = 0;
    std::uint64_t tick = 0;
    std::uint32_t tempo = kDefaultTempo;
    std::size_t nextTempo = 0;
    while (!queue.empty()) {
        const std::size_t track = queue.top().second;
        queue.pop();
        const Timed& t = pending[track];
        for (; nextTempo < tempos.size() && tempos[nextTempo].tick <= t.tick; ++nextTempo) {
            time += static_cast<Wide>(tempos[nextTempo].tick - tick) * tempo * kSampleRate;
            tick = tempos[nextTempo].tick;
            tempo = tempos[nextTempo].value;
        }
        time += static_cast<Wide>(t.tick - tick) * tempo * kSampleRate;
        tick = t.tick;
        const Wide frame = (time + unit / 2) / unit;
        if (frame > std::numeric_limits<std::uint32_t>::max()) {
            error = "the file lasts too long";
            file = {};
            return false;
        }
        file.events.push_back({static_cast<std::uint32_t>(frame), static_cast<std::uint8_t>(t.value),
                               static_cast<std::uint8_t>(t.value >> 8),
                               static_cast<std::uint8_t>(t.value >> 16)});
        file.lastFrame = static_cast<std::uint64_t>(frame);
        advance(track);
    }
    return true;
}

}  // namespace ww
