// The ports of the oscillators and noise sources (oscillators.cpp; OSC's sine, triangle,
// saw and pulse also in lanes, oscillator_lanes.cpp): each type's inputs, outputs, controls
// and state words by name, a line each in that order, with how many inputs, outputs and
// controls it has (the highest number + 1; the catalogue's labels stand at the same
// numbers, gaps included).
#pragma once

namespace ww {

namespace osc {
inline constexpr int kFm1 = 0, kFm2 = 1, kLin = 2, kPw1 = 3, kPw2 = 4, kAm = 5, kSync = 6, kInputCount = 7;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kFreq = 0, kPWidth = 2, kAmpl = 4, kControlCount = 5;
inline constexpr int kPhase = 0, kPrevSync = 6;
}  // namespace osc

namespace mos {
inline constexpr int kFm = 0, kLin = 1, kPw = 2, kInputCount = 3;
inline constexpr int kTri = 0, kSaw = 1, kPulse = 2, kOutputCount = 3;
inline constexpr int kFreq = 0, kControlCount = 1;
inline constexpr int kPhase = 0;
}  // namespace mos

namespace rnd {
inline constexpr int kAm = 0, kInputCount = 1;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kColor = 0, kAmpl = 2, kControlCount = 3;
inline constexpr int kFiltered = 0;
}  // namespace rnd

namespace frm {
inline constexpr int kFm = 0, kLin = 1, kFormant = 2, kAm = 3, kInputCount = 4;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kFreq = 0, kFormantCtl = 2, kAmpl = 4, kControlCount = 5;
inline constexpr int kPhase = 0, kWave = 1, kAccum = 2;
}  // namespace frm

// SINBNK: harmonic h (1..9) is modulated by input kAmBase + h - 1 and set by control h,
// except the fundamental, whose level is control kBase (control 1 is the frequency).
namespace sinbank {
inline constexpr int kHarmonics = 9;
inline constexpr int kFm1 = 0, kFm2 = 1, kLin = 2, kAmBase = 3, kInputCount = kAmBase + kHarmonics;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kBase = 0, kFreq = 1, kControlCount = kHarmonics + 1;
inline constexpr int kPhase = 0;
}  // namespace sinbank

}  // namespace ww
