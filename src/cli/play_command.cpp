// wirewright-cli play: streams a patch to the sound device through the audio stream the
// program itself uses, optionally recording it through the real capture path.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "audio/core/AudioStream.h"
#include "audio/core/MidiSource.h"
#include "audio/core/wav.h"
#include "cli/commands.h"
#include "cli/patch_loading.h"
#include "cli/signals.h"

#ifdef WW_HAVE_AUDIO
#include "audio/device/Devices.h"
#include "audio/device/MidiPorts.h"
#endif

namespace ww::cli {

namespace {

struct PlayOptions {
    std::string patch;
    std::optional<double> seconds;
    std::string record;
    std::optional<int> bufferSize;
    std::string device = "auto";
    std::string name = "wirewright";
    std::string midi;
    std::vector<std::string> midiIn;
    bool noConnect = false;
};

#ifdef WW_HAVE_AUDIO

// Once a second while playing: a MIDI port that went away is reported once; the others
// keep playing.
void reportVanishedPorts(MidiInputs& inputs) {
    for (const auto& p : inputs.vanished()) printError("the MIDI port " + p + " went away");
}

// The main window's timer period: the capture is drained and the meter redrawn.
constexpr auto kTick = std::chrono::milliseconds(100);

class CliListener final : public AudioListener {
public:
    void warningMessage(const std::string& text) override {
        printError(text);
        lastWarning_ = text;
    }
    // The details; a log line that only repeats the warning just shown is left out.
    void logLine(const std::string& line) override {
        std::string text = line;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (!lastWarning_.empty() && text.ends_with(lastWarning_)) return;
        printError(text);
    }

private:
    std::string lastWarning_;
};

// A two-channel level meter with the playback window's 14 segments, and the time.
class MeterLine {
public:
    explicit MeterLine(bool enabled) : enabled_(enabled) {}

    void draw(std::optional<LevelPeaks> peaks, double seconds) {
        if (!enabled_) return;
        if (peaks) peaks_ = *peaks;
        std::fprintf(stderr, "\r  L %s  R %s  %6.1f s", bar(peaks_.left).c_str(), bar(peaks_.right).c_str(),
                     seconds);
        std::fflush(stderr);
        drawn_ = true;
    }
    void clear() {
        if (drawn_) std::fprintf(stderr, "\r\033[K");
        drawn_ = false;
    }

private:
    static std::string bar(int level) {
        static constexpr std::array<int, 14> kThresholds = {64,    1024,  2048,  4096,  8192,  12288, 16384,
                                                            20480, 22528, 25600, 27648, 29696, 31744, 32256};
        std::string s = "[";
        for (int t : kThresholds) s += level > t ? '#' : '-';
        return s + "]";
    }

