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

struct MidiInputs::Port {
    std::unique_ptr<RtMidiIn> in;
    MidiQueue* queue = nullptr;
    std::atomic<std::uint64_t> skipped{0};

    // RtMidi's input thread: one message, queued or counted, never waited for.
    static void received(double, std::vector<unsigned char>* message, void* user) {
        auto* port = static_cast<Port*>(user);
        if (message == nullptr || !LiveMidiSource::passes(message->data(), message->size())) {
            port->skipped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        MidiEvent e;
        e.status = (*message)[0];
        if (message->size() > 1) e.data1 = (*message)[1];
        if (message->size() > 2) e.data2 = (*message)[2];
        port->queue->push({e, LiveMidiSource::now()});
    }
};

namespace {

std::vector<std::string> listAlsaPorts(std::string& error) {
    std::vector<std::string> names;
    const auto in = makeInput("wirewright", error);
    if (!in) return names;
    const unsigned int count = in->getPortCount();
    for (unsigned int i = 0; i < count; ++i) names.push_back(in->getPortName(i));
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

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
        if (!contains(present, p) && !contains(reported, p)) {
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

MidiInputs::MidiInputs(const std::vector<std::string>& ports, const std::string& client, AudioDevice* device)
    : source_(std::make_unique<LiveMidiSource>(static_cast<int>(ports.size()))) {
    deviceMidi_ = device != nullptr ? device->midiInput() : nullptr;
    const std::vector<std::string> deviceSources =
        deviceMidi_ != nullptr ? deviceMidi_->midiSources() : std::vector<std::string>{};
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (contains(deviceSources, ports[i])) {
            std::string error;
            if (deviceMidi_->connectMidiSource(ports[i], error)) {
                devicePorts_.push_back(ports[i]);
                opened_.push_back(ports[i]);
            } else {
                deviceMidi_->disconnectMidiSource(ports[i]);
                errors_.push_back(ports[i] + ": " + error);
            }
            continue;
        }
        auto port = std::make_unique<Port>();
        port->queue = &source_->queue(static_cast<int>(i));
        std::string error;
        port->in = makeInput(client, error);
        if (port->in) {
            try {
                // The port is found again by name: numbers change as ports come and go.
                unsigned int number = port->in->getPortCount();
                for (unsigned int n = 0; n < port->in->getPortCount(); ++n)
                    if (port->in->getPortName(n) == ports[i]) number = n;
                if (number == port->in->getPortCount()) throw RtMidiError("the port is gone");
                port->in->ignoreTypes(true, false, true);  // SysEx and active sensing stay out
                port->in->setCallback(&Port::received, port.get());
                port->in->openPort(number, "MIDI in");
                opened_.push_back(ports[i]);
                ports_.push_back(std::move(port));
                continue;
            } catch (const RtMidiError& e) {
                error = e.getMessage();
            }
        }
        errors_.push_back(ports[i] + ": " + error);
    }
    if (!devicePorts_.empty()) {
        source_->setDeviceQueue(&deviceMidi_->midiQueue());
        deviceMidi_->setMidiListening(true);
    }
}

MidiInputs::~MidiInputs() {
    for (auto& port : ports_) {
        port->in->cancelCallback();
        port->in->closePort();
    }
    if (!devicePorts_.empty()) {
        deviceMidi_->setMidiListening(false);
        for (const std::string& p : devicePorts_) deviceMidi_->disconnectMidiSource(p);
    }
}

std::vector<std::string> MidiInputs::vanished() {
    std::vector<std::string> present;
    if (!ports_.empty()) {
        std::string error;
        present = listAlsaPorts(error);
    }
    for (const std::string& p : devicePorts_)
        if (deviceMidi_->midiSourceExists(p)) present.push_back(p);
    std::vector<std::string> gone = newlyGonePorts(opened_, present, gone_);
    for (const std::string& p : gone)
        if (contains(devicePorts_, p)) {
            deviceMidi_->releaseMidiNotes();
            break;
        }
    return gone;
}

std::uint64_t MidiInputs::skipped() const {
    std::uint64_t n = devicePorts_.empty() ? 0 : deviceMidi_->midiSkipped();
    for (const auto& port : ports_) n += port->skipped.load(std::memory_order_relaxed);
    return n;
}

}  // namespace ww
