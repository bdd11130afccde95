// Engine speed: frames per second, real-time factor and nanoseconds per module per
// frame for (a) one OSC into OUT, (b) V voices of OSC -> ECF -> ECA, and the plain
// hand-written loop of (b) as the floor, (c) a full table of 254 modules; (b) and (c)
// also through the plain walk over the slots that renderBlock's plan replaces.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/voices.h"

namespace ww::bench {
namespace {

constexpr int kBlockValues = 512;  // 256 frames, the smallest buffer size

int countModules(const Synth& synth) {
    int n = 0;
    for (int s = 1; s < kNumSlots; ++s)
        if (synth.modules()[s].type != kTypeEmpty) ++n;
    return n;
}

void report(benchmark::State& state, int modules) {
    const double frames = static_cast<double>(state.iterations()) * (kBlockValues / 2);
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(frames / 44100.0, benchmark::Counter::kIsRate);
    if (modules > 0)
        state.counters["ns/module/frame"] = benchmark::Counter(
            frames * modules, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["modules"] = modules;
}

// renderBlock (the walk plan), or with `plain` the plain walk over the slots.
void renderLoop(benchmark::State& state, Synth& synth, bool plain = false) {
    std::vector<std::int16_t> block(kBlockValues);
    for (auto _ : state) {
        if (plain) synth.renderBlockPlain(block.data(), kBlockValues);
        else synth.renderBlock(block.data(), kBlockValues);
        benchmark::DoNotOptimize(block.data());
    }
    report(state, countModules(synth));
}

void BM_OscToOut(benchmark::State& state) {
    Synth synth;
    ModuleTable& t = synth.modules();
    const int osc = t.allocateModule(kTypeOsc);
    const int out = t.allocateModule(kTypeOut);
    t.toggleConnection(out, 0, osc, 0, 0);
    renderLoop(state, synth);
}
BENCHMARK(BM_OscToOut);

void BM_Voices(benchmark::State& state) {
    Synth synth;
    buildVoices(synth, static_cast<int>(state.range(0)));
    renderLoop(state, synth);
}
BENCHMARK(BM_Voices)->Arg(16)->Arg(64);

void BM_VoicesPlainWalk(benchmark::State& state) {
    Synth synth;
    buildVoices(synth, static_cast<int>(state.range(0)));
    renderLoop(state, synth, true);
}
BENCHMARK(BM_VoicesPlainWalk)->Arg(64);

void BM_VoicesFloor(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    VoiceFloor floor(sharedTables(), voices);
    std::vector<std::int16_t> block(kBlockValues);
    for (auto _ : state) {
        floor.render(block.data(), kBlockValues);
        benchmark::DoNotOptimize(block.data());
    }
    Synth synth;
    buildVoices(synth, voices);
    report(state, countModules(synth));
}
BENCHMARK(BM_VoicesFloor)->Arg(16)->Arg(64);

void BM_FullTable(benchmark::State& state) {
    Synth synth;
    buildFullTable(synth);
    renderLoop(state, synth);
}
BENCHMARK(BM_FullTable);

void BM_FullTablePlainWalk(benchmark::State& state) {
    Synth synth;
    buildFullTable(synth);
    renderLoop(state, synth, true);
}
BENCHMARK(BM_FullTablePlainWalk);

}  // namespace
}  // namespace ww::bench

BENCHMARK_MAIN();
