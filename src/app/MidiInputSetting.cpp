/*
 * Keeps the ports the user chose (kept_) apart from those actually open (open_). Every open port's
 * source feeds one MidiMix, which the audio stream reads as its MIDI source. Ports open and close
 * only through openPort and closePort, which change the mix under the engine mutex. menuItems
 * records in listed_ which port each identifier stands for, and choose resolves identifiers
 * against the list from the last call. kept_ is saved to the settings only when the user's choice
 * changes, not when ports come and go.
 */
#include "app/MidiInputSetting.h"

#include <algorithm>

#include "app/ProgramSettings.h"
#include "audio/core/AudioStream.h"
#include "audio/device/MidiPorts.h"
#include "file/Log.h"
#include "gui/Commands.h"

namespace ww {

MidiInputChoice::MidiInputChoice(MidiPortDriver& driver, AudioStream& audio, std::recursive_mutex& engine,
                                 Log& log, ProgramSettings& settings)
    : driver_(driver), audio_(audio), engine_(engine), log_(log), settings_(settings) {
    // The mix is a member, so the pointer given to the stream stays valid until the destructor
    // takes it back.
    audio_.setMidiSource(&mix_);
}

MidiInputChoice::~MidiInputChoice() {
    {
        // Once the lock is ours, the audio thread is out of the mix's take and sees no
        // source at its next block.
        std::scoped_lock lock(engine_);
        audio_.setMidiSource(nullptr);
    }
    while (!open_.empty()) closePort(open_.begin()->first);
}

void MidiInputChoice::start() {
    kept_ = settings_.midiInputs();
    // With nothing kept, the driver is not asked for its ports at all.
    if (kept_.empty()) return;
    std::string error;
    const std::vector<std::string> there = driver_.ports(error);
    for (const std::string& name : kept_) {
        if (!hasPortName(there, name)) {
            log_.write("MIDI: the input port " + name + " is not there\n");
            // An absent port stays in kept_, so checkPorts can open it once it appears.
            continue;
        }
        if (!openPort(name, error))
            log_.write("MIDI: the input port " + name + " did not open: " + error + "\n");
    }
}

void MidiInputChoice::closeDevicePorts() {
    // The names are collected first because closePort erases from open_, which must not happen
    // while open_ is being iterated.
    std::vector<std::string> through;
    for (const auto& [name, port] : open_)
        if (port->throughDevice()) through.push_back(name);
    for (const std::string& name : through) closePort(name);
}

void MidiInputChoice::openKeptPorts() {
    std::string error;
    const std::vector<std::string> there = driver_.ports(error);
    for (const std::string& name : kept_)
        if (!open_.contains(name) && hasPortName(there, name) && !openPort(name, error))
            log_.write("MIDI: the input port " + name + " did not open: " + error + "\n");
}

std::vector<MidiInputItem> MidiInputChoice::menuItems() {
    std::string error;
    const std::vector<std::string> there = driver_.ports(error);
    if (!error.empty()) log_.write("MIDI: no input ports: " + error + "\n");
    listed_.clear();
    std::vector<MidiInputItem> items;
    auto add = [&](const std::string& name, std::string text) {
        // An identifier is the item's position, and listed_ grows in step with it. Ports beyond
        // kMidiInputLast are dropped from both lists. For example, three present ports and one
        // absent kept port give kMidiInputFirst to kMidiInputFirst + 3, with the absent port last.
        const int id = cmd::kMidiInputFirst + static_cast<int>(listed_.size());
        if (id > cmd::kMidiInputLast) return;
        listed_.push_back(name);
        items.push_back({std::move(text), id, hasPortName(kept_, name)});
    };
    for (const std::string& name : there) add(name, name);
    for (const std::string& name : kept_)
        if (!hasPortName(there, name)) add(name, name + kAbsentPortSuffix);
    if (items.empty()) items.push_back({kNoMidiPortsText, 0, false});
    return items;
}

std::string MidiInputChoice::choose(int id) {
    const int i = id - cmd::kMidiInputFirst;
    // A stale identifier, or the placeholder id 0, falls outside listed_ and does nothing.
    if (i < 0 || i >= static_cast<int>(listed_.size())) return "";
    const std::string name = listed_[static_cast<std::size_t>(i)];
    if (hasPortName(kept_, name)) {
        closePort(name);
        std::erase(kept_, name);
        save();
        return "";
    }
    std::string error;
    if (!openPort(name, error)) {
        log_.write("MIDI: the input port " + name + " did not open: " + error + "\n");
        // If the driver gave no error text, a fixed phrase is returned instead, so the caller
        // still gets a non-empty reason.
        return error.empty() ? "it did not open" : error;
    }
    kept_.push_back(name);
    save();
    return "";
}

std::vector<std::string> MidiInputChoice::checkPorts() {
    std::vector<std::string> gone;
    if (kept_.empty()) return gone;
    std::string error;
    const std::vector<std::string> there = driver_.ports(error);
    for (const std::string& name : kept_) {
        const bool isOpen = open_.contains(name);
        if (isOpen && !hasPortName(there, name)) {
            closePort(name);
            log_.write("MIDI: the input port " + name + " went away\n");
            gone.push_back(name);
        } else if (!isOpen && hasPortName(there, name) && openPort(name, error)) {
            log_.write("MIDI: the input port " + name + " is back\n");
        }
    }
    return gone;
}

std::vector<std::string> MidiInputChoice::openPorts() const {
    std::vector<std::string> names;
    // The result follows the order in which the ports were checked.
    for (const std::string& name : kept_)
        if (open_.contains(name)) names.push_back(name);
    return names;
}

bool MidiInputChoice::openPort(const std::string& name, std::string& error) {
    std::unique_ptr<OpenMidiPort> port = driver_.open(name, error);
    if (!port) return false;
    {
        // Taking the engine mutex keeps the audio thread from reading the mix while a source is
        // added.
        std::scoped_lock lock(engine_);
        mix_.add(&port->source(), port->room());
    }
    log_.write("MIDI: from " + name + "\n");
    open_[name] = std::move(port);
    return true;
}

void MidiInputChoice::closePort(const std::string& name) {
    const auto it = open_.find(name);
    if (it == open_.end()) return;
    {
        std::scoped_lock lock(engine_);
        mix_.remove(&it->second->source());
    }
    open_.erase(it);  // the audio thread no longer reaches it
}

void MidiInputChoice::save() { settings_.setMidiInputs(kept_); }

}  // namespace ww
