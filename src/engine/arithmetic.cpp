// Arithmetic, logic and shapers. None of these keeps state: every output is a function of
// the present inputs and controls. Nothing is limited unless written out below, so an
// adder of eight full-scale inputs really gives eight times full scale (wrapping at 32 bits).
#include "engine/arithmetic.h"

#include <algorithm>

#include "engine/chain_steps.h"
#include "engine/kinds.h"

namespace ww {

namespace {

constexpr std::int32_t kTrue = 32767;

// |x|; the absolute value of INT32_MIN wraps to itself.
std::int32_t wrapAbs(std::int32_t x) { return x < 0 ? wrapNeg(x) : x; }

std::int32_t clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

template <int Inputs>
void runAdder(Module& m, EngineContext& /*c*/) {
    using namespace sized;
    constexpr int inputs = inputCount(Inputs);
    std::int32_t sum = 0;
    for (int k = 0; k < inputs; ++k) sum = wrapAdd(sum, in(m, k));
    m.outputs[kOut] = sum;
}

void runMul(Module& m, EngineContext& /*c*/) {
    using namespace twoInput;
    m.outputs[kOut] = scaleQ15(in(m, kA), in(m, kB));
}

void runSub(Module& m, EngineContext& /*c*/) {
    using namespace sub;
    m.outputs[kOut] = wrapSub(in(m, kNonInv), in(m, kInv));
}

void runSplit(Module& m, EngineContext& /*c*/) {
    using namespace split;
    const std::int32_t x = in(m, kIn);
    m.outputs[kPos] = x > 0 ? x : 0;
    m.outputs[kNeg] = x < 0 ? x : 0;
    m.outputs[kAbs] = wrapAbs(x);
}

// LOR, OR4, OR6 and OR8 give 0 for false; the odd sizes OR3, OR5 and OR7 give -32768.
template <int Inputs>
void runOr(Module& m, EngineContext& /*c*/) {
    using namespace sized;
    constexpr int inputs = inputCount(Inputs);
    // Some input is high when the largest is. Written without branches: gates fed with
    // audio change at random, and a processor cannot predict a branch on them.
    std::int32_t highest = in(m, 0);
    for (int k = 1; k < inputs; ++k) highest = std::max(highest, in(m, k));
    const std::int32_t kFalse = inputs % 2 == 1 ? -32768 : 0;
    m.outputs[kOut] = choose(high(highest), kTrue, kFalse);
}

template <int Inputs>
void runAnd(Module& m, EngineContext& /*c*/) {
    using namespace sized;
    constexpr int inputs = inputCount(Inputs);
    // Every input is high when the smallest is (without branches, as in runOr).
    std::int32_t lowest = in(m, 0);
    for (int k = 1; k < inputs; ++k) lowest = std::min(lowest, in(m, k));
    m.outputs[kOut] = choose(high(lowest), kTrue, 0);
}

void runNot(Module& m, EngineContext& /*c*/) {
    using namespace oneInput;
    m.outputs[kOut] = isHigh(in(m, kIn)) ? 0 : kTrue;
}

void runXor(Module& m, EngineContext& /*c*/) {
    using namespace twoInput;
    m.outputs[kOut] = isHigh(in(m, kA)) != isHigh(in(m, kB)) ? kTrue : 0;
}

// Gain + "Mod" of 16384 is unity; the shifted product is taken before the offsets are added.
void runCtr(Module& m, EngineContext& /*c*/) {
    using namespace ctr;
    const std::int32_t gain = wrapAdd(in(m, kMod), control(m, kGain));
    const std::int32_t scaled = wrapMul(gain, in(m, kIn)) >> 14;
    m.outputs[kOut] = wrapAdd(wrapAdd(scaled, in(m, kOffs)), control(m, kOffset));
}

// Rounds away from the truncated quotient: one step further from zero, so 0 gives -q.
// `/` truncates toward zero here; a shift or floor division would step differently for
// negative inputs.
void runBit(Module& m, EngineContext& /*c*/) {
    using namespace bit;
    const std::int32_t x = in(m, kIn);
    const std::int32_t q = wrapAbs(wrapAdd(in(m, kBitsIn), control(m, kBits)));
    if (q == 0) {
        m.outputs[kOut] = x;
        return;
    }
    const std::int32_t t = truncDiv(x, q);
    m.outputs[kOut] = wrapMul(x > 0 ? wrapAdd(t, 1) : wrapSub(t, 1), q);
}

void runClp(Module& m, EngineContext& /*c*/) {
    using namespace clp;
    const std::int32_t level = wrapAdd(in(m, kLevIn), control(m, kLev));
    const std::int32_t a = saturate16(wrapMul(level, in(m, kIn)) >> 14);
    const std::int32_t g = clamp(wrapAdd(in(m, kGateIn), control(m, kGate)), 0, 32767);
    // a and g both lie in 16 bits here, so these sums cannot overflow.
    const std::int32_t y = clamp(a - g, 0, 32767) + clamp(a + g, -32768, 0);
    const std::int32_t drive = wrapAdd(in(m, kDrvIn), control(m, kDrive));
    m.outputs[kOut] = saturate16(y + (wrapMul(drive, y) >> 13));
}

// The index is the input's low 16 bits, unsigned, minus 32768: an input of 0 reads the
// table at -32768, so the shape is an inverted sine over -32768..32767.
void runSin(Module& m, EngineContext& c) {
    using namespace oneInput;
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(in(m, kIn)) & 0xFFFFu);
    m.outputs[kOut] = c.tables.sineAt(low - 32768);
}

template void runAdder<2>(Module&, EngineContext&);
template void runAdder<3>(Module&, EngineContext&);
template void runAdder<4>(Module&, EngineContext&);
template void runAdder<5>(Module&, EngineContext&);
template void runAdder<6>(Module&, EngineContext&);
template void runAdder<7>(Module&, EngineContext&);
template void runAdder<8>(Module&, EngineContext&);

template void runOr<2>(Module&, EngineContext&);
template void runOr<3>(Module&, EngineContext&);
template void runOr<4>(Module&, EngineContext&);
template void runOr<5>(Module&, EngineContext&);
template void runOr<6>(Module&, EngineContext&);
template void runOr<7>(Module&, EngineContext&);
template void runOr<8>(Module&, EngineContext&);

template void runAnd<2>(Module&, EngineContext&);
template void runAnd<3>(Module&, EngineContext&);
template void runAnd<4>(Module&, EngineContext&);
template void runAnd<5>(Module&, EngineContext&);
template void runAnd<6>(Module&, EngineContext&);
template void runAnd<7>(Module&, EngineContext&);
template void runAnd<8>(Module&, EngineContext&);

// The chained steps of the walk plan.
WW_CHAINED(runAdder<2>);
WW_CHAINED(runAdder<3>);
WW_CHAINED(runAdder<4>);
WW_CHAINED(runAdder<5>);
WW_CHAINED(runAdder<6>);
WW_CHAINED(runAdder<7>);
WW_CHAINED(runAdder<8>);
WW_CHAINED(runMul);
WW_CHAINED(runSub);
WW_CHAINED(runSplit);
WW_CHAINED(runOr<2>);
WW_CHAINED(runOr<3>);
WW_CHAINED(runOr<4>);
WW_CHAINED(runOr<5>);
WW_CHAINED(runOr<6>);
WW_CHAINED(runOr<7>);
WW_CHAINED(runOr<8>);
WW_CHAINED(runAnd<2>);
WW_CHAINED(runAnd<3>);
WW_CHAINED(runAnd<4>);
WW_CHAINED(runAnd<5>);
WW_CHAINED(runAnd<6>);
WW_CHAINED(runAnd<7>);
WW_CHAINED(runAnd<8>);
WW_CHAINED(runNot);
WW_CHAINED(runXor);
WW_CHAINED(runCtr);
WW_CHAINED(runBit);
WW_CHAINED(runClp);
WW_CHAINED(runSin);

}  // namespace ww
