// The transport without a sound device: the commands change PlayState and run the
// capture exactly as they do while the stream plays.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "audio/core/AudioStream.h"
#include "engine/Synth.h"
#include "wav_file.h"

namespace ww {
namespace {

using test::TempFolder;
using test::WavFile;

// Keeps every transport-check update and warning in arrival order, so a test can count the updates
// one command caused and confirm that no warning was raised.
struct RecordingListener final : AudioListener {
    std::vector<PlayState> checks;
    std::vector<std::string> warnings;
    void updateTransportChecks(PlayState s) override { checks.push_back(s); }
    void warningMessage(const std::string& text) override { warnings.push_back(text); }
};

enum class Command { Stop, Pause, Record, Play };
enum class Dialog { NotAsked, Chosen, Cancelled };

// One row of the transport table: the starting state and the expected end state are PlayState
// integer values, which enter() asserts on.
struct Cell {
    int from;
    Command command;
    Dialog dialog;  // what the dialog answers, when it is asked
    int to;
    // True when field 40 of first.wav no longer reads "____" after the command, meaning the sizes
    // were written.
    bool captureFinished;  // the recording the row starts with gets its sizes
};

// A stream without a device, brought into a state; states 1 and 3 record into
// "first.wav".
struct StreamInState {
    TempFolder dir;
    Synth synth;
    RecordingListener listener;
    AudioStream stream{synth, &listener};

