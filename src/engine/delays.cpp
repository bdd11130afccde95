// Delays and stereo effects: the flanger FLA, the delay lines DLY and SDY, the panner PAN.
//
// A delay line is the module's data buffer read as a ring of signed 16-bit samples. Its
// write counter st[0] only counts up (and wraps in 32 bits); the low bits of a counter
// difference index the ring, so every index is masked and no control or input value can
// reach outside the buffer. Before a step writes, ring[st[0] mod N] holds the sample
// written one sample earlier.
//
// InpLev scales by InpLev/16384 (>> 14, not >> 15): 16384 passes the input unchanged.
#include "engine/delays.h"

#include <cstring>
#include <limits>

#include "engine/chain_steps.h"
#include "engine/kinds.h"

namespace ww {

namespace {

template <std::uint32_t Samples>
class Ring {
public:
    static constexpr std::size_t kBytes = Samples * sizeof(std::int16_t);

    // A buffer of another size cannot come from the catalogue; the caller skips the step.
    static bool fits(const Module& m) { return m.buffer.size() >= kBytes; }

    explicit Ring(Module& m) : bytes_(m.buffer.data()) {}

    // The sample at `index` modulo the ring's length; negative indices wrap too.
    std::int32_t at(std::int32_t index) const {
        std::int16_t s;
        std::memcpy(&s, bytes_ + offset(index), sizeof s);
        return s;
    }
    void put(std::int32_t index, std::int32_t value) {
        const auto s = static_cast<std::int16_t>(value);
        std::memcpy(bytes_ + offset(index), &s, sizeof s);
    }

private:
    static std::size_t offset(std::int32_t index) {
        return (static_cast<std::uint32_t>(index) & (Samples - 1)) * sizeof(std::int16_t);
    }
    std::uint8_t* bytes_;
};

constexpr std::int32_t clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The input scaled by InpLev.
std::int32_t scaledInput(const Module& m, int input, int level) {
    return wrapMul(in(m, input), control(m, level)) >> 14;
}

// Feedback amount (input plus control) times the previous sample's delayed output.
std::int32_t feedback(const Module& m, int input, int amount, std::int32_t delayed) {
    return wrapMul(wrapAdd(in(m, input), control(m, amount)), delayed) >> 15;
}

}  // namespace

// A fractional tap (1/16 sample) between 17/16 and 2049 samples behind the input. Its two
// neighbours sit 2048 and 2047 samples before the newest sample; for the sixteen lowest
// positions the tap wraps round the ring onto the newest samples (at -32768 it is the
// sample written one sample earlier).
void runFla(Module& m, EngineContext& /*c*/) {
    using namespace fla;
    using FlaRing = Ring<4096>;
    if (!FlaRing::fits(m)) return;
    FlaRing ring(m);

    const std::int32_t p = saturate16(in(m, kPos));
    const std::int32_t fb = feedback(m, kFdb, kFdBack, m.outputs[kOutFla]);
    const std::int32_t x = scaledInput(m, kIn, kInpLev);
    const std::int32_t mix = clamp(wrapAdd(in(m, kMix), control(m, kMixLevel)), 0, 32767);

    const std::int32_t base = wrapAdd(m.state[kWrite], p >> 4);
    const std::int32_t frac = p & 15;  // p mod 16, 0..15 also for negative p
    const std::int32_t a = ring.at(wrapSub(base, 2048));
    const std::int32_t b = ring.at(wrapSub(base, 2047));
    const std::int32_t d = (a * (16 - frac) + b * frac) >> 4;  // 16-bit samples: no overflow

    m.outputs[kOutFla] = d;
    // Mix scales only the dry part; the delayed part is always added at full level.
    m.outputs[kOutMix] = wrapAdd(wrapMul(mix, x) >> 15, d);
    m.state[kWrite] = wrapAdd(m.state[kWrite], 1);
    ring.put(m.state[kWrite], saturate16(wrapAdd(x, fb)));
}

// Delay of Length + 1 samples: 1 (Length 0) to 32768 (Length 32767 or more).
void runDly(Module& m, EngineContext& /*c*/) {
    using namespace dly;
    using DlyRing = Ring<32768>;
    if (!DlyRing::fits(m)) return;
    DlyRing ring(m);

    const std::int32_t len = clamp(wrapAdd(in(m, kLen), control(m, kLength)), 0, 32767);
    const std::int32_t x = scaledInput(m, kIn, kInpLev);
    const std::int32_t fb = feedback(m, kFdb, kFdBack, m.outputs[kOutDly]);
    const std::int32_t d = ring.at(wrapSub(m.state[kWrite], len));

    m.outputs[kOutDly] = d;
    m.state[kWrite] = wrapAdd(m.state[kWrite], 1);
    m.outputs[kOutMix] = wrapAdd(d, x);  // the dry part is always at full level
    ring.put(m.state[kWrite], saturate16(wrapAdd(x, fb)));
}

// The delay follows the clock's period, counted between rising edges:
//
//   Clk   _/‾\______/‾\______/‾\_
//   count  0 1 2 ... P-1 0 1 ...      st[3]; on the edge it becomes st[2] = P-1
//   delay  st[2] + 1 = P samples      (one sample until the first edge)
//
// A count above 65535 is halved until it fits the ring, so a period beyond 65536 samples
// gives half of it, or a quarter, and so on.
void runSdy(Module& m, EngineContext& /*c*/) {
    using namespace sdy;
    constexpr std::int32_t kLongest = 65535;
    constexpr std::int32_t kCountMax = std::numeric_limits<std::int32_t>::max();
    using SdyRing = Ring<65536>;
    if (!SdyRing::fits(m)) return;
    SdyRing ring(m);
    auto& st = m.state;

    const std::int32_t x = scaledInput(m, kIn, kInpLev);
    const std::int32_t w = saturate16(wrapAdd(feedback(m, kFdb, kFdBack, m.outputs[kOutDly]), x));

    const std::int32_t clock = in(m, kClk);
    if (risingEdge(clock, st[kPrevClock])) {
        while (st[kCount] > kLongest) st[kCount] >>= 1;
        st[kLength] = st[kCount];
        st[kCount] = 0;
    } else if (st[kCount] != kCountMax) {
        // The count stops at the top instead of wrapping: with no further edge it means
        // "longer than any ring", and halving it still gives a length that fits.
        st[kCount] += 1;
    }
    st[kPrevClock] = clock;

    const std::int32_t d = ring.at(wrapSub(st[kWrite], st[kLength]));
    m.outputs[kOutDly] = d;
    m.outputs[kOutMix] = wrapAdd(d, x);
    st[kWrite] = wrapAdd(st[kWrite], 1);
    ring.put(st[kWrite], w);
}

// Linear pan: the centre leaves both channels at full level, moving toward one side lowers
// only the other. The position in use (st[1]) follows the target through a one-pole
// smoother in 16.16 fixed point (st[0]); CtrDly 32767 closes half the distance per sample,
// 0 freezes it.
void runPan(Module& m, EngineContext& c) {
    using namespace pan;
    auto& st = m.state;

    const std::int32_t target = saturate16(wrapAdd(in(m, kCtr), control(m, kPan)));
    const std::int32_t speed = c.tables.gainLookup(wrapAdd(in(m, kDly), control(m, kCtrDly)));
    st[kSmoothed] = wrapAdd(st[kSmoothed], wrapMul(wrapSub(target, st[kPosition]), speed));
    st[kPosition] = st[kSmoothed] >> 16;

    // "In" is read once, before the left output changes: a PAN fed by its own left output
    // gives the previous sample's value to both channels.
    const std::int32_t x = in(m, kIn);
    m.outputs[kOutLeft] = wrapMul(x, clamp(wrapSub(32767, st[kPosition]), 0, 32767)) >> 15;
    m.outputs[kOutRight] = wrapMul(x, clamp(wrapAdd(st[kPosition], 32767), 0, 32767)) >> 15;
}

// The chained steps of the walk plan.
WW_CHAINED(runFla);
WW_CHAINED(runDly);
WW_CHAINED(runSdy);
WW_CHAINED(runPan);

}  // namespace ww
