// The ports of the arithmetic, logic and shaper modules (arithmetic.cpp): each type's
// inputs, outputs and controls by name, with how many inputs, outputs and controls it has
// (the highest number + 1; the catalogue's labels stand at the same numbers, gaps
// included). None of them keeps state.
#pragma once

namespace ww {

// The adders AD2..AD8 and the gates LOR, OR3..OR8, AND, AND3..AND8 of N inputs: inputs
// 0..N-1 and one output.
namespace sized {
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 0;
constexpr int inputCount(int n) { return n; }
}  // namespace sized

// MUL and XOR: two inputs, one output.
namespace twoInput {
inline constexpr int kA = 0, kB = 1, kInputCount = 2;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 0;
}  // namespace twoInput

// SUB: the non-inverting input less the inverting one.
namespace sub {
inline constexpr int kInv = 0, kNonInv = 1, kInputCount = 2;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 0;
}  // namespace sub

namespace split {
inline constexpr int kIn = 0, kInputCount = 1;
inline constexpr int kPos = 0, kNeg = 1, kAbs = 2, kOutputCount = 3;
inline constexpr int kControlCount = 0;
}  // namespace split

// NOT and SIN: one input, one output.
namespace oneInput {
inline constexpr int kIn = 0, kInputCount = 1;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 0;
}  // namespace oneInput

namespace ctr {
inline constexpr int kIn = 0, kMod = 1, kOffs = 2, kInputCount = 3;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kGain = 0, kOffset = 2, kControlCount = 3;
}  // namespace ctr

namespace bit {
inline constexpr int kIn = 0, kBitsIn = 1, kInputCount = 2;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kBits = 0, kControlCount = 1;
}  // namespace bit

namespace clp {
inline constexpr int kIn = 0, kLevIn = 1, kGateIn = 2, kDrvIn = 3, kInputCount = 4;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kLev = 0, kGate = 2, kDrive = 4, kControlCount = 5;
}  // namespace clp

}  // namespace ww
