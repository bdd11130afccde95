// The ports of the mixers MX3, MX4 and MX8 (mixers.cpp, and in lanes mixer_lanes.cpp):
// input k is mixed at the level of control kLevels[k]; how many inputs, outputs and
// controls each has (the highest number + 1; the catalogue's labels stand at the same
// numbers, gaps included).
#pragma once

#include <array>

namespace ww::mixer {

inline constexpr int kOut = 0, kOutputCount = 1;
// Levels 1-4 of MX8 sit in the upper row (even controls), levels 5-8 in the lower row;
// MX3 and MX4 have the upper row only.
inline constexpr std::array<int, 8> kLevels = {0, 2, 4, 6, 1, 3, 5, 7};

// The counts of the mixer of N inputs (3, 4 or 8).
constexpr int inputCount(int n) { return n; }
constexpr int controlCount(int n) { return n == 8 ? 8 : 2 * n - 1; }

}  // namespace ww::mixer
