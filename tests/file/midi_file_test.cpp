// The MIDI file reader, on small files made here byte by byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "file/MidiFile.h"

namespace ww {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low `n` bytes of `v` most significant first, as Standard MIDI File fields are laid
// out: be(6, 4) gives 00 00 00 06 and be(500000, 3) gives 07 A1 20.
Bytes be(std::uint32_t v, int n) {
    Bytes b;
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}
// Joins the parts in the order given, so a file built here reads top to bottom as its bytes will
// lie.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// Builds a 14-byte MThd chunk whose length field is 6, followed by format, track count and
// division as 16-bit big-endian values; a division with its top bit clear counts ticks per quarter
// note.
Bytes header(int format, int tracks, int division) {
    return cat({{'M', 'T', 'h', 'd'},
                be(6, 4),
                be(static_cast<std::uint32_t>(format), 2),
                be(static_cast<std::uint32_t>(tracks), 2),
                be(static_cast<std::uint32_t>(division), 2)});
}
// A track chunk around `events` (delta times included), closed by an end of track unless
// `open`.
Bytes track(const Bytes& events, bool open = false) {
    // The appended End of Track brings its own zero delta, so `events` must end after a whole
    // event; `open` leaves it out to test a track that stops without one.
    const Bytes body = open ? events : cat({events, {0x00, 0xFF, 0x2F, 0x00}});
    // The length field counts only the body, not the 8 bytes of tag and length: four event bytes
    // plus the four of the End of Track give a length of 8.
    return cat({{'M', 'T', 'r', 'k'}, be(static_cast<std::uint32_t>(body.size()), 4), body});
}
// Builds a Set Tempo meta event in microseconds per quarter note, without a delta time, which the
// caller writes before it; tempo(500000) is 120 beats a minute and tempo(250000) twice as fast.
Bytes tempo(std::uint32_t microseconds) { return cat({{0xFF, 0x51, 0x03}, be(microseconds, 3)}); }
// Copies `part` end to end `times` times; zero or a negative count gives no bytes.
Bytes repeat(const Bytes& part, int times) {
    Bytes all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A row either reads to exactly `events` or, when `error` is not empty, must be refused with a
// message containing `error`.
struct Row {
    const char* name;
    Bytes file;
    std::vector<MidiEvent> events;  // expected when `error` is empty
    std::string error;              // a part of the expected message
};

// Worked numbers at the default 120 beats a minute: 96 ticks are 22050 frames; 0x81 0x40 is 192
// ticks, 44100 frames; 96 ticks at 500000 µs then 96 at 250000 give 22050 + 11025 = 33075;
// cumulative ticks 1, 3 and 5 of 44.1 frames are 44.1, 132.3 and 220.5, rounded to 44, 132 and
// 221, where rounding each delta would end at 220.
TEST(MidiFile, ReadsFormatsZeroAndOneAndRefusesWhatItCannotRead) {
    // Overflow rows: 17 deltas of 268435455 ticks make 4563402735, beyond 2^32, yet times 22050 /
    // 32767 that is 3070864904 frames, which fits; a tick of 16777215 µs is about 739875 frames,
    // so the 16384 ticks of 0x81 0x80 0x00 come to about 1.2e10 frames and are refused.
    const Row rows[] = {
        {"format 0: a quarter note at 120 beats a minute lasts 22050 frames",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40})}),
         {{0, 0x90, 0x3C, 0x64}, {22050, 0x80, 0x3C, 0x40}},
         ""},
        {"running status, a two-byte delta; one-byte messages (program changes) are read past",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x64, 0x81, 0x40, 0x3C, 0x00, 0x00, 0xC1, 0x05, 0x00,
                                       0x07, 0x00, 0xB1, 0x07, 0x64})}),
         {{0, 0x90, 0x3C, 0x64}, {44100, 0x90, 0x3C, 0x00}, {44100, 0xB1, 0x07, 0x64}},
         ""},
        {"a tempo change halfway: the second quarter note is twice as fast",
         cat({header(0, 1, 96),
              track(cat({{0x00}, tempo(500000), {0x60}, tempo(250000), {0x60, 0x90, 0x40, 0x7F}}))}),
         {{33075, 0x90, 0x40, 0x7F}},
         ""},
        {"time is rounded once, to the nearest frame: 1 ms ticks are 44.1 frames",
         cat({header(0, 1, 1000),
              track(cat(
                  {{0x00}, tempo(1000000), {0x01, 0xB0, 0x01, 0x01, 0x02, 0x01, 0x02, 0x02, 0x01, 0x03}}))}),
         {{44, 0xB0, 0x01, 0x01}, {132, 0xB0, 0x01, 0x02}, {221, 0xB0, 0x01, 0x03}},
         ""},
        {"format 1: the conductor track's tempo times the other tracks; ties keep track order",
         cat({header(1, 3, 480), track(cat({{0x00}, tempo(1000000)})), track({0x83, 0x60, 0x91, 0x30, 0x50}),
              track({0x83, 0x60, 0x92, 0x31, 0x51, 0x00, 0x81, 0x31, 0x00})}),
         {{44100, 0x91, 0x30, 0x50}, {44100, 0x92, 0x31, 0x51}, {44100, 0x81, 0x31, 0x00}},
         ""},
        {"ticks summing past 32 bits: 17 deltas of 2^28 - 1 ticks at 32767 a quarter note",
         cat({header(0, 1, 32767), track(cat({repeat({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0x00}, 16),
                                              {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x01}}))}),
         {{3070864904u, 0x90, 0x3C, 0x01}},
         ""},
        {"two tempo changes at one tick in two tracks: the later track's wins",
         cat({header(1, 2, 96), track(cat({{0x00}, tempo(1000000)})),
              track(cat({{0x00}, tempo(250000), {0x60, 0x90, 0x3C, 0x01}}))}),
         {{11025, 0x90, 0x3C, 0x01}},
         ""},
        {"unknown chunks, SysEx and other meta events are skipped",
         cat({header(0, 1, 96),
              {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2},
              track({0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xFF, 0x03, 0x02, 'h', 'i', 0x00, 0x90, 0x3C,
                     0x01})}),
         {{0, 0x90, 0x3C, 0x01}},
         ""},
        {"a track without its end of track is read to its chunk's end",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x01}, true)}),
         {{0, 0x90, 0x3C, 0x01}},
         ""},
        {"not a MIDI file",
         Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0},
         {},
         "not a Standard MIDI File"},
        {"empty", Bytes{}, {}, "not a Standard MIDI File"},
        {"SMPTE division",
         cat({header(0, 1, 0xE728), track({})}),
         {},
         "SMPTE time division is not supported"},
        {"format 2", cat({header(2, 1, 96), track({})}), {}, "format 2 is not supported"},
        {"division 0", cat({header(0, 1, 0), track({})}), {}, "division of 0"},
        {"header length too short",
         cat({{'M', 'T', 'h', 'd'}, be(5, 4), be(0, 2), be(1, 2), be(96, 2)}),
         {},
         "header has a bad length"},
        {"fewer tracks than the header says",
         cat({header(1, 2, 96), track({})}),
         {},
         "ends after 1 of its 2 tracks"},
        {"a track longer than the file",
         cat({header(0, 1, 96), {'M', 'T', 'r', 'k'}, be(100, 4), {0x00, 0x90, 0x3C, 0x64}}),
         {},
         "track 1 is truncated"},
        {"a message cut by the track's end",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C}, true)}),
         {},
         "track 1 is truncated"},
        {"a delta time cut by the track's end",
         cat({header(0, 1, 96), track({0x81}, true)}),
         {},
         "bad delta time"},
        {"a delta time of five bytes",
         cat({header(0, 1, 96), track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x01})}),
         {},
         "bad delta time"},
        {"a meta event longer than its track",
         cat({header(0, 1, 96), track({0x00, 0xFF, 0x01, 0x10, 'a'}, true)}),
         {},
         "length runs past the track's end"},
        {"a tempo of two bytes",
         cat({header(0, 1, 96), track({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1})}),
         {},
         "tempo change of 2 bytes"},
        {"a tempo of 0",
         cat({header(0, 1, 96), track(cat({{0x00}, tempo(0), {0x00, 0x90, 0x3C, 0x01}}))}),
         {},
         "track 1: a tempo of 0"},
        {"a file lasting past 2^32 frames",
         cat({header(0, 1, 1), track(cat({{0x00}, tempo(0xFFFFFF), {0x81, 0x80, 0x00, 0x90, 0x3C, 0x01}}))}),
         {},
         "the file lasts too long"},
        {"the header claims 65535 tracks and has one",
         cat({header(1, 65535, 96), track({})}),
         {},
         "ends after 1 of its 65535 tracks"},
        {"an error in a later track",
         cat({header(1, 2, 96), track({0x00, 0x90, 0x3C, 0x01}), track({0x00, 0xF8})}),
         {},
         "track 2: an unexpected status byte"},
        {"running status before any status",
         cat({header(0, 1, 96), track({0x00, 0x3C, 0x64})}),
         {},
         "a data byte without a status"},
        {"a status byte inside a message",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x90})}),
         {},
         "a status byte where a data byte belongs"},
        {"a system message in a track",
         cat({header(0, 1, 96), track({0x00, 0xF8})}),
         {},
         "unexpected status byte"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MidiFile file;
        std::string error;
        const bool ok = readMidiFile(row.file, file, error);
        // A success row must list at least one event, because lastFrame is compared with the frame
        // of the last expected event.
        if (row.error.empty()) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(file.events, row.events);
            EXPECT_EQ(file.lastFrame, row.events.back().frame);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
            // A refused file leaves no events, even when earlier tracks read fine before a later
            // one failed, as in the row whose second track holds 0xF8.
            EXPECT_TRUE(file.events.empty());
        }
    }
}

