// OSC sine, triangle, saw and pulse in lanes: the formulas of oscillators.cpp, one vector
// of kLaneWidth oscillators at a time.
#include "engine/lane_ops.h"

namespace ww::WW_LANES_VARIANT {

namespace {

namespace osc {
constexpr int kFm1 = 0, kFm2 = 1, kLin = 2, kPw1 = 3, kPw2 = 4, kAm = 5, kSync = 6;
constexpr int kFreq = 0, kPWidth = 2, kAmpl = 4;
// Columns: output 0, the phase (state 0), the previous sync value (state 6), controls 0..4,
// and the increment of the Freq control alone.
constexpr int kOutCol = 0, kPhaseCol = 1, kPrevSyncCol = 2;
constexpr int kControlCol = 3, kIncrementCol = 8;
}  // namespace osc

// One vector of oscillators: advances the phases and hands the old and new phase and the
// amplitude to `wave`, which returns the output. The waves are classes with an inlined
// call operator: a lambda taking vectors would be compiled apart from the kernels' clones.
template <typename Wave>
WW_LANES_INLINE void runOsc(Batch& b, const EngineTables& t, const Wave& wave) {
    using namespace osc;
    const bool fixedPitch = b.inputs[kFm1].isZero() && b.inputs[kFm2].isZero();
    const FrameInput fm1 = frameInput(b, kFm1);
    const FrameInput fm2 = frameInput(b, kFm2);
    const FrameInput lin = frameInput(b, kLin);
    const FrameInput am = frameInput(b, kAm);
    const FrameInput syncIn = frameInput(b, kSync);
    const typename Wave::Frame w(b);
    Lanes* const out = b.column(kOutCol);
    Lanes* const phases = b.column(kPhaseCol);
    Lanes* const prevSync = b.column(kPrevSyncCol);
    const Lanes* const freq = b.column(kControlCol + kFreq);
    const Lanes* const ampl = b.column(kControlCol + kAmpl);
    const Lanes* const fixedIncrement = b.column(kIncrementCol);
    const int chunks = b.chunks;
    for (int c = 0; c < chunks; ++c) {
        const Lanes pitchIncrement =
            fixedPitch ? fixedIncrement[c] : pitchAt(t, add(add(at(fm1, c), at(fm2, c)), freq[c]));
        const Lanes increment = add(pitchIncrement, shl(at(lin, c), 14));
        const Lanes amplitude = add(at(am, c), ampl[c]);
        const Lanes sync = at(syncIn, c);
        const Lanes old = phases[c];
        // A rising sync edge puts the phase at 0 (every waveform ends up there).
        const Lanes edge = (sync > 0) & (prevSync[c] <= 0);
        const Lanes phase = edge ? Lanes{} : add(old, increment);
        phases[c] = phase;
        prevSync[c] = sync;
        out[c] = wave(w, c, old, phase, amplitude);
    }
}

}  // namespace

void prepareOsc(Batch& b, const EngineTables& t) {
    using namespace osc;
    const Lanes* freq = b.column(kControlCol + kFreq);
    Lanes* increment = b.column(kIncrementCol);
    for (int c = 0; c < b.chunks; ++c) increment[c] = pitchAt(t, freq[c]);
}

namespace {

// What a wave reads besides the phases: nothing, or (pulse) its width inputs and control.
struct NoFrame {
    explicit NoFrame(const Batch&) {}
};

struct SineWave {
    using Frame = NoFrame;
    const EngineTables& t;
    WW_LANES_INLINE Lanes operator()(const Frame&, int, Lanes, Lanes phase, Lanes amplitude) const {
        return mul(amplitude, sineAt(t, phase >> 16)) >> 15;
    }
};

struct TriangleWave {
    using Frame = NoFrame;
    WW_LANES_INLINE Lanes operator()(const Frame&, int, Lanes, Lanes phase, Lanes amplitude) const {
        const Lanes high = phase >> 15;
        const Lanes tri = phase >= 0 ? sub(high, splat(32768)) : sub(splat(32767), high & 65535);
        return mul(tri, amplitude) >> 15;
    }
};

struct SawWave {
    using Frame = NoFrame;
    WW_LANES_INLINE Lanes operator()(const Frame&, int, Lanes old, Lanes phase, Lanes amplitude) const {
        // Both ramps lie in -32768..32767: the sum cannot wrap.
        return mul(half((old >> 16) + (phase >> 16)), amplitude) >> 15;
    }
};

struct PulseWave {
    struct Frame {
        FrameInput pw1, pw2;
        const Lanes* width;
        explicit Frame(Batch& b)
            : pw1(frameInput(b, osc::kPw1)),
              pw2(frameInput(b, osc::kPw2)),
              width(b.column(osc::kControlCol + osc::kPWidth)) {}
    };
    WW_LANES_INLINE Lanes operator()(const Frame& f, int c, Lanes old, Lanes phase, Lanes amplitude) const {
        const Lanes threshold = add(add(at(f.pw1, c), at(f.pw2, c)), f.width[c]);
        const Lanes low = sub(Lanes{}, amplitude);
        const Lanes x = (old >> 16) > threshold ? amplitude : low;
        const Lanes y = (phase >> 16) > threshold ? amplitude : low;
        return half(add(x, y));
    }
};

}  // namespace

void runOscSine(Batch& b, const EngineTables& t) { runOsc(b, t, SineWave{t}); }
void runOscTriangle(Batch& b, const EngineTables& t) { runOsc(b, t, TriangleWave{}); }
void runOscSaw(Batch& b, const EngineTables& t) { runOsc(b, t, SawWave{}); }
void runOscPulse(Batch& b, const EngineTables& t) { runOsc(b, t, PulseWave{}); }

}  // namespace ww::WW_LANES_VARIANT

WW_LANES_TARGET_END
