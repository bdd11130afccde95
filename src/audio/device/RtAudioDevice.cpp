/*
 * Plays the engine's queued 16-bit blocks through an RtAudio output stream, trying each configured
 * API in order until one opens. A static real-time callback takes each period from the block
 * queue, or from the rate converter (with this device as its Source) when ALSA runs at another
 * rate. Stream errors reach streamError through a file-wide device pointer, which records the
 * reason and tells the client. open resets the queue and stop state before trying; close tears
 * down the stream and then the converter.
 */
#include "audio/device/RtAudioDevice.h"

#include <algorithm>
#include <stdexcept>

#include "audio/core/wav.h"

namespace ww {

namespace {

// Period asked of ALSA and PulseAudio; JACK uses the server's. Small, so that the five
// blocks of the smallest buffer size (640 frames) still cover several periods.
constexpr unsigned int kPeriodFrames = 128;
// Passed as RtAudio's numberOfBuffers, the count of periods the device holds.
constexpr unsigned int kDevicePeriods = 4;
constexpr int kCallbackPriority = 20;  // above the audio thread

std::string apiName(RtAudio::Api api) {
    switch (api) {
        case RtAudio::UNIX_JACK: return "JACK";
        case RtAudio::LINUX_PULSE: return "PulseAudio";
        case RtAudio::LINUX_ALSA: return "ALSA";
        default: return "RtAudio";
    }
}

// RtAudio's error callback has no user pointer: the device whose stream runs.
std::atomic<RtAudioDevice*> runningDevice{nullptr};

// Only an exact match in the probed list counts.
bool offers(const RtAudio::DeviceInfo& info, unsigned int rate) {
    return std::find(info.sampleRates.begin(), info.sampleRates.end(), rate) != info.sampleRates.end();
}

}  // namespace

// Errors after the stream is open arrive here, on RtAudio's thread, instead of as
// exceptions. Underruns are counted elsewhere; a write that fails for another reason
// means the device is gone.
void RtAudioDevice::streamError(RtAudioError::Type type, const std::string& text) {
    // RtAudio gives this callback no user pointer, so the device is found through runningDevice,
    // which is null outside an open stream; once stopped, later errors are ignored.
    RtAudioDevice* device = runningDevice.load();
    if (device == nullptr || device->stopped_.load()) return;
    // A write error whose text mentions an underrun or "Broken pipe" is only a dropout; any other
    // write error means the device is gone.
    const bool writeFailed = text.find("write error") != std::string::npos &&
                             text.find("underrun") == std::string::npos &&
                             text.find("Broken pipe") == std::string::npos;
    // Warnings stop the device only when they are such a write failure; errors of any other type
    // always stop it.
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) {
        if (!writeFailed) return;
    }
    // reason_ is written before stopped_ is set, so stopReason never reads it half-written.
    device->reason_ = text;
    device->stopped_.store(true);
    if (device->client_ != nullptr) device->client_->deviceStopped();
}

RtAudioDevice::RtAudioDevice(std::vector<RtAudio::Api> apis, std::string clientName)
    : apis_(std::move(apis)), clientName_(std::move(clientName)) {}

RtAudioDevice::~RtAudioDevice() { close(); }

int RtAudioDevice::callback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus status,
                            void* self) {
    auto* device = static_cast<RtAudioDevice*>(self);
    if ((status & RTAUDIO_OUTPUT_UNDERFLOW) != 0)
        device->deviceUnderflows_.fetch_add(1, std::memory_order_relaxed);
    // With the converter open the output is always float; otherwise floatSamples_ picks the
    // queue's float or 16-bit pull.
    if (device->converter_.isOpen())
        device->converter_.convert(static_cast<float*>(output), static_cast<int>(frames), *device);
    else if (device->floatSamples_)
        device->queue_.pull(static_cast<float*>(output), static_cast<int>(frames));
    else
        device->queue_.pull(static_cast<std::int16_t*>(output), static_cast<int>(frames));
    // Returning 0 keeps the stream running.
    return 0;
}

