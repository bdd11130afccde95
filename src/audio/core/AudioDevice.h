// The sound device under the audio stream: it plays queued buffers back to back, in
// queue order, and reports every finished buffer. Backends: RtAudio (JACK, PulseAudio,
// ALSA) and a null device that consumes the buffers at the real-time rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/core/MidiQueue.h"

namespace ww {

// MIDI that a device takes in itself, on the client that plays the sound (JACK MIDI): an
// input port that other programs' MIDI output ports are connected to. Its real-time
// callback reads the port every period and queues each short message with the stream
// frame it plays at the event's offset in the period (FramedMidiEvent); a LiveMidiSource
// places them (setDeviceQueue). The callback never blocks or allocates: a full queue
// drops and counts.
class DeviceMidiInput {
public:
    virtual ~DeviceMidiInput() = default;
    // The queue the callback fills (one producer: the device; one consumer: the audio
    // thread). It lives as long as the device.
    virtual FramedMidiQueue& midiQueue() = 0;
    // UI thread. Events are queued only while something listens; otherwise they are
    // passed over.
    virtual void setMidiListening(bool listening) = 0;
    // UI thread, while open. The MIDI output ports there are to connect ("client:port").
    virtual std::vector<std::string> midiSources() = 0;
    // UI thread. Connects the output port `port` to our input; kept for every later
    // open too. False with the reason when the connection cannot be made now.
    virtual bool connectMidiSource(const std::string& port, std::string& error) = 0;
    // UI thread. Undoes connectMidiSource (and forgets it).
    virtual void disconnectMidiSource(const std::string& port) = 0;
    // UI thread, while open. The port still exists.
    virtual bool midiSourceExists(const std::string& port) = 0;
    // Any thread. Messages that were not short MIDI messages (SysEx and the like).
    virtual std::uint64_t midiSkipped() const = 0;
    // UI thread. At its next period the callback queues, for every channel, sustain off
    // and all notes off: a source that went away mid-note leaves no note hanging.
    virtual void releaseMidiNotes() = 0;
};

// Receives the device's completion notices.
class DeviceClient {
public:
    virtual ~DeviceClient() = default;
    // `count` (> 0) more buffers have finished, in queue order. On the device's own thread
    // (a real-time callback), or inside queue() for a device that takes a buffer at once:
    // must return at once, without locking or allocating. A device that finishes several
    // buffers in one period reports them in one call, so that the audio thread wakes once
    // for all of them.
    virtual void buffersDone(int count) noexcept = 0;
    // The device stopped by itself (the sound server went away, the card was unplugged):
    // no more notices come. On any thread, at most once per open; must return at once.
    virtual void deviceStopped() noexcept {}
    // A device that asks for its sound period by period (pullsFrames): writes the next
    // `frames` stereo frames of the stream (16-bit values, left then right) for the period
    // under way. On the device's real-time thread: returns at once, never allocating nor
    // waiting. Silence where the client has nothing to give.
    virtual void renderFrames(std::int16_t* out, int frames) noexcept {
        for (int i = 0; i < 2 * frames; ++i) out[i] = 0;
    }
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // UI thread. Opens the device for a stream of 44100 frames per second, 16-bit stereo,
    // and starts it; completion notices go to `client`. A device that runs at another
    // rate converts the stream to it. On failure returns false and describes the reason
    // in `error`.
    virtual bool open(DeviceClient& client, std::string& error) = 0;
    // Audio thread. Queues `values` interleaved 16-bit values (left, right, ...); the
    // memory belongs to the device until the buffer's completion notice. Never blocks.
    // Harmless after close (the buffer is dropped).
    virtual void queue(const std::int16_t* data, int values) = 0;
    // UI thread. No buffer follows: running dry from now on ends the stream and is not
    // counted as an underrun.
    virtual void endOfStream() = 0;
    // UI thread. Stops playback (what the device itself still holds may play out), drops
    // the queue and closes. No notice arrives after it returns.
    virtual void close() = 0;
    // Any thread. How often the device wanted sound and found none queued: our hand-over
    // was late.
    virtual std::uint64_t underruns() const = 0;
    // Any thread. Underflows the sound system itself reported (a JACK server's xruns, which
    // every client hears of, whichever client or the driver was late); 0 where it reports
    // none.
    virtual std::uint64_t serverUnderflows() const { return 0; }
    // The backend in use, e.g. "JACK", "null".
    virtual std::string name() const = 0;
    // Any thread, while open. The frames a second the device plays (44100 where no
    // conversion runs) and the latency the conversion adds, in seconds.
    virtual int deviceRate() const { return 44100; }
    virtual double conversionDelay() const { return 0; }
    // UI thread, after the client heard deviceStopped (or stalled() said so): why, as the
    // device tells it.
    virtual std::string stopReason() const { return {}; }
    // UI thread, while open. The device has gone quiet without a word: it has not asked
    // for sound for far longer than its periods (a sound server that went away without
    // telling its clients). Asking marks it stopped.
    virtual bool stalled() { return false; }
    // How the device takes its sound. A device that pulls computes each period in its
    // own callback through DeviceClient::renderFrames, as large as the period and no
    // larger: nothing is queued, queue() and endOfStream() go unused and no completion
    // notice comes. The others play queued buffers. Known before open.
    virtual bool pullsFrames() const { return false; }
    // Any thread, while open. The frames the device asks for at once (its period, at the
    // device's rate), 0 when it does not say.
    virtual int periodFrames() const { return 0; }
    // UI thread. The device's own MIDI input (JACK), or nullptr when it has none (or, for
    // a device that picks its backend at open, when it is not open).
    virtual DeviceMidiInput* midiInput() { return nullptr; }
};

}  // namespace ww
