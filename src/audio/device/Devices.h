// Choosing and making the sound device.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/core/AudioDevice.h"

namespace ww {

// kAuto: JACK when a server runs, else PulseAudio, else ALSA.
enum class DeviceChoice { kAuto, kJack, kPulse, kAlsa, kNull };

// "auto", "jack", "pulse", "alsa" or "null".
std::optional<DeviceChoice> parseDeviceChoice(std::string_view text);
std::string_view deviceChoiceName(DeviceChoice choice);

struct DeviceOptions {
    // The program's name to the sound server (JACK's client name; the server numbers a
    // name that is taken).
    std::string clientName = "wirewright";
    // JACK: connect the output ports to the system's playback ports.
    bool connectPorts = true;
};

// An open device in words: "JACK at 48000 Hz, converted from 44100 Hz".
std::string describeDevice(const AudioDevice& device);

std::unique_ptr<AudioDevice> makeAudioDevice(DeviceChoice choice, const DeviceOptions& options = {});

// Once, before the first device is made: ALSA's and JACK's own messages no longer go to
// the terminal; each line goes to `sink` instead, or nowhere when it is empty. The
// device's open error still says why there is no sound. Any thread may call the sink.
void quietSoundLibraries(void (*sink)(const char* line) = nullptr);

}  // namespace ww
