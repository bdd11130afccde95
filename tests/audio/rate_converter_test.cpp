// The rate converter between the 44100 Hz stream and a device at another rate: level and
// purity of sines after conversion, the delay it adds, the device's pace kept exactly over
// ten minutes of sound, and a converter that starts clean each time it is opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "audio/rate/RateConverter.h"

// The device's callback must not allocate: this program counts the allocations made while
// a flag is up, by standing in front of the C library's allocator (not under the
// sanitizers, which have their own).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define WW_COUNT_ALLOCATIONS 1
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
namespace {
bool countAllocations = false;
int allocations = 0;
}  // namespace
extern "C" void* malloc(std::size_t n) {
    if (countAllocations) ++allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    if (countAllocations) ++allocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n) {
    if (countAllocations) ++allocations;
    return __libc_realloc(p, n);
}
#endif

namespace ww {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kPeriod = 256;  // device frames per callback

// A full-scale sine at 44100 Hz: left sin, right -sin; counts the frames it gave.
class Sine final : public RateConverter::Source {
public:
    explicit Sine(double hz) : step_(kTwoPi * hz / RateConverter::kEngineRate) {}
    void pull(float* out, int frames) noexcept override {
        largestPull_ = std::max(largestPull_, frames);
        for (int i = 0; i < frames; ++i, ++frames_) {
            const auto v = static_cast<float>(std::sin(step_ * static_cast<double>(frames_)));
            out[2 * i] = v;
            out[2 * i + 1] = -v;
        }
    }
    long long frames() const { return frames_; }
    int largestPull() const { return largestPull_; }

private:
    double step_;
    long long frames_ = 0;
    int largestPull_ = 0;
};

// `frames` device frames, asked for a period at a time.
std::vector<float> convertFrames(RateConverter& converter, RateConverter::Source& source, long long frames) {
    std::vector<float> out(static_cast<std::size_t>(2 * frames));
    for (long long at = 0; at < frames; at += kPeriod)
        converter.convert(out.data() + 2 * at, static_cast<int>(std::min<long long>(kPeriod, frames - at)),
                          source);
    return out;
}

struct Fit {
    double gainDb;      // of the sine at the expected frequency
    double residualDb;  // everything else, dBFS (a full-scale sine is 0 dBFS)
};

// Least-squares fit of a sine of `hz` to one channel over `rate` frames (one second:
// every whole-number frequency has whole cycles in it); `rest` gets what is left.
Fit fitSine(const std::vector<float>& v, int channel, std::size_t from, int rate, double hz,
            std::vector<double>* rest = nullptr) {
    const auto at = [&](int i) {
        return static_cast<double>(v[2 * (from + static_cast<std::size_t>(i)) + static_cast<std::size_t>(channel)]);
    };
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int i = 0; i < rate; ++i) {
        const double t = kTwoPi * hz * i / rate;
        const double s = std::sin(t), c = std::cos(t), y = at(i);
        ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double power = 0;
    if (rest != nullptr) rest->assign(static_cast<std::size_t>(rate), 0.0);
    for (int i = 0; i < rate; ++i) {
        const double t = kTwoPi * hz * i / rate;
        const double e = at(i) - a * std::sin(t) - b * std::cos(t);
        power += e * e;
        if (rest != nullptr) (*rest)[static_cast<std::size_t>(i)] = e;
    }
    return {10 * std::log10(a * a + b * b), 10 * std::log10(power / rate / 0.5)};
}

// The level of the component at `hz` in `v` (one second at `rate`), dBFS.
double levelAt(const std::vector<double>& v, int rate, double hz) {
    double ys = 0, yc = 0;
    for (int i = 0; i < rate; ++i) {
        const double t = kTwoPi * hz * i / rate;
        ys += v[static_cast<std::size_t>(i)] * std::sin(t), yc += v[static_cast<std::size_t>(i)] * std::cos(t);
    }
    return 20 * std::log10(2 * std::hypot(ys, yc) / rate);
}

// A live device's quality for 16-bit sound. Each full-scale sine keeps its level (within
// 0.1 dB to 18 kHz, 0.5 dB to 20 kHz); up to 18 kHz everything else together (the image
// at 44100 - f above all, and the filter's own noise) stays below -96 dBFS. 16200 and
// 17850 Hz are where the filter's sidelobes let most through.
TEST(RateConverter, LiveQualityTable) {
    struct Row {
        double hz;
        double gainWithinDb;
        bool pure;  // everything else below -96 dBFS
    };
    const Row rows[] = {{20, 0.1, true},    {1000, 0.1, true},   {5000, 0.1, true},    {10000, 0.1, true},
                        {15000, 0.1, true}, {16200, 0.1, true},  {17850, 0.1, true},   {18000, 0.1, true},
                        {19000, 0.5, false}, {20000, 0.5, false}};
    for (int rate : {48000, 88200, 96000}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << rate << " Hz device, sine of " << row.hz << " Hz");
            RateConverter converter;
            std::string error;
            ASSERT_TRUE(converter.open(rate, error)) << error;
            Sine sine(row.hz);
            const std::vector<float> out = convertFrames(converter, sine, rate + rate / 4);
            EXPECT_EQ(converter.framesStarved(), 0);
            for (int channel : {0, 1}) {
                std::vector<double> rest;
                const Fit fit = fitSine(out, channel, static_cast<std::size_t>(rate / 4), rate, row.hz, &rest);
                EXPECT_NEAR(fit.gainDb, 0.0, row.gainWithinDb) << "channel " << channel;
                if (!row.pure) continue;
                EXPECT_LT(fit.residualDb, -96.0) << "channel " << channel;
                EXPECT_LT(levelAt(rest, rate, RateConverter::kEngineRate - row.hz), -100.0)
                    << "the image, channel " << channel;
            }
        }
    }
}

