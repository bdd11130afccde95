// wirewright-cli midi-ports: the MIDI input ports play --midi-in can open, one a line:
// the ALSA sequencer's, then the JACK server's MIDI output ports when one runs.
#include <cstdio>

#include "cli/commands.h"
#include "cli/patch_loading.h"

#ifdef WW_HAVE_AUDIO
#include "audio/device/Devices.h"
#include "audio/device/MidiPorts.h"
#endif

namespace ww::cli {

void addMidiPortsCommand(CLI::App& app, CommandAction& run) {
    auto* sub = app.add_subcommand("midi-ports", "List the MIDI input ports (for play --midi-in)");
    sub->callback([&run] {
        run = [] {
#ifdef WW_HAVE_AUDIO
            quietSoundLibraries();
            std::string error;
            const auto ports = listMidiPorts(error);
            if (!error.empty()) {
                printError("no MIDI ports: " + error);
                return kExitFailure;
            }
            for (const auto& port : ports) std::printf("%s\n", port.c_str());
            return kExitOk;
#else
            printError("this build has no MIDI ports (RtMidi was not found)");
            return kExitFailure;
#endif
        };
    });
}

}  // namespace ww::cli
