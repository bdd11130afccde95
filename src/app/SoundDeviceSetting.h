// Config > "Sound device": the menu's choices and the setting that keeps the choice across
// runs, in $XDG_CONFIG_HOME/wirewright/wirewright.conf (usually ~/.config/...), key
// "audio/device" with the values of --device. A --device on the command line wins for
// that run. UI thread.
#pragma once

#include <optional>
#include <string>

#include "audio/device/Devices.h"

namespace ww {

// Commands kSoundDeviceFirst..kSoundDeviceLast: Auto, JACK, PulseAudio, ALSA, None (their
// texts are in the command table).
DeviceChoice soundDeviceOfCommand(int id);
int soundDeviceCommand(DeviceChoice choice);

// The settings file of the desktop program.
std::string configFilePath();
// The kept choice; none when the file or the key is missing or holds no known value.
std::optional<DeviceChoice> loadSoundDevice(const std::string& file = configFilePath());
void saveSoundDevice(DeviceChoice choice, const std::string& file = configFilePath());

}  // namespace ww