    bool enabled_;
    bool drawn_ = false;
    LevelPeaks peaks_;
};

// The options that need no device: kExitOk when playing may start.
int checkOptions(const PlayOptions& o, std::optional<DeviceChoice>& choice) {
    if (o.seconds && (!std::isfinite(*o.seconds) || *o.seconds < 0)) {
        printError("--seconds must be a finite number of seconds, 0 or more");
        return kExitUsage;
    }
    if (o.bufferSize && !AudioStream::isBufferSize(*o.bufferSize)) {
        printError("--buffer-size must be 256, 512, 1024, 2048, 4096, 8192 or 16384");
        return kExitUsage;
    }
    choice = parseDeviceChoice(o.device);
    if (!choice) {
        printError("--device must be auto, jack, pulse, alsa or null");
        return kExitUsage;
    }
    if (!o.midi.empty() && !o.midiIn.empty()) {
        printError("--midi and --midi-in exclude each other");
        return kExitUsage;
    }
    return kExitOk;
}

// The live ports, once the device is open: with JACK, our client takes the JACK MIDI
// ports itself. False when --midi-in matches no port (said why).
bool openMidi(const PlayOptions& o, AudioDevice& device, AudioStream& stream,
              std::unique_ptr<MidiInputs>& inputs) {
    if (o.midiIn.empty()) return true;
    std::string error;
    const auto ports = matchMidiPorts(listMidiPorts(error, &device), o.midiIn);
    if (ports.empty()) {
        printError("--midi-in: no MIDI input port matches" + (error.empty() ? "" : " (" + error + ")") +
                   "; wirewright-cli midi-ports lists them");
        return false;
    }
    inputs = std::make_unique<MidiInputs>(ports, o.name, &device);
    for (const auto& e : inputs->errors()) printError("--midi-in: " + e);
    for (const auto& p : inputs->opened()) std::fprintf(stderr, "wirewright-cli: MIDI from %s\n", p.c_str());
    stream.setMidiSource(&inputs->source());
    return true;
}

// The first line: what plays where, and the latency the program adds.
void announce(const PlayOptions& o, const AudioDevice& device, const AudioStream& stream, bool terminal) {
    const std::string blocks = stream.pulled()
                                   ? "period " + std::to_string(device.periodFrames()) + " frames"
                                   : "buffer size " + std::to_string(stream.blockLength());
    std::fprintf(stderr, "wirewright-cli: playing %s on %s (%s, latency %s)%s\n", inputName(o.patch).c_str(),
                 describeDevice(device).c_str(), blocks.c_str(), stream.latencyText().c_str(),
                 terminal ? ", Ctrl+C stops" : "");
}

struct LoopEnd {
    double wall = 0;  // seconds played
    double cpu = 0;   // seconds of the audio work
    bool recordingFailed = false;
    bool deviceStopped = false;
};

// From the first sound to the end: --seconds, a signal, the device gone or the
// recording failed. The capture drained and the meter drawn every tick.
LoopEnd runLoop(const PlayOptions& o, AudioStream& stream, LevelMailbox& meter, MidiInputs* midiInputs,
                bool terminal) {
    using Clock = std::chrono::steady_clock;
    const bool recording = !o.record.empty();
    const auto start = Clock::now();
    int midiCheck = 0;
    const auto cpuStart = stream.audioThreadCpuTime();
    MeterLine line(terminal);
    LoopEnd end;
    for (;;) {
        std::this_thread::sleep_for(kTick);
        stream.flushCapture();
        if (!stream.audioOpen()) {
            end.deviceStopped = true;  // the stream has said why and finished the recording
            break;
        }
        if (recording && stream.playState() != PlayState::kRecording) {
            end.recordingFailed = true;  // the stream stopped it and has said why
            break;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (midiInputs != nullptr && ++midiCheck % 10 == 0) reportVanishedPorts(*midiInputs);
        line.draw(meter.take(), elapsed);
        if (StopSignals::caught() != 0 || (o.seconds && elapsed >= *o.seconds)) break;
    }
    end.wall = std::chrono::duration<double>(Clock::now() - start).count();
    end.cpu = end.deviceStopped ? 0.0
                                : std::chrono::duration<double>(stream.audioThreadCpuTime() - cpuStart).count();
    line.clear();
    return end;
}

// The last lines: our own late hand-overs, then what the sound server reported of
// everyone's, and what became of the MIDI.
void report(const LoopEnd& end, const AudioDevice& device, const AudioStream& stream,
            MidiInputs* midiInputs) {
    std::fprintf(stderr,
                 "wirewright-cli: played %.1f s, %llu underruns, %llu underflows reported by the sound "
                 "server, audio thread %.1f%% of one core\n",
                 end.wall, static_cast<unsigned long long>(device.underruns() + stream.periodsMissed()),
                 static_cast<unsigned long long>(device.serverUnderflows()),
                 end.wall > 0 ? 100.0 * end.cpu / end.wall : 0.0);
    if (midiInputs != nullptr)
        std::fprintf(
            stderr,
            "wirewright-cli: MIDI: %llu events dropped (queue full), %llu messages skipped, %llu came "
            "late\n",
            static_cast<unsigned long long>(midiInputs->dropped()),
            static_cast<unsigned long long>(midiInputs->skipped()),
            static_cast<unsigned long long>(midiInputs->late()));
}

int play(const PlayOptions& o) {
    std::optional<DeviceChoice> choice;
    if (const int code = checkOptions(o, choice); code != kExitOk) return code;

    LoadedPatch loaded(o.patch);
    if (loaded.unreadable()) return kExitFailure;
    if (!loaded.result.ok()) {
        printError(inputName(o.patch) + ": not played, the patch has errors");
        return kExitFailure;
    }
    MidiFile midiFile;
    if (!o.midi.empty() && !readMidiInput(o.midi, midiFile)) return kExitFailure;
    MidiFilePlayer midiPlayer(midiFile);

    CliListener listener;
    LevelMailbox meter;
    AudioStream stream(*loaded.synth, &listener);
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    stream.setBufferSize(o.bufferSize.value_or(loaded.settings.values().bufferSize));
    stream.setLevelListener(&meter);
    stream.setMeterVisible(terminal);
    if (!o.midi.empty()) stream.setMidiSource(&midiPlayer);

    quietSoundLibraries();
    const std::unique_ptr<AudioDevice> device = makeAudioDevice(*choice, {o.name, !o.noConnect});
    if (!stream.openAudio(*device)) return kExitFailure;  // the stream has said why
    std::unique_ptr<MidiInputs> midiInputs;
    if (!openMidi(o, *device, stream, midiInputs)) {
        stream.closeAudio(std::chrono::milliseconds(0));
        return kExitFailure;
    }
    announce(o, *device, stream, terminal);

    // The stream starts stopped, as the program does: let its first five (silent) blocks
    // go out before the transport moves, so the sound starts on a block boundary.
    for (int i = 0; i < 200 && stream.blocksQueued() < kWaveBuffers; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // Ctrl+C, a polite kill and a closed terminal end the playing instead of the process,
    // so that a recording gets its sizes. Once the terminal is gone the meter's writes
    // fail; with stderr on a pipe whose reader went too, they must not end us either.
    StopSignals stop(true);
    if (!o.record.empty()) {
        stream.transportRecord([&] { return std::optional<std::string>(o.record); });
        if (stream.playState() != PlayState::kRecording) {
            printError("cannot create " + o.record);
            stream.closeAudio(std::chrono::milliseconds(0));
            return kExitFailure;
        }
    } else {
        stream.transportPlay();
    }
    const LoopEnd end = runLoop(o, stream, meter, midiInputs.get(), terminal);

    // The last tick's flush, then Stop finishes the file; the queued blocks play out.
    stream.flushCapture();
    stream.transportStop();
    stream.closeAudio();
    stream.setMidiSource(nullptr);
    report(end, *device, stream, midiInputs.get());
    return end.recordingFailed || end.deviceStopped ? kExitFailure : kExitOk;
}

#else

int play(const PlayOptions&) {
    printError("play: this build has no sound devices (RtAudio was not found)");
    return kExitFailure;
}

#endif

}  // namespace

void addPlayCommand(CLI::App& app, CommandAction& run) {
    auto options = std::make_shared<PlayOptions>();
    auto* sub = app.add_subcommand("play", "Play a patch on the sound device");
    sub->add_option("PATCH", options->patch, "Patch file to play (- reads standard input)")->required();
    sub->add_option("--seconds", options->seconds, "Stop after this many seconds (default: until Ctrl+C)")
        ->check(decimalNumber());
    sub->add_option("--record", options->record, "Record what plays into this WAV file");
    sub->add_option("--buffer-size", options->bufferSize,
                    "16-bit values per block: 256 ... 16384 (default: the patch's setting)")
        ->check(wholeNumber());
    sub->add_option("--device", options->device,
                    "auto (JACK, else PulseAudio, else ALSA), jack, pulse, alsa or null")
        ->capture_default_str();
    sub->add_option("--name", options->name,
                    "The client name on a JACK server (a taken name gets a number from the server)")
        ->capture_default_str();
    sub->add_flag("--no-connect", options->noConnect, "JACK: leave the output ports unconnected");
    sub->add_option("--midi", options->midi, "Standard MIDI File that plays the patch's MIDI modules");
    sub->add_option("--midi-in", options->midiIn,
                    "Play the MIDI modules from the input ports whose names contain this (repeatable; all: every "
                    "port)");
    sub->callback([&run, options] { run = [options] { return play(*options); }; });
}

}  // namespace ww::cli
