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

// `clientName` names the program to the sound server (JACK's client name).
std::unique_ptr<AudioDevice> makeAudioDevice(DeviceChoice choice,
                                             const std::string& clientName = "wirewright");

}  // namespace ww
