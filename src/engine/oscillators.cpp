// Oscillators and noise sources: OSC (one kind per waveform), MOS, RND, FRM, SINBNK.
// Phases are 32-bit accumulators kept in state words as int32 and advanced with wrapAdd.
#include "engine/oscillators.h"

#include "engine/Synth.h"
#include "engine/chain_steps.h"
#include "engine/kinds.h"

namespace ww {

namespace {

// Triangle of a phase read as signed: -32768 at 0, rising to 32767 where the phase turns
// negative, then falling back. The AND keeps the negative half's shifted phase in 0..65535.
std::int32_t tri(std::int32_t p) {
    const std::int32_t rising = (p >> 15) - 32768;
    const std::int32_t falling = 32767 - ((p >> 15) & 65535);
    return choose(p >= 0, rising, falling);
}

// Rising ramp of a phase: 0..32767, then -32768..-1.
std::int32_t ramp(std::int32_t p) { return asInt16(p >> 16); }

// Both ramps lie in -32768..32767, so the sum cannot overflow; `/ 2` rounds toward zero,
// which is not the same as `>> 1` for odd negative sums.
std::int32_t averageRamp(std::int32_t oldPhase, std::int32_t newPhase) {
    return (ramp(oldPhase) + ramp(newPhase)) / 2;
}

// Phase increment of an exponential pitch sum plus a linear term already shifted.
std::int32_t increment(const EngineContext& c, std::int32_t pitch, std::int32_t linear) {
    return wrapAdd(static_cast<std::int32_t>(c.tables.pitchLookup(pitch)), linear);
}

// What every OSC waveform reads first.
struct OscInputs {
    std::int32_t increment;
    std::int32_t amplitude;  // no clamp: a negative amplitude inverts the wave
    std::int32_t sync;
};

OscInputs readOsc(const Module& m, const EngineContext& c) {
    using namespace osc;
    const std::int32_t pitch = wrapAdd(wrapAdd(in(m, kFm1), in(m, kFm2)), control(m, kFreq));
    return {increment(c, pitch, wrapShl(in(m, kLin), 14)), wrapAdd(in(m, kAm), control(m, kAmpl)),
            in(m, kSync)};
}

// Sine and triangle: advance, then a sync edge restarts the phase at 0.
std::int32_t advanceThenSync(Module& m, const OscInputs& o) {
    using namespace osc;
    std::int32_t phase = wrapAdd(m.state[kPhase], o.increment);
    if (risingEdge(o.sync, m.state[kPrevSync])) phase = 0;
    m.state[kPhase] = phase;
    m.state[kPrevSync] = o.sync;
    return phase;
}

// Saw and pulse: a sync edge holds the phase at 0 instead of advancing it this sample.
std::int32_t syncOrAdvance(Module& m, const OscInputs& o) {
    using namespace osc;
    const std::int32_t old = m.state[kPhase];
    const std::int32_t phase = risingEdge(o.sync, m.state[kPrevSync]) ? 0 : wrapAdd(old, o.increment);
    m.state[kPhase] = phase;
    m.state[kPrevSync] = o.sync;
    return phase;
}

}  // namespace

void runOscSine(Module& m, EngineContext& c) {
    const OscInputs o = readOsc(m, c);
    const std::int32_t phase = advanceThenSync(m, o);
    m.outputs[osc::kOut] = scaleQ15(o.amplitude, c.tables.sineAt(ramp(phase)));
}

void runOscTriangle(Module& m, EngineContext& c) {
    const OscInputs o = readOsc(m, c);
    const std::int32_t phase = advanceThenSync(m, o);
    m.outputs[osc::kOut] = scaleQ15(tri(phase), o.amplitude);
}

void runOscSaw(Module& m, EngineContext& c) {
    const OscInputs o = readOsc(m, c);
    const std::int32_t old = m.state[osc::kPhase];
    const std::int32_t phase = syncOrAdvance(m, o);
    // Averaging the old and new ramp halves the jump at the wrap.
    m.outputs[osc::kOut] = scaleQ15(averageRamp(old, phase), o.amplitude);
}

// Phase and state stand still, so switching back resumes where the wave stopped.
void runOscInactive(Module& m, EngineContext& /*c*/) { m.outputs[osc::kOut] = 0; }

void runOscPulse(Module& m, EngineContext& c) {
    using namespace osc;
    const OscInputs o = readOsc(m, c);
    const std::int32_t threshold = wrapAdd(wrapAdd(in(m, kPw1), in(m, kPw2)), control(m, kPWidth));
    const std::int32_t old = m.state[kPhase];
    const std::int32_t phase = syncOrAdvance(m, o);
    const std::int32_t low = wrapNeg(o.amplitude);
    const std::int32_t x = ramp(old) > threshold ? o.amplitude : low;
    const std::int32_t y = ramp(phase) > threshold ? o.amplitude : low;
    // Not scaled by >> 15: the default amplitude swings the full -32767..32767.
    m.outputs[kOut] = truncDiv(wrapAdd(x, y), 2);
}

void runOscNoise(Module& m, EngineContext& c) {
    using namespace osc;
    const OscInputs o = readOsc(m, c);  // the Sync input is read but not used
    const std::int32_t phase = wrapAdd(m.state[kPhase], o.increment);
    // Bits 13..28 of the phase form a ramp that turns positive eight times per cycle.
    const std::int32_t clock = asInt16(phase >> 13);
    if (risingEdge(clock, m.state[kPrevSync])) m.outputs[kOut] = scaleQ15(c.noise.next(), o.amplitude);
    m.state[kPhase] = phase;
    m.state[kPrevSync] = clock;
}

void runMos(Module& m, EngineContext& c) {
    using namespace mos;

    const std::int32_t width = in(m, kPw);
    const std::int32_t old = m.state[kPhase];
    const std::int32_t phase =
        wrapAdd(old, increment(c, wrapAdd(in(m, kFm), control(m, kFreq)), wrapShl(in(m, kLin), 14)));
    // Half-height steps, so the pulse takes 32766, -1 (one sample at each edge) and -32768.
    const auto half = [width](std::int32_t p) { return ramp(p) > width ? 16383 : -16384; };

    m.state[kPhase] = phase;
    m.outputs[kTri] = tri(phase);
    m.outputs[kSaw] = averageRamp(old, phase);
    m.outputs[kPulse] = half(old) + half(phase);
}

void runRnd(Module& m, EngineContext& c) {
    using namespace rnd;

    const std::int32_t amplitude = wrapAdd(in(m, kAm), control(m, kAmpl));
    const std::int32_t k = limit0To32767(control(m, kColor));
    // The noise advances even when Color 0 holds the filter still.
    const std::int32_t n = c.noise.next();
    const std::int32_t filtered = wrapAdd(m.state[kFiltered], scaleQ15(wrapSub(n, m.state[kFiltered]), k));

    m.state[kFiltered] = filtered;
    m.outputs[kOut] = scaleQ15(amplitude, filtered);
}

void runFrm(Module& m, EngineContext& c) {
    using namespace frm;

    // Lin is shifted by 13 here, one less than in OSC and MOS.
    const std::int32_t step = increment(c, wrapAdd(in(m, kFm), control(m, kFreq)), wrapShl(in(m, kLin), 13));
    const std::int32_t formant = wrapAdd(in(m, kFormant), control(m, kFormantCtl));
    const std::int32_t amplitude = wrapAdd(in(m, kAm), control(m, kAmpl));

    const std::int32_t phase = wrapAdd(m.state[kPhase], step);
    const std::int32_t accum = m.state[kAccum];
    // The period ends when the phase reaches 2^28 (or has gone negative): sixteen times
    // the rate of OSC at the same pitch value. With a modulated pitch the ends come
    // irregularly, so both ways are computed and one kept.
    const int ends = asInt16(phase >> 13) < 0;
    const std::int32_t wave = choose(ends, 0, m.state[kWave] ^ accum);

    m.state[kPhase] = choose(ends, 0, phase);
    m.state[kWave] = wave;
    m.state[kAccum] = choose(ends, 0, wrapAdd(accum, formant));
    m.outputs[kOut] = scaleQ15(amplitude, asInt16(wave));
}

void runSinBank(Module& m, EngineContext& c) {
    using namespace sinbank;

    const std::int32_t pitch = wrapAdd(wrapAdd(in(m, kFm1), in(m, kFm2)), control(m, kFreq));
    const std::int32_t phase = wrapAdd(m.state[kPhase], increment(c, pitch, wrapShl(in(m, kLin), 14)));
    std::int32_t sum = 0;
#pragma GCC unroll 9
    for (int h = 1; h <= kHarmonics; ++h) {
        // The fundamental's level is control 0 ("Base"), not control 1 (the frequency).
        const std::int32_t level = wrapAdd(in(m, kAmBase + h - 1), control(m, h == 1 ? kBase : h));
        const std::int32_t sine = c.tables.sineAt(asInt16(wrapMul(h, phase) >> 16));
        sum = wrapAdd(sum, scaleQ15(level, sine));
    }

    m.state[kPhase] = phase;
    m.outputs[kOut] = sum;  // not saturated: nine full-scale harmonics leave the 16-bit range
}

// The chained steps of the walk plan.
WW_CHAINED(runOscSine);
WW_CHAINED(runOscTriangle);
WW_CHAINED(runOscSaw);
WW_CHAINED(runOscInactive);
WW_CHAINED(runOscPulse);
WW_CHAINED(runOscNoise);
WW_CHAINED(runMos);
WW_CHAINED(runRnd);
WW_CHAINED(runFrm);
WW_CHAINED(runSinBank);

}  // namespace ww
