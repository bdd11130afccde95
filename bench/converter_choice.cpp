// How the live rate converter was chosen: zita-resampler's fixed-ratio filter at several
// half-lengths against libsoxr's settings, from 44100 to 48000 and 96000.
//
// - Quality, for 16-bit sound: full-scale sines from 20 Hz to 20 kHz in steps of 250 Hz;
//   the lowest gain to 18 kHz and to 20 kHz, and the worst residual after a least-squares
//   fit of the sine, up to 18 kHz (everything else together, dBFS). The goal: within
//   0.1 dB to 18 kHz, 0.5 dB to 20 kHz, residual below -96 dBFS.
// - Latency under the device's pace: the converter gets exactly the engine frames due by
//   the end of each period of 256 device frames, and what it gives goes into a FIFO that
//   starts with just the silence it needs never to run dry. The latency is where a step
//   comes out of that FIFO, against where it went in.
// - Cost: CPU time per second of sound, 20 s of stereo in those periods.
//
//   build/bench/converter_choice
#include <soxr.h>
#include <zita-resampler/resampler.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kEngineRate = 44100;
constexpr double kTwoPi = 2 * std::numbers::pi;

// One candidate: takes engine frames, appends what it gives.
class Candidate {
public:
    virtual ~Candidate() = default;
    virtual void process(const float* in, int frames, std::vector<float>& out) = 0;
};

class Zita final : public Candidate {
public:
    Zita(int rate, unsigned halfLength, double cutoff) { filter_.setup(kEngineRate, rate, 2, halfLength, cutoff); }
    void process(const float* in, int frames, std::vector<float>& out) override {
        float buffer[2 * 1024];
        filter_.inp_count = static_cast<unsigned>(frames);
        filter_.inp_data = const_cast<float*>(in);
        while (filter_.inp_count > 0) {
            filter_.out_count = 1024;
            filter_.out_data = buffer;
            filter_.process();
            out.insert(out.end(), buffer, buffer + 2 * (1024 - filter_.out_count));
        }
    }

private:
    Resampler filter_;
};

class Soxr final : public Candidate {
public:
    Soxr(int rate, unsigned long recipe, double passbandEnd, double stopbandBegin) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
        if (passbandEnd > 0) quality.passband_end = passbandEnd;
        if (stopbandBegin > 0) quality.stopband_begin = stopbandBegin;
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t e = nullptr;
        soxr_ = soxr_create(kEngineRate, rate, 2, &e, &io, &quality, &runtime);
    }
    ~Soxr() override { soxr_delete(soxr_); }
    void process(const float* in, int frames, std::vector<float>& out) override {
        float buffer[2 * 4096];
        std::size_t at = 0;
        for (;;) {
            std::size_t used = 0, made = 0;
            soxr_process(soxr_, in + 2 * at, static_cast<std::size_t>(frames) - at, &used, buffer, 4096, &made);
            at += used;
            out.insert(out.end(), buffer, buffer + 2 * made);
            if (made == 0 && (at == static_cast<std::size_t>(frames) || used == 0)) return;
        }
    }

private:
    soxr_t soxr_ = nullptr;
};

struct Setting {
    std::string name;
    std::unique_ptr<Candidate> (*make)(int rate);
};

const Setting kSettings[] = {
    {"zita hl 20 cut 1.00", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Zita>(r, 20, 1.0); }},
    {"zita hl 24 cut 0.97", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Zita>(r, 24, 0.97); }},
    {"zita hl 28 cut 0.98", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Zita>(r, 28, 0.98); }},
    {"zita hl 32 cut 1.00", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Zita>(r, 32, 1.0); }},
    {"zita hl 32 default", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Zita>(r, 32, 1.0 - 2.6 / 32); }},
    {"soxr quick", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Soxr>(r, SOXR_QQ, 0, 0); }},
    {"soxr low", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Soxr>(r, SOXR_LQ, 0, 0); }},
    {"soxr low, minimum phase",
     [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Soxr>(r, SOXR_LQ | SOXR_MINIMUM_PHASE, 0, 0); }},
    {"soxr low to 20 kHz", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Soxr>(r, SOXR_LQ, 0.91, 1.0); }},
    {"soxr 16-bit to 20 kHz, min. phase",
     [](int r) -> std::unique_ptr<Candidate> {
         return std::make_unique<Soxr>(r, SOXR_16_BITQ | SOXR_MINIMUM_PHASE, 0.91, 1.0);
     }},
    {"soxr high (offline)", [](int r) -> std::unique_ptr<Candidate> { return std::make_unique<Soxr>(r, SOXR_HQ, 0, 0); }},
};

