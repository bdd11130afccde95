// The ports of the delays and stereo effects (delays.cpp): each type's inputs, outputs,
// controls and state words by name, a line each in that order, with how many inputs,
// outputs and controls it has (the highest number + 1; the catalogue's labels stand at the
// same numbers, gaps included). The delay lines' output kOutMix is the dry and the delayed
// signal together.
#pragma once

namespace ww {

namespace fla {
inline constexpr int kIn = 0, kPos = 1, kFdb = 2, kMix = 3, kInputCount = 4;
inline constexpr int kOutMix = 0, kOutFla = 1, kOutputCount = 2;
inline constexpr int kInpLev = 0, kFdBack = 2, kMixLevel = 4, kControlCount = 5;
inline constexpr int kWrite = 0;
}  // namespace fla

namespace dly {
inline constexpr int kIn = 0, kLen = 1, kFdb = 2, kInputCount = 3;
inline constexpr int kOutMix = 0, kOutDly = 1, kOutputCount = 2;
inline constexpr int kInpLev = 0, kLength = 2, kFdBack = 4, kControlCount = 5;
inline constexpr int kWrite = 0;
}  // namespace dly

// SDY: the delay follows the clock's period, counted in kCount and kept in kLength.
namespace sdy {
inline constexpr int kIn = 0, kClk = 1, kFdb = 2, kInputCount = 3;
inline constexpr int kOutMix = 0, kOutDly = 1, kOutputCount = 2;
inline constexpr int kInpLev = 0, kFdBack = 2, kControlCount = 3;
inline constexpr int kWrite = 0, kPrevClock = 1, kLength = 2, kCount = 3;
}  // namespace sdy

namespace pan {
inline constexpr int kIn = 0, kCtr = 1, kDly = 2, kInputCount = 3;
inline constexpr int kOutLeft = 0, kOutRight = 1, kOutputCount = 2;
inline constexpr int kPan = 0, kCtrDly = 2, kControlCount = 3;
inline constexpr int kSmoothed = 0, kPosition = 1;
}  // namespace pan

}  // namespace ww
