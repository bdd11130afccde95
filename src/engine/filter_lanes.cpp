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

// The columns of one batch as local pointers: the kernels read them once a frame, before
// their loop over the vectors (a store into a column could alias the batch's own fields).
struct EnvelopeFrame {
    Lanes* level;
    Lanes* attackDone;
    const Lanes* controls;  // control k of vector c at controls[k * chunks + c]
    const Lanes* release;
    const Lanes* attack;
    const Lanes* decay;
    const Lanes* sustain;
    int chunks;
    EnvelopeFrame(Batch& b, const EnvelopeColumns& cols)
        : level(b.column(cols.level)),
          attackDone(b.column(cols.attackDone)),
          controls(b.column(cols.controls)),
          release(b.column(cols.release)),
          attack(b.column(cols.attack)),
          decay(b.column(cols.decay)),
          sustain(b.column(cols.sustain)),
          chunks(b.chunks) {}
    WW_LANES_INLINE Lanes control(int k, int c) const { return controls[k * chunks + c]; }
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
struct Mix3 {
    FrameInput in1, in2, in3;
    explicit Mix3(const Batch& b) : in1(frameInput(b, kIn1)), in2(frameInput(b, kIn2)), in3(frameInput(b, kIn3)) {}
    WW_LANES_INLINE Lanes operator()(const EnvelopeFrame& f, int c) const {
        const Lanes sum = add(add(mul(at(in1, c), f.control(kLev1, c)), mul(at(in2, c), f.control(kLev2, c))),
                              mul(at(in3, c), f.control(kLev3, c)));
        return saturate16(sum >> 13);
    }
};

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
    const EnvelopeFrame f(b, cols);
    Lanes* const lpOut = b.column(kLp);
    Lanes* const bpOut = b.column(kBp);
    Lanes* const hpOut = b.column(kHp);
    const Mix3 mix(b);
    const FrameInput gate = frameInput(b, kGate);
    const FrameInput mod = frameInput(b, kMod);
    const FrameInput frq1 = frameInput(b, kFrq1);
    const FrameInput frq2 = frameInput(b, kFrq2);
    const FrameInput qIn = frameInput(b, kQ);
    for (int c = 0; c < f.chunks; ++c) {
        // Every input is read before the first output of this vector is written.
        const Lanes x = mix(f, c);
        const Lanes v = saturate16(add(at(mod, c), f.control(kEnvMod, c)));
        const Lanes frq = add(at(frq2, c), at(frq1, c));
        const Lanes q = clamp(add(at(qIn, c), f.control(kReso, c)), 0, kMaxCutoff);
        const Lanes e = envelope(f.level[c], f.attackDone[c], at(gate, c), f.release[c], f.attack[c], f.decay[c],
                                 f.sustain[c]);
        const Lanes cutoff = add(add(mul(e, v) >> 15, frq), f.control(kCutoff, c));
        const Lanes fc = clamp(cutoff, 0, kMaxCutoff);
        // The two-stage loop: band pass fed back positively, low pass negatively.
        const Lanes lp = lpOut[c];
        const Lanes bp = bpOut[c];
        const Lanes u = saturate16(sub(add(x, mul(bp, q) >> 13), mul(lp, splat(4))));
        const Lanes bpNew = add(bp, mul(sub(u, bp), fc) >> 15);
        hpOut[c] = u;
        bpOut[c] = bpNew;
        lpOut[c] = add(lp, mul(sub(bpNew, lp), fc) >> 15);
    }
}

void runEca(Batch& b, const EngineTables& t) {
    constexpr int kVol = 3, kAIn = 4, kDIn = 5, kRIn = 6;
    constexpr int kVolume = 6;
    const EnvelopeColumns cols(*b.kind);
    const EnvelopeFrame f(b, cols);
    Lanes* const out = b.column(0);
    const bool fixedAttack = b.inputs[kAIn].isZero();
    const bool fixedDecay = b.inputs[kDIn].isZero();
    const bool fixedRelease = b.inputs[kRIn].isZero();
    const Mix3 mix(b);
    const FrameInput gate = frameInput(b, kGate);
    const FrameInput vol = frameInput(b, kVol);
    const FrameInput aIn = frameInput(b, kAIn);
    const FrameInput dIn = frameInput(b, kDIn);
    const FrameInput rIn = frameInput(b, kRIn);
    const Lanes full = splat(32767);
    for (int c = 0; c < f.chunks; ++c) {
        // A, D and R inputs add to their controls; unconnected, the block's steps hold.
        const Lanes attack =
            fixedAttack ? f.attack[c] : pitchAt(t, sub(full, add(at(aIn, c), f.control(kA, c))));
        const Lanes decay = fixedDecay ? f.decay[c] : gainAt(t, sub(full, add(at(dIn, c), f.control(kD, c))));
        const Lanes release =
            fixedRelease ? f.release[c] : gainAt(t, sub(full, add(at(rIn, c), f.control(kR, c))));
        const Lanes x = mix(f, c);
        const Lanes v = saturate16(add(at(vol, c), f.control(kVolume, c)));
        const Lanes e = envelope(f.level[c], f.attackDone[c], at(gate, c), release, attack, decay, f.sustain[c]);
        out[c] = saturate16(mul(mul(e, v) >> 15, x) >> 12);
    }
}

}  // namespace ww::WW_LANES_VARIANT

WW_LANES_TARGET_END
