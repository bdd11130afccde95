// The rate converter's cost: the CPU time one second of sound takes to convert from 44100
// to the device's rate, in periods of 256 device frames as a JACK server asks for them,
// live (a device or an LV2 host) and offline (render --rate); and the latency the live
// converter adds ("latency_ms" and "latency_frames": the filter's half-length and its one
// frame of lead, the figure the programs add to the latency they show).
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
void convertOneSecond(benchmark::State& state, ww::RateConverter::Use use) {
    const int rate = static_cast<int>(state.range(0));
    constexpr int kPeriod = 256;
    ww::RateConverter converter;
    std::string error;
    if (!converter.open(rate, error, use)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Tone tone;
    std::vector<float> out(2 * kPeriod);
    for (auto _ : state) {
        for (int done = 0; done < rate; done += kPeriod) converter.convert(out.data(), kPeriod, tone);
        benchmark::DoNotOptimize(out.data());
    }
    if (use == ww::RateConverter::Use::kDevice) {
        state.counters["latency_ms"] = 1000.0 * converter.delayFrames() / rate;
        state.counters["latency_frames"] = converter.delayFrames();
    }
}
void BM_ConvertOneSecond(benchmark::State& state) { convertOneSecond(state, ww::RateConverter::Use::kDevice); }
void BM_ConvertOneSecondOffline(benchmark::State& state) {
    convertOneSecond(state, ww::RateConverter::Use::kOffline);
}
BENCHMARK(BM_ConvertOneSecond)
    ->Arg(22050)
    ->Arg(48000)
    ->Arg(88200)
    ->Arg(96000)
    ->Arg(192000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ConvertOneSecondOffline)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
