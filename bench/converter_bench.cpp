// The rate converter's cost: the CPU time one second of sound takes to convert from 44100
// to the device's rate, in periods of 256 device frames as a JACK server asks for them;
// and the latency it adds ("latency_ms": the silence its FIFO starts with and the filter's
// own delay, the figure the programs add to the latency they show).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/rate/RateConverter.h"

namespace {

class Tone final : public ww::RateConverter::Source {
public:
    void pull(float* out, int frames) noexcept override {
        for (int i = 0; i < frames; ++i, ++n_) {
            out[2 * i] = static_cast<float>(std::sin(0.0627 * static_cast<double>(n_)));
            out[2 * i + 1] = -out[2 * i];
        }
    }

private:
    long long n_ = 0;
};

// One iteration: one second of sound at the device's rate.
void BM_ConvertOneSecond(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    constexpr int kPeriod = 256;
    ww::RateConverter converter;
    std::string error;
    if (!converter.open(rate, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Tone tone;
    std::vector<float> out(2 * kPeriod);
    for (auto _ : state) {
        for (int done = 0; done < rate; done += kPeriod) converter.convert(out.data(), kPeriod, tone);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["latency_ms"] = 1000.0 * converter.delayFrames() / rate;
}
BENCHMARK(BM_ConvertOneSecond)
    ->Arg(48000)
    ->Arg(88200)
    ->Arg(96000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