// A file of 65535 tracks, each one note at tick 0, 1 or 2: merged by tick, ties in track
// order. Each note names its track in its channel and data bytes.
TEST(MidiFile, MergesTheMostTracksAHeaderCanClaim) {
    // The largest count a 16-bit track field can hold.
    constexpr int kTracks = 65535;
    Bytes bytes = header(1, kTracks, 96);
    // The channel nibble holds i >> 14 (0 to 3), data1 the low seven bits and data2 the next
    // seven, so each track's note is distinct and names its track; track 65534 gives 0x93, 126,
    // 127.
    const auto note = [](int i) {
        return MidiEvent{0, static_cast<std::uint8_t>(0x90 | (i >> 14)), static_cast<std::uint8_t>(i & 127),
                         static_cast<std::uint8_t>((i >> 7) & 127)};
    };
    for (int i = 0; i < kTracks; ++i) {
        const MidiEvent e = note(i);
        // The single delta byte puts residue 0 at tick 0, residue 1 at tick 2 and residue 2 at
        // tick 1, so the merged order differs from the file's track order.
        const Bytes t = track({static_cast<std::uint8_t>(i % 3 == 0   ? 0
                                                         : i % 3 == 1 ? 2
                                                                      : 1),
                               e.status, e.data1, e.data2});
        bytes.insert(bytes.end(), t.begin(), t.end());
    }
    // At 120 beats a minute a tick of 96 a quarter note is 229.6875 frames.
    std::vector<MidiEvent> expected;
    // Expected order: the tick 0 tracks 0, 3, 6 and on, then the tick 1 tracks 2, 5 and on at
    // round(229.6875) = 230, then the tick 2 tracks 1, 4 and on at round(459.375) = 459, each
    // group in ascending track order.
    for (const auto& [residue, frame] : {std::pair{0, 0u}, {2, 230u}, {1, 459u}})
        for (int i = residue; i < kTracks; i += 3) {
            MidiEvent e = note(i);
            e.frame = frame;
            expected.push_back(e);
        }
    MidiFile file;
    std::string error;
    ASSERT_TRUE(readMidiFile(bytes, file, error)) << error;
    EXPECT_EQ(file.events, expected);
    // lastFrame is the frame of the last merged event, tick 2.
    EXPECT_EQ(file.lastFrame, 459u);
}

