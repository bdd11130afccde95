#include "file/MidiFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace ww {

namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 beats a minute
constexpr std::uint64_t kSampleRate = 44100;
constexpr std::uint32_t kTrackId = 0x4D54726B;  // "MTrk"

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

// What a track held besides the events it gives.
struct TrackCounts {
    std::size_t sysEx = 0, aftertouch = 0, programChanges = 0, afterEnd = 0;
    std::uint64_t endTick = 0;  // its End of Track, or its last event's tick without one
};

// A track's tempo changes and kept channel messages, one at a time. The scan reads every
// track to its end, which finds any error; the merge reads them again side by side, and
// then cannot fail.
class TrackReader {
public:
    enum class Step { Event, End, Error, Skipped };  // Skipped: read() only

    TrackReader(std::span<const std::uint8_t> data, int track) : b_(data), track_(track) {}

    Step next(Timed& out, std::string& error) {
        while (b_.left(1)) {
            const Step step = read(out, error);
            if (step == Step::Event) {
                if (ended_ && !out.tempo) ++counts_.afterEnd;
                return step;
            }
            // What follows an End of Track is read as far as it reads; a fault there ends
            // the track where its End of Track said.
            if (step == Step::Error) {
                if (!ended_) return step;
                error.clear();
                return Step::End;
            }
        }
        if (!ended_) counts_.endTick = tick_;
        return Step::End;
    }
    const TrackCounts& counts() const { return counts_; }

private:
    // One event: Event for what next() gives, Skipped for anything else read past.
    Step read(Timed& out, std::string& error) {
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
        if (status == 0xFF || status == 0xF0 || status == 0xF7) return readMetaOrSysEx(status, out, error);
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
        switch (status & 0xF0) {
            case 0xA0:
            case 0xD0: ++counts_.aftertouch; return Step::Skipped;
            case 0xC0: ++counts_.programChanges; return Step::Skipped;
            default: break;
        }
        out = {tick_, false, message};
        return Step::Event;
    }

    Step readMetaOrSysEx(std::uint8_t status, Timed& out, std::string& error) {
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
            if (length != 3) return fail(error, ": a tempo change of " + std::to_string(length) + " bytes");
            const std::uint32_t tempo = b_.be(3);
            if (tempo == 0) return fail(error, ": a tempo of 0");
            out = {tick_, true, tempo};
            return Step::Event;
        }
        b_.skip(length);
        if (status == 0xF0) ++counts_.sysEx;
        if (status == 0xFF && type == 0x2F && !ended_) {
            ended_ = true;
            counts_.endTick = tick_;
        }
        return Step::Skipped;
    }

    Step fail(std::string& error, const std::string& what) const {
        error = "track " + std::to_string(track_ + 1) + what;
        return Step::Error;
    }

    Bytes b_;
    int track_;
    std::uint64_t tick_ = 0;
    std::uint8_t running_ = 0;
    bool ended_ = false;  // its End of Track was met
    TrackCounts counts_;
};

struct Header {
    std::uint32_t tracks = 0;
    std::uint32_t division = 0;
};

// The header chunk; leaves `b` after it.
bool readHeader(Bytes& b, Header& h, std::string& error) {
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
    h.tracks = b.be(2);
    h.division = b.be(2);
    b.skip(headerLength - 6);
    if (format > 1) {
        error = "MIDI file format " + std::to_string(format) + " is not supported (only 0 and 1)";
        return false;
    }
    if ((h.division & 0x8000) != 0) {
        error = "SMPTE time division is not supported";
        return false;
    }
    if (h.division == 0) {
        error = "a division of 0 ticks a quarter note";
        return false;
    }
    return true;
}

// What the scan found: the track chunks, every tempo change in tick order (a later
// track's change at the same tick after an earlier one's, so that it wins), the number of
// messages kept, and the latest track end.
struct Scan {
    std::vector<std::span<const std::uint8_t>> chunks;
    std::vector<Timed> tempos;
    std::size_t messages = 0;
    std::uint64_t endTick = 0;
};

