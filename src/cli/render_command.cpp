// wirewright-cli render: computes a patch offline, exactly as playing computes it, into a
// WAV file of the capture format.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>

#include "audio/core/MidiSource.h"
#include "audio/core/wav.h"
#include "cli/commands.h"
#include "cli/patch_loading.h"
#include "cli/signals.h"
#include "file/ReplacingFile.h"

#ifdef WW_HAVE_AUDIO
#include "audio/rate/RateConverter.h"
#endif

namespace ww::cli {

namespace {

// Values per block, as the audio thread computes them (1024 stereo frames).
constexpr int kBlockValues = 2048;
constexpr double kDefaultSeconds = 10.0;
// The rates --rate takes: those a sound device may run at.
constexpr int kMinRate = 22050;
constexpr int kMaxRate = 192000;
// The WAV header holds the data size in 32 bits.
constexpr std::int64_t kMaxFrames = (std::int64_t{0xFFFFFFFF} - 36) / 4;

struct RenderOptions {
    std::string patch;
    std::string out;
    std::optional<std::int64_t> frames;
    std::optional<double> seconds;
    std::optional<int> rate;
    std::string midi;
    bool keepGoing = false;
    bool quiet = false;
};

// A progress bar on a terminal, shown once a render takes a while; then the closing line.
class Progress {
public:
    explicit Progress(bool enabled) : enabled_(enabled), start_(Clock::now()) {}

    void update(std::int64_t done, std::int64_t total) {
        if (!enabled_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::milliseconds(300) || now - lastDraw_ < std::chrono::milliseconds(100))
            return;
        lastDraw_ = now;
        constexpr int kWidth = 40;
        const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
        const int filled = static_cast<int>(part * kWidth);
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.resize(kWidth, '-');
        std::fprintf(stderr, "\rrendering [%s] %3d%%", bar.c_str(), static_cast<int>(part * 100));
        std::fflush(stderr);
        drawn_ = true;
    }

    // Clears the bar of a render that ends early.
    void abandon() {
        if (drawn_) std::fprintf(stderr, "\r\033[K");
        drawn_ = false;
    }

    void finish(std::int64_t frames, int rate) {
        if (!enabled_) return;
        const double wall = std::chrono::duration<double>(Clock::now() - start_).count();
        const double audio = static_cast<double>(frames) / rate;
        if (drawn_) std::fprintf(stderr, "\r\033[K");
        std::fprintf(stderr, "rendered %.2f s in %.2f s (%.1fx real time)\n", audio, wall,
                     audio / std::max(wall, 1e-6));
    }

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    Clock::time_point start_;
    Clock::time_point lastDraw_{};
    bool drawn_ = false;
};

// Without a length: 10 s, or 2 s after a MIDI file's music ends (the later of its last
// End of Track and its last message).
std::int64_t framesToRender(const RenderOptions& o, const MidiFile* midi) {
    if (o.frames) return *o.frames;
    if (!o.seconds && midi != nullptr)
        return static_cast<std::int64_t>(
                   std::min<std::uint64_t>(midi->endOfMusic(), std::uint64_t{1} << 62)) +
               2 * kSampleRate;
    return std::llround(o.seconds.value_or(kDefaultSeconds) * kSampleRate);
}

// Gives the output's 16-bit values block by block: the engine's own, or converted to
// another rate.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    virtual void next(std::int16_t* out, int values) = 0;
};

class EngineBlocks final : public BlockSource {
public:
    explicit EngineBlocks(Synth& synth, MidiFile* midi = nullptr) : synth_(synth) {
        if (midi != nullptr) midi_.emplace(*midi);
    }
    void next(std::int16_t* out, int values) override {
        std::scoped_lock lock(synth_.modules().mutex());
        if (midi_)
            synth_.renderBlock(out, values, midi_->take(values / 2));
        else
            synth_.renderBlock(out, values);
    }

private:
    Synth& synth_;
    std::optional<MidiFilePlayer> midi_;
};

#ifdef WW_HAVE_AUDIO
// The engine's frames through the converter the sound devices use, from the first frame
// on (no priming): the render at R starts where the render at 44100 starts.
class ConvertedBlocks final : public BlockSource, private RateConverter::Source {
public:
    ConvertedBlocks(Synth& synth, int rate, MidiFile* midi) : engine_(synth, midi) {
        std::string error;
        converter_.open(rate, error, RateConverter::Use::kOffline);
    }
    void next(std::int16_t* out, int values) override {
        converter_.convert(floats_.data(), values / 2, *this);
        for (int i = 0; i < values; ++i)
            out[i] = static_cast<std::int16_t>(
                std::clamp(std::lround(floats_[static_cast<std::size_t>(i)] * 32768.0f), -32768L, 32767L));
    }

private:
    void pull(float* out, int frames) noexcept override {
        while (frames > 0) {
            const int n = std::min(frames, kBlockValues / 2);
            engine_.next(block_.data(), 2 * n);
            for (int i = 0; i < 2 * n; ++i)
                *out++ = static_cast<float>(block_[static_cast<std::size_t>(i)]) / 32768.0f;
            frames -= n;
        }
    }

