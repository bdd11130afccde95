#include "audio/device/MidiPorts.h"

#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "audio/device/JackDevice.h"

namespace ww {

namespace {

constexpr const char* kAlsaSequencer = "/dev/snd/seq";

// RtMidi reports through this instead of throwing or printing.
void keepQuiet(RtMidiError::Type, const std::string&, void*) {}

std::unique_ptr<RtMidiIn> makeInput(const std::string& client, std::string& error) {
    // Without the sequencer's device RtMidi would print its failure to the terminal.
    if (::access(kAlsaSequencer, F_OK) != 0) {
        error = std::string("no ALSA sequencer (") + kAlsaSequencer + " is missing)";
        return nullptr;
    }
    try {
        auto in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, client, 4096);
        in->setErrorCallback(&keepQuiet, nullptr);
        return in;
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return nullptr;
    }
}

}  // namespace

namespace {

std::vector<std::string> listAlsaPorts(std::string& error) {
    std::vector<std::string> names;
    const auto in = makeInput("wirewright", error);
    if (!in) return names;
    const unsigned int count = in->getPortCount();
    for (unsigned int i = 0; i < count; ++i) names.push_back(in->getPortName(i));
    return names;
}

}  // namespace

bool hasPortName(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> listMidiPorts(std::string& error, AudioDevice* device) {
    std::string alsaError;
    std::vector<std::string> names = listAlsaPorts(alsaError);
    std::string jackError;
    DeviceMidiInput* own = device != nullptr ? device->midiInput() : nullptr;
    // A device without MIDI of its own (PulseAudio, ALSA) cannot take JACK's ports.
    std::vector<std::string> jack;
    if (own != nullptr)
        jack = own->midiSources();
    else if (device == nullptr)
        jack = listJackMidiSources(jackError);
    else
        jackError = "the sound device is not JACK";
    names.insert(names.end(), jack.begin(), jack.end());
    error.clear();
    if (!alsaError.empty() && !jackError.empty()) error = "ALSA: " + alsaError + "; " + jackError;
    return names;
}

std::vector<std::string> newlyGonePorts(const std::vector<std::string>& opened,
                                        const std::vector<std::string>& present,
                                        std::vector<std::string>& reported) {
    std::vector<std::string> gone;
    for (const std::string& p : opened)
        if (!hasPortName(present, p) && !hasPortName(reported, p)) {
            gone.push_back(p);
            reported.push_back(p);
        }
    return gone;
}

std::vector<std::string> matchMidiPorts(const std::vector<std::string>& ports, const std::vector<std::string>& patterns) {
    std::vector<std::string> chosen;
    for (const std::string& port : ports)
        for (const std::string& p : patterns)
            if (p == "all" || port.find(p) != std::string::npos) {
                chosen.push_back(port);
                break;
            }
    return chosen;
}


namespace {

// An ALSA sequencer port through RtMidi, with a source of its own.
class AlsaPort final : public OpenMidiPort {
public:
    AlsaPort() : source_(1), room_(source_.queue(0).capacity()) {}
    ~AlsaPort() override {
        if (!in_) return;
        in_->cancelCallback();
        in_->closePort();
    }

    bool open(const std::string& port, const std::string& client, std::string& error) {
        std::unique_ptr<RtMidiIn> in = makeInput(client, error);
        if (!in) return false;
        try {
            // The port is found again by name: numbers change as ports come and go.
            const unsigned int count = in->getPortCount();
            unsigned int number = count;
            for (unsigned int n = 0; n < count; ++n)
                if (in->getPortName(n) == port) number = n;
            if (number == count) throw RtMidiError("the port is gone");
            in->ignoreTypes(true, false, true);  // SysEx and active sensing stay out
            in->setCallback(&AlsaPort::received, this);
            in->openPort(number, "MIDI in");
        } catch (const RtMidiError& e) {
            error = e.getMessage();
            return false;
        }
        in_ = std::move(in);
        return true;
    }

    LiveMidiSource& source() override { return source_; }
    std::size_t room() const override { return room_; }
    std::uint64_t skipped() const override { return skipped_.load(std::memory_order_relaxed); }

private:
    // RtMidi's input thread: one message, queued or counted, never waited for.
    static void received(double, std::vector<unsigned char>* message, void* user) {
        auto* port = static_cast<AlsaPort*>(user);
        if (message == nullptr || !LiveMidiSource::passes(message->data(), message->size())) {
            port->skipped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        MidiEvent e;
        e.status = (*message)[0];
        if (message->size() > 1) e.data1 = (*message)[1];
        if (message->size() > 2) e.data2 = (*message)[2];
        port->source_.queue(0).push({e, LiveMidiSource::now()});
    }

    LiveMidiSource source_;
    std::size_t room_;
    std::atomic<std::uint64_t> skipped_{0};
    std::unique_ptr<RtMidiIn> in_;  // goes first: its thread stops before the source goes
};

// The device's input, one source for every JACK port connected to it. It listens while
// it lives, that is while any of those ports is open.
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
// which a mix takes once and keeps until the last of them closes.
class JackPort final : public OpenMidiPort {
public:
    JackPort(std::shared_ptr<DeviceFeed> feed, std::string port) : feed_(std::move(feed)), port_(std::move(port)) {}
    ~JackPort() override {
        feed_->device().disconnectMidiSource(port_);
        // The others play on; which of the held notes were this port's nobody knows, so
        // all end. The last one's end with the feed's source leaving the mix.
        if (feed_.use_count() > 1) feed_->device().releaseMidiNotes();
    }
    LiveMidiSource& source() override { return feed_->source(); }
    std::size_t room() const override { return feed_->device().midiQueue().capacity(); }
    bool throughDevice() const override { return true; }
    std::uint64_t skipped() const override { return feed_->device().midiSkipped(); }
    void releaseNotes() override { feed_->device().releaseMidiNotes(); }

private:
    std::shared_ptr<DeviceFeed> feed_;
    std::string port_;
};

class PortDriver final : public MidiPortDriver {
public:
    PortDriver(std::string client, SoundDeviceNow device) : client_(std::move(client)), device_(std::move(device)) {}

    std::vector<std::string> ports(std::string& error) override { return listMidiPorts(error, currentDevice()); }

    std::unique_ptr<OpenMidiPort> open(const std::string& port, std::string& error) override {
        AudioDevice* device = currentDevice();
        DeviceMidiInput* input = device != nullptr ? device->midiInput() : nullptr;
        if (input != nullptr && hasPortName(input->midiSources(), port)) return openJack(*input, port, error);
        auto alsa = std::make_unique<AlsaPort>();
        if (!alsa->open(port, client_, error)) return nullptr;
        return alsa;
    }

private:
    AudioDevice* currentDevice() const { return device_ ? device_() : nullptr; }

    std::unique_ptr<OpenMidiPort> openJack(DeviceMidiInput& input, const std::string& port, std::string& error) {
        // Listening before the connection is made: nothing the port sends is passed over.
        std::shared_ptr<DeviceFeed> feed = feed_.lock();
        if (!feed || &feed->device() != &input) {
            feed = std::make_shared<DeviceFeed>(input);
            feed_ = feed;
        }
        if (!input.connectMidiSource(port, error)) {
            input.disconnectMidiSource(port);  // not wanted at the device's next open either
            return nullptr;
        }
        return std::make_unique<JackPort>(std::move(feed), port);
    }

    std::string client_;
    SoundDeviceNow device_;
    std::weak_ptr<DeviceFeed> feed_;  // while a JACK port is open
};

}  // namespace

std::unique_ptr<MidiPortDriver> makeMidiPortDriver(const std::string& client, SoundDeviceNow device) {
    return std::make_unique<PortDriver>(client, std::move(device));
}

MidiInputs::MidiInputs(const std::vector<std::string>& ports, const std::string& client, AudioDevice* device)
    : driver_(makeMidiPortDriver(client, [device] { return device; })) {
    for (const std::string& name : ports) {
        std::string error;
        std::unique_ptr<OpenMidiPort> port = driver_->open(name, error);
        if (!port) {
            errors_.push_back(name + ": " + error);
            continue;
        }
        mix_.add(&port->source(), port->room());
        opened_.push_back(name);
        ports_.push_back(std::move(port));
    }
}

MidiInputs::~MidiInputs() {
    // The stream has let go of the mix; the last JACK port stops the device's listening.
    while (!ports_.empty()) ports_.pop_back();
}

template <typename Count>
std::uint64_t MidiInputs::sum(Count count) const {
    std::uint64_t n = 0;
    std::vector<const LiveMidiSource*> seen;
    for (const auto& port : ports_) {
        const LiveMidiSource* source = &port->source();
        if (std::find(seen.begin(), seen.end(), source) != seen.end()) continue;
        seen.push_back(source);
        n += count(*port);
    }
    return n;
}

std::uint64_t MidiInputs::skipped() const {
    return sum([](const OpenMidiPort& p) { return p.skipped(); });
}
std::uint64_t MidiInputs::dropped() const {
    return sum([](OpenMidiPort& p) { return p.source().dropped(); });
}
std::uint64_t MidiInputs::late() const {
    return sum([](OpenMidiPort& p) { return p.source().late(); });
}

std::vector<std::string> MidiInputs::vanished() {
    std::string error;
    const std::vector<std::string> gone = newlyGonePorts(opened_, driver_->ports(error), gone_);
    for (const std::string& name : gone) {
        const auto at = std::find(opened_.begin(), opened_.end(), name) - opened_.begin();
        OpenMidiPort& port = *ports_[static_cast<std::size_t>(at)];
        if (port.throughDevice()) {
            port.releaseNotes();
            break;
        }
    }
    return gone;
}

}  // namespace ww
