// Clocked modules: pulse divider, binary counter, demultiplexers, flip-flops, sequencers,
// clocked and plain signal switches.
//
// Edges are found against the input's value of the previous sample, kept in st[7]. Every
// input is read before the first output is written: an input wired to the module's own
// output sees the previous sample's value, as from any module in a higher slot (a SEQ
// whose "Rst" output feeds its own "Rst" input reads last sample's pulse, not the 0 it
// is about to write, and so holds itself on step 1).
#include "engine/clocked.h"

#include <algorithm>

#include "engine/chain_steps.h"
#include "engine/kinds.h"
#include "engine/sequencer.h"

namespace ww {

namespace {

constexpr std::int32_t kOn = 32767;
using clocked::kPrevClock;

// Low now, high on the previous sample.
constexpr bool fallingEdge(std::int32_t now, std::int32_t prev) { return ((1 - high(now)) & high(prev)) != 0; }

constexpr std::int32_t onIf(bool b) { return b ? kOn : 0; }

// The low bits of a count; the count itself runs on through all 32 bits and wraps.
constexpr std::uint32_t lowBits(std::int32_t count, std::uint32_t mask) {
    return static_cast<std::uint32_t>(count) & mask;
}

// Counts one more; past `last` the counter starts at 0 again and the call says so.
bool countWraps(std::int32_t& counter, std::int32_t last) {
    counter = wrapAdd(counter, 1);
    if (counter <= last) return false;
    counter = 0;
    return true;
}

// The number whose bit b is set when select input b (inputs 0..bits-1) is high.
int selectIndex(const Module& m, int bits) {
    int index = 0;
    for (int b = 0; b < bits; ++b) index |= static_cast<int>(isHigh(in(m, b))) << b;
    return index;
}

// SEQ and SQ8; `reset` is the slot of both the reset input and the reset output.
//
//   Clk   _/‾\_/‾\_/‾\_ ... _/‾\_/‾\_
//   step   1   2   3         N   1        (N = last step, or the one before a negative step)
//   Rst   ____________ ... _____|_____    one sample, on the clock edge back to step 1
//
// The value of step 1 is never tested: a sequencer always plays at least one step.
void runSequencer(Module& m, int steps, int reset) {
    // SEQ and SQ8 share these numbers.
    static_assert(seq::kClock == sq8::kClock && seq::kOut == sq8::kOut && seq::kStep == sq8::kStep);
    using seq::kClock, seq::kOut, seq::kStep;
    auto& st = m.state;
    auto& out = m.outputs;

    const std::int32_t clock = in(m, kClock);
    const int resetHigh = high(in(m, reset));
    // Every way is computed and one chosen (see choose).
    const int edge = risingEdge(clock, st[kPrevClock]);
    // st[kStep] stays within 0..steps-1; the next step's control is read only below `steps`.
    const std::int32_t next = st[kStep] + 1;
    const std::int32_t nextValue =
        control(m, stepControl[static_cast<std::size_t>(std::min(next, steps - 1))]);
    const int wrap = static_cast<int>(next >= steps) | static_cast<int>(nextValue < 0);
    const int restart = resetHigh | (edge & wrap);
    st[kStep] = choose(restart, 0, choose(edge, next, st[kStep]));
    out[static_cast<std::size_t>(reset)] = choose(restart, kOn, 0);
    st[kPrevClock] = clock;
    out[kOut] = control(m, stepControl[static_cast<std::size_t>(st[kStep])]);
}

}  // namespace

// Every output is a pulse of one sample on every 2nd, 3rd, ... rising clock edge:
//
//   Clk  _/‾\_/‾\_/‾\_/‾\_
//   :2   _____|_______|___     set on the edge, cleared on the next sample
//   :3   _________|_______
void runCnt(Module& m, EngineContext& /*c*/) {
    using namespace cnt;
    auto& st = m.state;
    auto& out = m.outputs;
    const std::int32_t clock = in(m, kClock);
    const std::int32_t reset = in(m, kReset);

    if (st[kPulsed] != 0) {
        for (int k = kDiv2; k <= kDiv16; ++k) out[static_cast<std::size_t>(k)] = 0;
        st[kPulsed] = 0;
    }
    if (isHigh(reset)) {
        for (int k = kCount; k <= kMod7; ++k) st[static_cast<std::size_t>(k)] = 0;
    } else if (risingEdge(clock, st[kPrevClock])) {
        st[kCount] = wrapAdd(st[kCount], 1);
        out[kDiv2] = onIf(lowBits(st[kCount], 1) == 0);
        out[kDiv4] = onIf(lowBits(st[kCount], 3) == 0);
        out[kDiv8] = onIf(lowBits(st[kCount], 7) == 0);
        out[kDiv16] = onIf(lowBits(st[kCount], 15) == 0);
        if (countWraps(st[kMod3], 2)) out[kDiv3] = kOn;
        if (countWraps(st[kMod5], 4)) out[kDiv5] = kOn;
        if (countWraps(st[kMod6], 5)) out[kDiv6] = kOn;
        if (countWraps(st[kMod7], 6)) out[kDiv7] = kOn;
        st[kPulsed] = 1;
    }
    st[kPrevClock] = clock;
}

// Counts falling edges ("-Clk"); the outputs show the low eight bits of the count and
// change only on a count or a reset.
void runBin(Module& m, EngineContext& /*c*/) {
    using namespace bin;
    auto& st = m.state;
    const std::int32_t clock = in(m, kClock);

    bool changed = false;
    if (isHigh(in(m, kReset))) {
        st[kCount] = 0;
        changed = true;
    } else if (fallingEdge(clock, st[kPrevClock])) {
        st[kCount] = wrapAdd(st[kCount], 1);
        changed = true;
    }
    if (changed) {
        for (int k = 0; k < kBits; ++k)
            m.outputs[static_cast<std::size_t>(k)] = onIf(lowBits(st[kCount], 1u << k) != 0);
    }
    st[kPrevClock] = clock;
}

template <int Bits>
void runDemux(Module& m, EngineContext& /*c*/) {
    constexpr int bits = Bits;
    const int selected = selectIndex(m, bits);
    for (int k = 0; k < demux::outputCount(bits); ++k)
        m.outputs[static_cast<std::size_t>(k)] = onIf(k == selected);
}

// Reset wins over set, set over the toggle on the falling edge of "-Tgl".
void runFf1(Module& m, EngineContext& /*c*/) {
    using namespace ff1;
    auto& out = m.outputs;

    // Chosen without branches (see choose).
    const int reset = high(in(m, kReset));
    const int set = high(in(m, kSet));
    const std::int32_t toggleIn = in(m, kToggle);
    const int toggle = fallingEdge(toggleIn, m.state[kPrevClock]);
    const std::int32_t q = choose(toggle, out[kNotQ], out[kQ]);  // still the previous sample's -Q
    out[kQ] = choose(reset, 0, choose(set, kOn, q));
    m.state[kPrevClock] = toggleIn;
    out[kNotQ] = kOn - out[kQ];
}

// A JK flip-flop clocked on the falling edge of "-Clk"; reset wins over set, set over
// the clock.
void runFf2(Module& m, EngineContext& /*c*/) {
    using namespace ff2;
    auto& out = m.outputs;

    // Chosen without branches, as in runFf1.
    const int reset = high(in(m, kReset));
    const int set = high(in(m, kSet));
    const std::int32_t clock = in(m, kClock);
    const int edge = fallingEdge(clock, m.state[kPrevClock]);
    const int j = high(in(m, kJ));
    const int k = high(in(m, kK));
    const std::int32_t held = out[kQ];
    // J and K together: the previous sample's -Q.
    const std::int32_t clocked = choose(j, choose(k, out[kNotQ], kOn), choose(k, 0, held));
    out[kQ] = choose(reset, 0, choose(set, kOn, choose(edge, clocked, held)));
    m.state[kPrevClock] = clock;
    out[kNotQ] = kOn - out[kQ];
}

void runSeq(Module& m, EngineContext& /*c*/) { runSequencer(m, seq::kSteps, seq::kReset); }
void runSq8(Module& m, EngineContext& /*c*/) { runSequencer(m, sq8::kSteps, sq8::kReset); }

void runBinSeq(Module& m, EngineContext& /*c*/) {
    using namespace binseq;
    const std::int32_t step = control(m, stepControl[static_cast<std::size_t>(selectIndex(m, kSelectBits))]);
    m.outputs[kOut] = choose(high(in(m, kOutputDisable)), 0, step);
}

// The step a sequencer shows; the same state word and select inputs as the steps above.
int sequencerStep(const Module& m) {
    constexpr int kStep = 0;
    constexpr int kBinSeqSelectBits = 3;
    switch (m.type) {
        case kTypeSeq: return std::clamp(m.state[kStep], 0, 15);
        case kTypeSq8: return std::clamp(m.state[kStep], 0, 7);
        case kTypeBinSeq: return selectIndex(m, kBinSeqSelectBits);
        default: return -1;
    }
}

// SEL8 and SEL16: each rising clock edge moves to the next input, gate output and all.
// Unlike every other input of this family, "Rst" acts on any value but 0, a negative one
// too.
template <int Steps>
void runSwiMux(Module& m, EngineContext& /*c*/) {
    using namespace swimux;
    constexpr int steps = Steps;
    constexpr int kReset = resetInput(steps);
    const auto mask = static_cast<std::uint32_t>(steps - 1);
    auto& st = m.state;
    auto& out = m.outputs;

    auto gate = [&](std::uint32_t j) -> std::int32_t& { return out[kFirstGate + j]; };
    // Chosen without branches (see choose). The new position is known before any gate
    // changes, so its input is read while the outputs still hold the previous sample.
    const std::int32_t clock = in(m, kClock);
    const int reset = static_cast<int>(in(m, kReset) != 0);
    const int edge = risingEdge(clock, st[kPrevClock]);
    const std::uint32_t i = lowBits(st[kCounter], mask);
    st[kCounter] = choose(reset, 0, wrapAdd(st[kCounter], edge));
    const std::uint32_t j = lowBits(st[kCounter], mask);
    const std::int32_t selected = in(m, kFirstIn + static_cast<int>(j));
    gate(i) = choose(reset | edge, 0, gate(i));
    gate(j) = kOn;
    out[kSel] = selected;
    st[kPrevClock] = clock;
}

// SW1..SW4: "Inp0" is the input right after the `bits` select inputs.
template <int Bits>
void runSwitch(Module& m, EngineContext& /*c*/) {
    using namespace switches;
    constexpr int bits = Bits;
    m.outputs[kOut] = in(m, firstInput(bits) + selectIndex(m, bits));
}

template void runDemux<1>(Module&, EngineContext&);
template void runDemux<2>(Module&, EngineContext&);
template void runDemux<3>(Module&, EngineContext&);
template void runDemux<4>(Module&, EngineContext&);

template void runSwiMux<8>(Module&, EngineContext&);
template void runSwiMux<16>(Module&, EngineContext&);

template void runSwitch<1>(Module&, EngineContext&);
template void runSwitch<2>(Module&, EngineContext&);
template void runSwitch<3>(Module&, EngineContext&);
template void runSwitch<4>(Module&, EngineContext&);

// The chained steps of the walk plan.
WW_CHAINED(runCnt);
WW_CHAINED(runBin);
WW_CHAINED(runDemux<1>);
WW_CHAINED(runDemux<2>);
WW_CHAINED(runDemux<3>);
WW_CHAINED(runDemux<4>);
WW_CHAINED(runFf1);
WW_CHAINED(runFf2);
WW_CHAINED(runSeq);
WW_CHAINED(runSq8);
WW_CHAINED(runBinSeq);
WW_CHAINED(runSwiMux<8>);
WW_CHAINED(runSwiMux<16>);
WW_CHAINED(runSwitch<1>);
WW_CHAINED(runSwitch<2>);
WW_CHAINED(runSwitch<3>);
WW_CHAINED(runSwitch<4>);

}  // namespace ww