// Every track read through once; counts what is skipped into `file`.
bool scanTracks(std::span<const std::uint8_t> bytes, Bytes& b, std::uint32_t tracks, Scan& scan,
                MidiFile& file, std::string& error) {
    while (scan.chunks.size() < tracks) {
        if (!b.left(8)) {
            error = "the file ends after " + std::to_string(scan.chunks.size()) + " of its " +
                    std::to_string(tracks) + " tracks";
            return false;
        }
        const std::uint32_t id = b.be(4);
        const std::uint32_t length = b.be(4);
        const int track = static_cast<int>(scan.chunks.size());
        if (!b.left(length)) {
            error = (id == kTrackId ? "track " + std::to_string(track + 1) : std::string("a chunk")) +
                    " is truncated: its length runs past the file's end";
            return false;
        }
        if (id == kTrackId) {  // other chunks are skipped
            const auto chunk = bytes.subspan(b.pos(), length);
            TrackReader reader(chunk, track);
            Timed t;
            TrackReader::Step step;
            while ((step = reader.next(t, error)) == TrackReader::Step::Event) {
                if (t.tempo)
                    scan.tempos.push_back(t);
                else
                    ++scan.messages;
            }
            if (step == TrackReader::Step::Error) return false;
            const TrackCounts& c = reader.counts();
            file.sysEx += c.sysEx;
            file.aftertouch += c.aftertouch;
            file.programChanges += c.programChanges;
            file.afterEnd += c.afterEnd;
            scan.endTick = std::max(scan.endTick, c.endTick);
            scan.chunks.push_back(chunk);
        }
        b.skip(length);
    }
    std::stable_sort(scan.tempos.begin(), scan.tempos.end(),
                     [](const Timed& x, const Timed& y) { return x.tick < y.tick; });
    return true;
}

// Ticks to frames through the tempo changes, for ticks that never go back. Time counts in
// units of 1 / (division x 1000000) frames, so that rounding happens once.
class TempoMap {
public:
    TempoMap(const std::vector<Timed>& tempos, std::uint32_t division)
        : tempos_(tempos), unit_(static_cast<Wide>(division) * 1000000u) {}

    // The frame of `tick`, rounded to the nearest.
    std::uint64_t frameAt(std::uint64_t tick) {
        for (; next_ < tempos_.size() && tempos_[next_].tick <= tick; ++next_) {
            time_ += static_cast<Wide>(tempos_[next_].tick - tick_) * tempo_ * kSampleRate;
            tick_ = tempos_[next_].tick;
            tempo_ = tempos_[next_].value;
        }
        time_ += static_cast<Wide>(tick - tick_) * tempo_ * kSampleRate;
        tick_ = tick;
        const Wide frame = (time_ + unit_ / 2) / unit_;
        return frame > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                                 : static_cast<std::uint64_t>(frame);
    }

private:
    __extension__ using Wide = unsigned __int128;
    const std::vector<Timed>& tempos_;
    const Wide unit_;
    Wide time_ = 0;
    std::uint64_t tick_ = 0;
    std::uint32_t tempo_ = kDefaultTempo;
    std::size_t next_ = 0;
};

bool isNoteOn(const MidiEvent& e) { return (e.status & 0xF0) == 0x90 && e.data2 != 0; }
bool isNoteOff(const MidiEvent& e) {
    return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0);
}
std::size_t keyOf(const MidiEvent& e) {
    return static_cast<std::size_t>((e.status & 15) * 128 + (e.data1 & 127));
}

// The notes sounding between ticks, per channel and key, and the order of the events
// within one tick: a note-off of a key that sounded before the tick goes in front of that
// key's first note-on of the tick. It ends the older note, and the new one is heard.
class TickOrder {
public:
    void order(std::span<MidiEvent> tick) {
        moves_.clear();
        for (std::size_t i = 0; i < tick.size(); ++i) {
            const MidiEvent& e = tick[i];
            const std::size_t key = keyOf(e);
            if (isNoteOn(e) && sounding_[key] && firstOn_[key] < 0) {
                firstOn_[key] = static_cast<std::int64_t>(i);
                touched_.push_back(key);
            } else if (isNoteOff(e) && firstOn_[key] >= 0 && !moved_[key]) {
                moved_[key] = true;
                moves_.push_back({static_cast<std::size_t>(firstOn_[key]), i, e});
            }
        }
        for (const std::size_t key : touched_) {
            firstOn_[key] = -1;
            moved_[key] = false;
        }
        touched_.clear();
        if (!moves_.empty()) apply(tick);
        for (const MidiEvent& e : tick) follow(e);
    }

private:
    struct Move {
        std::size_t to, from;  // the key's first note-on, and the note-off put before it
        MidiEvent off;
    };

    // Backwards, in place: no event is written before it has been read, since every moved
    // note-off goes in front of an event that came before it.
    void apply(std::span<MidiEvent> tick) {
        // `moves_` is in the order of `from`; `byTarget_` in the order of `to`.
        byTarget_.assign(moves_.begin(), moves_.end());
        std::sort(byTarget_.begin(), byTarget_.end(),
                  [](const Move& x, const Move& y) { return x.to < y.to; });
        std::size_t write = tick.size(), fromLeft = moves_.size(), toLeft = byTarget_.size();
        for (std::size_t read = tick.size(); read-- > 0;) {
            if (fromLeft > 0 && moves_[fromLeft - 1].from == read)
                --fromLeft;
            else
                tick[--write] = tick[read];
            if (toLeft > 0 && byTarget_[toLeft - 1].to == read) tick[--write] = byTarget_[--toLeft].off;
        }
    }

