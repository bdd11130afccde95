// OSC sine, triangle, saw and pulse in lanes: the formulas of oscillators.cpp, one vector
// of kLaneWidth oscillators at a time.
#include "engine/lane_ops.h"
#include "engine/oscillators.h"
#include "patch/OscWaveform.h"

namespace ww::WW_LANES_VARIANT {

namespace {

namespace osc {
using namespace ww::osc;  // the ports
// Columns: the output, the phase and the previous sync value (the states), the controls,
// the increment of the Freq control alone, then the inputs.
constexpr int kOutCol = kOut, kPhaseCol = kOutputCount, kPrevSyncCol = kPhaseCol + 1;
constexpr int kControlCol = kPrevSyncCol + 1, kIncrementCol = kControlCol + kControlCount;
constexpr int kInputCol = kIncrementCol + 1;
}  // namespace osc

// Plain: no input but the pitch inputs is connected, so the linear FM, the AM and the
// sync terms are 0 and are left out.
template <bool Plain, typename Wave>
WW_LANES_INLINE void runOscChunks(Batch& b, const EngineTables& t, const Wave& wave, bool fixedPitch) {
    using namespace osc;
    const int chunks = b.chunks;
    const int stride = b.stride;
    Lanes* d = b.data;
    for (int c = 0; c < chunks; ++c, d += stride) {
        const Lanes* in = d + kInputCol;
        const Lanes pitchIncrement =
            fixedPitch ? d[kIncrementCol] : pitchAt(t, add(add(in[kFm1], in[kFm2]), d[kControlCol + kFreq]));
        const Lanes old = d[kPhaseCol];
        Lanes phase, amplitude;
        if (Plain) {
            amplitude = d[kControlCol + kAmpl];
            phase = add(old, pitchIncrement);
            d[kPrevSyncCol] = Lanes{};
        } else {
            const Lanes increment = add(pitchIncrement, shl(in[kLin], 14));
            amplitude = add(in[kAm], d[kControlCol + kAmpl]);
            const Lanes sync = in[kSync];
            // A rising sync edge puts the phase at 0 (every waveform ends up there).
            const Lanes edge = (sync > 0) & (d[kPrevSyncCol] <= 0);
            phase = edge ? Lanes{} : add(old, increment);
            d[kPrevSyncCol] = sync;
        }
        d[kPhaseCol] = phase;
        d[kOutCol] = wave(d, old, phase, amplitude);
    }
}

// One vector of oscillators at a time: advances the phases and hands the old and new phase
// and the amplitude to `wave`, which returns the output. The waves are classes with an
// inlined call operator: a lambda taking vectors would be compiled apart from the kernels'
// clones.
template <typename Wave>
WW_LANES_INLINE void runOsc(Batch& b, const EngineTables& t, const Wave& wave) {
    using namespace osc;
    const bool fixedPitch = b.inputs[kFm1].isZero() && b.inputs[kFm2].isZero();
    const bool plain = b.inputs[kLin].isZero() && b.inputs[kAm].isZero() && b.inputs[kSync].isZero();
    loadInputs(b);
    if (plain) runOscChunks<true>(b, t, wave, fixedPitch);
    else runOscChunks<false>(b, t, wave, fixedPitch);
}

}  // namespace

void prepareOsc(Batch& b, const EngineTables& t) {
    using namespace osc;
    for (int c = 0; c < b.chunks; ++c) {
        Lanes* d = b.data + c * b.stride;
        d[kIncrementCol] = pitchAt(t, d[kControlCol + kFreq]);
    }
}

namespace {

struct SineWave {
    const EngineTables& t;
    WW_LANES_INLINE Lanes operator()(const Lanes*, Lanes, Lanes phase, Lanes amplitude) const {
        return mul(amplitude, sineAt(t, phase >> 16)) >> 15;
    }
};

struct TriangleWave {
    WW_LANES_INLINE Lanes operator()(const Lanes*, Lanes, Lanes phase, Lanes amplitude) const {
        const Lanes high = phase >> 15;
        const Lanes tri = phase >= 0 ? sub(high, splat(32768)) : sub(splat(32767), high & 65535);
        return mul(tri, amplitude) >> 15;
    }
};

struct SawWave {
    WW_LANES_INLINE Lanes operator()(const Lanes*, Lanes old, Lanes phase, Lanes amplitude) const {
        // Both ramps lie in -32768..32767: the sum cannot wrap.
        return mul(half((old >> 16) + (phase >> 16)), amplitude) >> 15;
    }
};

struct PulseWave {
    // d: the chunk's columns.
    WW_LANES_INLINE Lanes operator()(const Lanes* d, Lanes old, Lanes phase, Lanes amplitude) const {
        using namespace osc;
        const Lanes threshold = add(add(d[kInputCol + kPw1], d[kInputCol + kPw2]), d[kControlCol + kPWidth]);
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

#if !defined(WW_LANES_AVX2)
namespace ww {

#if defined(__x86_64__)
namespace lanes_avx2 {
void runOscSine(Batch& b, const EngineTables& t);
void runOscTriangle(Batch& b, const EngineTables& t);
void runOscSaw(Batch& b, const EngineTables& t);
void runOscPulse(Batch& b, const EngineTables& t);
}  // namespace lanes_avx2
#endif

namespace {

namespace base = lanes_base;
// Four of the six waveforms; the derived column is the Freq control's increment.
constexpr LaneKind oscLanes(OscWaveform waveform, LaneKernel run, LaneKernel runAvx2) {
    return {oscKind(waveform), run, runAvx2, base::prepareOsc, osc::kOutputCount,
            {osc::kPhase, osc::kPrevSync}, 2, osc::kControlCount, 1, osc::kInputCount};
}
constexpr LaneKind kKinds[] = {
    oscLanes(OscWaveform::Sine, base::runOscSine, WW_LANES_AVX2_KERNEL(runOscSine)),
    oscLanes(OscWaveform::Triangle, base::runOscTriangle, WW_LANES_AVX2_KERNEL(runOscTriangle)),
    oscLanes(OscWaveform::Saw, base::runOscSaw, WW_LANES_AVX2_KERNEL(runOscSaw)),
    oscLanes(OscWaveform::Pulse, base::runOscPulse, WW_LANES_AVX2_KERNEL(runOscPulse)),
};
static_assert(kKinds[0].inputColumn(0) == base::osc::kInputCol &&
              kKinds[0].derivedColumn(0) == base::osc::kIncrementCol &&
              kKinds[0].controlColumn(0) == base::osc::kControlCol);

}  // namespace

std::span<const LaneKind> oscillatorLaneKinds() { return kKinds; }

}  // namespace ww
#endif
