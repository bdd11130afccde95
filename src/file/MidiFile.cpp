#include "file/MidiFile.h"

#include <algorithm>
#include <limits>

namespace ww {

namespace {

constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 beats a minute
constexpr std::uint64_t kSampleRate = 44100;

struct Timed {
    std::uint64_t tick;
    int track;
    std::uint32_t order;  // within the track
    bool tempo;
    std::uint32_t value;  // the tempo, or the message as status | data1 << 8 | data2 << 16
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

bool readTrack(std::span<const std::uint8_t> data, int track, std::vector<Timed>& out, std::string& error) {
    Bytes b(data);
    const std::string name = "track " + std::to_string(track + 1);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    std::uint32_t order = 0;
    while (b.left(1)) {
        std::uint32_t delta = 0;
        if (!b.vlq(delta)) {
            error = name + " is truncated or has a bad delta time";
            return false;
        }
        tick += delta;
        if (!b.left(1)) {
            error = name + " is truncated";
            return false;
        }
        std::uint8_t status = b.peek();
        if (status >= 0x80)
            b.skip(1);
        else if (running == 0) {
            error = name + ": a data byte without a status";
            return false;
        } else
            status = running;
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            running = 0;
            std::uint8_t type = 0;
            if (status == 0xFF) {
                if (!b.left(1)) {
                    error = name + " is truncated";
                    return false;
                }
                type = b.u8();
            }
            std::uint32_t length = 0;
            if (!b.vlq(length) || !b.left(length)) {
                error = name + ": an event's length runs past the track's end";
                return false;
            }
            if (status == 0xFF && type == 0x51) {
                if (length != 3) {
                    error = name + ": a tempo change of " + std::to_string(length) + " bytes";
                    return false;
                }
                const std::uint32_t tempo = b.be(3);
                if (tempo == 0) {
                    error = name + ": a tempo of 0";
                    return false;
                }
                out.push_back({tick, track, order++, true, tempo});
                continue;
            }
            b.skip(length);
            if (status == 0xFF && type == 0x2F) return true;  // end of track
            continue;
        }
        if (status < 0xF0) {
            running = status;
            const int n = dataBytes(status);
            if (!b.left(static_cast<std::size_t>(n))) {
                error = name + " is truncated";
                return false;
            }
            std::uint32_t message = status;
            for (int i = 0; i < n; ++i) {
                const std::uint8_t d = b.u8();
                if (d >= 0x80) {
                    error = name + ": a status byte where a data byte belongs";
                    return false;
                }
                message |= static_cast<std::uint32_t>(d) << (8 * (i + 1));
            }
            out.push_back({tick, track, order++, false, message});
            continue;
        }
        error = name + ": an unexpected status byte";
        return false;
    }
    return true;
}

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
    std::vector<Timed> timed;
    int track = 0;
    while (static_cast<std::uint32_t>(track) < tracks) {
        if (!b.left(8)) {
            error = "the file ends after " + std::to_string(track) + " of its " + std::to_string(tracks) + " tracks";
            return false;
        }
        const std::uint32_t id = b.be(4);
        const std::uint32_t length = b.be(4);
        if (!b.left(length)) {
            error = (id == 0x4D54726B ? "track " + std::to_string(track + 1) : std::string("a chunk")) +
                    " is truncated: its length runs past the file's end";
            return false;
        }
        if (id == 0x4D54726B) {  // "MTrk"; other chunks are skipped
            if (!readTrack(bytes.subspan(b.pos(), length), track, timed, error)) return false;
            ++track;
        }
        b.skip(length);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& x, const Timed& y) {
        if (x.tick != y.tick) return x.tick < y.tick;
        return x.track != y.track ? x.track < y.track : x.order < y.order;
    });
    // Time in units of 1 / (division x 1000000) frames, so that rounding happens once.
    __extension__ using Wide = unsigned __int128;
    const Wide unit = static_cast<Wide>(division) * 1000000u;
    Wide time = 0;
    std::uint64_t tick = 0;
    std::uint32_t tempo = kDefaultTempo;
    for (const Timed& t : timed) {
        time += static_cast<Wide>(t.tick - tick) * tempo * kSampleRate;
        tick = t.tick;
        if (t.tempo) {
            tempo = t.value;
            continue;
        }
        const Wide frame = (time + unit / 2) / unit;
        if (frame > std::numeric_limits<std::uint32_t>::max()) {
            error = "the file lasts too long";
            return false;
        }
        file.events.push_back({static_cast<std::uint32_t>(frame), static_cast<std::uint8_t>(t.value),
                               static_cast<std::uint8_t>(t.value >> 8), static_cast<std::uint8_t>(t.value >> 16)});
        file.lastFrame = static_cast<std::uint64_t>(frame);
    }
    return true;
}

}  // namespace ww
