#include "audio/device/MidiPorts.h"

#include <rtmidi/RtMidi.h>

#include <atomic>

namespace ww {

namespace {

// RtMidi reports through this instead of throwing or printing.
void keepQuiet(RtMidiError::Type, const std::string&, void*) {}

std::unique_ptr<RtMidiIn> makeInput(const std::string& client, std::string& error) {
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

std::vector<std::string> listMidiPorts(std::string& error) {
    std::vector<std::string> names;
    const auto in = makeInput("wirewright", error);
    if (!in) return names;
    const unsigned int count = in->getPortCount();
    for (unsigned int i = 0; i < count; ++i) names.push_back(in->getPortName(i));
    return names;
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

MidiInputs::MidiInputs(const std::vector<std::string>& ports, const std::string& client)
    : source_(std::make_unique<LiveMidiSource>(static_cast<int>(ports.size()))) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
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
}

MidiInputs::~MidiInputs() {
    for (auto& port : ports_) {
        port->in->cancelCallback();
        port->in->closePort();
    }
}

std::uint64_t MidiInputs::skipped() const {
    std::uint64_t n = 0;
    for (const auto& port : ports_) n += port->skipped.load(std::memory_order_relaxed);
    return n;
}

}  // namespace ww
