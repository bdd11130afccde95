// Mixers, outputs and console strips. The outputs and strips add into the frame's sums;
// AUX modules are the aux buses the strips send into. Nothing here saturates except AUX:
// the frame's final clamp limits what is heard.
#include "engine/mixers.h"

#include <array>

#include "engine/chain_steps.h"
#include "engine/kinds.h"

namespace ww {

static_assert(strip::kSendCount == kNumAuxSends);

namespace {

// One input at an exponential level: a gain of 32767/16384 is just under 2. Each term is
// shifted on its own before the terms are added; (a + b) >> 14 would round differently.
std::int32_t levelTerm(const Module& m, const EngineContext& c, int input, int levelControl) {
    return wrapMul(in(m, input), c.tables.gainLookup(control(m, levelControl))) >> 14;
}

// Sums the inputs 0..N-1, input k at the level of control mixer::kLevels[k].
template <std::size_t N>
void runMixer(Module& m, const EngineContext& c) {
    static_assert(N == mixer::inputCount(N));
    std::int32_t sum = 0;
    // Unrolled, the level controls become constant offsets.
#pragma GCC unroll 8
    for (std::size_t k = 0; k < N; ++k) sum = wrapAdd(sum, levelTerm(m, c, static_cast<int>(k), mixer::kLevels[k]));
    m.outputs[mixer::kOut] = sum;
}

// Pan 0 leaves both channels at full level; positive lowers the left, negative the right.
std::int32_t leftPan(std::int32_t pan) { return limit0To32767(wrapSub(32767, pan)); }
std::int32_t rightPan(std::int32_t pan) { return limit0To32767(wrapAdd(pan, 32767)); }

// Adds the panned channels of a strip into the frame.
void addPanned(EngineContext& c, std::int32_t left, std::int32_t right, std::int32_t pan) {
    c.leftSum = wrapAdd(c.leftSum, scaleQ15(left, leftPan(pan)));
    c.rightSum = wrapAdd(c.rightSum, scaleQ15(right, rightPan(pan)));
}

// The sends take the strip's signal before volume and pan. An empty entry (no AUX module
// holds it) receives nothing, though its send control keeps its value.
void addSends(const Module& m, EngineContext& c, std::int32_t signal) {
#pragma GCC unroll 8
    for (int k = 0; k < kNumAuxSends; ++k) {
        std::int32_t* bus = c.auxSends[static_cast<std::size_t>(k)];
        if (bus != nullptr) *bus = wrapAdd(*bus, scaleQ15(control(m, strip::kFirstSend + k), signal));
    }
}

// OUT and OUTS: the left and right pairs plus the four mid inputs, all halved. `surround`
// goes to the left in phase and to the right in opposite phase.
void addOut(const Module& m, EngineContext& c, std::int32_t surround) {
    using namespace outs;

    const std::int32_t mid =
        wrapAdd(wrapAdd(in(m, kMid1), in(m, kMid2)), wrapAdd(in(m, kMid3), in(m, kMid4)));
    const std::int32_t left = wrapAdd(wrapAdd(wrapAdd(in(m, kLeft1), in(m, kLeft2)), surround), mid);
    const std::int32_t right = wrapAdd(wrapSub(wrapAdd(in(m, kRight1), in(m, kRight2)), surround), mid);

    // >> 1 rounds toward minus infinity: -3 gives -2.
    c.leftSum = wrapAdd(c.leftSum, left >> 1);
    c.rightSum = wrapAdd(c.rightSum, right >> 1);
}

}  // namespace

void runMx3(Module& m, EngineContext& c) { runMixer<3>(m, c); }
void runMx4(Module& m, EngineContext& c) { runMixer<4>(m, c); }
void runMx8(Module& m, EngineContext& c) { runMixer<8>(m, c); }

void runMxo(Module& m, EngineContext& c) {
    using namespace mxo;

    // The mid inputs reach both channels at full weight.
    const std::int32_t mid = wrapAdd(wrapAdd(levelTerm(m, c, kM1, kLevM1), levelTerm(m, c, kM2, kLevM2)),
                                     wrapAdd(levelTerm(m, c, kM3, kLevM3), levelTerm(m, c, kM4, kLevM4)));
    const std::int32_t left =
        wrapAdd(wrapAdd(levelTerm(m, c, kL1, kLevL1), mid), levelTerm(m, c, kL2, kLevL2));
    const std::int32_t right =
        wrapAdd(wrapAdd(levelTerm(m, c, kR1, kLevR1), mid), levelTerm(m, c, kR2, kLevR2));

    c.leftSum = wrapAdd(c.leftSum, left);
    c.rightSum = wrapAdd(c.rightSum, right);
}

void runOut(Module& m, EngineContext& c) { addOut(m, c, 0); }

void runOuts(Module& m, EngineContext& c) {
    using namespace outs;
    addOut(m, c, wrapAdd(in(m, kSurround1), in(m, kSurround2)));
}

void runConM2(Module& m, EngineContext& c) {
    using namespace conm2;

    const std::int32_t signal = wrapAdd(in(m, kIn1), in(m, kIn2));
    const std::int32_t v = scaleQ15(control(m, strip::kVolume), signal);

    addPanned(c, v, v, control(m, strip::kPan));
    addSends(m, c, signal);
}

void runCons(Module& m, EngineContext& c) {
    using namespace cons;

    const std::int32_t l = wrapAdd(in(m, kL1), in(m, kL2));
    const std::int32_t mid = wrapAdd(wrapAdd(in(m, kM1), in(m, kM2)), wrapAdd(in(m, kM3), in(m, kM4)));
    const std::int32_t r = wrapAdd(in(m, kR1), in(m, kR2));
    const std::int32_t volume = control(m, strip::kVolume);

    addPanned(c, scaleQ15(wrapAdd(l, mid), volume), scaleQ15(wrapAdd(r, mid), volume),
              control(m, strip::kPan));
    // The sends carry a mono sum in which the mid inputs count once.
    addSends(m, c, wrapAdd(wrapAdd(l, mid), r));
}

// Strips in lower slots reach this frame's output, strips in higher slots the next one.
void runAux(Module& m, EngineContext& /*c*/) {
    using namespace aux;
    m.outputs[kOut] = saturate16(m.state[kBus]);
    m.state[kBus] = 0;
}

void runRet(Module& m, EngineContext& c) {
    using namespace ret;

    const std::int32_t volume = control(m, strip::kVolume);
    addPanned(c, scaleQ15(in(m, kLeft), volume), scaleQ15(in(m, kRight), volume), control(m, strip::kPan));
}

// The chained steps of the walk plan.
WW_CHAINED(runMx3);
WW_CHAINED(runMx4);
WW_CHAINED(runMx8);
WW_CHAINED(runMxo);
WW_CHAINED(runOut);
WW_CHAINED(runOuts);
WW_CHAINED(runConM2);
WW_CHAINED(runCons);
WW_CHAINED(runAux);
WW_CHAINED(runRet);

}  // namespace ww
