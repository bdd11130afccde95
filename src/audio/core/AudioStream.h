// The audio output stream: the audio thread that keeps five wave buffers queued on the
// sound device, the transport (PlayState and its commands), the buffer size, the feeds
// to the scope and the level meter, and recording into a WAV file.
//
// Threads. The UI thread calls everything here unless noted. The audio thread refills
// each buffer the device reports finished, all of them in one wake-up when the device
// reports several at once: it holds the engine mutex for each block, then feeds
// the scope, the meter and the capture ring without waiting for anything. PlayState,
// bufferSize, the quit flag and the visibility flags are single words read by the audio
// thread without the lock, so a command takes effect at the next refill.
#pragma once

#include <semaphore.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "audio/core/AudioDevice.h"
#include "audio/core/Capture.h"
#include "audio/core/Feeds.h"
#include "audio/core/StepMailbox.h"

namespace ww {

class Synth;
class MidiSource;

enum class PlayState : std::int32_t {
    kStopped = 0,
    kRecordingPaused = 1,
    kPaused = 2,
    kRecording = 3,
    kPlaying = 4,
};

inline constexpr int kWaveBuffers = 5;
// Room of each wave buffer (32768 bytes): the largest block, and the size at start.
inline constexpr int kWaveBufferValues = 16384;

// The check marks of the transport menu items (and the pressed transport buttons).
struct TransportChecks {
    bool stop = false;
    bool pause = false;
    bool record = false;
    bool play = false;
    bool operator==(const TransportChecks&) const = default;
};
TransportChecks transportChecks(PlayState state);

// What the stream tells the user interface. UI thread.
class AudioListener {
public:
    virtual ~AudioListener() = default;
    // After every transport command (also when nothing changed) and after a recording
    // stopped by itself: menus, transport buttons and toolbar show `state`.
    virtual void updateTransportChecks(PlayState /*state*/) {}
    // A warning message box without a title of its own.
    virtual void warningMessage(const std::string& /*text*/) {}
    // One line for the program's log, ending with "\n".
    virtual void logLine(const std::string& /*line*/) {}
};

inline constexpr const char* kAllocationFailedText = "Error allocating MemoryBlock";
inline constexpr const char* kDeviceFailedText = "waveOutOpen failed, check WAVE-Output settings";

// Asks the user for the recording's file name; nothing when cancelled.
using ChooseCaptureFile = std::function<std::optional<std::string>()>;

class AudioStream final : private DeviceClient {
public:
    // The stream refills from `synth`; both must outlive it.
    explicit AudioStream(Synth& synth, AudioListener* listener = nullptr);
    ~AudioStream() override;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // --- The stream.
    // Allocates the five buffers, opens the device and starts the audio thread in
    // whatever state the transport is (stopped at start). On failure the user gets the
    // message, the log the details, and the program runs silently: the transport still
    // changes PlayState and nothing is computed. `device` must outlive closeAudio.
    bool openAudio(AudioDevice& device);
    // No buffer is refilled from now on (the message loop has ended).
    void setQuitting();
    // Sets the quit flag, lets the queued buffers play out (at most `maxDrain`), closes
    // the device, ends the audio thread and releases the buffers.
    void closeAudio(std::chrono::milliseconds maxDrain = std::chrono::seconds(2));
    bool audioOpen() const { return audioOpen_; }
    // A device that stopped by itself (its server went away, it was unplugged) is noticed
    // here, from flushCapture's timer: a recording is finished with what it holds, the
    // transport stops, the device is closed and the user told once, "the sound device
    // stopped: " and the device's reason. Play and Record then open the same device
    // again. True when it happened in this call.
    bool checkDevice();
    static constexpr const char* kDeviceStoppedText = "the sound device stopped: ";

    // --- MIDI. UI thread; takes the engine mutex: from the next block on, the MIDI
    // modules play what `source` gives (nullptr: nothing), and once it returns the source
    // it replaced is no longer in use and may go. A source is asked only for blocks that
    // are computed, so a file waits while the transport stands; it is told where each
    // block stands in the stream (StreamPlace), counted from openAudio.
    void setMidiSource(MidiSource* source);

    // --- The transport.
    void transportStop();
    void transportPause();
    // In states 0, 2 and 4 asks `choose` for a file and starts recording into it (the
    // state stays when cancelled or when the file cannot be created); in state 1 the
    // recording resumes into the same file; in state 3 nothing changes.
    void transportRecord(const ChooseCaptureFile& choose);
    void transportPlay();
    PlayState playState() const { return playState_.load(); }

    // --- The buffer size: 16-bit values per block, 256, 512, ..., 16384. Any thread;
    // the audio thread takes it at the start of every refill, nothing restarts. Other
    // values are refused.
    bool setBufferSize(int values);
    int bufferSize() const { return bufferSize_.load(std::memory_order_relaxed); }
    static bool isBufferSize(int values);

