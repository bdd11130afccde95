// The plain models the engine tests compare modules with, and a driver that compares a
// module (the Wired fixture, every control at 0) with one frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

#include "rig.h"
#include "wired.h"

namespace ww::test {

inline constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// The module under test with every control at 0, so each test states the ones it needs;
// with up to eight inputs it sits in slot 2 after its one source in slot 1, and input k
// reads source output k of the same frame.
inline Wired drivenModule(int type, int inputs) { return Wired(type, inputs, Wired::Controls::Zero); }

// The models compute in 64 bits and come back to the engine's 32-bit word wherever a value
// is shifted, compared or stored: the same numbers as wrapping every step, reached another way.
inline std::int32_t w32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}
inline std::int32_t mul32(std::int64_t a, std::int64_t b) { return w32(w32(a) * std::int64_t{w32(b)}); }
inline std::int32_t lim(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline std::int32_t gainOf(const EngineTables& t, std::int32_t v) {
    return v <= 0 ? 0 : (v > 32767 ? 32767 : t.gain[static_cast<std::size_t>(v)]);
}
inline std::int64_t pitchOf(const EngineTables& t, std::int32_t v) {
    return v <= 0 ? 0 : t.pitch[static_cast<std::size_t>(v > 32767 ? 32767 : v)];
}

// The envelope written out plainly: level in 16.16, `top` set once the attack is done.
inline std::int32_t modelEnvelope(const EngineTables& t, std::int32_t& level, std::int32_t& top, std::int32_t gate,
                                  std::int32_t a, std::int32_t d, std::int32_t s, std::int32_t r) {
    if (gate <= 0) {
        level = w32(level - (mul32(level >> 16, gainOf(t, w32(32767LL - r))) >> 4));
        top = 0;
    } else if (gate > top) {
        const std::int64_t next = level + pitchOf(t, w32(32767LL - a));
        level = next > kIntMax ? kIntMax : static_cast<std::int32_t>(next);
        if (next > kIntMax) top = kIntMax;
    } else {
        const std::int32_t towards = w32((level >> 16) - std::int64_t{lim(s, 0, 32767)});
        level = w32(level - (mul32(towards, gainOf(t, w32(32767LL - d))) >> 4));
    }
    return level >> 16;
}

using ModelInputs = std::array<std::int32_t, 8>;
using ModelControls = std::array<std::int32_t, kNumControls>;
struct ModelState {
    std::array<std::int32_t, kNumOutputs> out{};
    std::array<std::int32_t, kNumStateWords> st{};
};
using ModelStep = std::function<void(const EngineTables&, ModelState&, const ModelInputs&, const ModelControls&)>;

// Drives the module with segments of up to 600 frames. In each segment every input is
// silent, held, audio, a gate that toggles now and then, or any 32-bit value, and each
// control is re-picked from the clamp bounds, short times or the full knob range. After
// every frame all outputs and state words must equal the model's.
inline void expectMatchesModel(int type, int inputs, int outputs, const ModelStep& model, int frames,
                               std::uint32_t seed) {
    static constexpr std::int32_t kEdges[] = {kIntMin, kIntMin + 1, -65536, -32769, -32768, -1, 0, 1, 20,
                                              8192, 21000, 21001, 32767, 32768, 65536, kIntMax};
    std::mt19937 gen(seed);
    auto below = [&gen](std::uint32_t n) { return static_cast<std::int32_t>(gen() % n); };
    auto edge = [&] { return kEdges[below(std::size(kEdges))]; };
    auto audio = [&] { return below(65536) - 32768; };

    Wired d = drivenModule(type, inputs);
    ModelState state;
    ModelControls ctl{};
    ModelInputs now{};
    std::array<int, 8> mode{};
    std::array<std::int32_t, 8> high{}, low{};
    for (int frame = 0; frame < frames;) {
        for (int k = 0; k < kNumControls; ++k) {
            if (below(2) == 0) continue;
            const int pick = below(4);
            ctl[k] = pick == 0 ? edge() : (pick == 1 ? below(4001) : below(32768));
            d.set(k, ctl[k]);
        }
        for (int k = 0; k < inputs; ++k) {
            mode[k] = below(10);
            high[k] = below(2) ? edge() : audio();
            low[k] = below(2) ? -below(3) : edge();
            now[k] = mode[k] < 2 ? 0 : high[k];
        }
        for (int end = frame + 1 + below(600); frame < end && frame < frames; ++frame) {
            for (int k = 0; k < inputs; ++k) {
                if (mode[k] >= 4 && mode[k] <= 5) now[k] = audio();
                if (mode[k] >= 6 && mode[k] <= 8 && below(50) == 0) now[k] = now[k] == high[k] ? low[k] : high[k];
                if (mode[k] == 9) now[k] = static_cast<std::int32_t>(gen());
                d.drive(k, now[k]);
            }
            d.step();
            model(d.rig.synth.tables(), state, now, ctl);
            for (int k = 0; k < outputs; ++k)
                ASSERT_EQ(d.out(k), state.out[k]) << "output " << k << " at frame " << frame;
            for (int k = 0; k < kNumStateWords; ++k)
                ASSERT_EQ(d.state(k), state.st[k]) << "state " << k << " at frame " << frame;
        }
    }
}

}  // namespace ww::test
