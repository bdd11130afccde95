// Filters and amplifiers: OBVCF, MMF, XYZ, VCA, the envelope-controlled filter ECF and
// amplifier ECA, and the envelope core adsrStep that ECF, ECA and ENV share.
//
// Every input, control and their sums may be any 32-bit value (a patch can feed full-scale
// adders or runaway feedback in), so sums and products wrap through fixed.h. The filter
// stages themselves stay inside -32768..32767: each one-pole stage follows an input that
// has been limited to 16 bits, with a coefficient below 1.
#include "engine/filters.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/adsr.h"
#include "engine/chain_steps.h"
#include "engine/kinds.h"

namespace ww {

namespace {

constexpr std::int32_t kMaxCutoff = 21000;    // also the largest resonance and XYZ feedback
constexpr std::int32_t kMinMultiCutoff = 20;  // MMF and XYZ add it, so their stages always move
constexpr std::int32_t kEnvelopeTop = std::numeric_limits<std::int32_t>::max();

std::int32_t sum3(std::int32_t a, std::int32_t b, std::int32_t c) { return wrapAdd(wrapAdd(a, b), c); }

// One-pole stage: moves by ((x - stage) * f) >> 15 toward x. `>>` rounds toward minus
// infinity: under a constant input a stage settles exactly on it from above, but may stop
// just below it from beneath.
std::int32_t onePole(std::int32_t stage, std::int32_t x, std::int32_t f) {
    return wrapAdd(stage, wrapMul(wrapSub(x, stage), f) >> 15);
}

// The two-stage loop of OBVCF and ECF: the first stage (BP) fed back positively with the
// gain q/8192, the second (LP) negatively with the gain 4, the sum limited to 16 bits (HP)
// so the loop cannot run away.
static_assert(obvcf::kLp == ecf::kLp && obvcf::kBp == ecf::kBp && obvcf::kHp == ecf::kHp);
[[gnu::always_inline]] inline void obFilter(Module& m, std::int32_t x, std::int32_t f, std::int32_t q) {
    using namespace obvcf;
    const std::int32_t lp = m.outputs[kLp];
    const std::int32_t bp = m.outputs[kBp];
    const std::int32_t u = saturate16(wrapSub(wrapAdd(x, wrapMul(bp, q) >> 13), wrapMul(lp, 4)));
    const std::int32_t bpNew = onePole(bp, u, f);
    m.outputs[kHp] = u;
    m.outputs[kBp] = bpNew;
    m.outputs[kLp] = onePole(lp, bpNew, f);
}

// ECF and ECA's three-input mixer (inputs 0..2, level controls 0, 2, 4): a level of 8192
// passes an input unchanged.
[[gnu::always_inline]] inline std::int32_t mix3(const Module& m) {
    using namespace ecf;  // the same numbers as ECA's
    return saturate16(sum3(wrapMul(in(m, kIn1), control(m, kLev1)), wrapMul(in(m, kIn2), control(m, kLev2)),
                           wrapMul(in(m, kIn3), control(m, kLev3))) >>
                      13);
}

// The body of adsrStep. ECF and ECA run once per voice and sample: they get it inlined,
// whatever the optimiser's size heuristics say; ENV calls adsrStep out of line.
[[gnu::always_inline]] inline std::int32_t envelope(Module& m, const EngineTables& tables, std::int32_t gate,
                                                    std::int32_t a, std::int32_t d, std::int32_t s,
                                                    std::int32_t r) {
    using namespace ecf;  // the same numbers as ECA's
    std::int32_t level = m.state[kLevel];
    std::int32_t attackDone = m.state[kAttackDone];
    if (!isHigh(gate)) {
        // Release toward 0: the distance shrinks by k / 2^20 per sample.
        const std::int32_t k = tables.gainLookup(wrapSub(32767, r));
        level = wrapSub(level, wrapMul(level >> 16, k) >> 4);
        attackDone = 0;
    } else if (gate > attackDone) {
        // Attack: linear rise; the sample that would pass the top stops at it instead.
        const std::int64_t next = std::int64_t{level} + tables.pitchLookup(wrapSub(32767, a));
        if (next > kEnvelopeTop) {
            level = kEnvelopeTop;
            attackDone = kEnvelopeTop;
        } else {
            level = static_cast<std::int32_t>(next);
        }
    } else {
        // Decay toward the sustain level, from above or (sustain raised) from below.
        const std::int32_t k = tables.gainLookup(wrapSub(32767, d));
        level = wrapSub(level, wrapMul(wrapSub(level >> 16, std::clamp(s, 0, 32767)), k) >> 4);
    }
    m.state[kLevel] = level;
    m.state[kAttackDone] = attackDone;
    return level >> 16;
}

}  // namespace

std::int32_t adsrStep(Module& m, const EngineTables& tables, std::int32_t gate, std::int32_t a,
                      std::int32_t d, std::int32_t s, std::int32_t r) {
    return envelope(m, tables, gate, a, d, s, r);
}

void runObVcf(Module& m, EngineContext& /*c*/) {
    using namespace obvcf;
    const std::int32_t x = sum3(in(m, kIn1), in(m, kIn2), in(m, kIn3));
    const std::int32_t f = std::clamp(sum3(in(m, kFrq1), in(m, kFrq2), control(m, kCutoff)), 0, kMaxCutoff);
    const std::int32_t q = std::clamp(wrapAdd(in(m, kQ), control(m, kReso)), 0, kMaxCutoff);
    obFilter(m, x, f, q);
}

void runMmf(Module& m, EngineContext& /*c*/) {
    using namespace mmf;
    const std::int32_t g = std::clamp(control(m, kFeedback), 0, 32767);
    const std::int32_t f =
        std::clamp(sum3(in(m, kFrq1), in(m, kFrq2), control(m, kCutoff)), 0, kMaxCutoff) + kMinMultiCutoff;
    const std::int32_t q = std::clamp(wrapAdd(in(m, kQ), control(m, kReso)), 0, kMaxCutoff);
    // The input sum is halved with `>>`, not `/ 2`: odd negative sums round down.
    const std::int32_t x =
        wrapSub(sum3(in(m, kIn1), in(m, kIn2), in(m, kIn3)), wrapMul(m.outputs[kL12], g) >> 14) >> 1;
    const std::int32_t u = saturate16(wrapAdd(x, wrapMul(m.outputs[kBp], q) >> 14));
    const std::int32_t s1 = onePole(m.state[kStage1], u, f);
    const std::int32_t s2 = onePole(m.outputs[kL12], s1, f);
    const std::int32_t s3 = onePole(m.outputs[kL18], s2, f);
    const std::int32_t s4 = onePole(m.outputs[kL24], s3, f);
    m.state[kStage1] = s1;
    m.outputs[kL12] = s2;
    m.outputs[kL18] = s3;
    m.outputs[kL24] = s4;
    m.outputs[kBp] = wrapSub(s1, s4);
    m.outputs[kHp] = wrapSub(saturate16(x), s2);
}

void runXyz(Module& m, EngineContext& /*c*/) {
    using namespace xyz;
    const std::int32_t g = std::clamp(control(m, kFeedback), 0, kMaxCutoff);
    const std::int32_t cut = sum3(in(m, kFrq1), in(m, kFrq2), control(m, kCutoff));
    // Spread moves the cutoff of the last two stages only.
    const std::int32_t f1 = std::clamp(cut, 0, kMaxCutoff) + kMinMultiCutoff;
    const std::int32_t f2 = std::clamp(wrapAdd(cut, control(m, kSpread)), 0, kMaxCutoff) + kMinMultiCutoff;
    const std::int32_t q = std::clamp(wrapAdd(in(m, kQ), control(m, kReso)), 0, kMaxCutoff);
    const std::int32_t x =
        wrapAdd(sum3(in(m, kIn1), in(m, kIn2), in(m, kIn3)), wrapMul(g, m.outputs[kLh]) >> 13);
    const std::int32_t u = saturate16(wrapAdd(x, wrapMul(m.outputs[kBp], q) >> 13));
    const std::int32_t s0 = onePole(m.state[0], u, f1);
    const std::int32_t s1 = onePole(m.state[1], s0, f1);
    const std::int32_t s2 = onePole(m.state[2], s1, f2);
    const std::int32_t s3 = onePole(m.state[3], s2, f2);
    m.state[0] = s0;
    m.state[1] = s1;
    m.state[2] = s2;
    m.state[3] = s3;
    m.outputs[kL12] = s1;
    m.outputs[kL18] = s2;
    m.outputs[kL24] = s3;
    m.outputs[kBp] = wrapSub(s0, s2);
    m.outputs[kLh] = wrapSub(s1, s3);
    m.outputs[kHpf] = wrapSub(saturate16(x), s1);
}

void runVca(Module& m, EngineContext& c) {
    using namespace vca;
    // A total gain below 0 is silence, never an inverted signal; the output is not limited.
    const std::int32_t g = std::clamp(
        wrapAdd(c.tables.gainLookup(wrapAdd(in(m, kExp), control(m, kGain))), in(m, kLin)), 0, 32767);
    m.outputs[kOut] = wrapMul(in(m, kIn), g) >> 13;
}

void runEcf(Module& m, EngineContext& c) {
    using namespace ecf;
    const std::int32_t e =
        envelope(m, c.tables, in(m, kGate), control(m, kA), control(m, kD), control(m, kS), control(m, kR));
    const std::int32_t x = mix3(m);
    const std::int32_t v = saturate16(wrapAdd(in(m, kMod), control(m, kEnvMod)));
    const std::int32_t f = std::clamp(
        wrapAdd(sum3(wrapMul(e, v) >> 15, in(m, kFrq2), in(m, kFrq1)), control(m, kCutoff)), 0, kMaxCutoff);
    const std::int32_t q = std::clamp(wrapAdd(in(m, kQ), control(m, kReso)), 0, kMaxCutoff);
    obFilter(m, x, f, q);
}

void runEca(Module& m, EngineContext& c) {
    using namespace eca;
    const std::int32_t e =
        envelope(m, c.tables, in(m, kGate), wrapAdd(in(m, kAIn), control(m, kA)),
                 wrapAdd(in(m, kDIn), control(m, kD)), control(m, kS), wrapAdd(in(m, kRIn), control(m, kR)));
    const std::int32_t x = mix3(m);
    const std::int32_t v = saturate16(wrapAdd(in(m, kVol), control(m, kVolume)));
    m.outputs[kOut] = saturate16(wrapMul(wrapMul(e, v) >> 15, x) >> 12);
}

// The chained steps of the walk plan.
WW_CHAINED(runObVcf);
WW_CHAINED(runMmf);
WW_CHAINED(runVca);
WW_CHAINED(runXyz);
WW_CHAINED(runEcf);
WW_CHAINED(runEca);

}  // namespace ww