// Gain of the sine of `hz` in one second of `y` from `from`, and the residual, dBFS.
void fit(const std::vector<float>& y, std::size_t from, int rate, double hz, double& gainDb, double& residualDb) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (int i = 0; i < rate; ++i) {
        const double t = kTwoPi * hz * i / rate, s = std::sin(t), c = std::cos(t);
        const double v = y[2 * (from + static_cast<std::size_t>(i))];
        ss += s * s, cc += c * c, sc += s * c, ys += v * s, yc += v * c;
    }
    const double det = ss * cc - sc * sc, a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double rest = 0;
    for (int i = 0; i < rate; ++i) {
        const double t = kTwoPi * hz * i / rate;
        const double e = y[2 * (from + static_cast<std::size_t>(i))] - a * std::sin(t) - b * std::cos(t);
        rest += e * e;
    }
    gainDb = 10 * std::log10(a * a + b * b);
    residualDb = 10 * std::log10(rest / rate / 0.5);
}

// Device frames between a step going in and its half coming out, fed at the device's pace.
double pacedLatency(const Setting& setting, int rate) {
    constexpr int kPeriod = 256;
    constexpr long long kStepAt = 22050;
    const auto candidate = setting.make(rate);
    std::vector<float> out, in(2 * 2048);
    long long delivered = 0, pulled = 0, lead = 0;
    while (delivered < 2LL * rate) {
        delivered += kPeriod;
        const long long due = delivered * kEngineRate / rate;
        const int n = static_cast<int>(due - pulled);
        for (int i = 0; i < n; ++i) in[2 * i] = in[2 * i + 1] = pulled + i >= kStepAt ? 0.5f : 0.0f;
        candidate->process(in.data(), n, out);
        pulled = due;
        // The silence the FIFO must start with for this period to be full.
        lead = std::max(lead, delivered - static_cast<long long>(out.size() / 2));
    }
    std::size_t half = 0;
    while (half < out.size() / 2 && out[2 * half] < 0.25f) ++half;
    const double crossing = static_cast<double>(half) - (out[2 * half] - 0.25) / (out[2 * half] - out[2 * half - 2]);
    return static_cast<double>(lead) + crossing - (static_cast<double>(kStepAt) - 0.5) * rate / kEngineRate;
}

// CPU milliseconds per second of sound, in periods of 256 device frames.
double cost(const Setting& setting, int rate) {
    constexpr int kSeconds = 20;
    const auto candidate = setting.make(rate);
    std::vector<float> in(2 * 2048), out;
    for (int i = 0; i < 2048; ++i) in[2 * i] = static_cast<float>(std::sin(i * 0.01)), in[2 * i + 1] = -in[2 * i];
    out.reserve(2 * 8192);
    long long delivered = 0, pulled = 0;
    const std::clock_t start = std::clock();
    while (delivered < static_cast<long long>(kSeconds) * rate) {
        delivered += 256;
        const long long due = delivered * kEngineRate / rate;
        out.clear();
        candidate->process(in.data(), static_cast<int>(due - pulled), out);
        pulled = due;
    }
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / kSeconds;
}

}  // namespace

int main() {
    std::printf("%-34s %6s %9s %9s %10s %9s %9s %8s\n", "setting", "rate", "gain18k", "gain20k", "residual",
                "latency", "ms", "CPU ms/s");
    for (const Setting& setting : kSettings)
        for (int rate : {48000, 96000}) {
            double lowest18 = 0, lowest20 = 0, worst = -999;
            for (double hz = 20; hz <= 20000; hz += hz < 250 ? 230 : 250) {
                std::vector<float> in(2 * 2 * kEngineRate), out;
                for (int i = 0; i < 2 * kEngineRate; ++i)
                    in[2 * i] = in[2 * i + 1] = static_cast<float>(std::sin(kTwoPi * hz * i / kEngineRate));
                setting.make(rate)->process(in.data(), 2 * kEngineRate, out);
                double gain = 0, residual = 0;
                fit(out, static_cast<std::size_t>(rate / 2), rate, hz, gain, residual);
                if (hz <= 18000) lowest18 = std::min(lowest18, gain), worst = std::max(worst, residual);
                lowest20 = std::min(lowest20, gain);
            }
            const double latency = pacedLatency(setting, rate);
            std::printf("%-34s %6d %+9.3f %+9.3f %10.1f %9.1f %9.2f %8.2f\n", setting.name.c_str(), rate, lowest18,
                        lowest20, worst, latency, 1000 * latency / rate, cost(setting, rate));
            std::fflush(stdout);
        }
}
