/*
 * Maps the "Sound device" menu commands to DeviceChoice values by their place in kMenuOrder,
 * counted from cmd::kSoundDeviceFirst. Both directions fall back to Auto, and the Auto item's text
 * gets the opened device appended.
 */
#include "app/SoundDeviceSetting.h"

#include "gui/CommandTable.h"
#include "gui/Commands.h"

namespace ww {

namespace {
constexpr DeviceChoice kMenuOrder[] = {DeviceChoice::kAuto, DeviceChoice::kJack, DeviceChoice::kPulse,
                                       DeviceChoice::kAlsa, DeviceChoice::kNull};
}  // namespace

DeviceChoice soundDeviceOfCommand(int id) {
    const int i = id - cmd::kSoundDeviceFirst;
    // cmd::kSoundDeviceFirst + 3 gives kAlsa; an id outside the five gives kAuto.
    return i >= 0 && i < static_cast<int>(std::size(kMenuOrder)) ? kMenuOrder[i] : DeviceChoice::kAuto;
}

int soundDeviceCommand(DeviceChoice choice) {
    for (int i = 0; i < static_cast<int>(std::size(kMenuOrder)); ++i)
        if (kMenuOrder[i] == choice) return cmd::kSoundDeviceFirst + i;
    return cmd::kSoundDeviceFirst;
}

std::string autoDeviceMenuText(const std::string& opened) {
    const std::string text = commandMenuText(soundDeviceCommand(DeviceChoice::kAuto));
    return opened.empty() ? text : text + " (" + opened + ")";
}

}  // namespace ww