// Below 44100 the filter cuts at the device's half rate: what is below it passes, and a
// sine above it leaves nothing but what folds back, under -96 dBFS. A rate without a
// small ratio to 44100 takes the variable-ratio filter, a little less pure.
TEST(RateConverter, LiveQualityBelow44100AndAtAnOddRate) {
    struct Row {
        int rate;
        double hz;
        double gainDb;    // expected, within 0.1 dB; NAN where the sine must be gone
        double worstDb;   // everything else, at most
    };
    const Row rows[] = {{22050, 1000, 0, -96},  {22050, 9000, 0, -96}, {22050, 15000, NAN, -96},
                        {32000, 14000, 0, -96}, {32000, 20000, NAN, -96}, {47999, 1000, 0, -90},
                        {47999, 18000, 0, -90}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz device, sine of " << row.hz << " Hz");
        RateConverter converter;
        std::string error;
        ASSERT_TRUE(converter.open(row.rate, error)) << error;
        Sine sine(row.hz);
        const std::vector<float> out = convertFrames(converter, sine, row.rate + row.rate / 4);
        const auto from = static_cast<std::size_t>(row.rate / 4);
        if (std::isnan(row.gainDb)) {
            // The alias of the sine: everything left is at most this.
            double power = 0;
            for (int i = 0; i < row.rate; ++i) power += std::pow(out[2 * (from + static_cast<std::size_t>(i))], 2);
            EXPECT_LT(10 * std::log10(power / row.rate / 0.5), row.worstDb);
        } else {
            const Fit fit = fitSine(out, 0, from, row.rate, row.hz);
            EXPECT_NEAR(fit.gainDb, row.gainDb, 0.1);
            EXPECT_LT(fit.residualDb, row.worstDb);
        }
    }
}

// What conversion adds to the latency: at most 1.5 ms at every rate, and at most 72
// device frames up to 96000. A step in the engine's stream crosses its half at the
// device frame that delayFrames says, whatever the rate.
TEST(RateConverter, TheDelayIsShortAndWhereTheStepIsHeard) {
    constexpr long long kStepAt = 4410;  // a tenth of a second
    class Step final : public RateConverter::Source {
    public:
        void pull(float* out, int frames) noexcept override {
            for (int i = 0; i < frames; ++i, ++frames_)
                out[2 * i] = out[2 * i + 1] = frames_ >= kStepAt ? 0.5f : 0.0f;
        }

    private:
        long long frames_ = 0;
    };
    for (int rate : {22050, 32000, 47999, 48000, 88200, 96000, 176400, 192000}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz device");
        RateConverter converter;
        std::string error;
        ASSERT_TRUE(converter.open(rate, error)) << error;
        EXPECT_LE(converter.delayFrames(), 0.0015 * rate);
        if (rate <= 96000) {
            EXPECT_LE(converter.delayFrames(), 72.0);
        }
        Step step;
        const std::vector<float> out = convertFrames(converter, step, rate / 5);
        std::size_t half = 0;
        while (half < out.size() / 2 && out[2 * half] < 0.25f) ++half;
        // Between the two frames around the crossing.
        const double crossing =
            static_cast<double>(half) - (out[2 * half] - 0.25) / (out[2 * half] - out[2 * half - 2]);
        // A step between engine frames kStepAt - 1 and kStepAt crosses its half between
        // them, half an engine frame before kStepAt.
        EXPECT_NEAR(crossing,
                    (static_cast<double>(kStepAt) - 0.5) * rate / RateConverter::kEngineRate +
                        converter.delayFrames(),
                    0.1);
    }
}

