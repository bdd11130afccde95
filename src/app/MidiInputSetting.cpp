#include "app/MidiInputSetting.h"

#include <algorithm>

#include "app/ProgramSettings.h"
#include "audio/core/AudioDevice.h"
#include "audio/core/AudioStream.h"
#include "audio/core/LiveMidi.h"
#include "audio/device/MidiPorts.h"
#include "file/Log.h"
#include "gui/Commands.h"

namespace ww {

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class RtMidiPort final : public OpenMidiPort {
public:
    RtMidiPort(const std::string& port, const std::string& client)
        : inputs_({port}, client), room_(inputs_.source().queue(0).capacity()) {}
    bool opened() const { return !inputs_.opened().empty(); }
    std::string error() const { return inputs_.errors().empty() ? "" : inputs_.errors().front(); }
    MidiSource& source() override { return inputs_.source(); }
    std::size_t room() const override { return room_; }

private:
    MidiInputs inputs_;
    std::size_t room_;
};

// The device's input, one source for every JACK port connected to it: the device cannot
// tell the ports' events apart, so one source takes them, once each. It listens while it
// lives, that is while any of those ports is open.
class DeviceFeed {
public:
    explicit DeviceFeed(DeviceMidiInput& device) : device_(device), source_(0) {
        // Left from before the last feed stopped listening: a note-on among them would
        // never hear its note-off.
        FramedMidiEvent stale;
        while (device_.midiQueue().pop(stale)) {
        }
        source_.setDeviceQueue(&device_.midiQueue());
        device_.setMidiListening(true);
    }
    ~DeviceFeed() { device_.setMidiListening(false); }
    DeviceFeed(const DeviceFeed&) = delete;
    DeviceFeed& operator=(const DeviceFeed&) = delete;

    DeviceMidiInput& device() { return device_; }
    LiveMidiSource& source() { return source_; }

private:
    DeviceMidiInput& device_;
    LiveMidiSource source_;
};

// A JACK port connected to the device's input. Every one gives the shared feed's source,
// which the mix then takes once and keeps until the last of them closes.
class JackMidiPort final : public OpenMidiPort {
public:
    JackMidiPort(std::shared_ptr<DeviceFeed> feed, std::string port) : feed_(std::move(feed)), port_(std::move(port)) {}
    ~JackMidiPort() override {
        feed_->device().disconnectMidiSource(port_);
        // The others play on; which of the held notes were this port's nobody knows, so
        // all end. The last one's end with the feed's source leaving the mix.
        if (feed_.use_count() > 1) feed_->device().releaseMidiNotes();
    }
    MidiSource& source() override { return feed_->source(); }
    std::size_t room() const override { return feed_->device().midiQueue().capacity(); }
    bool throughDevice() const override { return true; }

private:
    std::shared_ptr<DeviceFeed> feed_;
    std::string port_;
};

class RtMidiDriver final : public MidiPortDriver {
public:
    RtMidiDriver(std::string client, SoundDeviceNow device) : client_(std::move(client)), device_(std::move(device)) {}
    std::vector<std::string> ports(std::string& error) override {
        return listMidiPorts(error, device_ ? device_() : nullptr);
    }
    std::unique_ptr<OpenMidiPort> open(const std::string& port, std::string& error) override {
        DeviceMidiInput* input = deviceMidi();
        if (input != nullptr && contains(input->midiSources(), port)) return openJack(*input, port, error);
        auto opened = std::make_unique<RtMidiPort>(port, client_);
        if (opened->opened()) return opened;
        error = opened->error();
        return nullptr;
    }

private:
    DeviceMidiInput* deviceMidi() const {
        AudioDevice* device = device_ ? device_() : nullptr;
        return device != nullptr ? device->midiInput() : nullptr;
    }
    std::unique_ptr<OpenMidiPort> openJack(DeviceMidiInput& input, const std::string& port, std::string& error) {
        // Listening before the connection is made: nothing the port sends is passed over.
        std::shared_ptr<DeviceFeed> feed = feed_.lock();
        if (!feed) {
            feed = std::make_shared<DeviceFeed>(input);
            feed_ = feed;
        }
        if (!input.connectMidiSource(port, error)) {
            input.disconnectMidiSource(port);  // not wanted at the device's next open either
            return nullptr;
        }
        return std::make_unique<JackMidiPort>(std::move(feed), port);
    }

