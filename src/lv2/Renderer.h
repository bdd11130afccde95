// The engine at the host's rate: a program state computed at 44100 frames a second, its
// MIDI events placed at the engine frames that their host frames fall on, and the result
// through the live rate converter when the host runs at another rate.
//
// open on the instantiation thread (it allocates and primes the converter); render on
// the audio thread only, where it never allocates, locks or waits. The program state it
// computes is the plugin's alone: nothing else touches its table, so the engine mutex is
// not taken.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "audio/rate/RateConverter.h"
#include "engine/MidiEvent.h"

namespace ww {
class Synth;
}

namespace ww::lv2 {

class Renderer final : private RateConverter::Source {
public:
    // Events a render call takes at most; further ones in the same call are dropped.
    static constexpr int kMaxEvents = 4096;

    // 22050..192000 frames a second; false with the reason otherwise.
    bool open(double hostRate, std::string& error);
    // Host frames between an event and its sound: the converter's delay (0 at 44100).
    int latency() const { return latency_; }
    bool converting() const { return converter_.isOpen(); }

    // Audio thread. Computes `frames` host frames of `synth` into the two outputs, scaled
    // by `gain`. `events` are in host frames from this call's first frame, in order.
    void render(Synth& synth, std::span<const MidiEvent> events, float* left, float* right, int frames,
                float gain) noexcept;
    // Events dropped because one call brought more than kMaxEvents.
    std::uint64_t dropped() const { return dropped_; }

private:
    static constexpr int kChunk = 1024;  // frames computed at once

    // The converter asks for the next engine frames.
    void pull(float* out, int frames) noexcept override;
    // Computes engine frames into block_, with the events that fall on them.
    void renderEngine(int frames) noexcept;

    RateConverter converter_;
    int latency_ = 0;
    long long hostRate_ = RateConverter::kEngineRate;
    Synth* synth_ = nullptr;  // during render
    std::array<std::int16_t, 2 * kChunk> block_{};
    std::array<float, 2 * kChunk> converted_{};
    // This call's events, at engine frames counted from the engine's start.
    std::array<MidiEvent, kMaxEvents> pending_{};
    std::array<std::uint64_t, kMaxEvents> pendingAt_{};
    int numPending_ = 0;
    int nextPending_ = 0;
    std::array<MidiEvent, kMaxEvents> blockEvents_{};
    std::uint64_t hostFrames_ = 0;    // host frames given so far
    std::uint64_t engineFrames_ = 0;  // engine frames computed so far
    std::uint64_t dropped_ = 0;
};

}  // namespace ww::lv2
