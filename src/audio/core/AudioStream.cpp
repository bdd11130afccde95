#include "audio/core/AudioStream.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "audio/core/MidiSource.h"
#include "audio/core/wav.h"
#include "engine/Synth.h"
#include "file/Settings.h"

namespace ww {

namespace {
// The lowest real-time priority: below every real-time thread of the device (a JACK
// server started with its default priority 10 runs its clients' callbacks at 5, where an
// equal priority let a long block hold the callback up), and above everything else.
constexpr int kAudioThreadPriority = 1;

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A short pause in a spin-wait that leaves the other hardware thread of the core its share.
inline void spinPause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void keepWorst(std::atomic<std::int64_t>& worst, std::int64_t value) {
    if (value > worst.load(std::memory_order_relaxed)) worst.store(value, std::memory_order_relaxed);
}

bool recordingState(PlayState s) { return s == PlayState::kRecording || s == PlayState::kRecordingPaused; }
bool pausedState(PlayState s) { return s == PlayState::kRecordingPaused || s == PlayState::kPaused; }
bool soundingState(PlayState s) { return s == PlayState::kRecording || s == PlayState::kPlaying; }
}  // namespace

TransportChecks transportChecks(PlayState s) {
    return {s == PlayState::kStopped, pausedState(s), recordingState(s),
            s == PlayState::kPaused || s == PlayState::kPlaying};
}

AudioStream::AudioStream(Synth& synth, AudioListener* listener) : synth_(synth), listener_(listener) {
    allocate_ = [] {
        return std::unique_ptr<std::int16_t[]>(new (std::nothrow) std::int16_t[kWaveBufferValues]());
    };
    sem_init(&start_, 0, 0);
    sem_init(&notices_, 0, 0);
}

AudioStream::~AudioStream() {
    closeAudio(std::chrono::milliseconds(0));
    finishCapture();
    sem_destroy(&notices_);
    sem_destroy(&start_);
}

namespace {

// " (why)" when there is a reason to tell.
std::string reasonText(const std::string& why) { return why.empty() ? std::string() : " (" + why + ")"; }

}  // namespace

void AudioStream::warn(const std::string& text) {
    if (listener_ != nullptr) listener_->warningMessage(text);
}

void AudioStream::log(const std::string& line) {
    if (listener_ != nullptr) listener_->logLine(line);
}

void AudioStream::notifyTransport() {
    if (listener_ != nullptr) listener_->updateTransportChecks(playState());
}

// ---------------------------------------------------------------------------------------
// The stream

bool AudioStream::openAudio(AudioDevice& device) {
    if (audioOpen_) return false;
    bool allocated = true;
    for (auto& buffer : buffers_) {
        buffer = allocate_();
        if (!buffer) {
            warn(kAllocationFailedText);
            allocated = false;
        }
    }
    if (!allocated) return false;

    // A device that pulls computes its first period inside open: the stream is ready
    // before it is asked.
    stoppedDevice_ = nullptr;
    deviceStopped_.store(false);
    quitting_.store(false);
    exit_.store(false);
    busy_.store(true);
    blocksQueued_.store(0);
    blocksDone_.store(0);
    noticesGiven_.store(0);
    noticesTaken_ = 0;
    worstWait_.store(0);
    worstRefill_.store(0);
    engineMissed_.store(0);
    worstEngineWait_.store(0);
    resetDone_ = false;
    streamFrames_ = 0;
    currentBuffer_ = 0;
    // A device that pulls computes from its first period on: the walk plan is ready
    // before it, and follows every structural edit on the thread that made it, so that
    // a period never spends its time rebuilding it.
    followStructure(true);
    std::string error;
    if (!device.open(*this, error)) {
        followStructure(false);
        warn(kDeviceFailedText);
        log("Audio: the sound device could not be opened: " + error + "\n");
        return false;
    }
    device_ = &device;
    pulled_ = device.pullsFrames();
    minBlockValues_.store(pulled_ ? 0 : queueBlockValues(device.periodFrames(), device.deviceRate()),
                          std::memory_order_relaxed);
    if (pulled_) {
        busy_.store(false);
        audioOpen_ = true;
        return true;
    }
    followStructure(false);
    if (const int raised = minBlockValues_.load(std::memory_order_relaxed); raised > bufferSize())
        log("Audio: the device takes " + std::to_string(device.periodFrames()) +
            " frames at once; blocks of " + std::to_string(raised) +
            " values are queued while the buffer size is smaller, so that the queue never runs dry\n");
    // The thread waits for the start signal, so that it computes its first block at
    // its final priority.
    thread_ = std::thread([this] { threadMain(); });
    requestRealtimePriority();
    audioOpen_ = true;
    sem_post(&start_);
    return true;
}

void AudioStream::followStructure(bool follow) {
    std::scoped_lock lock(synth_.modules().mutex());
    if (follow) {
        synth_.preparePlan();
        synth_.modules().setStructureChanged([this] { synth_.preparePlan(); });
    } else {
        synth_.modules().setStructureChanged({});
    }
}

int AudioStream::queueBlockValues(int periodFrames, int deviceRate) {
    if (periodFrames <= 0 || deviceRate <= 0) return 0;
    // A period in engine frames; the five blocks hold at least two of them, so that the
    // refill of what one period took is queued before the next period asks.
    const long long engineFrames =
        (static_cast<long long>(periodFrames) * kSampleRate + deviceRate - 1) / deviceRate;
    for (int values = 256; values <= kWaveBufferValues; values *= 2)
        if (static_cast<long long>(kWaveBuffers) * (values / 2) >= 2 * engineFrames) return values;
    return kWaveBufferValues;
}

int AudioStream::blockLength() const {
    return std::max(bufferSize_.load(std::memory_order_relaxed), minBlockValues_.load(std::memory_order_relaxed));
}

double AudioStream::latencySeconds() const {
    if (device_ == nullptr) return 0;
    const double conversion = device_->conversionDelay();
    if (pulled_) return static_cast<double>(device_->periodFrames()) / device_->deviceRate() + conversion;
    return static_cast<double>(kWaveBuffers) * (blockLength() / 2) / kSampleRate + conversion;
}

std::string AudioStream::latencyDescription() const {
    if (device_ == nullptr) return "no sound";
    const std::string made = pulled_ ? "one period of " + std::to_string(device_->periodFrames()) + " frames"
                                     : "five blocks of " + std::to_string(blockLength() / 2) + " frames";
    return "latency " + latencyText() + " (" + made +
           (device_->conversionDelay() > 0 ? ", and the rate conversion" : "") + ")";
}

std::string AudioStream::latencyText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", latencySeconds() * 1000);
    return text;
}

