// ECF and ECA in lanes: the envelope core, the three-input mixer and the two-stage filter
// of filters.cpp, one vector of kLaneWidth modules at a time.
#include <limits>

#include "engine/lane_ops.h"

namespace ww::WW_LANES_VARIANT {

namespace {

constexpr std::int32_t kMaxCutoff = 21000;
constexpr std::int32_t kEnvelopeTop = std::numeric_limits<std::int32_t>::max();

// Controls shared by ECF and ECA: the mixer's levels and the envelope's times and sustain.
constexpr int kLev1 = 0, kA = 1, kLev2 = 2, kD = 3, kLev3 = 4, kS = 5, kR = 7;
constexpr int kIn1 = 0, kIn2 = 1, kIn3 = 2, kGate = 7;

// Columns after the outputs: the level and attack flag (states 0 and 1), the controls,
// then the release, attack and decay steps and the clamped sustain of the controls alone.
struct EnvelopeColumns {
    int level, attackDone, controls, release, attack, decay, sustain;
    explicit EnvelopeColumns(const LaneKind& k)
        : level(k.stateColumn(0)),
          attackDone(k.stateColumn(1)),
          controls(k.controlColumn(0)),
          release(k.derivedColumn(0)),
          attack(k.derivedColumn(1)),
          decay(k.derivedColumn(2)),
          sustain(k.derivedColumn(3)) {}
};

// Control k of the vector c of lanes (lambdas returning vectors are not inlined into the
// kernels' clones, so a plain inline function reads them).
WW_LANES_INLINE Lanes controlAt(const Batch& b, const EnvelopeColumns& cols, int k, int c) {
    return b.data[(cols.controls + k) * b.chunks + c];
}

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

// The mixer of inputs 0..2 at the levels of controls 0, 2 and 4 (8192 is unity).
WW_LANES_INLINE Lanes mix3(const Batch& b, const EnvelopeColumns& cols, int c) {
    const Lanes sum = add(add(mul(fetch(b.inputs[kIn1], c), controlAt(b, cols, kLev1, c)),
                              mul(fetch(b.inputs[kIn2], c), controlAt(b, cols, kLev2, c))),
                          mul(fetch(b.inputs[kIn3], c), controlAt(b, cols, kLev3, c)));
    return saturate16(sum >> 13);
}

}  // namespace

void prepareEnvelope(Batch& b, const EngineTables& t) {
    const EnvelopeColumns cols(*b.kind);
    const Lanes full = splat(32767);
    for (int c = 0; c < b.chunks; ++c) {
        b.column(cols.release)[c] = gainAt(t, sub(full, controlAt(b, cols, kR, c)));
        b.column(cols.attack)[c] = pitchAt(t, sub(full, controlAt(b, cols, kA, c)));
        b.column(cols.decay)[c] = gainAt(t, sub(full, controlAt(b, cols, kD, c)));
        b.column(cols.sustain)[c] = clamp(controlAt(b, cols, kS, c), 0, 32767);
    }
}

void runEcf(Batch& b, const EngineTables& /*t*/) {
    constexpr int kMod = 3, kFrq1 = 4, kFrq2 = 5, kQ = 6;
    constexpr int kEnvMod = 6, kCutoff = 8, kReso = 9;
    constexpr int kLp = 0, kBp = 1, kHp = 2;
    const EnvelopeColumns cols(*b.kind);
    Lanes* lpOut = b.column(kLp);
    Lanes* bpOut = b.column(kBp);
    Lanes* hpOut = b.column(kHp);
    Lanes* level = b.column(cols.level);
    Lanes* attackDone = b.column(cols.attackDone);
    for (int c = 0; c < b.chunks; ++c) {
        const Lanes e =
            envelope(level[c], attackDone[c], fetch(b.inputs[kGate], c), b.column(cols.release)[c],
                     b.column(cols.attack)[c], b.column(cols.decay)[c], b.column(cols.sustain)[c]);
        const Lanes x = mix3(b, cols, c);
        const Lanes v = saturate16(add(fetch(b.inputs[kMod], c), controlAt(b, cols, kEnvMod, c)));
        const Lanes cutoff =
            add(add(add(mul(e, v) >> 15, fetch(b.inputs[kFrq2], c)), fetch(b.inputs[kFrq1], c)),
                controlAt(b, cols, kCutoff, c));
        const Lanes f = clamp(cutoff, 0, kMaxCutoff);
        const Lanes q = clamp(add(fetch(b.inputs[kQ], c), controlAt(b, cols, kReso, c)), 0, kMaxCutoff);
        // The two-stage loop: band pass fed back positively, low pass negatively.
        const Lanes lp = lpOut[c];
        const Lanes bp = bpOut[c];
        const Lanes u = saturate16(sub(add(x, mul(bp, q) >> 13), mul(lp, splat(4))));
        const Lanes bpNew = add(bp, mul(sub(u, bp), f) >> 15);
        hpOut[c] = u;
        bpOut[c] = bpNew;
        lpOut[c] = add(lp, mul(sub(bpNew, lp), f) >> 15);
    }
}

void runEca(Batch& b, const EngineTables& t) {
    constexpr int kVol = 3, kAIn = 4, kDIn = 5, kRIn = 6;
    constexpr int kVolume = 6;
    const EnvelopeColumns cols(*b.kind);
    Lanes* out = b.column(0);
    Lanes* level = b.column(cols.level);
    Lanes* attackDone = b.column(cols.attackDone);
    const LaneInput& aIn = b.inputs[kAIn];
    const LaneInput& dIn = b.inputs[kDIn];
    const LaneInput& rIn = b.inputs[kRIn];
    const Lanes full = splat(32767);
    for (int c = 0; c < b.chunks; ++c) {
        // A, D and R inputs add to their controls; unconnected, the block's steps hold.
        const Lanes attack = aIn.isZero()
                                 ? b.column(cols.attack)[c]
                                 : pitchAt(t, sub(full, add(fetch(aIn, c), controlAt(b, cols, kA, c))));
        const Lanes decay = dIn.isZero()
                                ? b.column(cols.decay)[c]
                                : gainAt(t, sub(full, add(fetch(dIn, c), controlAt(b, cols, kD, c))));
        const Lanes release = rIn.isZero()
                                  ? b.column(cols.release)[c]
                                  : gainAt(t, sub(full, add(fetch(rIn, c), controlAt(b, cols, kR, c))));
        const Lanes e = envelope(level[c], attackDone[c], fetch(b.inputs[kGate], c), release, attack, decay,
                                 b.column(cols.sustain)[c]);
        const Lanes x = mix3(b, cols, c);
        const Lanes v = saturate16(add(fetch(b.inputs[kVol], c), controlAt(b, cols, kVolume, c)));
        out[c] = saturate16(mul(mul(e, v) >> 15, x) >> 12);
    }
}

}  // namespace ww::WW_LANES_VARIANT

WW_LANES_TARGET_END
