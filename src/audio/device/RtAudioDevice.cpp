#include "audio/device/RtAudioDevice.h"

#include <algorithm>

#include "audio/core/wav.h"

namespace ww {

namespace {

// Period asked of ALSA and PulseAudio; JACK uses the server's. Small, so that the five
// blocks of the smallest buffer size (640 frames) still cover several periods.
constexpr unsigned int kPeriodFrames = 128;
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

// Errors after the stream is open arrive here instead of as exceptions on RtAudio's
// thread; the underrun count and the silence tell the rest.
void ignoreStreamError(RtAudioError::Type, const std::string&) {}

}  // namespace

RtAudioDevice::RtAudioDevice(std::vector<RtAudio::Api> apis, std::string clientName)
    : apis_(std::move(apis)), clientName_(std::move(clientName)) {}

RtAudioDevice::~RtAudioDevice() { close(); }

int RtAudioDevice::callback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus status,
                            void* self) {
    auto* device = static_cast<RtAudioDevice*>(self);
    if ((status & RTAUDIO_OUTPUT_UNDERFLOW) != 0)
        device->deviceUnderflows_.fetch_add(1, std::memory_order_relaxed);
    if (device->floatSamples_)
        device->queue_.pull(static_cast<float*>(output), static_cast<int>(frames));
    else
        device->queue_.pull(static_cast<std::int16_t*>(output), static_cast<int>(frames));
    return 0;
}

bool RtAudioDevice::tryOpen(RtAudio::Api api, std::string& error) {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) {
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
        // JACK works in floats; we convert ourselves, exactly (value / 32768).
        floatSamples_ = api == RtAudio::UNIX_JACK;
        unsigned int frames = kPeriodFrames;
        rt->openStream(&params, nullptr, floatSamples_ ? RTAUDIO_FLOAT32 : RTAUDIO_SINT16, kSampleRate,
                       &frames, &RtAudioDevice::callback, this, &options, &ignoreStreamError);
        rt->startStream();
        rt_ = std::move(rt);
        api_ = api;
        return true;
    } catch (const std::exception& e) {
        error += apiName(api) + ": " + e.what() + "; ";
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
    for (RtAudio::Api api : apis_) {
        if (tryOpen(api, error)) {
            error.clear();
            open_.store(true);
            return true;
        }
    }
    if (error.size() >= 2) error.resize(error.size() - 2);  // the last "; "
    return false;
}

void RtAudioDevice::queue(const std::int16_t* data, int values) {
    if (open_.load(std::memory_order_relaxed)) queue_.push(data, values);
}

void RtAudioDevice::close() {
    if (!open_.exchange(false)) return;
    try {
        // stopStream lets what the device itself holds play out; abort would cut it.
        if (rt_->isStreamRunning()) rt_->stopStream();
        if (rt_->isStreamOpen()) rt_->closeStream();
    } catch (const std::exception&) {
    }
    rt_.reset();
}

std::string RtAudioDevice::name() const { return rt_ ? apiName(api_) : "none"; }

}  // namespace ww
