// The sound device as a JACK client of its own: client name "wirewright" (or the one
// asked for; the server makes it unique when it is taken), output ports "left" and
// "right", connected to the first two physical playback ports unless asked not to. The
// server's rate is the device's: where it is not 44100, the stream is converted to it.
//
// The client computes its sound in the process callback, period by period: the server's
// period is the block (DeviceClient::renderFrames), and nothing is queued in front of it.
// Where the converter runs, it asks for the engine frames the period needs, in pieces of
// its own, each computed when asked.
//
// MIDI comes in on the same client, at the input port "midi_in" (DeviceMidiInput). The
// process callback reads it before it computes the period's sound, and stamps each event
// with the stream frame at the event's offset k in the period: P + k, where P is the
// engine frames computed so far. With the converter running, the period's device frames
// D0 .. D0+k cover floor((D0+k) x 44100 / rate) - floor(D0 x 44100 / rate) engine frames,
// exactly as the converter takes them, so the stamp is P plus that. The stream then
// computes each event at its own frame of the period (LiveMidi.h): a key is heard in the
// period it came in, at its offset, plus the converter's delay.
//
// The process callback (the server's real-time thread) never allocates, locks or waits
// on I/O; the engine mutex is met as AudioStream::renderFrames says. A server that goes
// away (it stopped or was killed) is reported to the client once, with the server's
// reason; one that goes silent without a notice is noticed after kStallSeconds.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "audio/core/AudioDevice.h"
#include "audio/core/BlockQueue.h"
#include "audio/rate/RateConverter.h"

namespace ww {

class JackDevice final : public AudioDevice, public DeviceMidiInput, private RateConverter::Source {
public:
    JackDevice(std::string clientName, bool connectPorts);
    ~JackDevice() override;

    bool open(DeviceClient& client, std::string& error) override;
    // The device pulls: nothing is queued, and it never runs dry of queued sound.
    void queue(const std::int16_t*, int) override {}
    void endOfStream() override {}
    void close() override;
    std::uint64_t underruns() const override { return 0; }
    bool pullsFrames() const override { return true; }
    int periodFrames() const override { return period_.load(std::memory_order_relaxed); }
    std::uint64_t serverUnderflows() const override { return xruns_.load(std::memory_order_relaxed); }
    std::string name() const override { return "JACK"; }
    int deviceRate() const override { return rate_; }
    double conversionDelay() const override;
    std::string stopReason() const override;
    bool stalled() override;

    DeviceMidiInput* midiInput() override { return this; }

    // --- DeviceMidiInput
    FramedMidiQueue& midiQueue() override { return midiQueue_; }
    void setMidiListening(bool listening) override { midiListening_.store(listening); }
    std::vector<std::string> midiSources() override;
    bool connectMidiSource(const std::string& port, std::string& error) override;
    void disconnectMidiSource(const std::string& port) override;
    bool midiSourceExists(const std::string& port) override;
    std::uint64_t midiSkipped() const override { return midiSkipped_.load(std::memory_order_relaxed); }
    void releaseMidiNotes() override { midiRelease_.store(true); }

    // While open: the client's name as the server gave it.
    std::string clientName() const;
    static constexpr const char* kMidiPortName = "midi_in";

private:
    static int process(jack_nframes_t frames, void* self);
    static void shutdown(jack_status_t code, const char* reason, void* self);
    static int xrun(void* self);
    static int bufferSize(jack_nframes_t frames, void* self);
    void pull(float* out, int frames) noexcept override;
    void connectToPlayback();
    void takeMidi(jack_nframes_t frames) noexcept;

    static constexpr double kStallSeconds = 1.5;
    // Frames computed at once; a longer period takes several pieces.
    static constexpr int kScratchFrames = 4096;

    std::string clientName_;
    bool connectPorts_;
    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, 2> ports_{};
    jack_port_t* midiPort_ = nullptr;
    FramedMidiQueue midiQueue_{4096};
    std::atomic<bool> midiListening_{false};
    std::atomic<bool> midiRelease_{false};
    std::atomic<std::uint64_t> midiSkipped_{0};
    std::vector<std::string> midiWanted_;  // UI thread: the sources connected at every open
    std::uint64_t deviceFrames_ = 0;       // process callback: the server's frames since open
    std::uint64_t engineFrames_ = 0;       // process callback: the frames computed since open
    std::atomic<int> period_{0};
    int rate_ = 44100;
    RateConverter converter_;
    DeviceClient* listener_ = nullptr;
    std::vector<float> scratch_;         // interleaved
    std::vector<std::int16_t> values_;   // interleaved, as computed
    std::atomic<bool> running_{false};
    std::atomic<bool> stopped_{false};
    std::array<char, 256> reason_{};  // written once, before stopped_
    std::atomic<std::uint64_t> xruns_{0};
    // When the process callback last ran (steady clock, ns), and when the client was
    // activated: a server that dies without a shutdown notice (PipeWire's JACK does so)
    // is noticed by its silence.
    std::atomic<std::int64_t> lastProcess_{0};
    bool stalledFlag_ = false;  // UI thread
};

// The MIDI output ports of the JACK server that runs (JACK_DEFAULT_SERVER, or the
// default one), asked through a short-lived client; none, with the reason, when no server
// runs.
std::vector<std::string> listJackMidiSources(std::string& error);

}  // namespace ww
