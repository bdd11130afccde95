// Config > "MIDI input": the MIDI input ports the desktop program plays from. Several may
// be checked; checking one opens it at once and its events reach the engine through the
// stream's MIDI source, as wirewright-cli play --midi-in does. The choice, by port name,
// is kept in wirewright.conf and opened again at the next start; a
// kept port that is not there stays kept and shows as such, without a message. A port
// that goes away is closed, reported once and opened again when it comes back.
// With the JACK device the JACK MIDI output ports are listed too: a checked one is
// connected to the device's own input and its events keep their frames in the period.
// Those ports close before the device does and open again on the next device that can
// take them. The ports themselves come from a MidiPortDriver (audio/device/MidiPorts.h).
// UI thread.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/core/MidiMix.h"

namespace ww {

class AudioStream;
class Log;
class MidiPortDriver;
class OpenMidiPort;
class ProgramSettings;

// One item of the submenu: a port (id in kMidiInputFirst..kMidiInputLast), or the
// disabled line that says there is none (id 0).
struct MidiInputItem {
    std::string text;
    int id = 0;
    bool checked = false;
    bool operator==(const MidiInputItem&) const = default;
};
inline constexpr const char* kNoMidiPortsText = "No MIDI input ports";
inline constexpr const char* kAbsentPortSuffix = " (not present)";

class MidiInputChoice {
public:
    // Becomes the stream's MIDI source; `engine` is the engine mutex. The choice is kept
    // in `settings`.
    MidiInputChoice(MidiPortDriver& driver, AudioStream& audio, std::recursive_mutex& engine, Log& log,
                    ProgramSettings& settings);
    // Takes itself off the stream, then closes the ports.
    ~MidiInputChoice();
    MidiInputChoice(const MidiInputChoice&) = delete;
    MidiInputChoice& operator=(const MidiInputChoice&) = delete;

    // Start-up: opens the kept ports that are there. Failures go to the log only.
    void start();
    // Before the sound device goes: the ports through it close, and stay kept.
    void closeDevicePorts();
    // After a sound device opened: the kept ports that are there now and not open, open.
    // Failures go to the log only.
    void openKeptPorts();
    // The submenu as it is now, refreshed each time it opens: the ports there are, then
    // the kept ones that are not there.
    std::vector<MidiInputItem> menuItems();
    // An item of the last menuItems() chosen: an unchecked port is opened and kept, a
    // checked one closed and forgotten. Returns why a port did not open ("" when it did).
    std::string choose(int id);
    // Once a second: an open port that went away is closed and named in the result (once
    // each time it goes); a kept port that came back is opened again.
    std::vector<std::string> checkPorts();

    const std::vector<std::string>& kept() const { return kept_; }
    std::vector<std::string> openPorts() const;

private:
    bool openPort(const std::string& name, std::string& error);
    void closePort(const std::string& name);
    void save();

    MidiPortDriver& driver_;
    AudioStream& audio_;
    std::recursive_mutex& engine_;
    Log& log_;
    ProgramSettings& settings_;
    std::vector<std::string> kept_;  // in the order they were checked
    std::map<std::string, std::unique_ptr<OpenMidiPort>> open_;
    std::vector<std::string> listed_;  // the ports of the last menu, by item
    MidiMix mix_;
};

}  // namespace ww
