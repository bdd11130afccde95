// Live MIDI input ports: listing them, and opening them one by one, each feeding a
// source the audio stream plays from. The command line tool and the desktop program
// open their ports through the same driver.
//
// Two kinds of port, one set of calls:
// - ALSA sequencer ports, through RtMidi: each opened port has a thread of its own, and
//   its events are placed by their arrival time (jitter up to a block).
// - With the JACK device, JACK MIDI output ports ("client:port"): connected to the
//   device's own input port "midi_in" on the client that plays the sound, and placed at
//   their exact offsets in the period (LiveMidi.h). The device cannot tell the ports'
//   events apart, so every open JACK port gives one shared source, which listens while
//   any of them is open; a mix takes it once (MidiMix).
//
// A program that wants live MIDI on either backend:
//   stream.openAudio(device);                      // the JACK client exists from here on
//   auto ports = matchMidiPorts(listMidiPorts(error, &device), patterns);
//   MidiInputs inputs(ports, clientName, &device); // JACK ports go to the device's input
//   stream.setMidiSource(&inputs.source());
//   ... inputs.vanished() now and then: ports that went away, each reported once ...
//   stream.setMidiSource(nullptr);                 // before `inputs` goes
// A program that opens and closes ports while the stream plays (the desktop program)
// takes the driver (makeMidiPortDriver) and a MidiMix of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/core/AudioDevice.h"
#include "audio/core/LiveMidi.h"
#include "audio/core/MidiMix.h"

namespace ww {

// The names of the MIDI input ports there are now: the ALSA sequencer's and, when a
// JACK server runs, its MIDI output ports. With an open `device` that has MIDI of its
// own (JACK), its client lists the JACK ports; with another device there are none (it
// cannot take them); without a device a short-lived client lists them.
// `error` says why when no port could be listed at all (no ALSA sequencer and no JACK
// server); the list is empty then.
std::vector<std::string> listMidiPorts(std::string& error, AudioDevice* device = nullptr);

// The ports whose names contain one of `patterns` ("all" takes every port).
std::vector<std::string> matchMidiPorts(const std::vector<std::string>& ports, const std::vector<std::string>& patterns);

// Whether `names` holds `name`.
bool hasPortName(const std::vector<std::string>& names, const std::string& name);

// Of the ports `opened`, those not in `present` and not in `reported` yet; they are added
// to `reported`.
std::vector<std::string> newlyGonePorts(const std::vector<std::string>& opened,
                                        const std::vector<std::string>& present,
                                        std::vector<std::string>& reported);

// An input port the program has open; its events come through source(). Closing it
// (destroying it) stops its events; the mix that took its source must have let go of it
// first.
class OpenMidiPort {
public:
    virtual ~OpenMidiPort() = default;
    virtual LiveMidiSource& source() = 0;
    // The most events source() gives in one block.
    virtual std::size_t room() const = 0;
    // It goes through the sound device (a JACK port), so it must close before the device.
    virtual bool throughDevice() const { return false; }
    // Any thread: messages that were not short MIDI messages (SysEx and the like), skipped.
    // Ports that share a source share this count.
    virtual std::uint64_t skipped() const { return 0; }
    // UI thread: the notes the port's source holds end at its next block (all notes off),
    // where the port cannot do it by leaving a mix (its source is shared).
    virtual void releaseNotes() {}
};

// Where the ports come from: RtMidi and the JACK device, or a test's own. UI thread.
class MidiPortDriver {
public:
    virtual ~MidiPortDriver() = default;
    // The names of the input ports there are now; an error leaves it empty and says why.
    virtual std::vector<std::string> ports(std::string& error) = 0;
    // Opens a port by name; nullptr and the reason when it does not open.
    virtual std::unique_ptr<OpenMidiPort> open(const std::string& port, std::string& error) = 0;
};

// The sound device open at the time of each call (nullptr: none).
using SoundDeviceNow = std::function<AudioDevice*()>;

// RtMidi's ALSA ports, opened under the client name, and the JACK ports of the device
// that `device` returns at the time, as listMidiPorts gives them: with the JACK device
// its client's, with another device none. Each JACK port is connected to the device's
// input; the one source they share listens from the first port's open to the last one's
// close, and drops what was left in the device's queue before it listens (a note-on
// among that would never hear its note-off). A JACK port closed while others stay open
// releases the device's notes: which of them were its own nobody knows.
std::unique_ptr<MidiPortDriver> makeMidiPortDriver(const std::string& client, SoundDeviceNow device);

// A fixed set of ports opened at once, for a program that plays them to its end (the
// command line tool). UI thread.
class MidiInputs {
public:
    // Opens the named ports under the client name `client` through the driver above:
    // `opened` lists the ports that opened, `errors` those that did not, with the reason.
    // The device must outlive this.
    MidiInputs(const std::vector<std::string>& ports, const std::string& client, AudioDevice* device = nullptr);
    ~MidiInputs();
    MidiInputs(const MidiInputs&) = delete;
    MidiInputs& operator=(const MidiInputs&) = delete;

    // Every opened port's events, merged in frame order.
    MidiSource& source() { return mix_; }
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // Any thread: messages skipped (SysEx and the like), events dropped because a queue
    // was full, device events that came after their block had been computed.
    std::uint64_t skipped() const;
    std::uint64_t dropped() const;
    std::uint64_t late() const;
    // The opened ports that have gone away since the last call, each once. The others
    // keep playing. When a JACK port went, the device's notes are released, so none of its
    // notes hangs.
    std::vector<std::string> vanished();

private:
    // Each distinct source once (JACK ports share theirs).
    template <typename Count>
    std::uint64_t sum(Count count) const;

    std::unique_ptr<MidiPortDriver> driver_;
    std::vector<std::unique_ptr<OpenMidiPort>> ports_;  // in the order of opened_
    MidiMix mix_;
    std::vector<std::string> opened_;
    std::vector<std::string> errors_;
    std::vector<std::string> gone_;
};

}  // namespace ww
