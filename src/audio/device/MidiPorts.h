// Live MIDI input ports through RtMidi on the ALSA sequencer: listing them, and opening
// those a user names, each feeding its own queue of a LiveMidiSource.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/core/LiveMidi.h"

namespace ww {

// The names of the MIDI input ports there are now; an error leaves the list empty and
// says why.
std::vector<std::string> listMidiPorts(std::string& error);

// The ports whose names contain one of `patterns` ("all" takes every port).
std::vector<std::string> matchMidiPorts(const std::vector<std::string>& ports, const std::vector<std::string>& patterns);

class MidiInputs {
public:
    // Opens the named ports under the client name `client`; `opened` lists the ports that
    // opened, `errors` those that did not, with the reason.
    MidiInputs(const std::vector<std::string>& ports, const std::string& client);
    ~MidiInputs();
    MidiInputs(const MidiInputs&) = delete;
    MidiInputs& operator=(const MidiInputs&) = delete;

    LiveMidiSource& source() { return *source_; }
    const std::vector<std::string>& opened() const { return opened_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // Messages that were not short MIDI messages (SysEx and the like), skipped.
    std::uint64_t skipped() const;

private:
    struct Port;
    std::unique_ptr<LiveMidiSource> source_;
    std::vector<std::unique_ptr<Port>> ports_;
    std::vector<std::string> opened_;
    std::vector<std::string> errors_;
};

}  // namespace ww