    void follow(const MidiEvent& e) {
        if (isNoteOn(e)) {
            sounding_[keyOf(e)] = true;
        } else if (isNoteOff(e)) {
            sounding_[keyOf(e)] = false;
        } else if ((e.status & 0xF0) == 0xB0 && (e.data1 == 120 || e.data1 >= 123)) {
            const auto first = sounding_.begin() + (e.status & 15) * 128;
            std::fill(first, first + 128, false);
        }
    }

    std::array<bool, 16 * 128> sounding_{};
    std::array<std::int64_t, 16 * 128> firstOn_ = [] {
        std::array<std::int64_t, 16 * 128> a{};
        a.fill(-1);
        return a;
    }();
    std::array<bool, 16 * 128> moved_{};
    std::vector<std::size_t> touched_;
    std::vector<Move> moves_, byTarget_;  // at most one a key and tick
};

// The tracks' messages merged by tick, ties in track order, each timed through the tempo
// map. Only the messages themselves are kept.
bool mergeTracks(const Scan& scan, std::uint32_t division, MidiFile& file, std::string& error) {
    std::vector<TrackReader> readers;
    std::vector<Timed> pending(scan.chunks.size());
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
    readers.reserve(scan.chunks.size());
    for (std::size_t i = 0; i < scan.chunks.size(); ++i)
        readers.emplace_back(scan.chunks[i], static_cast<int>(i));
    for (std::size_t i = 0; i < scan.chunks.size(); ++i) advance(i);
    file.events.reserve(scan.messages);

    TempoMap map(scan.tempos, division);
    TickOrder order;
    std::size_t tickStart = 0;
    std::uint64_t tick = 0;
    while (!queue.empty()) {
        const std::size_t track = queue.top().second;
        queue.pop();
        const Timed& t = pending[track];
        if (t.tick != tick) {
            order.order(std::span(file.events).subspan(tickStart));
            tickStart = file.events.size();
            tick = t.tick;
        }
        const std::uint64_t frame = map.frameAt(t.tick);
        if (frame > std::numeric_limits<std::uint32_t>::max()) {
            error = "the file lasts too long";
            return false;
        }
        file.events.push_back({static_cast<std::uint32_t>(frame), static_cast<std::uint8_t>(t.value),
                               static_cast<std::uint8_t>(t.value >> 8),
                               static_cast<std::uint8_t>(t.value >> 16)});
        file.lastFrame = frame;
        advance(track);
    }
    order.order(std::span(file.events).subspan(tickStart));
    file.endFrame = TempoMap(scan.tempos, division).frameAt(scan.endTick);
    return true;
}

}  // namespace

bool readMidiFile(std::span<const std::uint8_t> bytes, MidiFile& file, std::string& error) {
    file = {};
    Bytes b(bytes);
    Header header;
    Scan scan;
    if (readHeader(b, header, error) && scanTracks(bytes, b, header.tracks, scan, file, error) &&
        mergeTracks(scan, header.division, file, error))
        return true;
    file = {};
    return false;
}

namespace {

// Reads all of `fd` into `bytes`, or finds it longer than `limit`. A regular file is read into
// room of its own size; anything else in pieces, and no further once its first bytes show
// that it is no MIDI file.
bool readAll(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes, bool& tooLarge,
             std::string& error) {
    struct stat s {};
    if (::fstat(fd, &s) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(s.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    const bool regular = S_ISREG(s.st_mode);
    if (regular && static_cast<std::uint64_t>(s.st_size) > limit) {
        tooLarge = true;
        return true;
    }
    if (regular)
        bytes.reserve(static_cast<std::size_t>(s.st_size) + 1);  // the extra byte finds a file that grew
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    while (bytes.size() <= limit) {
        const std::size_t had = bytes.size();
        const std::size_t want = regular && bytes.capacity() > had ? bytes.capacity() - had : kPiece;
        bytes.resize(had + want);
        const ssize_t got = ::read(fd, bytes.data() + had, want);
        if (got < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) break;
        if (bytes.size() >= 4 && !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) break;
    }
    tooLarge = bytes.size() > limit;
    return true;
}

}  // namespace

bool readMidiFile(const std::string& path, MidiFile& file, std::string& error) {
    file = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    const bool read = readAll(fd, kMaxMidiFileBytes, bytes, tooLarge, error);
    ::close(fd);
    if (!read) return false;
    if (tooLarge) {
        error = "larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MB; not read";
        return false;
    }
    return readMidiFile(bytes, file, error);
}

}  // namespace ww
