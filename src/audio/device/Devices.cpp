/*
 * Turns device-choice names into devices. An explicit choice yields a single device. kAuto wraps a
 * JACK device and an RtAudio device that tries PulseAudio and then ALSA in FirstThatOpens, which
 * opens them in turn and forwards every later call to the one that opened. Separately,
 * quietSoundLibraries points ALSA's and JACK's message handlers at one sink, held in an atomic
 * pointer so that any library thread may read it.
 */
#include "audio/device/Devices.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "audio/device/JackDevice.h"
#include "audio/device/NullDevice.h"
#include "audio/device/RtAudioDevice.h"

namespace ww {

namespace {

// The first of several devices that opens; the others stay closed.
class FirstThatOpens final : public AudioDevice {
public:
    // Takes ownership of every candidate; they are tried in vector order.
    explicit FirstThatOpens(std::vector<std::unique_ptr<AudioDevice>> devices)
        : devices_(std::move(devices)) {}

    // Stops at the first device that opens. If all fail, `error` joins their reasons in order with
    // "; ", for example "JACK: no JACK server is running; <RtAudio's reason>". With no devices at
    // all it returns false and leaves `error` empty.
    bool open(DeviceClient& client, std::string& error) override {
        error.clear();
        for (auto& device : devices_) {
            std::string why;
            if (device->open(client, why)) {
                active_ = device.get();
                error.clear();
                return true;
            }
            error += (error.empty() ? "" : "; ") + why;
        }
        return false;
    }
    void queue(const std::int16_t* data, int values) override {
        if (active_ != nullptr) active_->queue(data, values);
    }
    void endOfStream() override {
        if (active_ != nullptr) active_->endOfStream();
    }
    void close() override {
        if (active_ != nullptr) active_->close();
    }
    // Until a device has opened, each forwarder answers as if there were no device: zero counts,
    // "none", 44100 Hz, no MIDI input and a period of 0.
    std::uint64_t underruns() const override { return active_ != nullptr ? active_->underruns() : 0; }
    std::uint64_t serverUnderflows() const override {
        return active_ != nullptr ? active_->serverUnderflows() : 0;
    }
    std::string name() const override { return active_ != nullptr ? active_->name() : "none"; }
    int deviceRate() const override { return active_ != nullptr ? active_->deviceRate() : 44100; }
    double conversionDelay() const override { return active_ != nullptr ? active_->conversionDelay() : 0; }
    std::string stopReason() const override { return active_ != nullptr ? active_->stopReason() : ""; }
    bool stalled() override { return active_ != nullptr && active_->stalled(); }
    DeviceMidiInput* midiInput() override { return active_ != nullptr ? active_->midiInput() : nullptr; }
    // Until one has opened, none pulls: the stream sets up for both ways (see AudioStream).
    bool pullsFrames() const override { return active_ != nullptr && active_->pullsFrames(); }
    int periodFrames() const override { return active_ != nullptr ? active_->periodFrames() : 0; }

private:
    std::vector<std::unique_ptr<AudioDevice>> devices_;
    AudioDevice* active_ = nullptr;
};

std::atomic<void (*)(const char*)> librarySink{nullptr};

void toSink(const char* line) {
    if (auto* sink = librarySink.load()) sink(line);
}

// Matches ALSA's error-handler signature; the unnamed int is ALSA's error code and is not used.
// The line is cut to 511 characters.
void alsaMessage(const char* file, int line, const char* function, int, const char* format, ...) {
    if (librarySink.load() == nullptr) return;
    char text[512];
    const int at = std::snprintf(text, sizeof text, "ALSA %s:%d (%s): ", file, line, function);
    va_list args;
    va_start(args, format);
    // snprintf returns the length it wanted. When the prefix alone filled the buffer, the message
    // body is skipped, and the truncated prefix is still sent.
    if (at > 0 && static_cast<std::size_t>(at) < sizeof text)
        std::vsnprintf(text + at, sizeof text - static_cast<std::size_t>(at), format, args);
    va_end(args);
    toSink(text);
}

}  // namespace

// Compares against deviceChoiceName, so the names that are parsed and those that are printed
// cannot differ. The match is exact and case-sensitive, and any other text gives nullopt.
std::optional<DeviceChoice> parseDeviceChoice(std::string_view text) {
    for (DeviceChoice c : {DeviceChoice::kAuto, DeviceChoice::kJack, DeviceChoice::kPulse,
                           DeviceChoice::kAlsa, DeviceChoice::kNull})
        if (text == deviceChoiceName(c)) return c;
    return std::nullopt;
}

std::string_view deviceChoiceName(DeviceChoice choice) {
    switch (choice) {
        case DeviceChoice::kAuto: return "auto";
        case DeviceChoice::kJack: return "jack";
        case DeviceChoice::kPulse: return "pulse";
        case DeviceChoice::kAlsa: return "alsa";
        case DeviceChoice::kNull: return "null";
    }
    // Reached only for a value outside the five enumerators.
    return "auto";
}

// Whether conversion happens is judged only by whether the device rate equals 44100.
std::string describeDevice(const AudioDevice& device) {
    const int rate = device.deviceRate();
    return device.name() + " at " + std::to_string(rate) + " Hz, " +
           (rate == 44100 ? "no conversion" : "converted from 44100 Hz");
}

// An explicit choice gets exactly that device, with no fallback: if it fails to open, the caller
// sees only its error.
std::unique_ptr<AudioDevice> makeAudioDevice(DeviceChoice choice, const DeviceOptions& options) {
    switch (choice) {
        case DeviceChoice::kNull: return std::make_unique<NullDevice>();
        case DeviceChoice::kJack:
            return std::make_unique<JackDevice>(options.clientName, options.connectPorts);
        case DeviceChoice::kPulse:
            return std::make_unique<RtAudioDevice>(std::vector{RtAudio::LINUX_PULSE}, options.clientName);
        case DeviceChoice::kAlsa:
            return std::make_unique<RtAudioDevice>(std::vector{RtAudio::LINUX_ALSA}, options.clientName);
        case DeviceChoice::kAuto: break;
    }
    // JACK is tried first; the RtAudio device is handed PulseAudio and then ALSA.
    std::vector<std::unique_ptr<AudioDevice>> devices;
    devices.push_back(std::make_unique<JackDevice>(options.clientName, options.connectPorts));
    devices.push_back(std::make_unique<RtAudioDevice>(std::vector{RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA},
                                                      options.clientName));
    return std::make_unique<FirstThatOpens>(std::move(devices));
}

// ALSA's handler is installed even without a sink; alsaMessage then returns at once, so the
// messages are dropped rather than printed. JACK's functions drop them through toSink in the same
// way.
void quietSoundLibraries(void (*sink)(const char* line)) {
    librarySink.store(sink);
    snd_lib_error_set_handler(&alsaMessage);
    jack_set_error_function(&toSink);
    jack_set_info_function(&toSink);
}

}  // namespace ww