    EngineBlocks engine_;
    RateConverter converter_;
    std::array<std::int16_t, kBlockValues> block_{};
    std::array<float, kBlockValues> floats_{};
};
#endif

// Writes the header and the frames, block by block, until done, a write fails or a stop
// signal comes.
std::error_code renderInto(BlockSource& source, std::int64_t frames, int rate, ReplacingFile& file,
                           Progress& progress) {
    const auto header = wavHeader(static_cast<std::uint32_t>(frames * 4), static_cast<std::uint32_t>(rate));
    file.write({reinterpret_cast<const char*>(header.data()), header.size()});
    std::array<std::int16_t, kBlockValues> block{};
    std::array<char, kBlockValues * 2> bytes{};
    for (std::int64_t done = 0; done < frames && !file.error() && StopSignals::caught() == 0;) {
        const int n = static_cast<int>(std::min<std::int64_t>(kBlockValues, 2 * (frames - done)));
        source.next(block.data(), n);
        for (int i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint16_t>(block[static_cast<std::size_t>(i)]);
            bytes[static_cast<std::size_t>(2 * i)] = static_cast<char>(v & 0xFF);
            bytes[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>(v >> 8);
        }
        file.write({bytes.data(), static_cast<std::size_t>(2 * n)});
        done += n / 2;
        progress.update(done, frames);
    }
    return file.error();
}

int render(const RenderOptions& o) {
    if (o.seconds && !std::isfinite(*o.seconds)) {
        printError("--seconds must be a finite number");
        return kExitUsage;
    }
    const int rate = o.rate.value_or(kSampleRate);
    if (rate < kMinRate || rate > kMaxRate) {
        printError("--rate must be " + std::to_string(kMinRate) + " to " + std::to_string(kMaxRate) +
                   " frames a second");
        return kExitUsage;
    }
#ifndef WW_HAVE_AUDIO
    if (rate != kSampleRate) {
        printError("--rate: this build has no rate converter (libsoxr was not found)");
        return kExitFailure;
    }
#endif
    MidiFile midi;
    if (!o.midi.empty() && !readMidiInput(o.midi, midi)) return kExitFailure;
    MidiFile* events = o.midi.empty() ? nullptr : &midi;
    // The engine's frames, at the output rate.
    const std::int64_t frames = std::llround(static_cast<double>(framesToRender(o, events)) * rate / kSampleRate);
    if (frames > kMaxFrames && events != nullptr && !o.frames && !o.seconds) {
        printError(o.midi + ": the MIDI file lasts longer than a WAV file holds; --seconds or --frames "
                            "renders its start");
        return kExitFailure;
    }
    if (frames < 0 || frames > kMaxFrames) {
        printError("the length must be 0 to " + std::to_string(kMaxFrames) + " frames (a WAV file's limit)");
        return kExitUsage;
    }

    LoadedPatch loaded(o.patch);
    if (loaded.unreadable()) return kExitFailure;
    if (!loaded.result.ok() && !o.keepGoing) {
        printError(inputName(o.patch) + ": not rendered; --keep-going renders what was read");
        return kExitFailure;
    }

    // From here on a stop signal removes what this render wrote instead of leaving a
    // temporary file behind; the process then ends by that signal.
    StopSignals stop;
    const std::string outName = outputName(o.out);
    Progress progress(!o.quiet && ::isatty(STDERR_FILENO) != 0);
    std::error_code error;
    bool direct = false;
    bool written = false;
    {
        // A pipe cannot be rewound: the header gets its sizes from the requested length
        // before the first sample, for every kind of target alike.
        const auto file = o.out == kStandardStream ? std::make_unique<ReplacingFile>(STDOUT_FILENO)
                                                   : std::make_unique<ReplacingFile>(o.out);
        direct = file->temporaryPath().empty();
        std::unique_ptr<BlockSource> source = std::make_unique<EngineBlocks>(*loaded.synth, events);
#ifdef WW_HAVE_AUDIO
        if (rate != kSampleRate) source = std::make_unique<ConvertedBlocks>(*loaded.synth, rate, events);
#endif
        error = renderInto(*source, frames, rate, *file, progress);
        if (!error && StopSignals::caught() == 0) {
            error = file->commit();
            written = !error;
        }
    }  // an uncommitted temporary file is removed here
    if (const int signal = StopSignals::caught(); signal != 0 && !written) {
        progress.abandon();
        printError("interrupted; " + outName +
                   (direct ? " holds only the part rendered so far" : " was not written"));
        endBySignal(signal);
    }
    if (error) {
        printError("cannot write " + outName + ": " + error.message());
        return kExitFailure;
    }
    progress.finish(frames, rate);
    return kExitOk;
}

}  // namespace

void addRenderCommand(CLI::App& app, CommandAction& run) {
    auto options = std::make_shared<RenderOptions>();
    auto* sub =
        app.add_subcommand("render", "Render a patch offline into a WAV file (44100 Hz, 16-bit stereo)");
    sub->add_option("PATCH", options->patch, "Patch file to render (- reads standard input)")->required();
    sub->add_option("OUT", options->out, "WAV file to write (- writes standard output)")->required();
    auto* frames = sub->add_option("--frames", options->frames, "Length in frames")->check(wholeNumber());
    auto* seconds = sub->add_option("--seconds", options->seconds,
                                    "Length in seconds (default 10, or 2 s after the MIDI file ends)")
                        ->check(decimalNumber());
    frames->excludes(seconds);
    sub->add_option("--rate", options->rate,
                    "Frames a second of the WAV file, 22050 to 192000 (default 44100: exactly as played)")
        ->check(wholeNumber());
    sub->add_option("--midi", options->midi, "Standard MIDI File that plays the patch's MIDI modules");
    sub->add_flag("--keep-going", options->keepGoing, "After a reader error, render what was read");
    sub->add_flag("--quiet", options->quiet, "No progress bar and no closing line");
    sub->callback([&run, options] { run = [options] { return render(*options); }; });
}

}  // namespace ww::cli