bool RtAudioDevice::tryOpen(RtAudio::Api api, std::string& error) {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) {
        // Each failure appends "name: reason; " to error, so the caller sees every API tried.
        error += apiName(api) + ": not built into RtAudio; ";
        return false;
    }
    try {
        auto rt = std::make_unique<RtAudio>(api);
        rt->showWarnings(false);
        if (rt->getDeviceCount() == 0) {
            error += apiName(api) + (api == RtAudio::UNIX_JACK ? ": no server running; " : ": no device; ");
            return false;
        }
        RtAudio::StreamParameters params;
        params.deviceId = rt->getDefaultOutputDevice();
        params.nChannels = kChannels;
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_SCHEDULE_REALTIME;
        if (api == RtAudio::LINUX_ALSA) options.flags |= RTAUDIO_ALSA_USE_DEFAULT;
        options.numberOfBuffers = kDevicePeriods;
        options.streamName = clientName_;
        options.priority = kCallbackPriority;
        // Reset on every try; only ALSA may change it, and only when the probed device lacks 44100
        // and prefers a rate in 22050..192000 (one preferring 48000 gets 48000 and a converter).
        rate_ = kSampleRate;
        if (api == RtAudio::LINUX_ALSA) {
            const RtAudio::DeviceInfo info = rt->getDeviceInfo(params.deviceId);
            if (info.probed && !offers(info, kSampleRate) &&
                RateConverter::isSupportedRate(static_cast<long>(info.preferredSampleRate)))
                rate_ = static_cast<int>(info.preferredSampleRate);
        }
        if (rate_ != kSampleRate) {
            std::string why;
            // Thrown so that the catch below cleans up as for any RtAudio failure.
            if (!converter_.open(rate_, why)) throw std::runtime_error(why);
        }
        // JACK works in floats, and so does the converter; we turn 16-bit values into
        // floats ourselves, exactly (value / 32768).
        floatSamples_ = api == RtAudio::UNIX_JACK || converter_.isOpen();
        // RtAudio may change the period it is asked for; period_ keeps the one it settled on.
        unsigned int frames = kPeriodFrames;
        rt->openStream(&params, nullptr, floatSamples_ ? RTAUDIO_FLOAT32 : RTAUDIO_SINT16,
                       static_cast<unsigned int>(rate_), &frames, &RtAudioDevice::callback, this, &options,
                       &RtAudioDevice::streamError);
        period_.store(static_cast<int>(frames));
        // Set before startStream so that errors raised while starting already find this device.
        runningDevice.store(this);
        rt->startStream();
        rt_ = std::move(rt);
        api_ = api;
        return true;
    } catch (const std::exception& e) {
        error += apiName(api) + ": " + e.what() + "; ";
        // Undone on failure so that the next API starts with no device pointer and no converter.
        runningDevice.store(nullptr);
        converter_.close();
        return false;
    }
}

bool RtAudioDevice::open(DeviceClient& client, std::string& error) {
    if (open_.load()) {
        error = "the device is already open";
        return false;
    }
    queue_.restart(&client);
    deviceUnderflows_.store(0);
    client_ = &client;
    stopped_.store(false);
    reason_.clear();
    for (RtAudio::Api api : apis_) {
        if (tryOpen(api, error)) {
            error.clear();
            open_.store(true);
            return true;
        }
    }
    // Drops the trailing "; " of the last failure.
    if (error.size() >= 2) error.resize(error.size() - 2);  // the last "; "
    return false;
}

void RtAudioDevice::queue(const std::int16_t* data, int values) {
    if (open_.load(std::memory_order_relaxed)) queue_.push(data, values);
}

void RtAudioDevice::close() {
    // exchange makes close run once, so the destructor after an explicit close does nothing.
    if (!open_.exchange(false)) return;
    try {
        // stopStream lets what the device itself holds play out; abort would cut it.
        if (rt_->isStreamRunning()) rt_->stopStream();
        if (rt_->isStreamOpen()) rt_->closeStream();
    } catch (const std::exception&) {
    }
    rt_.reset();
    runningDevice.store(nullptr);
    converter_.close();
}

std::string RtAudioDevice::name() const { return rt_ ? apiName(api_) : "none"; }

double RtAudioDevice::conversionDelay() const {
    // Frames at the device rate over that rate gives seconds; at 48000, (28 + 1) × 48000 / 44100 ≈
    // 31.6 frames, about 0.66 ms.
    return converter_.isOpen() ? converter_.delayFrames() / rate_ : 0.0;
}

std::string RtAudioDevice::stopReason() const { return stopped_.load() ? reason_ : std::string(); }

}  // namespace ww