void AudioStream::requestRealtimePriority() {
    sched_param param{};
    param.sched_priority = kAudioThreadPriority;
    const int err = pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &param);
    if (err != 0)
        log(std::string("Audio: real-time priority refused (") + std::strerror(err) +
            "); the audio thread runs at normal priority\n");
}

void AudioStream::setQuitting() { quitting_.store(true); }

void AudioStream::closeAudio(std::chrono::milliseconds maxDrain) {
    if (!audioOpen_) {
        releaseBuffers();
        return;
    }
    setQuitting();
    if (pulled_) {
        // Nothing is queued: what the device still holds is the converter's delay.
        const auto held = std::chrono::duration<double>(device_->conversionDelay());
        if (!deviceStopped_.load() && held.count() > 0)
            std::this_thread::sleep_for(std::min<std::chrono::duration<double>>(held + std::chrono::milliseconds(20), maxDrain));
        device_->close();
        followStructure(false);
        device_ = nullptr;
        pulled_ = false;
        audioOpen_ = false;
        releaseBuffers();
        return;
    }
    device_->endOfStream();
    // busy_ is raised before the thread looks at the quit flag, so once it reads false
    // here no refill can follow and the counts are final.
    const auto deadline = std::chrono::steady_clock::now() + maxDrain;
    while (std::chrono::steady_clock::now() < deadline &&
           (busy_.load() || blocksDone_.load() != blocksQueued_.load()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A device that converts the rate still holds the last frames in its filter.
    const auto held = std::chrono::duration<double>(device_->conversionDelay());
    if (!deviceStopped_.load() && held.count() > 0)
        std::this_thread::sleep_for(std::min<std::chrono::duration<double>>(
            held + std::chrono::milliseconds(20),
            std::max<std::chrono::duration<double>>(deadline - std::chrono::steady_clock::now(), {})));
    device_->close();
    exit_.store(true);
    sem_post(&notices_);
    thread_.join();
    device_ = nullptr;
    audioOpen_ = false;
    releaseBuffers();
}

void AudioStream::releaseBuffers() {
    for (auto& buffer : buffers_) buffer.reset();
}

std::chrono::nanoseconds AudioStream::audioThreadCpuTime() const {
    if (!audioOpen_) return std::chrono::nanoseconds(0);
    // The device's thread computes: the time of its blocks is the audio work.
    if (pulled_) return std::chrono::nanoseconds(workNanoseconds_.load(std::memory_order_acquire));
    clockid_t clock{};
    timespec ts{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &clock) != 0 ||
        clock_gettime(clock, &ts) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void AudioStream::buffersDone(int count) noexcept {
    // The device's thread and the audio thread (inside queue) may both report.
    const std::int64_t now = steadyNanoseconds();
    const std::uint64_t n = noticesGiven_.fetch_add(static_cast<std::uint64_t>(count));
    for (int i = 0; i < count; ++i)
        noticeTimes_[(n + static_cast<std::uint64_t>(i)) % noticeTimes_.size()].store(now, std::memory_order_relaxed);
    blocksDone_.fetch_add(static_cast<std::uint64_t>(count));
    // One post for them all: the audio thread refills every buffer that has come back
    // before it sleeps again, instead of waking once per buffer.
    sem_post(&notices_);
}

void AudioStream::deviceStopped() noexcept {
    deviceStopped_.store(true);
    sem_post(&notices_);
}

bool AudioStream::checkDevice() {
    if (audioOpen_ && !deviceStopped_.load() && device_->stalled()) deviceStopped_.store(true);
    if (!audioOpen_ || !deviceStopped_.load()) return false;
    std::string why = device_->stopReason();
    if (why.empty()) why = "no reason given";
    AudioDevice* device = device_;
    // What the ring holds is the end of the recording: it goes into the file first.
    if (recordingState(playState()) && !drainCaptureRing(ring_, file_, conversion_.get()))
        log("Capture: writing \"" + captureFileName_ + "\" failed (" + file_.errorText() + ")\n");
    finishCapture();
    playState_.store(PlayState::kStopped);
    closeAudio(std::chrono::milliseconds(0));
    stoppedDevice_ = device;
    log("Audio: " + std::string(kDeviceStoppedText) + why + "\n");
    warn(kDeviceStoppedText + why);
    notifyTransport();
    return true;
}

// Play or Record after the device stopped by itself: one more try, with its message.
bool AudioStream::reopenAfterStop() {
    if (audioOpen_ || stoppedDevice_ == nullptr) return audioOpen_;
    AudioDevice* device = stoppedDevice_;
    const bool opened = openAudio(*device);
    if (!opened) stoppedDevice_ = device;
    return opened;
}

void AudioStream::threadMain() {
    while (sem_wait(&start_) != 0) {
    }
    for (int i = 0; i < kWaveBuffers; ++i) refill(i);
    busy_.store(false);
    for (;;) {
        while (sem_wait(&notices_) != 0) {  // only EINTR
        }
        if (exit_.load()) break;
        busy_.store(true);
        // The semaphore orders the notices' times before these reads. A post whose
        // notices an earlier pass took already finds none.
        const std::uint64_t done = blocksDone_.load();
        while (noticesTaken_ < done) {
            const std::int64_t start = steadyNanoseconds();
            keepWorst(worstWait_,
                      start - noticeTimes_[noticesTaken_++ % noticeTimes_.size()].load(std::memory_order_relaxed));
            if (quitting_.load()) continue;
            const int frames = refill(currentBuffer_);
            currentBuffer_ = (currentBuffer_ + 1) % kWaveBuffers;
            const std::int64_t took = steadyNanoseconds() - start;
            keepWorst(worstRefill_, took);
            // The engine's work: the refill's own two clock reads, nothing more on the way.
            workNanoseconds_.fetch_add(took, std::memory_order_release);
            workFrames_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_release);
        }
        busy_.store(false);
    }
}

int AudioStream::refill(int i) {
    std::int16_t* block = buffers_[static_cast<std::size_t>(i)].get();
    if (block == nullptr) return 0;
    const int length = blockLength();
    {
        std::scoped_lock lock(synth_.modules().mutex());
        computeBlock(block, length, static_cast<std::uint64_t>(kWaveBuffers) * (length / 2));
    }
    feedBlock(block, length);
    blocksQueued_.fetch_add(1);
    streamFrames_ += static_cast<std::uint64_t>(length / 2);
    device_->queue(block, length);
    return length / 2;
}

// The device's real-time thread, once a period (or once per piece a converter asks for).
void AudioStream::renderFrames(std::int16_t* out, int frames) noexcept {
    const int length = 2 * frames;
    if (quitting_.load()) {
        Synth::fillSilence(out, length);
        return;
    }
    const std::int64_t start = steadyNanoseconds();
    std::unique_lock lock(synth_.modules().mutex(), std::try_to_lock);
    if (!lock.owns_lock()) {
        // The user interface is changing the table: its operations are short, so the
        // period waits for it, but never longer than a quarter of its own length. Past
        // that the period is silence and the engine stands still for it: no frame of
        // the patch is lost, the recording goes on where it was, and the count says so.
        const std::int64_t budget = static_cast<std::int64_t>(frames) * 1'000'000'000 / kSampleRate / 4;
        while (!lock.try_lock() && steadyNanoseconds() - start < budget) spinPause();
        keepWorst(worstEngineWait_, steadyNanoseconds() - start);
    }
    const std::uint64_t number = blocksQueued_.load(std::memory_order_relaxed);
    if (lock.owns_lock()) {
        computeBlock(out, length, 0);
        lock.unlock();
        feedBlock(out, length);
    } else {
        engineMissed_.fetch_add(1, std::memory_order_relaxed);
        Synth::fillSilence(out, length);
        steps_.hold(number);
    }
    // The block plays as it is computed: it is the one the device plays now.
    blocksQueued_.store(number + 1, std::memory_order_release);
    blocksDone_.store(number, std::memory_order_release);
    streamFrames_ += static_cast<std::uint64_t>(frames);
    workNanoseconds_.fetch_add(steadyNanoseconds() - start, std::memory_order_release);
    workFrames_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_release);
}

// Engine mutex held. By the transport: the reset after Stop, then the block computed or
// silence, and the steps of the block published. `ahead` is how far the block is
// computed before the device plays it (StreamPlace).
void AudioStream::computeBlock(std::int16_t* block, int length, std::uint64_t ahead) noexcept {
    // The number this block will be queued under (this thread alone counts them).
    const std::uint64_t number = blocksQueued_.load(std::memory_order_relaxed);
    bool reset = false;
    PlayState state = playState_.load();
    if (state == PlayState::kStopped) {
        if (!resetDone_) {
            synth_.modules().resetModules();
            resetDone_ = true;
            reset = true;
        }
        // A Play or Record that came meanwhile computes this block already.
        state = playState_.load();
    }
    if (state == PlayState::kRecording || state == PlayState::kPlaying) {
        MidiSource* midi = midi_.load();
        const StreamPlace place{streamFrames_, ahead};
        synth_.renderBlock(block, length,
                           midi ? midi->takeForStream(length / 2, place) : std::span<const MidiEvent>{});
        steps_.publish(synth_.modules(), number);
        resetDone_ = false;
    } else {
        Synth::fillSilence(block, length);
        if (reset)
            steps_.clear(number);
        else
            steps_.hold(number);
        if (MidiSource* midi = midi_.load(); midi != nullptr && midi->live())
            synth_.applyMidi(midi->take(length / 2));
    }
}

// After the mutex: the scope, the meter and the capture ring, by the transport.
void AudioStream::feedBlock(const std::int16_t* block, int length) noexcept {
    if (!pausedState(playState_.load())) {
        if (scopeVisible_.load(std::memory_order_relaxed)) scope_.feed(block, length);
        if (levelListener_ != nullptr && meterVisible_.load(std::memory_order_relaxed))
            levelListener_->levelMessage(levelPeaks(block, length));
    }
    if (playState_.load() == PlayState::kRecording) ring_.feed(block, length);
}

// ---------------------------------------------------------------------------------------
// MIDI

void AudioStream::setMidiSource(MidiSource* source) {
    midi_.store(source);
    // The audio thread asks its source with the mutex held: once we have had it, no
    // request to the old one is under way.
    std::scoped_lock lock(synth_.modules().mutex());
}

// ---------------------------------------------------------------------------------------
// Buffer size

bool AudioStream::isBufferSize(int values) { return isValidBufferSize(values); }

bool AudioStream::setBufferSize(int values) {
    if (!isBufferSize(values)) return false;
    bufferSize_.store(values, std::memory_order_relaxed);
    return true;
}

// ---------------------------------------------------------------------------------------
// Transport

void AudioStream::transportStop() {
    finishCapture();
    playState_.store(PlayState::kStopped);
    notifyTransport();
}

void AudioStream::transportPause() {
    const PlayState s = playState();
    if (s == PlayState::kRecording) playState_.store(PlayState::kRecordingPaused);
    if (s == PlayState::kPlaying) playState_.store(PlayState::kPaused);
    notifyTransport();
}

void AudioStream::transportRecord(const ChooseCaptureFile& choose) {
    reopenAfterStop();
    const PlayState s = playState();
    if (s == PlayState::kRecordingPaused) {
        playState_.store(PlayState::kRecording);
    } else if (s != PlayState::kRecording && choose) {
        if (const std::optional<std::string> path = choose()) captureToWave(*path);
    }
    startUnderrunCount(s);
    notifyTransport();
}

void AudioStream::transportPlay() {
    reopenAfterStop();
    const PlayState s = playState();
    finishCapture();
    playState_.store(PlayState::kPlaying);
    startUnderrunCount(s);
    notifyTransport();
}

// The count starts again when the sound starts, not when Play is pressed while playing.
void AudioStream::startUnderrunCount(PlayState before) {
    if (soundingState(before) || !soundingState(playState())) return;
    underrunsAtPlay_ = underrunsSoFar();
}

std::uint64_t AudioStream::blockPlaying() const {
    const std::uint64_t done = blocksDone_.load(std::memory_order_acquire);
    const std::uint64_t queued = blocksQueued_.load(std::memory_order_acquire);
    if (queued == 0) return 0;
    return done < queued ? done : queued - 1;
}

std::optional<std::uint64_t> AudioStream::heardSteps(StepMailbox::Steps& steps, int& patternStep) const {
    // The block the device plays now; should it be gone already (a reader held up for
    // eight blocks), the latest.
    const std::uint64_t playing = blockPlaying();
    if (steps_.read(playing, steps, patternStep)) return playing;
    const std::uint64_t written = steps_.count();
    if (written > 0 && steps_.read(written - 1, steps, patternStep)) return written - 1;
    return std::nullopt;
}

// The queue found empty, and the periods a pulling device played silent: both are heard.
std::uint64_t AudioStream::underrunsSoFar() const {
    return (device_ != nullptr ? device_->underruns() : 0) + engineMissed_.load(std::memory_order_relaxed);
}

std::uint64_t AudioStream::underrunsSincePlay() const {
    const std::uint64_t now = underrunsSoFar();
    return now > underrunsAtPlay_ ? now - underrunsAtPlay_ : 0;
}

// ---------------------------------------------------------------------------------------
// Capture

bool AudioStream::captureToWave(const std::string& path) {
    if (recordingState(playState())) return false;
    captureFileName_ = path;
    captureCreateError_.reset();
    conversion_.reset();
    if (makeConversion_ && audioOpen_ && device_->deviceRate() != kSampleRate) {
        conversion_ = makeConversion_(device_->deviceRate());
        if (!conversion_)
            log("Capture: no conversion to " + std::to_string(device_->deviceRate()) +
                " frames a second; the recording is written at " + std::to_string(kSampleRate) + "\n");
    }
    captureRate_ = conversion_ ? conversion_->rate() : kSampleRate;
    switch (file_.open(path, captureRate_)) {
        case CaptureFile::OpenResult::CannotCreate: captureCreateError_ = file_.errorText(); return false;
        case CaptureFile::OpenResult::WriteFailed:
            warn("Recording not started: writing \"" + path + "\" failed" + reasonText(file_.errorText()) + ".");
            return false;
        case CaptureFile::OpenResult::Ok: break;
    }
    ring_.discard();
    ring_.takeDropped();
    playState_.store(PlayState::kRecording);
    return true;
}

void AudioStream::flushCapture() {
    if (checkDevice()) return;
    if (!recordingState(playState())) return;
    if (const std::uint64_t lost = ring_.takeDropped(); lost != 0)
        log("Capture: " + std::to_string(lost) + " frames lost, the ring was full\n");
    if (!drainCaptureRing(ring_, file_, conversion_.get())) {
        conversion_.reset();  // nothing more reaches the file
        const std::string why = file_.errorText();
        finishCapture();
        warn("Recording stopped: writing \"" + captureFileName_ + "\" failed" + reasonText(why) +
             ". The file keeps what was written before.");
        notifyTransport();
    }
}

void AudioStream::finishCapture() {
    if (!recordingState(playState())) return;
    playState_.store(PlayState::kStopped);
    // The converter still holds the last frames: they end the file.
    if (conversion_ && file_.isOpen()) {
        std::vector<std::int16_t> tail;
        conversion_->finish(tail);
        if (!tail.empty() && !file_.append(tail.data(), tail.size()))
            log("Capture: writing \"" + captureFileName_ + "\" failed (" + file_.errorText() + ")\n");
    }
    conversion_.reset();
    if (file_.isOpen() && !file_.finish())
        warn("Finishing \"" + captureFileName_ + "\" failed" + reasonText(file_.errorText()) +
             "; its sizes may be wrong.");
}

}  // namespace ww
