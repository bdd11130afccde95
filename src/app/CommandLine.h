// The desktop program's command line: wirewright [--device NAME] [--desktop] [PATCH].
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio/device/Devices.h"

namespace ww {

struct CommandLine {
    DeviceChoice device = DeviceChoice::kAuto;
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