    // Reaches each state from stopped using only transport commands, then asserts the state number
    // and clears the listener so that only the command under test's updates remain.
    void enter(int state) {
        switch (state) {
            case 1: ASSERT_TRUE(stream.captureToWave(dir.file("first.wav"))); stream.transportPause(); break;
            case 2: stream.transportPlay(); stream.transportPause(); break;
            case 3: ASSERT_TRUE(stream.captureToWave(dir.file("first.wav"))); break;
            case 4: stream.transportPlay(); break;
            default: break;
        }
        ASSERT_EQ(static_cast<int>(stream.playState()), state);
        listener.checks.clear();
    }
};

// Gives TEST_F bodies direct access to dir, stream, listener and enter().
class TransportTest : public ::testing::Test, protected StreamInState {};

TEST(Transport, EveryCellOfTheTable) {
    using C = Command;
    using D = Dialog;
    // Record asks the dialog only from states 0, 2 and 4, so those rows appear once per answer; 23
    // rows in all. For example, 2 with Record and Cancelled stays at 2.
    const Cell cells[] = {
        {0, C::Stop, D::NotAsked, 0, false},  {0, C::Pause, D::NotAsked, 0, false},
        {0, C::Record, D::Chosen, 3, false},  {0, C::Record, D::Cancelled, 0, false},
        {0, C::Play, D::NotAsked, 4, false},

        {1, C::Stop, D::NotAsked, 0, true},   {1, C::Pause, D::NotAsked, 1, false},
        {1, C::Record, D::NotAsked, 3, false}, {1, C::Play, D::NotAsked, 4, true},

        {2, C::Stop, D::NotAsked, 0, false},  {2, C::Pause, D::NotAsked, 2, false},
        {2, C::Record, D::Chosen, 3, false},  {2, C::Record, D::Cancelled, 2, false},
        {2, C::Play, D::NotAsked, 4, false},

        {3, C::Stop, D::NotAsked, 0, true},   {3, C::Pause, D::NotAsked, 1, false},
        {3, C::Record, D::NotAsked, 3, false}, {3, C::Play, D::NotAsked, 4, true},

        {4, C::Stop, D::NotAsked, 0, false},  {4, C::Pause, D::NotAsked, 2, false},
        {4, C::Record, D::Chosen, 3, false},  {4, C::Record, D::Cancelled, 4, false},
        {4, C::Play, D::NotAsked, 4, false},
    };
    for (const Cell& cell : cells) {
        SCOPED_TRACE("from " + std::to_string(cell.from) + ", command " +
                     std::to_string(static_cast<int>(cell.command)) + ", dialog " +
                     std::to_string(static_cast<int>(cell.dialog)));
        // A fresh stream, folder and listener for each row, so no state or file carries over to
        // the next row.
        StreamInState setup;
        setup.enter(cell.from);
        TempFolder& dir = setup.dir;
        RecordingListener& listener = setup.listener;
        AudioStream& stream = setup.stream;

        bool asked = false;
        // Marks that the dialog was asked, then answers as the row says: no file when cancelled,
        // otherwise second.wav in the row's folder.
        const ChooseCaptureFile choose = [&]() -> std::optional<std::string> {
            asked = true;
            if (cell.dialog == Dialog::Cancelled) return std::nullopt;
            return dir.file("second.wav");
        };
        switch (cell.command) {
            case Command::Stop: stream.transportStop(); break;
            case Command::Pause: stream.transportPause(); break;
            case Command::Record: stream.transportRecord(choose); break;
            case Command::Play: stream.transportPlay(); break;
        }

        EXPECT_EQ(static_cast<int>(stream.playState()), cell.to);
        EXPECT_EQ(asked, cell.dialog != Dialog::NotAsked);
        // Exactly one update per command, carrying the final state, even when nothing changes (0
        // with Stop stays 0).
        EXPECT_EQ(listener.checks, std::vector<PlayState>{stream.playState()}) << "one update per command";
        // Only states 1 and 3 created first.wav. By the table, Stop and Play finish it, while
        // Pause and Record leave it open.
        if (cell.from == 1 || cell.from == 3) {
            EXPECT_EQ(WavFile(dir.file("first.wav")).field(40) != "____", cell.captureFinished);
        }
        if (cell.dialog == Dialog::Chosen) {
            // A capture just started through the dialog is still open, so its size field keeps the
            // placeholder.
            EXPECT_EQ(WavFile(dir.file("second.wav")).field(40), "____");
        }
        EXPECT_TRUE(listener.warnings.empty());
    }
}

// Recording-paused marks both pause and record, and paused marks pause and play; each other state
// marks one button.
TEST(TransportChecks, MarksFollowTheState) {
    struct Row {
        PlayState state;
        TransportChecks checks;  // stop, pause, record, play
    };
    const Row rows[] = {
        {PlayState::kStopped, {true, false, false, false}},
        {PlayState::kRecordingPaused, {false, true, true, false}},
        {PlayState::kPaused, {false, true, false, true}},
        {PlayState::kRecording, {false, false, true, false}},
        {PlayState::kPlaying, {false, false, false, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.state));
        EXPECT_EQ(transportChecks(r.state), r.checks);
    }
}

TEST_F(TransportTest, UncreatableFileLeavesTheTransportAlone) {
    enter(4);
    // The directory does not exist, so the file cannot be created; playback continues and no
    // warning reaches the listener.
    stream.transportRecord([&] { return std::optional<std::string>(dir.file("missing/dir/a.wav")); });
    EXPECT_EQ(stream.playState(), PlayState::kPlaying);
    EXPECT_TRUE(listener.warnings.empty()) << "a file that cannot be created is not reported";
}

TEST_F(TransportTest, OneRecordingAtATimeAndTheLastNameIsKept) {
    enter(3);
    // A second capture is refused while one is running. The name of the finished recording stays
    // readable until a new capture replaces it.
    EXPECT_FALSE(stream.captureToWave(dir.file("other.wav")));
    stream.transportPlay();
    EXPECT_EQ(stream.captureFileName(), dir.file("first.wav"));
    EXPECT_TRUE(stream.captureToWave(dir.file("second.wav")));
    EXPECT_EQ(stream.captureFileName(), dir.file("second.wav"));
}

// Stopped before the first timer tick: a 44-byte file with sizes 0 and 36. Flushing does
// nothing once the recording has ended.
TEST_F(TransportTest, StopBeforeTheFirstFlush) {
    enter(3);
    stream.transportStop();
    stream.flushCapture();
    // 44 bytes is a header with no samples; the RIFF size 36 is 44 minus the 8 bytes of the RIFF
    // tag and size field.
    const WavFile wav(dir.file("first.wav"));
    EXPECT_EQ(wav.bytes.size(), 44u);
    EXPECT_EQ(wav.dataSize(), 0u);
    EXPECT_EQ(wav.riffSize(), 36u);
}

// The default is 16384; only powers of two from 256 to 16384 are accepted.
TEST(BufferSize, OnlyTheSevenSizes) {
    Synth synth;
    AudioStream stream(synth);
    EXPECT_EQ(stream.bufferSize(), 16384);
    for (int size : {256, 512, 1024, 2048, 4096, 8192, 16384}) {
        EXPECT_TRUE(stream.setBufferSize(size));
        EXPECT_EQ(stream.bufferSize(), size);
    }
    for (int size : {0, 128, 300, 32768, -256}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(stream.setBufferSize(size));
        // The accepting loop ended at 16384, so an unchanged 16384 here shows that each refused
        // size left the setting alone.
        EXPECT_EQ(stream.bufferSize(), 16384);
    }
}

}  // namespace
}  // namespace ww