// The device's pace, over a minute of sound in periods of every kind: after D device
// frames exactly floor(D x 44100 / rate) engine frames have been taken, so the converter
// never drifts and never takes more than the period needs; and every frame was filled.
TEST(RateConverter, EachPeriodTakesExactlyTheEngineFramesDueByItsEnd) {
    for (int rate : {22050, 47999, 48000, 96000, 192000}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz device");
        RateConverter converter;
        std::string error;
        ASSERT_TRUE(converter.open(rate, error)) << error;
        Sine source(440);
        std::vector<float> out(2 * 4096);
        const int periods[] = {256, 1, 64, 1000, 4096, 3, 128, 333};
        for (int i = 0; converter.framesDelivered() < 60LL * rate; ++i) {
            converter.convert(out.data(), periods[i % std::size(periods)], source);
            ASSERT_EQ(source.frames(), converter.framesPulled());
            ASSERT_EQ(converter.framesPulled(),
                      converter.framesDelivered() * RateConverter::kEngineRate / rate)
                << "after " << converter.framesDelivered() << " device frames";
        }
        EXPECT_EQ(converter.framesStarved(), 0);
        EXPECT_LE(source.largestPull(), RateConverter::kChunkFrames);
    }
}

// Opening again forgets the last stream: the same sound converts to the same frames,
// and silence after a loud stream is silence.
TEST(RateConverter, OpeningAgainStartsFromAResetFilter) {
    RateConverter converter;
    std::string error;
    ASSERT_TRUE(converter.open(48000, error)) << error;
    Sine first(1000);
    const std::vector<float> a = convertFrames(converter, first, 4800);
    converter.close();
    ASSERT_TRUE(converter.open(48000, error)) << error;
    Sine again(1000);
    EXPECT_EQ(convertFrames(converter, again, 4800), a);

    converter.close();
    ASSERT_TRUE(converter.open(48000, error)) << error;
    Sine none(0);
    for (float v : convertFrames(converter, none, 4800)) ASSERT_EQ(v, 0.0f);
}

#ifdef WW_COUNT_ALLOCATIONS
// Once open, converting allocates nothing, whatever the period.
TEST(RateConverter, ConvertingAllocatesNothing) {
    for (int rate : {22050, 47999, 48000, 96000, 192000}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz device");
        RateConverter converter;
        std::string error;
        ASSERT_TRUE(converter.open(rate, error)) << error;
        Sine sine(1000);
        std::vector<float> out(2 * 1024);
        allocations = 0;
        countAllocations = true;
        for (int period : {64, 256, 1024, 1000, 128, 32})
            for (int i = 0; i < 2000; ++i) converter.convert(out.data(), period, sine);
        countAllocations = false;
        EXPECT_EQ(allocations, 0);
    }
}
#endif

// An offline render takes the slow, best filter: flat to 20 kHz and far purer than 16
// bits need, with nothing of the live filter's lead in front.
TEST(RateConverter, OfflineKeepsTheBestQuality) {
    for (double hz : {1000.0, 20000.0}) {
        SCOPED_TRACE(testing::Message() << "sine of " << hz << " Hz");
        RateConverter converter;
        std::string error;
        ASSERT_TRUE(converter.open(48000, error, RateConverter::Use::kOffline)) << error;
        EXPECT_EQ(converter.delayFrames(), 0.0);
        Sine sine(hz);
        const std::vector<float> out = convertFrames(converter, sine, 60000);
        const Fit fit = fitSine(out, 0, 12000, 48000, hz);
        EXPECT_NEAR(fit.gainDb, 0.0, 0.01);
        EXPECT_LT(fit.residualDb, -120.0);
    }
}

TEST(RateConverter, RefusesRatesOutsideTheDevicesRange) {
    for (int rate : {0, 22049, 44100, 192001}) {
        RateConverter converter;
        std::string error;
        EXPECT_FALSE(converter.open(rate, error)) << rate;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace ww
