// The desktop program's command line:
// wirewright [--device NAME] [--name NAME] [--no-connect] [--desktop] [PATCH].
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio/device/Devices.h"

namespace ww {

struct CommandLine {
    std::optional<DeviceChoice> device;  // none given: the kept setting
    std::string name = "wirewright";     // the JACK client name
    bool noConnect = false;
    std::string patch;     // "" = none
    bool desktop = false;  // started from the desktop menu: work in the user's data folder
    bool help = false;
    bool version = false;
    std::string error;  // a usage error, for the terminal
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsageText;

// Where a desktop start works: $XDG_DATA_HOME/wirewright or ~/.local/share/wirewright.
std::string desktopFolder();

}  // namespace ww
