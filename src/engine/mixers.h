// The ports of the mixers, outputs and console strips (mixers.cpp; MX3, MX4 and MX8 also
// in lanes, mixer_lanes.cpp): each type's inputs, outputs, controls and state words by
// name, with how many inputs, outputs and controls it has (the highest number + 1; the
// catalogue's labels stand at the same numbers, gaps included).
#pragma once

#include <array>

namespace ww {

// MX3, MX4 and MX8: input k is mixed at the level of control kLevels[k].
namespace mixer {

inline constexpr int kOut = 0, kOutputCount = 1;
// Levels 1-4 of MX8 sit in the upper row (even controls), levels 5-8 in the lower row;
// MX3 and MX4 have the upper row only.
inline constexpr std::array<int, 8> kLevels = {0, 2, 4, 6, 1, 3, 5, 7};

// The counts of the mixer of N inputs (3, 4 or 8).
constexpr int inputCount(int n) { return n; }
constexpr int controlCount(int n) { return n == 8 ? 8 : 2 * n - 1; }
}  // namespace mixer

// MXO adds straight into the frame: no outputs. The mid inputs reach both channels.
namespace mxo {
inline constexpr int kL1 = 0, kL2 = 1, kM1 = 2, kM2 = 3, kM3 = 4, kM4 = 5, kR1 = 6, kR2 = 7, kInputCount = 8;
inline constexpr int kOutputCount = 0;
inline constexpr int kLevL1 = 0, kLevM1 = 1, kLevL2 = 2, kLevM2 = 3, kLevR1 = 4, kLevM3 = 5, kLevR2 = 6,
                     kLevM4 = 7, kControlCount = 8;
}  // namespace mxo

// OUT and OUTS; OUTS adds the two surround inputs.
namespace outs {
inline constexpr int kLeft1 = 0, kLeft2 = 1, kMid1 = 2, kMid2 = 3, kMid3 = 4, kMid4 = 5, kRight1 = 6,
                     kRight2 = 7, kOutInputCount = 8;
inline constexpr int kSurround1 = 8, kSurround2 = 9, kOutsInputCount = 10;
inline constexpr int kOutputCount = 0, kControlCount = 0;
}  // namespace outs

// The console strips CONM2, CONS and RET: their controls are the mixer console's faders
// and knobs, which the catalogue does not label. Send k (0..7) feeds auxSends entry k.
namespace strip {
inline constexpr int kVolume = 0, kPan = 1, kFirstSend = 2, kSendCount = 8,
                     kControlCount = kFirstSend + kSendCount;
inline constexpr int kOutputCount = 0;
}  // namespace strip

namespace conm2 {
inline constexpr int kIn1 = 0, kIn2 = 1, kInputCount = 2;
}  // namespace conm2

namespace cons {
inline constexpr int kL1 = 0, kL2 = 1, kM1 = 2, kM2 = 3, kM3 = 4, kM4 = 5, kR1 = 6, kR2 = 7, kInputCount = 8;
}  // namespace cons

// RET has volume and pan only; its send controls are not used.
namespace ret {
inline constexpr int kLeft = 0, kRight = 1, kInputCount = 2;
}  // namespace ret

// AUX: the bus word the strips' sends add into, emptied into the output each frame.
namespace aux {
inline constexpr int kInputCount = 0;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 0;
inline constexpr int kBus = 0;
}  // namespace aux

}  // namespace ww
