/*
 * Runs the sound device as a JACK client. open() sets up the converter when the server's rate is
 * not the engine's, registers two audio outputs and a MIDI input, installs the callbacks and
 * activates the client. From then on process() runs on the server's thread each period: it first
 * stamps incoming MIDI with stream frames, then computes the period's frames, either directly or
 * through the converter, which calls pull() back, and splits them between the two ports. The UI
 * thread shares running_, stopped_ and lastProcess_ with the callbacks. shutdown() sets stopped_
 * with a reason, stalled() notices a server that went silent, and close() undoes open().
 */
#include "audio/device/JackDevice.h"

#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "audio/core/LiveMidi.h"

namespace ww {

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The bits are checked in a fixed order and the first one set wins, so JackServerFailed together
// with any other bit reads "no JACK server is running".
std::string statusText(jack_status_t status) {
    if ((status & JackServerFailed) != 0) return "no JACK server is running";
    if ((status & JackVersionError) != 0) return "the JACK server speaks another protocol version";
    if ((status & JackShmFailure) != 0) return "JACK's shared memory cannot be had";
    if ((status & JackNameNotUnique) != 0) return "the client name is taken";
    if ((status & JackInvalidOption) != 0) return "JACK refused the options";
    return "the JACK server refused the client";
}

}  // namespace

JackDevice::JackDevice(std::string clientName, bool connectPorts)
    : clientName_(std::move(clientName)), connectPorts_(connectPorts), scratch_(2 * kScratchFrames), values_(2 * kScratchFrames) {}

JackDevice::~JackDevice() { close(); }

bool JackDevice::open(DeviceClient& client, std::string& error) {
    if (client_ != nullptr) {
        error = "the device is already open";
        return false;
    }
    // The server named by JACK_DEFAULT_SERVER, or the default one; never started by us.
    // Without JackUseExactName the server gives a taken name a number of its own.
    jack_status_t status{};
    client_ = jack_client_open(clientName_.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) {
        error = "JACK: " + statusText(status);
        return false;
    }
    // Undoes everything open() has set up so far and leaves client_ null, so a later open() may
    // try again; open() returns its false.
    const auto fail = [&](const std::string& why) {
        error = "JACK: " + why;
        jack_client_close(client_);
        client_ = nullptr;
        converter_.close();
        return false;
    };
    rate_ = static_cast<int>(jack_get_sample_rate(client_));
    if (!RateConverter::isSupportedRate(rate_))
        return fail("the server runs at " + std::to_string(rate_) +
                    " frames a second; 22050 to 192000 can be played");
    // The converter is opened only when the rates differ; at 44100 Hz process() calls pull()
    // directly.
    if (rate_ != RateConverter::kEngineRate) {
        std::string why;
        if (!converter_.open(rate_, why)) return fail(why);
    }
    ports_[0] = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE,
                                   JackPortIsOutput | JackPortIsTerminal, 0);
    ports_[1] = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE,
                                   JackPortIsOutput | JackPortIsTerminal, 0);
    if (ports_[0] == nullptr || ports_[1] == nullptr) return fail("the output ports cannot be made");
    midiPort_ = jack_port_register(client_, kMidiPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (midiPort_ == nullptr) return fail("the MIDI input port cannot be made");
    // Both counters restart at each open, so MIDI stamps count from this stream's first frame.
    deviceFrames_ = 0;
    engineFrames_ = 0;
    period_.store(static_cast<int>(jack_get_buffer_size(client_)));

    // The listener and the state are set before the callbacks are installed and the client is
    // activated, because process() may run as soon as jack_activate is called.
    listener_ = &client;
    stopped_.store(false);
    reason_.fill('\0');
    xruns_.store(0);
    jack_set_process_callback(client_, &JackDevice::process, this);
    jack_set_xrun_callback(client_, &JackDevice::xrun, this);
    jack_set_buffer_size_callback(client_, &JackDevice::bufferSize, this);
    jack_on_info_shutdown(client_, &JackDevice::shutdown, this);
    running_.store(true);
    stalledFlag_ = false;
    // Starting the clock here keeps the wait for the first callback from counting as a stall.
    lastProcess_.store(steadyNanoseconds());
    if (jack_activate(client_) != 0) {
        running_.store(false);
        return fail("the client cannot be activated");
    }
    // Connection failures are ignored here; the stream plays even without connected ports.
    if (connectPorts_) connectToPlayback();
    // The MIDI sources chosen before (a server that came back, say); one that is not
    // there now stays chosen for the next open.
    for (const std::string& port : midiWanted_)
        jack_connect(client_, port.c_str(), jack_port_name(midiPort_));
    return true;
}

std::vector<std::string> JackDevice::midiSources() {
    std::vector<std::string> names;
    if (client_ == nullptr) return names;
    const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    if (ports == nullptr) return names;
    for (int i = 0; ports[i] != nullptr; ++i) names.emplace_back(ports[i]);
    jack_free(static_cast<void*>(ports));
    return names;
}

