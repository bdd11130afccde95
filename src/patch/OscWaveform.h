// The OSC's waveforms and the engine kinds they give the module. Pure constants.
#pragma once

#include <cstdint>

#include "patch/ModuleType.h"

namespace ww {

// Numbered as the MODE line of a patch file counts them; the module's kind is
// kKindOscBase + waveform (its default, kDefaultOscWaveform, is the saw).
enum class OscWaveform : std::int32_t { Sine = 0, Triangle = 1, Saw = 2, Inactive = 3, Pulse = 4, Noise = 5 };
inline constexpr int kNumOscWaveforms = 6;

constexpr std::int32_t oscKind(OscWaveform waveform) { return kKindOscBase + static_cast<std::int32_t>(waveform); }

static_assert(oscKind(OscWaveform::Noise) == kKindOscNoise);
static_assert(static_cast<std::int32_t>(OscWaveform::Saw) == kDefaultOscWaveform);

}  // namespace ww
