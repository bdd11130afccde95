// Config > "MIDI input": the MIDI input ports the desktop program plays from. Several may
// be checked; checking one opens it at once and its events reach the engine through the
// stream's MIDI source, as wirewright-cli play --midi-in does. The choice, by port name,
// is kept in wirewright.conf and opened again at the next start; a
// kept port that is not there stays kept and shows as such, without a message. A port
// that goes away is closed, reported once and opened again when it comes back.
// With the JACK device the JACK MIDI output ports are listed too: a checked one is
// connected to the device's own input and its events keep their frames in the period.
// Those ports close before the device does and open again on the next device that can
// take them. UI thread.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/core/MidiMix.h"

namespace ww {

class AudioDevice;
class AudioStream;
class Log;
class MidiSource;
class ProgramSettings;

// An input port the program has open; its events come through source().
class OpenMidiPort {
public:
    virtual ~OpenMidiPort() = default;
    virtual MidiSource& source() = 0;
    // The most events source() gives in one block.
    virtual std::size_t room() const = 0;
    // It goes through the sound device (a JACK port), so it must close before the device.
    virtual bool throughDevice() const { return false; }
};

// Where the ports come from: RtMidi, or a test's own.
class MidiPortDriver {
public:
    virtual ~MidiPortDriver() = default;
    // The names of the input ports there are now; an error leaves it empty and says why.
    virtual std::vector<std::string> ports(std::string& error) = 0;
    // Opens a port by name; nullptr and the reason when it does not open.
    virtual std::unique_ptr<OpenMidiPort> open(const std::string& port, std::string& error) = 0;
};
// RtMidi's ports (audio/device/MidiPorts.h), opened under the client name, and the JACK
// ports as listMidiPorts gives them for the sound device `device` returns at the time:
// with the JACK device its client's, with another device none. Every JACK port checked
// feeds the device's one input; they share one source, which listens while any of them
// is open, so each event is taken once whichever port it came from.
using SoundDeviceNow = std::function<AudioDevice*()>;
std::unique_ptr<MidiPortDriver> makeRtMidiDriver(const std::string& client, SoundDeviceNow device);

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
