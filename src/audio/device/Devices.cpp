#include "audio/device/Devices.h"

#include "audio/device/NullDevice.h"
#include "audio/device/RtAudioDevice.h"

namespace ww {

std::optional<DeviceChoice> parseDeviceChoice(std::string_view text) {
    if (text == "auto") return DeviceChoice::kAuto;
    if (text == "jack") return DeviceChoice::kJack;
    if (text == "pulse") return DeviceChoice::kPulse;
    if (text == "alsa") return DeviceChoice::kAlsa;
    if (text == "null") return DeviceChoice::kNull;
    return std::nullopt;
}

std::unique_ptr<AudioDevice> makeAudioDevice(DeviceChoice choice, const std::string& clientName) {
    switch (choice) {
        case DeviceChoice::kNull: return std::make_unique<NullDevice>();
        case DeviceChoice::kJack:
            return std::make_unique<RtAudioDevice>(std::vector{RtAudio::UNIX_JACK}, clientName);
        case DeviceChoice::kPulse:
            return std::make_unique<RtAudioDevice>(std::vector{RtAudio::LINUX_PULSE}, clientName);
        case DeviceChoice::kAlsa:
            return std::make_unique<RtAudioDevice>(std::vector{RtAudio::LINUX_ALSA}, clientName);
        case DeviceChoice::kAuto: break;
    }
    return std::make_unique<RtAudioDevice>(
        std::vector{RtAudio::UNIX_JACK, RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA}, clientName);
}

}  // namespace ww