    std::string client_;
    SoundDeviceNow device_;
    std::weak_ptr<DeviceFeed> feed_;  // while a JACK port is open
};

}  // namespace

std::unique_ptr<MidiPortDriver> makeRtMidiDriver(const std::string& client, SoundDeviceNow device) {
    return std::make_unique<RtMidiDriver>(client, std::move(device));
}

MidiInputChoice::MidiInputChoice(MidiPortDriver& driver, AudioStream& audio, std::recursive_mutex& engine,
                                 Log& log, ProgramSettings& settings)
    : driver_(driver), audio_(audio), engine_(engine), log_(log), settings_(settings) {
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
    if (kept_.empty()) return;
    std::string error;
    const std::vector<std::string> there = driver_.ports(error);
    for (const std::string& name : kept_) {
        if (!contains(there, name)) {
            log_.write("MIDI: the input port " + name + " is not there\n");
            continue;
        }
        if (!openPort(name, error))
            log_.write("MIDI: the input port " + name + " did not open: " + error + "\n");
    }
}

void MidiInputChoice::closeDevicePorts() {
    std::vector<std::string> through;
    for (const auto& [name, port] : open_)
        if (port->throughDevice()) through.push_back(name);
    for (const std::string& name : through) closePort(name);
}

void MidiInputChoice::openKeptPorts() {
    std::string error;
    const std::vector<std::string> there = driver_.ports(error);
    for (const std::string& name : kept_)
        if (!open_.contains(name) && contains(there, name) && !openPort(name, error))
            log_.write("MIDI: the input port " + name + " did not open: " + error + "\n");
}

std::vector<MidiInputItem> MidiInputChoice::menuItems() {
    std::string error;
    const std::vector<std::string> there = driver_.ports(error);
    if (!error.empty()) log_.write("MIDI: no input ports: " + error + "\n");
    listed_.clear();
    std::vector<MidiInputItem> items;
    auto add = [&](const std::string& name, std::string text) {
        const int id = cmd::kMidiInputFirst + static_cast<int>(listed_.size());
        if (id > cmd::kMidiInputLast) return;
        listed_.push_back(name);
        items.push_back({std::move(text), id, contains(kept_, name)});
    };
    for (const std::string& name : there) add(name, name);
    for (const std::string& name : kept_)
        if (!contains(there, name)) add(name, name + kAbsentPortSuffix);
    if (items.empty()) items.push_back({kNoMidiPortsText, 0, false});
    return items;
}

std::string MidiInputChoice::choose(int id) {
    const int i = id - cmd::kMidiInputFirst;
    if (i < 0 || i >= static_cast<int>(listed_.size())) return "";
    const std::string name = listed_[static_cast<std::size_t>(i)];
    if (contains(kept_, name)) {
        closePort(name);
        std::erase(kept_, name);
        save();
        return "";
    }
    std::string error;
    if (!openPort(name, error)) {
        log_.write("MIDI: the input port " + name + " did not open: " + error + "\n");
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
        if (isOpen && !contains(there, name)) {
            closePort(name);
            log_.write("MIDI: the input port " + name + " went away\n");
            gone.push_back(name);
        } else if (!isOpen && contains(there, name) && openPort(name, error)) {
            log_.write("MIDI: the input port " + name + " is back\n");
        }
    }
    return gone;
}

std::vector<std::string> MidiInputChoice::openPorts() const {
    std::vector<std::string> names;
    for (const std::string& name : kept_)
        if (open_.contains(name)) names.push_back(name);
    return names;
}

bool MidiInputChoice::openPort(const std::string& name, std::string& error) {
    std::unique_ptr<OpenMidiPort> port = driver_.open(name, error);
    if (!port) return false;
    {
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
