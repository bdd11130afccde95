// Envelopes and modulators: ENV, S/H, GLI and TRIG. AHD has no algorithm; the walk skips it.
#include "engine/envelopes.h"

#include <algorithm>
#include <cstdint>

#include "engine/adsr.h"
#include "engine/chain_steps.h"
#include "engine/kinds.h"

namespace ww {

namespace {

// TRIG's delays in samples: 0 up to pitchTable[32767] >> 5 (about 190 seconds).
std::int32_t delaySamples(const EngineContext& c, std::int32_t v) {
    return static_cast<std::int32_t>(c.tables.pitchLookup(v) >> 5);
}

}  // namespace

void runEnv(Module& m, EngineContext& c) {
    using namespace env;
    const std::int32_t e = adsrStep(
        m, c.tables, in(m, kGate), wrapAdd(in(m, kAIn), control(m, kA)), wrapAdd(in(m, kDIn), control(m, kD)),
        wrapAdd(in(m, kSIn), control(m, kS)), wrapAdd(in(m, kRIn), control(m, kR)));
    // A negative amount inverts the envelope.
    const std::int32_t v = saturate16(wrapAdd(in(m, kMod), control(m, kAmount)));
    m.outputs[kOut] = wrapMul(e, v) >> 15;
}

void runSampleHold(Module& m, EngineContext& /*c*/) {
    using namespace sampleHold;
    const std::int32_t trig = in(m, kTrig);
    // The trigger is often audio: the held value is chosen without a branch.
    m.outputs[kOut] = choose(risingEdge(trig, m.state[kPrevTrig]), in(m, kIn), m.outputs[kOut]);
    m.state[kPrevTrig] = trig;
}

void runGlide(Module& m, EngineContext& c) {
    using namespace glide;
    const std::int32_t k = c.tables.gainLookup(wrapAdd(in(m, kSpd), control(m, kSpeed)));
    const std::int32_t value = wrapAdd(m.state[kValue], wrapMul(wrapSub(in(m, kIn), m.outputs[kOut]), k));
    m.state[kValue] = value;
    m.outputs[kOut] = value >> 16;
}

// TRIG: a gate delayed by T-on on the way up and by T-off on the way down, and a one-shot
// of T-off + 1 samples that starts with the delayed rise. T-on = 2, T-off = 1:
//
//   sample    0123456789
//   gate in   ######....
//   gate out  ..#####...    rises 2 samples after the edge, falls 1 sample after
//   one-shot  ..##......    starts with the rise, lasts T-off + 1 samples
//
// A new rising edge restarts both countdowns and ends a running pulse.
void runTrig(Module& m, EngineContext& c) {
    using namespace trig;
    // All inputs are read before any output changes: one wired back to this module's own
    // output sees the previous frame's value, like every other same-slot connection.
    const std::int32_t gate = in(m, kGate);
    const std::int32_t onDelay = delaySamples(c, wrapAdd(in(m, kTOn), control(m, kOnDelay)));
    const std::int32_t offDelay = delaySamples(c, wrapAdd(in(m, kTOff), control(m, kOffDelay)));
    auto& st = m.state;
    auto& out = m.outputs;
    if (isHigh(gate) && st[kLatch] <= 0) {
        st[kLatch] = 32767;
        st[kGateCount] = onDelay;
        st[kShotCount] = onDelay + 1;
        out[kShot] = 0;
    } else if (!isHigh(gate) && st[kLatch] > 0) {
        st[kLatch] = 0;
        st[kGateCount] = offDelay;
    }
    if (st[kGateCount] > 0) {
        st[kGateCount] -= 1;
    } else {
        out[kGateOut] = st[kLatch];
    }
    if (st[kShotCount] > 0) {
        st[kShotCount] -= 1;
        if (st[kShotCount] == 0) {
            if (out[kShot] > 0) {
                out[kShot] = 0;
            } else {
                out[kShot] = 32767;
                st[kShotCount] = offDelay + 1;
            }
        }
    }
}

// The chained steps of the walk plan.
WW_CHAINED(runEnv);
WW_CHAINED(runSampleHold);
WW_CHAINED(runGlide);
WW_CHAINED(runTrig);

}  // namespace ww
