// The audio stream in real time on the null device: the 64-voice patch played for 30
// seconds at the smallest buffer size (256 values, 128 frames a block, five blocks
// = 14.5 ms queued). Reports the underruns and the audio thread's share of one core.
//
//   audio_bench                       30 s per case
//   WW_AUDIO_BENCH_SECONDS=5 audio_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/core/AudioStream.h"
#include "audio/device/NullDevice.h"
#include "voices.h"

namespace ww::bench {
namespace {

double benchSeconds() {
    const char* text = std::getenv("WW_AUDIO_BENCH_SECONDS");
    const double s = text != nullptr ? std::atof(text) : 30.0;
    return s > 0 ? s : 30.0;
}

// Args: voices, buffer size.
void BM_PlayOnNullDevice(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const int bufferSize = static_cast<int>(state.range(1));
    const auto length = std::chrono::duration<double>(benchSeconds());
    std::uint64_t underruns = 0;
    double share = 0;
    double blocks = 0;
    for (auto _ : state) {
        Synth synth;
        buildVoices(synth, voices);
        NullDevice device;
        AudioStream stream(synth);
        stream.setBufferSize(bufferSize);
        stream.transportPlay();
        if (!stream.openAudio(device)) {
            state.SkipWithError("the null device did not open");
            return;
        }
        const auto cpu0 = stream.audioThreadCpuTime();
        const auto start = std::chrono::steady_clock::now();
        const auto blocks0 = stream.blocksQueued();
        std::this_thread::sleep_for(length);
        const auto wall = std::chrono::steady_clock::now() - start;
        const auto cpu = stream.audioThreadCpuTime() - cpu0;
        blocks = static_cast<double>(stream.blocksQueued() - blocks0);
        underruns = device.underruns();
        stream.setQuitting();
        stream.closeAudio();
        share = std::chrono::duration<double>(cpu).count() / std::chrono::duration<double>(wall).count();
    }
    state.counters["underruns"] = static_cast<double>(underruns);
    state.counters["audio_thread_core_%"] = 100.0 * share;
    state.counters["blocks"] = blocks;
    state.counters["seconds"] = length.count();
}
BENCHMARK(BM_PlayOnNullDevice)
    ->Args({64, 256})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace ww::bench

BENCHMARK_MAIN();
