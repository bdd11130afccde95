// Config > "Sound device": the menu's choices and the setting that keeps the choice across
// runs, in $XDG_CONFIG_HOME/wirewright/wirewright.conf (usually ~/.config/...), key
// "audio/device" with the values of --device. A --device on the command line wins for
// that run. UI thread.
#pragma once

#include <optional>
#include <string>

#include "audio/device/Devices.h"

namespace ww {

// Commands kSoundDeviceFirst..kSoundDeviceLast: Auto, JACK, PulseAudio, ALSA, None.
DeviceChoice soundDeviceOfCommand(int id);
int soundDeviceCommand(DeviceChoice choice);
const char* soundDeviceMenuText(DeviceChoice choice);
// The Auto item's text once Auto has opened a device: "Auto (JACK)"; "Auto" while it
// has none (`opened` empty).
std::string autoDeviceMenuText(const std::string& opened);

// The settings file of the desktop program.
std::string configFilePath();
// The kept choice; none when the file or the key is missing or holds no known value.
std::optional<DeviceChoice> loadSoundDevice(const std::string& file = configFilePath());
void saveSoundDevice(DeviceChoice choice, const std::string& file = configFilePath());

}  // namespace ww
