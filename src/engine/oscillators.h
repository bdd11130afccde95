// The ports of OSC (oscillators.cpp; sine, triangle, saw and pulse also in lanes,
// oscillator_lanes.cpp): its inputs, outputs, controls and state words by name, a line
// each in that order, with how many inputs, outputs and controls it has (the highest number + 1; the
// catalogue's labels stand at the same numbers, gaps included).
#pragma once

namespace ww::osc {

inline constexpr int kFm1 = 0, kFm2 = 1, kLin = 2, kPw1 = 3, kPw2 = 4, kAm = 5, kSync = 6, kInputCount = 7;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kFreq = 0, kPWidth = 2, kAmpl = 4, kControlCount = 5;
inline constexpr int kPhase = 0, kPrevSync = 6;

}  // namespace ww::osc
