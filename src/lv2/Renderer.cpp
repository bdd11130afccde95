#include "lv2/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Synth.h"

namespace ww::lv2 {

namespace {

// A rate as people write it: 8000, or 44100.5 (at most three decimals, no trailing zeros).
std::string rateText(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", rate);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace

bool Renderer::open(double hostRate, std::string& error) {
    const long rate = std::lround(hostRate);
    if (!RateConverter::isSupportedRate(rate) || std::abs(hostRate - static_cast<double>(rate)) > 1e-6) {
        error = "the host's rate of " + rateText(hostRate) + " frames a second is not one of " +
                std::to_string(RateConverter::kMinRate) + " to " + std::to_string(RateConverter::kMaxRate);
        return false;
    }
    hostRate_ = rate;
    latency_ = 0;
    if (rate == RateConverter::kEngineRate) return true;
    if (!converter_.open(static_cast<int>(rate), error, RateConverter::Use::kDevice)) return false;
    latency_ = static_cast<int>(std::lround(converter_.delayFrames()));
    return true;
}

void Renderer::render(Synth& synth, std::span<const MidiEvent> events, float* left, float* right, int frames,
                      float gain) noexcept {
    synth_ = &synth;
    // Each event to the engine frame its host frame falls on: after H host frames the
    // converter has taken exactly floor(H x 44100 / rate) engine frames.
    // What the converter did not reach in the last call (an event on its last frames can
    // fall on the engine frame that the next call computes first) stays in front.
    std::copy(pending_.begin() + nextPending_, pending_.begin() + numPending_, pending_.begin());
    std::copy(pendingAt_.begin() + nextPending_, pendingAt_.begin() + numPending_, pendingAt_.begin());
    numPending_ -= nextPending_;
    nextPending_ = 0;
    for (const MidiEvent& e : events) {
        if (numPending_ == kMaxEvents) {
            ++dropped_;
            continue;
        }
        const std::uint64_t host =
            hostFrames_ + std::min<std::uint32_t>(e.frame, static_cast<std::uint32_t>(frames - 1));
        pendingAt_[static_cast<std::size_t>(numPending_)] = std::max(
            engineFrames_, host * RateConverter::kEngineRate / static_cast<std::uint64_t>(hostRate_));
        pending_[static_cast<std::size_t>(numPending_++)] = e;
    }
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kChunk);
        if (converter_.isOpen()) {
            converter_.convert(converted_.data(), n, *this);
            for (int i = 0; i < n; ++i) {
                left[done + i] = converted_[static_cast<std::size_t>(2 * i)] * gain;
                right[done + i] = converted_[static_cast<std::size_t>(2 * i + 1)] * gain;
            }
        } else {
            renderEngine(n);
            // A 16-bit value v leaves as v / 32768 exactly (times the gain).
            for (int i = 0; i < n; ++i) {
                left[done + i] =
                    static_cast<float>(block_[static_cast<std::size_t>(2 * i)]) / 32768.0f * gain;
                right[done + i] =
                    static_cast<float>(block_[static_cast<std::size_t>(2 * i + 1)]) / 32768.0f * gain;
            }
        }
        done += n;
    }
    hostFrames_ += static_cast<std::uint64_t>(frames);
    synth_ = nullptr;
}

void Renderer::pull(float* out, int frames) noexcept {
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        renderEngine(n);
        for (int i = 0; i < 2 * n; ++i)
            *out++ = static_cast<float>(block_[static_cast<std::size_t>(i)]) / 32768.0f;
        frames -= n;
    }
}

void Renderer::renderEngine(int frames) noexcept {
    int count = 0;
    const std::uint64_t end = engineFrames_ + static_cast<std::uint64_t>(frames);
    while (nextPending_ < numPending_ && pendingAt_[static_cast<std::size_t>(nextPending_)] < end) {
        MidiEvent e = pending_[static_cast<std::size_t>(nextPending_)];
        e.frame = static_cast<std::uint32_t>(
            pendingAt_[static_cast<std::size_t>(nextPending_)] > engineFrames_
                ? pendingAt_[static_cast<std::size_t>(nextPending_)] - engineFrames_
                : 0);
        blockEvents_[static_cast<std::size_t>(count++)] = e;
        ++nextPending_;
    }
    // No engine mutex: the program state is this instance's alone, and nothing changes its
    // table's structure while the audio thread has it (a new patch comes as a new state).
    synth_->renderBlock(block_.data(), 2 * frames,
                        std::span<const MidiEvent>(blockEvents_.data(), static_cast<std::size_t>(count)));
    engineFrames_ = end;
}

}  // namespace ww::lv2
