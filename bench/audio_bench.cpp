// The audio stream in real time on the null device, the 64-voice patch:
//   BM_PlayOnNullDevice/64/B/P  playing at buffer size B (B / 2 frames a block), the
//                               device's period P frames (0: the buffered null device;
//                               128: a small fixed period, as on JACK)
//   BM_PullOnNullDevice/64/P    playing on a null device that pulls each period of P
//                               frames from its thread, as the JACK device does (the
//                               buffer size plays no part): the audio work is that
//                               thread's processor time
//   BM_StoppedOnNullDevice/B    the transport stopped: silent blocks only
// Counters: the audio thread's processor time per second played (ms/s), the whole
// process's share of one core (the main thread only sleeps), the underruns, and for the
// playing cases the offline cost of the same frames in the same block size, computed in
// this process right after each stretch (ms/s), with the ratio of the two.
//
//   audio_bench                       30 s per case
//   WW_AUDIO_BENCH_SECONDS=5 audio_bench
// Pin it to one processor (taskset -c 1) so that the two costs are comparable.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/core/AudioStream.h"
#include "audio/device/NullDevice.h"
#include "support/voices.h"

namespace ww::bench {
namespace {

double benchSeconds() {
    const char* text = std::getenv("WW_AUDIO_BENCH_SECONDS");
    const double s = text != nullptr ? std::atof(text) : 30.0;
    return s > 0 ? s : 30.0;
}

double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Processor seconds to render `blocks` blocks of `bufferSize` values offline.
double offlineSeconds(int voices, int bufferSize, std::uint64_t blocks) {
    Synth synth;
    buildVoices(synth, voices);
    std::vector<std::int16_t> block(static_cast<std::size_t>(bufferSize));
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (std::uint64_t i = 0; i < blocks; ++i) {
        synth.renderBlock(block.data(), bufferSize);
        benchmark::DoNotOptimize(block.data());
    }
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
}

// The stream plays in kRounds stretches; after each, the same frames are rendered offline,
// so that both costs are taken at nearly the same moment of a shared machine. The figures
// are the medians over the rounds.
constexpr int kRounds = 5;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void runStream(benchmark::State& state, int voices, int bufferSize, int periodFrames, bool playing,
               bool pulled = false) {
    const auto stretch = std::chrono::duration<double>(benchSeconds() / kRounds);
    for (auto _ : state) {
        Synth synth;
        buildVoices(synth, voices);
        NullDevice device(periodFrames, {}, pulled ? NullDevice::Feed::kPulled : NullDevice::Feed::kQueued);
        // Values a block: each period is one on a device that pulls.
        const int blockValues = pulled ? 2 * periodFrames : bufferSize;
        AudioStream stream(synth);
        stream.setBufferSize(bufferSize);
        // What computes: the stream's audio thread, or the device's own.
        const auto workTime = [&] { return pulled ? device.threadCpuTime() : stream.audioThreadCpuTime(); };
        if (playing) stream.transportPlay();
        if (!stream.openAudio(device)) {
            state.SkipWithError("the null device did not open");
            return;
        }
        // The first blocks and the first plan build are not what is measured.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<double> threadMs, processPercent, offlineMs, ratio;
        double blocks = 0;
        for (int round = 0; round < kRounds; ++round) {
            const auto thread0 = workTime();
            const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const auto blocks0 = stream.blocksQueued();
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(stretch);
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double thread = std::chrono::duration<double>(workTime() - thread0).count();
            const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
            const auto n = stream.blocksQueued() - blocks0;
            blocks += static_cast<double>(n);
            const double played = static_cast<double>(n) * (blockValues / 2) / 44100.0;
            threadMs.push_back(1000.0 * thread / played);
            processPercent.push_back(100.0 * process / wall);
            if (playing) {
                // The stream keeps playing meanwhile; its processor time is not counted here.
                const double offline = offlineSeconds(voices, blockValues, n);
                offlineMs.push_back(1000.0 * offline / played);
                ratio.push_back(thread / offline);
            }
        }
        state.counters["underruns"] = static_cast<double>(device.underruns());
        stream.setQuitting();
        stream.closeAudio();
        state.counters["audio_thread_ms/s"] = median(threadMs);
        state.counters["process_core_%"] = median(processPercent);
        state.counters["blocks"] = blocks;
        if (playing) {
            state.counters["offline_ms/s"] = median(offlineMs);
            state.counters["thread/offline"] = median(ratio);
        }
    }
    state.counters["seconds"] = benchSeconds();
}

// Args: voices, buffer size, device period.
void BM_PlayOnNullDevice(benchmark::State& state) {
    runStream(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
              static_cast<int>(state.range(2)), true);
}
BENCHMARK(BM_PlayOnNullDevice)
    ->Args({64, 256, 0})
    ->Args({64, 256, 128})
    ->Args({64, 16384, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Args: voices, device period.
void BM_PullOnNullDevice(benchmark::State& state) {
    runStream(state, static_cast<int>(state.range(0)), 256, static_cast<int>(state.range(1)), true, true);
}
BENCHMARK(BM_PullOnNullDevice)->Args({64, 128})->Args({64, 256})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Args: buffer size.
void BM_StoppedOnNullDevice(benchmark::State& state) {
    runStream(state, 64, static_cast<int>(state.range(0)), NullDevice::kBuffered, false);
}
BENCHMARK(BM_StoppedOnNullDevice)->Arg(256)->Arg(16384)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace ww::bench

BENCHMARK_MAIN();
