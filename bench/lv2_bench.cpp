// The LV2 plugin in the tests' lilv host:
//   Lv2DefaultPatch/RATE   the built-in patch with a four-note chord held, in blocks of
//                          256 frames: CPU time per second of sound (cpu_per_s, where 1
//                          is one whole core) at 44100 (no conversion) and other rates;
//   Lv2RunWhileLoading/RT  run()'s worst time for a 256-frame block at 48000 while the
//                          worker reads and parses the demo patch again and again,
//                          beside the worst time of the same blocks without loads; with
//                          RT 1 the blocks run on a real-time thread, as in a host.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>

#include "../tests/lv2/lv2_host.h"

thread_local bool ww::test::AllocationWatch::active = false;
thread_local long ww::test::AllocationWatch::count = 0;

namespace ww::test {
namespace {

constexpr int kBlock = 256;

void chord(Lv2Instance& p) {
    for (int note : {57, 60, 64, 69}) p.addMidi(0, 0x90, static_cast<std::uint8_t>(note), 100);
}

void Lv2DefaultPatch(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    Lv2World world;
    Lv2Instance p(world, rate);
    std::vector<float> l, r;
    l.reserve(1 << 20);
    r.reserve(1 << 20);
    chord(p);
    const int blocks = static_cast<int>(rate) / kBlock;  // about a second
    double runSeconds = 0, soundSeconds = 0;
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b) {
            p.run(kBlock, l, r);
            runSeconds += static_cast<double>(p.lastRunNs) * 1e-9;
            l.clear();
            r.clear();
        }
        soundSeconds += static_cast<double>(blocks) * kBlock / rate;
    }
    // Milliseconds of run() per second of sound (10 is 1 % of a core).
    state.counters["ms_per_s"] = 1000.0 * runSeconds / soundSeconds;
}
BENCHMARK(Lv2DefaultPatch)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the calling thread as a host runs its audio thread: real-time (SCHED_FIFO) above
// the worker, which stays an ordinary thread. False where that is not allowed.
bool realTime(bool on) {
    sched_param param{};
    param.sched_priority = on ? 70 : 0;
    return pthread_setschedparam(pthread_self(), on ? SCHED_FIFO : SCHED_OTHER, &param) == 0;
}

void Lv2RunWhileLoading(benchmark::State& state) {
    Lv2World world;
    Lv2Instance p(world, 48000, Lv2Instance::Worker::Thread);  // the worker thread starts ordinary
    const bool rt = state.range(0) != 0 && realTime(true);
    if (state.range(0) != 0 && !rt) {
        state.SkipWithError("real-time scheduling is not allowed here");
        return;
    }
    const std::string demo = WW_SOURCE_DIR "/patches/demo.wrp";
    std::vector<float> l, r;
    double worstLoading = 0, worstIdle = 0;
    long loads = 0;
    for (auto _ : state) {
        // A second without loads, then a second with a load asked for every 8 blocks.
        for (int phase = 0; phase < 2; ++phase) {
            chord(p);
            for (int b = 0; b < 48000 / kBlock; ++b) {
                if (phase == 1 && b % 8 == 0) {
                    p.addPatchPath(0, demo);
                    ++loads;
                }
                p.run(kBlock, l, r);
                l.clear();
                r.clear();
                double& worst = phase == 1 ? worstLoading : worstIdle;
                worst = std::max(worst, static_cast<double>(p.lastRunNs) / 1000.0);
            }
            p.deliver();
        }
    }
    state.counters["worst_us_loading"] = worstLoading;
    state.counters["worst_us_idle"] = worstIdle;
    state.counters["block_us"] = 1e6 * kBlock / 48000.0;
    state.counters["loads"] = static_cast<double>(loads);
    if (rt) realTime(false);
}
// 0: the audio thread as an ordinary thread, which the worker (or any other process) may
// preempt; 1: real-time, as in a host.
BENCHMARK(Lv2RunWhileLoading)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ww::test

BENCHMARK_MAIN();
