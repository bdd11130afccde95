// The ports of the envelopes and modulators (envelopes.cpp): each type's inputs, outputs,
// controls and state words by name, a line each in that order, with how many inputs,
// outputs and controls it has (the highest number + 1; the catalogue's labels stand at
// the same numbers, gaps included).
#pragma once

namespace ww {

// ENV: the A, D, S and R inputs add to their controls. The envelope's own state words are
// adsrStep's (adsr.h).
namespace env {
inline constexpr int kMod = 0, kAIn = 1, kDIn = 2, kSIn = 3, kRIn = 4, kGate = 7, kInputCount = 8;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kA = 1, kD = 3, kS = 5, kAmount = 6, kR = 7, kControlCount = 8;
}  // namespace env

// AHD has connectors but no algorithm: the walk skips it.
namespace ahd {
inline constexpr int kA = 0, kH = 1, kD = 2, kGate = 7, kInputCount = 8;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 0;
}  // namespace ahd

namespace sampleHold {
inline constexpr int kIn = 0, kTrig = 2, kInputCount = 3;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 0;
inline constexpr int kPrevTrig = 7;
}  // namespace sampleHold

namespace glide {
inline constexpr int kIn = 0, kSpd = 1, kInputCount = 2;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kSpeed = 0, kControlCount = 1;
inline constexpr int kValue = 0;  // the output in 16.16 fixed point
}  // namespace glide

namespace trig {
inline constexpr int kTOn = 0, kTOff = 1, kGate = 3, kInputCount = 4;
inline constexpr int kGateOut = 0, kShot = 1, kOutputCount = 2;
inline constexpr int kOnDelay = 0, kOffDelay = 2, kControlCount = 3;
inline constexpr int kGateCount = 0, kShotCount = 1, kLatch = 7;
}  // namespace trig

}  // namespace ww
