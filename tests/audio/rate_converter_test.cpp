// The rate converter between the 44100 Hz stream and a device at another rate: level and
// purity of sines after conversion, no drift over ten minutes of sound, and a converter
// that starts clean each time it is opened.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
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
        for (int i = 0; i < frames; ++i, ++frames_) {
            const auto v = static_cast<float>(std::sin(step_ * static_cast<double>(frames_)));
            out[2 * i] = v;
            out[2 * i + 1] = -v;
        }
    }
    long long frames() const { return frames_; }

private:
    double step_;
    long long frames_ = 0;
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
// every whole-number frequency has whole cycles in it).
Fit fitSine(const std::vector<float>& v, int channel, std::size_t from, int rate, double hz) {
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int i = 0; i < rate; ++i) {
        const double t = kTwoPi * hz * i / rate;
        const double s = std::sin(t), c = std::cos(t),
                     y = v[2 * (from + static_cast<std::size_t>(i)) + static_cast<std::size_t>(channel)];
        ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double rest = 0;
    for (int i = 0; i < rate; ++i) {
        const double t = kTwoPi * hz * i / rate;
        const double e = v[2 * (from + static_cast<std::size_t>(i)) + static_cast<std::size_t>(channel)] -
                         a * std::sin(t) - b * std::cos(t);
        rest += e * e;
    }
    return {10 * std::log10(a * a + b * b), 10 * std::log10(rest / rate / 0.5)};
}

TEST(RateConverter, SinesKeepTheirLevelAndNothingElseComesAboveMinus100Dbfs) {
    for (int rate : {48000, 88200, 96000}) {
        for (double hz : {20.0, 1000.0, 10000.0, 17000.0, 19000.0, 20000.0}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz device, sine of " << hz << " Hz");
            RateConverter converter;
            std::string error;
            ASSERT_TRUE(converter.open(rate, error)) << error;
            Sine sine(hz);
            const std::vector<float> out = convertFrames(converter, sine, rate + rate / 4);
            for (int channel : {0, 1}) {
                const Fit fit = fitSine(out, channel, static_cast<std::size_t>(rate / 4), rate, hz);
                EXPECT_NEAR(fit.gainDb, 0.0, 0.1) << "channel " << channel;
                EXPECT_LT(fit.residualDb, -100.0) << "channel " << channel;
            }
        }
    }
}

// Ten minutes of sound, much faster than real time: the engine frames taken are the
// device's frames scaled by the rates, within one device frame, at every minute.
TEST(RateConverter, TenMinutesDeliverTheScaledFrameCountWithoutDrift) {
    for (int rate : {22050, 48000, 96000, 192000}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz device");
        RateConverter converter;
        std::string error;
        ASSERT_TRUE(converter.open(rate, error)) << error;
        Sine source(440);
        std::vector<float> period(2 * kPeriod);
        for (int minute = 1; minute <= 10; ++minute) {
            for (long long i = 0; i < 60LL * rate / kPeriod; ++i)
                converter.convert(period.data(), kPeriod, source);
            SCOPED_TRACE(testing::Message() << "after " << minute << " min");
            EXPECT_EQ(source.frames(), converter.framesPulled());
            EXPECT_NEAR(static_cast<double>(converter.framesDelivered()),
                        static_cast<double>(source.frames()) * rate / RateConverter::kEngineRate,
                        static_cast<double>(rate) / RateConverter::kEngineRate);
        }
        EXPECT_GT(converter.delayFrames(), 0.0);
        EXPECT_LT(converter.delayFrames(), 0.05 * rate) << "more than 50 ms";
    }
}

// The device's pace: no period takes more engine frames than it needs, so the queue of
// the smallest buffer size (640 frames) always has them.
TEST(RateConverter, EachPeriodTakesOnlyTheEngineFramesItNeeds) {
    for (int rate : {22050, 48000, 96000, 192000})
        for (int period : {64, 256, 1024}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz device, periods of " << period);
            RateConverter converter;
            std::string error;
            ASSERT_TRUE(converter.open(rate, error)) << error;
            Sine source(440);
            std::vector<float> out(2 * static_cast<std::size_t>(period));
            const long long most = static_cast<long long>(period) * RateConverter::kEngineRate / rate + 1;
            for (int i = 0; i < 2000; ++i) {
                const long long before = source.frames();
                converter.convert(out.data(), period, source);
                ASSERT_LE(source.frames() - before, most) << "period " << i;
            }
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
// Once open, converting allocates nothing, whatever the period: the priming has grown
// every buffer of the filter to its size.
TEST(RateConverter, ConvertingAllocatesNothing) {
    for (int rate : {22050, 48000, 96000, 192000}) {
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
