// ECF and ECA in lanes: the envelope core, the three-input mixer and the two-stage filter
// of filters.cpp, one vector of kLaneWidth modules at a time.
#include <limits>

#include "engine/filters.h"
#include "engine/lane_ops.h"

namespace ww::WW_LANES_VARIANT {

namespace {

constexpr std::int32_t kMaxCutoff = 21000;
constexpr std::int32_t kEnvelopeTop = std::numeric_limits<std::int32_t>::max();

// The mixer's inputs and levels and the envelope's gate, times and sustain: the same
// numbers in ECF and ECA.
using ecf::kLev1, ecf::kA, ecf::kLev2, ecf::kD, ecf::kLev3, ecf::kS, ecf::kR;
using ecf::kIn1, ecf::kIn2, ecf::kIn3, ecf::kGate;

// Columns after the outputs: the level and attack flag (states 0 and 1), the controls,
// the release, attack and decay steps and the clamped sustain of the controls alone, then
// the inputs.
template <int Outputs, int Controls>
struct EnvelopeColumns {
    static constexpr int level = Outputs + ecf::kLevel, attackDone = Outputs + ecf::kAttackDone,
                         controls = Outputs + 2;
    static constexpr int release = controls + Controls, attack = release + 1, decay = release + 2,
                         sustain = release + 3, inputs = release + 4;
};
using EcfColumns = EnvelopeColumns<ecf::kOutputCount, ecf::kControlCount>;
using EcaColumns = EnvelopeColumns<eca::kOutputCount, eca::kControlCount>;

// One sample of the envelope core in every lane (adsrStep): the level in 16.16 fixed point
// and the attack flag are updated in place; returns level >> 16.
WW_LANES_INLINE Lanes envelope(Lanes& level, Lanes& attackDone, Lanes gate, Lanes release, Lanes attack,
                               Lanes decay, Lanes sustain) {
    const Lanes top = level >> 16;
    const Lanes released = sub(level, mul(top, release) >> 4);
    const Lanes decayed = sub(level, mul(sub(top, sustain), decay) >> 4);
    // The attack adds an unsigned step; it stops at the top when level + step (exactly,
    // in 64 bits) would pass it.
    const ULanes sum = ULanes(level) + ULanes(attack);
    const Lanes carry = sum < ULanes(level);
    const Lanes signBit = Lanes(sum) < 0;
    const Lanes over = level >= 0 ? (carry | signBit) : (carry & signBit);
    const Lanes attacked = over ? splat(kEnvelopeTop) : Lanes(sum);

    const Lanes high = gate > 0;
    const Lanes attacking = high & (gate > attackDone);
    level = high ? (attacking ? attacked : decayed) : released;
    attackDone = high ? ((attacking & over) ? splat(kEnvelopeTop) : attackDone) : Lanes{};
    return level >> 16;
}

// The envelope of one chunk d, gated by input kGate, with the given steps.
template <typename Cols>
WW_LANES_INLINE Lanes envelopeOf(Lanes* d, Lanes release, Lanes attack, Lanes decay) {
    return envelope(d[Cols::level], d[Cols::attackDone], d[Cols::inputs + kGate], release, attack, decay,
                    d[Cols::sustain]);
}

// The mixer of inputs 0..2 at the levels of controls 0, 2 and 4 (8192 is unity). Inputs 1
// and 2 are often unconnected: then their terms are 0 and are left out.
template <typename Cols, bool Only1>
WW_LANES_INLINE Lanes mix3(const Lanes* d) {
    const Lanes* in = d + Cols::inputs;
    const Lanes* ctl = d + Cols::controls;
    Lanes sum = mul(in[kIn1], ctl[kLev1]);
    if (!Only1) sum = add(add(sum, mul(in[kIn2], ctl[kLev2])), mul(in[kIn3], ctl[kLev3]));
    return saturate16(sum >> 13);
}

bool onlyInput1(const Batch& b) { return b.inputs[kIn2].isZero() && b.inputs[kIn3].isZero(); }

template <typename Cols>
WW_LANES_INLINE void prepare(Batch& b, const EngineTables& t) {
    const Lanes full = splat(32767);
    for (int c = 0; c < b.chunks; ++c) {
        Lanes* d = b.data + c * b.stride;
        const Lanes* ctl = d + Cols::controls;
        d[Cols::release] = gainAt(t, sub(full, ctl[kR]));
        d[Cols::attack] = pitchAt(t, sub(full, ctl[kA]));
        d[Cols::decay] = gainAt(t, sub(full, ctl[kD]));
        d[Cols::sustain] = clamp(ctl[kS], 0, 32767);
    }
}

template <bool Only1>
WW_LANES_INLINE void ecfFrame(Batch& b) {
    using C = EcfColumns;
    using ecf::kMod, ecf::kFrq1, ecf::kFrq2, ecf::kQ, ecf::kEnvMod, ecf::kCutoff, ecf::kReso;
    using ecf::kLp, ecf::kBp, ecf::kHp;
    const int chunks = b.chunks;
    const int stride = b.stride;
    Lanes* d = b.data;
    for (int c = 0; c < chunks; ++c, d += stride) {
        const Lanes* in = d + C::inputs;
        const Lanes* ctl = d + C::controls;
        const Lanes e = envelopeOf<C>(d, d[C::release], d[C::attack], d[C::decay]);
        const Lanes x = mix3<C, Only1>(d);
        const Lanes v = saturate16(add(in[kMod], ctl[kEnvMod]));
        const Lanes cutoff = add(add(add(mul(e, v) >> 15, in[kFrq2]), in[kFrq1]), ctl[kCutoff]);
        const Lanes f = clamp(cutoff, 0, kMaxCutoff);
        const Lanes q = clamp(add(in[kQ], ctl[kReso]), 0, kMaxCutoff);
        // The two-stage loop: band pass fed back positively, low pass negatively.
        const Lanes lp = d[kLp];
        const Lanes bp = d[kBp];
        const Lanes u = saturate16(sub(add(x, mul(bp, q) >> 13), mul(lp, splat(4))));
        const Lanes bpNew = add(bp, mul(sub(u, bp), f) >> 15);
        d[kHp] = u;
        d[kBp] = bpNew;
        d[kLp] = add(lp, mul(sub(bpNew, lp), f) >> 15);
    }
}

template <bool Only1>
WW_LANES_INLINE void ecaFrame(Batch& b, const EngineTables& t) {
    using C = EcaColumns;
    using eca::kVol, eca::kAIn, eca::kDIn, eca::kRIn, eca::kVolume, eca::kOut;
    const bool fixedAttack = b.inputs[kAIn].isZero();
    const bool fixedDecay = b.inputs[kDIn].isZero();
    const bool fixedRelease = b.inputs[kRIn].isZero();
    const Lanes full = splat(32767);
    const int chunks = b.chunks;
    const int stride = b.stride;
    Lanes* d = b.data;
    for (int c = 0; c < chunks; ++c, d += stride) {
        const Lanes* in = d + C::inputs;
        const Lanes* ctl = d + C::controls;
        // A, D and R inputs add to their controls; unconnected, the block's steps hold.
        const Lanes attack = fixedAttack ? d[C::attack] : pitchAt(t, sub(full, add(in[kAIn], ctl[kA])));
        const Lanes decay = fixedDecay ? d[C::decay] : gainAt(t, sub(full, add(in[kDIn], ctl[kD])));
        const Lanes release = fixedRelease ? d[C::release] : gainAt(t, sub(full, add(in[kRIn], ctl[kR])));
        const Lanes e = envelopeOf<C>(d, release, attack, decay);
        const Lanes x = mix3<C, Only1>(d);
        const Lanes v = saturate16(add(in[kVol], ctl[kVolume]));
        d[kOut] = saturate16(mul(mul(e, v) >> 15, x) >> 12);
    }
}

}  // namespace

void prepareEnvelope(Batch& b, const EngineTables& t) {
    if (b.kind->outputs == ecf::kOutputCount) prepare<EcfColumns>(b, t);
    else prepare<EcaColumns>(b, t);
}

void runEcf(Batch& b, const EngineTables& /*t*/) {
    loadInputs(b);
    if (onlyInput1(b)) ecfFrame<true>(b);
    else ecfFrame<false>(b);
}

void runEca(Batch& b, const EngineTables& t) {
    loadInputs(b);
    if (onlyInput1(b)) ecaFrame<true>(b, t);
    else ecaFrame<false>(b, t);
}

}  // namespace ww::WW_LANES_VARIANT

