// The ports of the filters and amplifiers (filters.cpp; ECF and ECA also in lanes,
// filter_lanes.cpp): each type's inputs, outputs, controls and state words by name, a line
// each in that order, with how many inputs, outputs and controls it has (the highest
// number + 1; the catalogue's labels stand at the same numbers, gaps included).
#pragma once

namespace ww {

namespace obvcf {
inline constexpr int kIn1 = 0, kIn2 = 1, kIn3 = 2, kFrq1 = 4, kFrq2 = 5, kQ = 6, kInputCount = 7;
inline constexpr int kLp = 0, kBp = 1, kHp = 2, kOutputCount = 3;
inline constexpr int kCutoff = 0, kReso = 1, kControlCount = 2;
}  // namespace obvcf

namespace mmf {
inline constexpr int kIn1 = 0, kIn2 = 1, kIn3 = 2, kFrq1 = 4, kFrq2 = 5, kQ = 6, kInputCount = 7;
inline constexpr int kL12 = 0, kL18 = 1, kL24 = 2, kBp = 3, kHp = 4, kOutputCount = 5;
inline constexpr int kCutoff = 0, kReso = 2, kFeedback = 3, kControlCount = 4;
inline constexpr int kStage1 = 0;
}  // namespace mmf

namespace vca {
inline constexpr int kIn = 0, kExp = 1, kLin = 2, kInputCount = 3;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kGain = 0, kControlCount = 1;
}  // namespace vca

namespace xyz {
inline constexpr int kIn1 = 0, kIn2 = 1, kIn3 = 2, kFrq1 = 4, kFrq2 = 5, kQ = 6, kInputCount = 7;
inline constexpr int kL12 = 0, kL18 = 1, kL24 = 2, kBp = 3, kLh = 4, kHpf = 5, kOutputCount = 6;
inline constexpr int kCutoff = 0, kReso = 2, kSpread = 3, kFeedback = 4, kControlCount = 5;
// States 0..3: the four one-pole stages.
}  // namespace xyz

// ECF and ECA share a three-input mixer (inputs kIn1..kIn3 at the levels kLev1..kLev3,
// 8192 = unity) and an envelope (gate input kGate, controls kA, kD, kS, kR, state kLevel
// and kAttackDone) at the same numbers.
namespace ecf {
inline constexpr int kIn1 = 0, kIn2 = 1, kIn3 = 2, kMod = 3, kFrq1 = 4, kFrq2 = 5, kQ = 6, kGate = 7,
                     kInputCount = 8;
inline constexpr int kLp = 0, kBp = 1, kHp = 2, kOutputCount = 3;
inline constexpr int kLev1 = 0, kA = 1, kLev2 = 2, kD = 3, kLev3 = 4, kS = 5, kEnvMod = 6, kR = 7,
                     kCutoff = 8, kReso = 9, kControlCount = 10;
inline constexpr int kLevel = 0, kAttackDone = 1;
}  // namespace ecf

namespace eca {
// A, D and R inputs add to their controls; the sustain has no input.
inline constexpr int kIn1 = 0, kIn2 = 1, kIn3 = 2, kVol = 3, kAIn = 4, kDIn = 5, kRIn = 6, kGate = 7,
                     kInputCount = 8;
inline constexpr int kOut = 0, kOutputCount = 1;
inline constexpr int kLev1 = 0, kA = 1, kLev2 = 2, kD = 3, kLev3 = 4, kS = 5, kVolume = 6, kR = 7,
                     kControlCount = 8;
inline constexpr int kLevel = 0, kAttackDone = 1;
}  // namespace eca

static_assert(ecf::kIn1 == eca::kIn1 && ecf::kIn2 == eca::kIn2 && ecf::kIn3 == eca::kIn3 &&
              ecf::kGate == eca::kGate);
static_assert(ecf::kLev1 == eca::kLev1 && ecf::kLev2 == eca::kLev2 && ecf::kLev3 == eca::kLev3 &&
              ecf::kA == eca::kA && ecf::kD == eca::kD && ecf::kS == eca::kS && ecf::kR == eca::kR);
static_assert(ecf::kLevel == eca::kLevel && ecf::kAttackDone == eca::kAttackDone);

}  // namespace ww