// Files as sequencers read them: what follows an End of Track, the order of one tick's
// note-offs and note-ons, what is skipped and counted, and where the music ends.
TEST(MidiFile, ReadsAsSequencersDo) {
    // The counters default to 0, so a case names only those it expects to be nonzero; `endFrame`
    // is where the End of Track, or a track's last event, puts the end, and may lie before the
    // last played event; 0x83 0x00 is 384 ticks, four quarter notes, 88200 frames.
    struct Case {
        const char* name;
        Bytes file;
        std::vector<MidiEvent> events;
        std::uint64_t endFrame;
        std::size_t afterEnd = 0, sysEx = 0, aftertouch = 0, programChanges = 0;
    };
    // At 96 ticks a quarter note and 120 beats a minute, 96 ticks are 22050 frames.
    const Case cases[] = {
        {"a note after the End of Track is played, and counted",
         cat({header(0, 1, 96),
              track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00, 0x60, 0x80, 0x3C, 0x00}, true)}),
         {{0, 0x90, 0x3C, 0x40}, {22050, 0x80, 0x3C, 0x00}},
         0,
         1},
        {"bytes after the End of Track that do not read end the track there",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0xF8}, true)}),
         {{0, 0x90, 0x3C, 0x40}},
         0},
        {"a restrike written on-then-off: the old note ends first",
         cat({header(0, 1, 96),
              track({0x00, 0x90, 0x46, 0x53, 0x60, 0x90, 0x46, 0x53, 0x00, 0x90, 0x46, 0x00})}),
         {{0, 0x90, 0x46, 0x53}, {22050, 0x90, 0x46, 0x00}, {22050, 0x90, 0x46, 0x53}},
         22050},
        {"a note of no length keeps its order: on, then off",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x46, 0x53, 0x00, 0x80, 0x46, 0x00})}),
         {{0, 0x90, 0x46, 0x53}, {0, 0x80, 0x46, 0x00}},
         0},
        {"across tracks: the off moves before its key's on only, the other key stays behind",
         cat({header(1, 2, 96),
              track({0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3C, 0x41, 0x00, 0x90, 0x40, 0x50}),
              track({0x60, 0x80, 0x3C, 0x00})}),
         {{0, 0x90, 0x3C, 0x40},
          {22050, 0x80, 0x3C, 0x00},
          {22050, 0x90, 0x3C, 0x41},
          {22050, 0x90, 0x40, 0x50}},
         22050},
        {"per channel: an off of the same key on another channel stays where it is",
         cat({header(0, 1, 96),
              track({0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3C, 0x41, 0x00, 0x81, 0x3C, 0x00})}),
         {{0, 0x90, 0x3C, 0x40}, {22050, 0x90, 0x3C, 0x41}, {22050, 0x81, 0x3C, 0x00}},
         22050},
        {"after all notes off the key no longer sounds: on-then-off stays a note of no length",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x40, 0x00, 0xB0, 0x7B, 0x00, 0x60, 0x90, 0x3C, 0x41,
                                       0x00, 0x80, 0x3C, 0x00})}),
         {{0, 0x90, 0x3C, 0x40}, {0, 0xB0, 0x7B, 0x00}, {22050, 0x90, 0x3C, 0x41}, {22050, 0x80, 0x3C, 0x00}},
         22050},
        {"SysEx, aftertouch and program changes are skipped and counted",
         cat({header(0, 1, 96), track({0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0xC0, 0x05, 0x00, 0xD0, 0x40, 0x00,
                                       0xA0, 0x3C, 0x10, 0x00, 0x90, 0x3C, 0x40})}),
         {{0, 0x90, 0x3C, 0x40}},
         0,
         0,
         1,
         2,
         1},
        {"an End of Track four quarter notes after the last note ends the music there",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x40, 0x83, 0x00, 0xFF, 0x2F, 0x00}, true)}),
         {{0, 0x90, 0x3C, 0x40}},
         88200},
        {"a track without an End of Track ends at its last event, a skipped one too",
         cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x40, 0x60, 0xC0, 0x01}, true)}),
         {{0, 0x90, 0x3C, 0x40}},
         22050,
         0,
         0,
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiFile file;
        std::string error;
        ASSERT_TRUE(readMidiFile(c.file, file, error)) << error;
        EXPECT_EQ(file.events, c.events);
        EXPECT_EQ(file.endFrame, c.endFrame);
        // endOfMusic is the later of endFrame and the last event's frame: in the first case the
        // End of Track sits at frame 0 but the note-off read after it plays at 22050, so the music
        // ends there.
        EXPECT_EQ(file.endOfMusic(), std::max<std::uint64_t>(c.endFrame, c.events.back().frame));
        EXPECT_EQ(file.afterEnd, c.afterEnd);
        EXPECT_EQ(file.sysEx, c.sysEx);
        EXPECT_EQ(file.aftertouch, c.aftertouch);
        EXPECT_EQ(file.programChanges, c.programChanges);
    }
}