bool JackDevice::connectMidiSource(const std::string& port, std::string& error) {
    // The port is remembered even when there is no client or the connection fails, so the next
    // open() tries it again; a port already in the list is not added twice.
    if (std::find(midiWanted_.begin(), midiWanted_.end(), port) == midiWanted_.end())
        midiWanted_.push_back(port);
    if (client_ == nullptr) {
        error = "JACK: the client is not open";
        return false;
    }
    const int result = jack_connect(client_, port.c_str(), jack_port_name(midiPort_));
    // EEXIST means the port is already connected, and that counts as success.
    if (result != 0 && result != EEXIST) {
        error = "JACK: " + port + " cannot be connected to " + jack_port_name(midiPort_);
        return false;
    }
    return true;
}

void JackDevice::disconnectMidiSource(const std::string& port) {
    midiWanted_.erase(std::remove(midiWanted_.begin(), midiWanted_.end(), port), midiWanted_.end());
    // After a shutdown notice the server is gone, so only the wish is dropped.
    if (client_ != nullptr && !stopped_.load())
        jack_disconnect(client_, port.c_str(), jack_port_name(midiPort_));
}

bool JackDevice::midiSourceExists(const std::string& port) {
    return client_ != nullptr && !stopped_.load() && jack_port_by_name(client_, port.c_str()) != nullptr;
}

// Process callback, before the period's sound is taken from the queue.
void JackDevice::takeMidi(jack_nframes_t frames) noexcept {
    // deviceFrames_ advances even when nobody listens or there is no buffer, so later offsets
    // still match the converter's running count.
    void* buffer = jack_port_get_buffer(midiPort_, frames);
    const std::uint64_t periodStart = deviceFrames_;
    deviceFrames_ += frames;
    if (buffer == nullptr || !midiListening_.load(std::memory_order_relaxed)) return;
    // P: the engine frames computed before this period, since MIDI is taken before the sound.
    const std::uint64_t played = engineFrames_;
    // exchange() clears the request, so it is acted on once. On each of the 16 channels it sends
    // controller 64 (sustain) and 123 (all notes off), 32 events stamped at the start of the
    // period.
    if (midiRelease_.exchange(false)) {
        for (std::uint8_t channel = 0; channel < 16; ++channel)
            for (std::uint8_t controller : {64, 123}) {
                FramedMidiEvent m;
                m.event.status = static_cast<std::uint8_t>(0xB0 | channel);
                m.event.data1 = controller;
                m.frame = played;
                midiQueue_.push(m);
            }
    }
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t e;
        if (jack_midi_event_get(&e, buffer, i) != 0) continue;
        if (!LiveMidiSource::passes(e.buffer, e.size)) {
            midiSkipped_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        std::uint64_t offset = e.time;
        if (converter_.isOpen()) {
            const auto rate = static_cast<std::uint64_t>(rate_);
            constexpr auto kEngine = static_cast<std::uint64_t>(RateConverter::kEngineRate);
            // The difference of two floors follows the converter's cumulative count. At 48000 Hz,
            // with periodStart 256 and e.time 100: floor(356 x 44100 / 48000) = 327 and floor(256
            // x 44100 / 48000) = 235, so the offset is 92, where a plain floor(100 x 44100 /
            // 48000) would give 91.
            offset = (periodStart + e.time) * kEngine / rate - periodStart * kEngine / rate;
        }
        FramedMidiEvent m;
        m.event.status = e.buffer[0];
        if (e.size > 1) m.event.data1 = e.buffer[1];
        if (e.size > 2) m.event.data2 = e.buffer[2];
        m.frame = played + offset;
        midiQueue_.push(m);
    }
}

void JackDevice::connectToPlayback() {
    const char** playback =
        jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (playback == nullptr) return;
    // Left to the first, right to the second; a single playback port takes both.
    for (int i = 0; i < 2 && playback[0] != nullptr; ++i) {
        const char* to = playback[i == 1 && playback[1] != nullptr ? 1 : 0];
        jack_connect(client_, jack_port_name(ports_[static_cast<std::size_t>(i)]), to);
    }
    jack_free(static_cast<void*>(playback));
}

void JackDevice::close() {
    if (client_ == nullptr) return;
    running_.store(false);
    // After a shutdown notice the server is gone: deactivating would ask it in vain.
    if (!stopped_.load() && !stalledFlag_) jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
    // The converter is closed only after the client, so that no process callback can still be
    // using it.
    converter_.close();
}

double JackDevice::conversionDelay() const {
    return converter_.isOpen() ? converter_.delayFrames() / rate_ : 0.0;
}

