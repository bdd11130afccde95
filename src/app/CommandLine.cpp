/*
 * Parses the desktop program's arguments into a CommandLine and finds the folder a desktop start
 * works in. The parser walks the arguments after the program name once, in any order. At the first
 * usage error it stops, with the message in `error` and only the fields set so far. After "--",
 * every argument is taken as the patch name.
 */
#include "app/CommandLine.h"

#include <cstdlib>

namespace ww {

const char* const kUsageText =
    "Usage: wirewright [OPTIONS] [PATCH]\n"
    "Wirewright, an interactive modular software synthesizer.\n"
    "\n"
    "Starts with the patch of the last session (autoload.wrp in the current folder), then\n"
    "opens PATCH if one is given. The log is wirewright.log in the same folder.\n"
    "\n"
    "  --device NAME  the sound device: auto (JACK, else PulseAudio, else ALSA), jack,\n"
    "                 pulse, alsa or null (no sound); without it, the one chosen in\n"
    "                 Config > Sound device\n"
    "  --name NAME    the client name on a JACK server (default wirewright)\n"
    "  --no-connect   JACK: leave the output ports unconnected\n"
    "  --desktop      work in the user's data folder ($XDG_DATA_HOME/wirewright) instead of\n"
    "                 the current folder (the desktop menu starts the program so)\n"
    "  --help         this text\n"
    "  --version      the version\n";

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // Turns false after "--". Then "--help" or "-x" no longer count as options: {"wirewright",
    // "--", "-x.wrp"} gives patch "-x.wrp".
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            line.help = true;
        } else if (options && arg == "--version") {
            line.version = true;
        } else if (options && arg == "--desktop") {
            line.desktop = true;
        } else if (options && (arg == "--device" || arg.starts_with("--device="))) {
            std::string value;
            if (arg == "--device") {
                if (i + 1 >= args.size()) {
                    line.error = "--device needs a value: auto, jack, pulse, alsa or null";
                    return line;
                }
                // The ++i consumes the value, so the loop does not read it again as an argument;
                // "--device" as the last argument is an error instead.
                value = args[++i];
            } else {
                // 9 is the length of "--device=", so "--device=jack" gives "jack".
                value = arg.substr(9);
            }
            const std::optional<DeviceChoice> choice = parseDeviceChoice(value);
            if (!choice) {
                line.error = "--device must be auto, jack, pulse, alsa or null";
                return line;
            }
            line.device = *choice;
        } else if (options && arg == "--no-connect") {
            line.noConnect = true;
        } else if (options && (arg == "--name" || arg.starts_with("--name="))) {
            if (arg == "--name" && i + 1 >= args.size()) {
                line.error = "--name needs a value";
                return line;
            }
            // 7 is the length of "--name=". An empty value, from "--name=" or from "--name"
            // followed by an empty argument, is rejected just below.
            line.name = arg == "--name" ? args[++i] : arg.substr(7);
            if (line.name.empty()) {
                line.error = "--name needs a value";
                return line;
            }
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            line.error = "unknown option " + arg;
            return line;
        } else if (line.patch.empty()) {
            line.patch = arg;
        } else {
            line.error = "only one patch can be opened";
            return line;
        }
    }
    return line;
}

std::string desktopFolder() {
    // XDG_DATA_HOME is used only when it holds an absolute path; an unset, empty or relative value
    // falls back to HOME, and without a usable HOME the result is an empty string.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return std::string(data) + "/wirewright";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/wirewright";
    return {};
}

}  // namespace ww