    // --- Capture (UI thread).
    // Opens the file, writes the header and starts recording (PlayState 3). Only one
    // recording at a time: refused in states 1 and 3. A file that cannot be created
    // changes nothing and is not reported here (captureCreateError() says why; the
    // desktop program shows it); a header that cannot be written is.
    bool captureToWave(const std::string& path);
    // Why the last captureToWave could not create its file; empty when it could, or
    // when the system gave no reason.
    std::optional<std::string> captureCreateError() const { return captureCreateError_; }
    // The main window's timer, every 100 ms: checkDevice, then, while recording or paused
    // from recording, writes what the ring holds, in at most two writes. A write error
    // stops the recording, finishes the file with sizes that describe what was written
    // and tells the user.
    void flushCapture();
    // In states 1 and 3: PlayState 0, sizes written, file closed. What the ring still
    // holds is not written: the sizes describe the data of the last flush.
    void finishCapture();
    // How a recording reaches its file: with `make`, a recording started on an open device
    // that plays at another rate than 44100 is written at the device's rate, converted by
    // what `make` gives; without it (the default), or with no device open, at 44100. The
    // recording under way keeps its rate.
    void setCaptureConversion(MakeCaptureConversion make) { makeConversion_ = std::move(make); }
    // The rate of the file being recorded (or last recorded).
    int captureRate() const { return captureRate_; }
    // The file name of the last recording (the dialog proposes it again).
    const std::string& captureFileName() const { return captureFileName_; }

    // --- The feeds. Any thread.
    ScopeFeed& scope() { return scope_; }
    // Scope window visible: the audio thread feeds the scope.
    void setScopeVisible(bool visible) { scopeVisible_.store(visible, std::memory_order_relaxed); }
    // Before openAudio. Receives the level message while the meter is visible.
    void setLevelListener(LevelListener* listener) { levelListener_ = listener; }
    void setMeterVisible(bool visible) { meterVisible_.store(visible, std::memory_order_relaxed); }

    // Where the sequencers and drum modules stand at the end of each block; all steps go
    // to none at the reset after Stop.
    const StepMailbox& steps() const { return steps_; }
    // Any thread: the number of the block the device plays now (refills counted from 0
    // since openAudio; once everything queued has played, the last one).
    std::uint64_t blockPlaying() const;
    // Any thread: the steps of the block the device plays now, or of the latest block when
    // that one is no longer kept; returns the block's number, nothing when no block came.
    std::optional<std::uint64_t> heardSteps(StepMailbox::Steps& steps, int& patternStep) const;

    // --- Figures. Any thread.
    // The time the audio thread took for its refills (from the notice taken to the block
    // queued: the engine mutex, the block computed or silence filled, the steps, the
    // feeds) and the frames they queued, totals since openAudio; the first five refills
    // are not counted. EngineLoadMeter turns them into a load.
    EngineWork engineWork() const {
        // Two words: a look between a block's two stores counts its time without its
        // frames (or the next block's frames without their time); the totals only grow,
        // so the next look makes that good.
        const std::int64_t ns = workNanoseconds_.load(std::memory_order_acquire);
        return {ns, workFrames_.load(std::memory_order_acquire)};
    }
    // UI thread: the sound device's underruns since the last Play or Record that started
    // the sound, with the periods a pulling device played silent (0 without a device).
    std::uint64_t underrunsSincePlay() const;
    std::uint64_t blocksQueued() const { return blocksQueued_.load(std::memory_order_acquire); }
    // CPU time the audio thread has used so far; zero when it does not run.
    std::chrono::nanoseconds audioThreadCpuTime() const;
    // Since openAudio: the longest time from a completion notice to the start of the
    // refill it causes, and the longest refill (from its start to the block queued).
    struct RefillTimes {
        std::chrono::nanoseconds worstWait{0};
        std::chrono::nanoseconds worstRefill{0};
    };
    RefillTimes refillTimes() const {
        return {std::chrono::nanoseconds(worstWait_.load(std::memory_order_relaxed)),
                std::chrono::nanoseconds(worstRefill_.load(std::memory_order_relaxed))};
    }