WW_LANES_TARGET_END

#if !defined(WW_LANES_AVX2)
namespace ww {

#if defined(__x86_64__)
namespace lanes_avx2 {
void runEcf(Batch& b, const EngineTables& t);
void runEca(Batch& b, const EngineTables& t);
}  // namespace lanes_avx2
#endif

namespace {

namespace base = lanes_base;
// Derived columns: the release, attack and decay steps and the clamped sustain.
constexpr LaneKind kKinds[] = {
    {kTypeEcf, base::runEcf, WW_LANES_AVX2_KERNEL(runEcf), base::prepareEnvelope, ecf::kOutputCount,
     {ecf::kLevel, ecf::kAttackDone}, 2, ecf::kControlCount, 4, ecf::kInputCount},
    {kTypeEca, base::runEca, WW_LANES_AVX2_KERNEL(runEca), base::prepareEnvelope, eca::kOutputCount,
     {eca::kLevel, eca::kAttackDone}, 2, eca::kControlCount, 4, eca::kInputCount},
};
static_assert(kKinds[0].inputColumn(0) == base::EcfColumns::inputs &&
              kKinds[0].controlColumn(0) == base::EcfColumns::controls);
static_assert(kKinds[1].inputColumn(0) == base::EcaColumns::inputs &&
              kKinds[1].controlColumn(0) == base::EcaColumns::controls);

}  // namespace

std::span<const LaneKind> filterLaneKinds() { return kKinds; }

}  // namespace ww
#endif