// Restrikes of every key of every channel at one tick, written on-then-off and spread
// over two tracks: each off moves in front of its own key's on, nothing else moves.
TEST(MidiFile, RestrikesOfEveryKeyAtOneTick) {
    // Track two begins with the 96-tick delta of its first note-off; each event written below is
    // followed by the delta of the next one.
    Bytes first, second = {0x60};
    std::vector<MidiEvent> expected;
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 128; ++k) {
            const auto status = static_cast<std::uint8_t>(0x90 | c), key = static_cast<std::uint8_t>(k);
            first.insert(first.end(), {0x00, status, key, 0x40});
            expected.push_back({0, status, key, 0x40});
        }
    // The 96-tick delta in front of the first restrike; every later restrike follows the zero
    // delta written after the event before it.
    first.push_back(0x60);
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 128; ++k) {
            const auto status = static_cast<std::uint8_t>(0x90 | c), key = static_cast<std::uint8_t>(k);
            // Track one plays the restrike first; a velocity of 0x41 tells it from the tick 0
            // note-on of 0x40.
            first.insert(first.end(), {status, key, 0x41, 0x00});
            second.insert(second.end(), {static_cast<std::uint8_t>(0x80 | c), key, 0x00, 0x00});
            // In tick-then-track order every off of track two would follow all 2048 restrikes of
            // track one; the reader moves each off to just before its own key's restrike and
            // nothing further.
            expected.push_back({22050, static_cast<std::uint8_t>(0x80 | c), key, 0x00});
            expected.push_back({22050, status, key, 0x41});
        }
    // Drops the zero delta left after each track's last event, since track() writes the End of
    // Track with a delta of its own.
    first.pop_back();
    second.pop_back();
    MidiFile file;
    std::string error;
    ASSERT_TRUE(readMidiFile(cat({header(1, 2, 96), track(first), track(second)}), file, error)) << error;
    EXPECT_EQ(file.events, expected);
}

// Reading by the path: a regular file, and what is refused unread.
TEST(MidiFile, ReadsAFileByItsPath) {
    // Reads through the path overload, which takes a std::string where the table rows pass bytes.
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/ww-midi-read.mid";
    const Bytes bytes = cat({header(0, 1, 96), track({0x00, 0x90, 0x3C, 0x40})});
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    MidiFile file;
    std::string error;
    ASSERT_TRUE(readMidiFile(path, file, error)) << error;
    EXPECT_EQ(file.events, (std::vector<MidiEvent>{{0, 0x90, 0x3C, 0x40}}));
    // Growing the file with truncate to one byte past kMaxMidiFileBytes gives a file that the size
    // check alone refuses, with the message below.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxMidiFileBytes + 1)), 0);
    EXPECT_FALSE(readMidiFile(path, file, error));
    EXPECT_EQ(error, "larger than 128 MB; not read");
    std::remove(path.c_str());
    // A missing file and a directory fail with the system's own wording of the error, for ENOENT
    // and EISDIR.
    EXPECT_FALSE(readMidiFile(path, file, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(readMidiFile(dir, file, error));
    EXPECT_EQ(error, "Is a directory");
}

}  // namespace
}  // namespace ww
