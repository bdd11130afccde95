// The engine's lookup tables (exponential pitch and gain, sine) and their guarded
// lookups. Built once, then shared read-only by every thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace ww {

struct EngineTables {
    static constexpr int kPitchSize = 32768;
    static constexpr int kSineSize = 65536;

    // gain and sine fit 16 bits; kept that small, they take half the cache.
    std::array<std::uint32_t, kPitchSize> pitch{};  // phase increment per sample
    std::array<std::int16_t, kPitchSize> gain{};    // exponential gain, 1..32767
    std::array<std::int16_t, kSineSize> sine{};     // indexed by v + 32768, v = -32768..32767

    // v <= 0 gives 0 (pitch[0] is 0); v > 32767 gives pitch[32767]. The index is clamped
    // rather than tested: pitches are often audio, whose sign a processor cannot predict.
    std::uint32_t pitchLookup(std::int32_t v) const {
        return pitch[static_cast<std::size_t>(std::clamp(v, 0, kPitchSize - 1))];
    }
    // v <= 0 gives 0; v > 32767 gives 32767.
    std::int32_t gainLookup(std::int32_t v) const {
        if (v <= 0) return 0;
        return v > 32767 ? 32767 : gain[static_cast<std::size_t>(v)];
    }
    // Sine of a signed 16-bit index (only its low 16 bits count).
    std::int32_t sineAt(std::int32_t v) const {
        return sine[static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) ^ 0x8000u)];
    }
};

// Fills the three tables (buildTables).
void buildTables(EngineTables& tables);

// The program's tables, built on first use; thread-safe, immutable afterwards.
const EngineTables& sharedTables();

}  // namespace ww