    // --- Playing live. Any thread, while open.
    // The device computes each period in its own callback (JACK): no block is queued
    // ahead and the buffer size adds no latency.
    bool pulled() const { return pulled_; }
    // What a key or a knob takes to be heard, as far as this program adds it: on a
    // device that pulls, one period and the converter's delay; else the five queued
    // blocks and the converter's delay. "5.3 ms".
    double latencySeconds() const;
    std::string latencyText() const;
    // "latency 5.3 ms (one period of 256 frames, and the rate conversion)".
    std::string latencyDescription() const;
    // The values of the blocks queued now: the buffer size, or more where the device
    // takes more frames at once than five blocks of it hold (the queue is raised to two
    // periods then, and the log says so once). The buffer size itself stays as it was set.
    int blockLength() const;
    // The smallest buffer size whose five blocks hold two periods of `periodFrames` at
    // `deviceRate`; 0 when the period is not known.
    static int queueBlockValues(int periodFrames, int deviceRate);
    // Periods the device asked for while the user interface held the engine mutex for
    // longer than a quarter of the period: they were silence, the engine stood still.
    std::uint64_t periodsMissed() const { return engineMissed_.load(std::memory_order_relaxed); }
    // The longest a period waited for the engine mutex.
    std::chrono::nanoseconds worstEngineWait() const {
        return std::chrono::nanoseconds(worstEngineWait_.load(std::memory_order_relaxed));
    }

    // Tests: how a wave buffer's memory is had (nullptr = none to be had).
    using BufferAllocator = std::function<std::unique_ptr<std::int16_t[]>()>;
    void setBufferAllocator(BufferAllocator allocate) { allocate_ = std::move(allocate); }

private:
    void buffersDone(int count) noexcept override;
    void deviceStopped() noexcept override;
    void renderFrames(std::int16_t* out, int frames) noexcept override;
    bool reopenAfterStop();
    void threadMain();
    int refill(int i);  // the frames queued
    // The steps of every block, queued or pulled.
    void computeBlock(std::int16_t* block, int length, std::uint64_t ahead) noexcept;
    void feedBlock(const std::int16_t* block, int length) noexcept;
    // The walk plan prepared on each structural edit's own thread (a device that pulls),
    // or by the block that finds it stale.
    void followStructure(bool follow);
    void requestRealtimePriority();
    void releaseBuffers();
    void notifyTransport();
    void startUnderrunCount(PlayState before);
    std::uint64_t underrunsSoFar() const;
    void warn(const std::string& text);
    void log(const std::string& line);

    Synth& synth_;
    AudioListener* listener_;
    AudioDevice* device_ = nullptr;
    AudioDevice* stoppedDevice_ = nullptr;  // the device that stopped by itself, to reopen
    std::atomic<bool> deviceStopped_{false};
    BufferAllocator allocate_;
    std::array<std::unique_ptr<std::int16_t[]>, kWaveBuffers> buffers_;
    bool audioOpen_ = false;
    bool pulled_ = false;                 // set at open, before the first period counts
    std::atomic<int> minBlockValues_{0};  // queued devices: the least block for their period
    std::atomic<std::uint64_t> engineMissed_{0};
    std::atomic<std::int64_t> worstEngineWait_{0};

    std::atomic<MidiSource*> midi_{nullptr};
    std::atomic<PlayState> playState_{PlayState::kStopped};
    std::atomic<int> bufferSize_{kWaveBufferValues};
    std::atomic<bool> quitting_{false};

    // Audio thread.
    std::thread thread_;
    sem_t start_{};    // released once the thread may run
    sem_t notices_{};  // posted after completion notices, and once to end the thread
    std::atomic<bool> exit_{false};
    std::atomic<bool> busy_{false};  // a refill is under way (or the first five)
    std::atomic<std::uint64_t> blocksQueued_{0};
    std::atomic<std::uint64_t> blocksDone_{0};
    std::atomic<std::uint64_t> noticesGiven_{0};  // numbers the notices' times
    // When each notice came (steady clock, ns), by its number modulo the ring's size: at
    // most five buffers are out, so a notice's time is read before it is overwritten (when
    // two threads report at the same moment, a notice may be timed with its neighbour's).
    std::array<std::atomic<std::int64_t>, 8> noticeTimes_{};
    std::uint64_t noticesTaken_ = 0;  // audio thread only
    std::atomic<std::int64_t> worstWait_{0};
    std::atomic<std::int64_t> worstRefill_{0};
    std::atomic<std::int64_t> workNanoseconds_{0};
    std::atomic<std::uint64_t> workFrames_{0};
    std::uint64_t underrunsAtPlay_ = 0;  // UI thread: the device's count when the sound started
    // The thread that computes the blocks only: the audio thread, or the device's
    // callback on a device that pulls.
    bool resetDone_ = false;
    std::uint64_t streamFrames_ = 0;  // frames queued (or pulled) since openAudio
    int currentBuffer_ = 0;   // audio thread only

    StepMailbox steps_;
    ScopeFeed scope_;
    std::atomic<bool> scopeVisible_{false};
    LevelListener* levelListener_ = nullptr;
    std::atomic<bool> meterVisible_{false};

    CaptureRing ring_;
    CaptureFile file_;
    MakeCaptureConversion makeConversion_;
    std::unique_ptr<CaptureConversion> conversion_;  // the recording under way's, if any
    int captureRate_ = 44100;
    std::string captureFileName_;
    std::optional<std::string> captureCreateError_;
};

}  // namespace ww