bool JackDevice::stalled() {
    // Silence of at least kStallSeconds sets stalledFlag_, which only open() resets. For example,
    // a last callback 2 s ago returns true, and from then on stopReason() reports the stall and
    // close() skips jack_deactivate.
    if (client_ == nullptr || stopped_.load()) return false;
    const double quiet = static_cast<double>(steadyNanoseconds() - lastProcess_.load()) * 1e-9;
    if (quiet < kStallSeconds) return false;
    stalledFlag_ = true;
    return true;
}

std::string JackDevice::stopReason() const {
    // A stall is reported ahead of a shutdown notice.
    if (stalledFlag_) return "the JACK server has not asked for sound for over a second; it has gone";
    if (!stopped_.load()) return {};
    return reason_[0] != '\0' ? std::string(reason_.data()) : "the JACK server shut the client down";
}

std::string JackDevice::clientName() const { return client_ != nullptr ? jack_get_client_name(client_) : ""; }

// The converter's source: `frames` engine frames, computed now.
void JackDevice::pull(float* out, int frames) noexcept {
    // Pieces of at most kScratchFrames fit values_. engineFrames_ grows by what was computed, and
    // takeMidi reads it as the next period's P.
    for (int at = 0; at < frames;) {
        const int n = std::min(frames - at, kScratchFrames);
        listener_->renderFrames(values_.data(), n);
        engineFrames_ += static_cast<std::uint64_t>(n);
        // 1/32768 is a power of two: every 16-bit value maps to a float exactly.
        for (int i = 0; i < 2 * n; ++i) out[2 * at + i] = static_cast<float>(values_[static_cast<std::size_t>(i)]) * (1.0f / 32768.0f);
        at += n;
    }
}

int JackDevice::process(jack_nframes_t frames, void* self) {
    auto* d = static_cast<JackDevice*>(self);
    // The stamp is taken on every callback, even when writing silence, so a running server is
    // never taken for a stalled one.
    d->lastProcess_.store(steadyNanoseconds(), std::memory_order_relaxed);
    // MIDI goes first, so this period's events are queued before renderFrames computes the period.
    d->takeMidi(frames);
    auto* left = static_cast<float*>(jack_port_get_buffer(d->ports_[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(d->ports_[1], frames));
    float* scratch = d->scratch_.data();
    // running_ is read once per period; while it is false the ports get silence, but MIDI is still
    // taken and the frame count still advances.
    const bool running = d->running_.load(std::memory_order_relaxed);
    for (jack_nframes_t at = 0; at < frames;) {
        const int n = static_cast<int>(std::min<jack_nframes_t>(frames - at, kScratchFrames));
        if (!running)
            std::fill(scratch, scratch + 2 * n, 0.0f);
        else if (d->converter_.isOpen())
            d->converter_.convert(scratch, n, *d);
        else
            d->pull(scratch, n);
        for (int i = 0; i < n; ++i) {
            left[at + static_cast<jack_nframes_t>(i)] = scratch[2 * i];
            right[at + static_cast<jack_nframes_t>(i)] = scratch[2 * i + 1];
        }
        at += static_cast<jack_nframes_t>(n);
    }
    return 0;
}

int JackDevice::bufferSize(jack_nframes_t frames, void* self) {
    static_cast<JackDevice*>(self)->period_.store(static_cast<int>(frames), std::memory_order_relaxed);
    return 0;
}

int JackDevice::xrun(void* self) {
    static_cast<JackDevice*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// On a thread of libjack, once the server is gone: copy the reason and tell the client.
void JackDevice::shutdown(jack_status_t, const char* reason, void* self) {
    auto* d = static_cast<JackDevice*>(self);
    // Only the first notice counts. reason_ is written before stopped_ is stored, so a reader that
    // sees stopped_ also sees the reason.
    if (d->stopped_.load()) return;
    if (reason != nullptr) {
        // At most 255 characters are copied, and the last byte is forced to end the string when
        // the reason is longer.
        std::strncpy(d->reason_.data(), reason, d->reason_.size() - 1);
        d->reason_.back() = '\0';
    }
    // Clearing running_ makes any further process callback write silence.
    d->running_.store(false);
    d->stopped_.store(true);
    if (d->listener_ != nullptr) d->listener_->deviceStopped();
}

std::vector<std::string> listJackMidiSources(std::string& error) {
    std::vector<std::string> names;
    jack_status_t status{};
    // A separate short-lived client under a fixed name, so listing works without an open device
    // and leaves the device's own client name untouched.
    jack_client_t* client = jack_client_open("wirewright-ports", JackNoStartServer, &status);
    if (client == nullptr) {
        error = "JACK: " + statusText(status);
        return names;
    }
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput)) {
        for (int i = 0; ports[i] != nullptr; ++i) names.emplace_back(ports[i]);
        jack_free(static_cast<void*>(ports));
    }
    jack_client_close(client);
    return names;
}

}  // namespace ww
