// The ports of the clocked modules (clocked.cpp): each type's inputs, outputs, controls and
// state words by name, a line each in that order, with how many inputs, outputs and
// controls it has (the highest number + 1; the catalogue's labels stand at the same
// numbers, gaps included). Every clocked module keeps its clock input's previous value in
// state word kPrevClock.
#pragma once

namespace ww {

namespace clocked {
inline constexpr int kPrevClock = 7;
}  // namespace clocked

// CNT: a pulse on every 2nd, 3rd, ... 8th and 16th rising edge.
namespace cnt {
inline constexpr int kClock = 0, kReset = 7, kInputCount = 8;
inline constexpr int kDiv2 = 0, kDiv3 = 1, kDiv4 = 2, kDiv5 = 3, kDiv6 = 4, kDiv7 = 5, kDiv8 = 6, kDiv16 = 7,
                     kOutputCount = 8;
inline constexpr int kControlCount = 0;
inline constexpr int kCount = 0, kMod3 = 1, kMod5 = 2, kMod6 = 3, kMod7 = 4, kPulsed = 6;
}  // namespace cnt

// BIN: output k shows bit k of the count of falling edges.
namespace bin {
inline constexpr int kClock = 0, kReset = 7, kInputCount = 8;
inline constexpr int kBits = 8, kOutputCount = kBits;
inline constexpr int kControlCount = 0;
inline constexpr int kCount = 0;
}  // namespace bin

// SEL1..SEL4: select inputs 0..bits-1; gate output k is on while the selection is k.
namespace demux {
constexpr int inputCount(int bits) { return bits; }
constexpr int outputCount(int bits) { return 1 << bits; }
inline constexpr int kControlCount = 0;
}  // namespace demux

namespace ff1 {
inline constexpr int kSet = 0, kToggle = 1, kReset = 2, kInputCount = 3;
inline constexpr int kQ = 0, kNotQ = 1, kOutputCount = 2;
inline constexpr int kControlCount = 0;
}  // namespace ff1

namespace ff2 {
inline constexpr int kSet = 0, kJ = 1, kClock = 2, kK = 3, kReset = 4, kInputCount = 5;
inline constexpr int kQ = 0, kNotQ = 1, kOutputCount = 2;
inline constexpr int kControlCount = 0;
}  // namespace ff2

// SEQ (16 steps) and SQ8 (8 steps): kReset is both the reset input and the reset output.
// Step n reads control stepControl[n] (sequencer.h). State kStep is the step playing,
// 0-based.
namespace seq {
inline constexpr int kSteps = 16;
inline constexpr int kClock = 0, kReset = 7, kInputCount = 8;
inline constexpr int kOut = 0, kOutputCount = 8;
inline constexpr int kControlCount = 16;
inline constexpr int kStep = 0;
}  // namespace seq

namespace sq8 {
inline constexpr int kSteps = 8;
inline constexpr int kClock = 0, kReset = 3, kInputCount = 4;
inline constexpr int kOut = 0, kOutputCount = 4;
inline constexpr int kControlCount = 15;
inline constexpr int kStep = 0;
}  // namespace sq8

// BINSEQ: the three select inputs choose the step; it keeps no state.
namespace binseq {
inline constexpr int kSelect0 = 0, kSelectBits = 3, kOutputDisable = 3, kInputCount = 4;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 15;
}  // namespace binseq

// SEL8 and SEL16: input kFirstIn + k is chosen at step k, gate output kFirstGate + k is
// on; the reset input follows the last of them.
namespace swimux {
inline constexpr int kClock = 0, kFirstIn = 1;
constexpr int resetInput(int steps) { return kFirstIn + steps; }
constexpr int inputCount(int steps) { return resetInput(steps) + 1; }
inline constexpr int kSel = 0, kFirstGate = 1;
constexpr int outputCount(int steps) { return kFirstGate + steps; }
inline constexpr int kControlCount = 0;
inline constexpr int kCounter = 0;
}  // namespace swimux

// SW1..SW4: select inputs 0..bits-1, then input "Inp0" and the others.
namespace switches {
constexpr int firstInput(int bits) { return bits; }
constexpr int inputCount(int bits) { return firstInput(bits) + (1 << bits); }
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kControlCount = 0;
}  // namespace switches

}  // namespace ww
