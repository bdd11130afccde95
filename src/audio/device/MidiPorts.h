// Live MIDI input ports: listing them, and opening those a user names, each feeding a
// LiveMidiSource the audio stream plays from.
//
// Two kinds of port, one set of calls:
// - ALSA sequencer ports, through RtMidi: each opened port has a thread of its own, and
//   its events are placed by their arrival time (jitter up to a block).
// - With the JACK device, JACK MIDI output ports ("client:port"): connected to the
//   device's own input port "midi_in" on the client that plays the sound, and placed at
//   their exact offsets in the period (LiveMidi.h).
//
// A program that wants live MIDI on either backend:
//   stream.openAudio(device);                      // the JACK client exists from here on
//   auto ports = matchMidiPorts(listMidiPorts(error, &device), patterns);
//   MidiInputs inputs(ports, clientName, &device); // JACK ports go to the device's input
//   stream.setMidiSource(&inputs.source());
//   ... inputs.vanished() now and then: ports that went away, each reported once ...
//   stream.setMidiSource(nullptr);                 // before `inputs` goes
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/core/AudioDevice.h"
#include "audio/core/LiveMidi.h"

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

// Of the ports `opened`, those not in `present` and not in `reported` yet; they are added
// to `reported`.
std::vector<std::string> newlyGonePorts(const std::vector<std::string>& opened,
                                        const std::vector<std::string>& present,
                                        std::vector<std::string>& reported);

class MidiInputs {
public:
    // UI thread. Opens the named ports under the client name `client`: a port of the
    // open `device`'s own MIDI (a JACK MIDI output, with the JACK device) is connected
    // to the device's input, any other is opened through the ALSA sequencer. `opened`
    // lists the ports that opened, `errors` those that did not, with the reason. The
    // device must outlive this.
    MidiInputs(const std::vector<std::string>& ports, const std::string& client,
               AudioDevice* device = nullptr);
    ~MidiInputs();
    MidiInputs(const MidiInputs&) = delete;
    MidiInputs& operator=(const MidiInputs&) = delete;

    LiveMidiSource& source() { return *source_; }
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // Messages that were not short MIDI messages (SysEx and the like), skipped.
    std::uint64_t skipped() const;
    // UI thread: the opened ports that have gone away since the last call, each once.
    // The others keep playing. When a JACK port went, the device's notes are released
    // (all notes off), so none of its notes hangs.
    std::vector<std::string> vanished();

private:
    struct Port;
    std::unique_ptr<LiveMidiSource> source_;
    std::vector<std::unique_ptr<Port>> ports_;
    DeviceMidiInput* deviceMidi_ = nullptr;
    std::vector<std::string> devicePorts_;  // opened through the device
    std::vector<std::string> opened_;
    std::vector<std::string> errors_;
    std::vector<std::string> gone_;
};

}  // namespace ww
