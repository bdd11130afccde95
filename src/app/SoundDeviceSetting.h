// Config > "Sound device": the menu's choices. The choice is kept across runs in
// wirewright.conf (ProgramSettings) with the values of --device; a --device on the
// command line wins for that run. UI thread.
#pragma once

#include "audio/device/Devices.h"

namespace ww {

// Commands kSoundDeviceFirst..kSoundDeviceLast: Auto, JACK, PulseAudio, ALSA, None (their
// texts are in the command table).
DeviceChoice soundDeviceOfCommand(int id);
int soundDeviceCommand(DeviceChoice choice);
// The Auto item's text once Auto has opened a device: "Auto (JACK)"; "Auto" while it
// has none (`opened` empty).
std::string autoDeviceMenuText(const std::string& opened);

}  // namespace ww
