// The audio thread and its refills, driven by a fake device that reports a buffer as
// played only when the test says so; and the whole stream on the null device.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/core/AudioStream.h"
#include "audio/core/LiveMidi.h"
#include "audio/device/NullDevice.h"
#include "audio/rate/RecordingConverter.h"
#include "audio/core/wav.h"
#include "engine/Synth.h"
#include "fake_device.h"
#include "file/PatchReader.h"
#include <fstream>
#include <sstream>
#include "wav_file.h"

namespace ww {
namespace {

using namespace std::chrono_literals;
using test::FakeDevice;
using test::TempFolder;
using test::WavFile;

struct Listener final : AudioListener {
    std::vector<PlayState> checks;
    std::vector<std::string> warnings;
    std::string log;
    std::string logAtWarning;  // what the log held when the last warning was shown
    void updateTransportChecks(PlayState s) override { checks.push_back(s); }
    void warningMessage(const std::string& text) override {
        warnings.push_back(text);
        logAtWarning = log;
    }
    void logLine(const std::string& line) override { log += line; }
};

::testing::AssertionResult everyFrameIs(const std::vector<std::int16_t>& block, int left, int right) {
    for (std::size_t i = 0; i < block.size(); i += 2)
        if (block[i] != left || block[i + 1] != right)
            return ::testing::AssertionFailure() << "frame " << i / 2 << " is (" << block[i] << ", "
                                                 << block[i + 1] << "), not (" << left << ", " << right << ")";
    return ::testing::AssertionSuccess();
}

// The patch: a hand-driven source whose outputs 0 and 1 reach OUT's two Left and two
// Right inputs, so a frame is exactly (output 0, output 1). The source's outputs are
// also its state: resetModules clears them, Pause keeps them.
class StreamTest : public ::testing::Test {
protected:
    StreamTest() {
        ModuleTable& t = synth.modules();
        source = t.allocateModule(kTypeUnknown);
        const int out = t.allocateModule(findTypeByKey("OUT"));
        for (int input : {0, 1}) t.toggleConnection(out, input, source, 0, 0);
        for (int input : {6, 7}) t.toggleConnection(out, input, source, 1, 0);
        stream.setLevelListener(&meter);
    }

    void drive(int left, int right) {
        std::scoped_lock lock(synth.modules().mutex());
        synth.modules()[source].outputs[0] = left;
        synth.modules()[source].outputs[1] = right;
    }
    std::int32_t sourceOutput(int k) {
        std::scoped_lock lock(synth.modules().mutex());
        return synth.modules()[source].outputs[static_cast<std::size_t>(k)];
    }
    // Opens the stream and waits for its first five blocks.
    void open() {
        ASSERT_TRUE(stream.openAudio(device));
        ASSERT_TRUE(device.waitForBlocks(5));
    }
    std::vector<std::int16_t> latest() { return device.block(device.blockCount() - 1); }
    std::vector<std::int16_t> concat(std::initializer_list<std::size_t> blocks) {
        std::vector<std::int16_t> all;
        for (std::size_t b : blocks) {
            const auto v = device.block(b);
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    }
    std::optional<std::string> recordTo(const std::string& path) { return path; }

    TempFolder dir;
    Synth synth;
    int source = 0;
    Listener listener;
    LevelMailbox meter;
    FakeDevice device;
    AudioStream stream{synth, &listener};
};

TEST_F(StreamTest, StartIsSilentAfterOneReset) {
    drive(1000, -1000);
    open();
    for (std::size_t b = 0; b < 5; ++b) EXPECT_TRUE(everyFrameIs(device.block(b), 0, 0)) << "block " << b;
    EXPECT_EQ(sourceOutput(0), 0) << "modules are reset before the first block";

    // Still stopped: silence, and no second reset.
    drive(1000, -1000);
    ASSERT_TRUE(device.advance(1));
    EXPECT_TRUE(everyFrameIs(latest(), 0, 0));
    EXPECT_EQ(sourceOutput(0), 1000);

    stream.transportPlay();
    ASSERT_TRUE(device.advance(1));
    EXPECT_TRUE(everyFrameIs(latest(), 1000, -1000));
}

TEST_F(StreamTest, PauseKeepsModuleStateAndStopResetsItOnce) {
    open();
    stream.transportPlay();
    drive(500, 600);
    ASSERT_TRUE(device.advance(1));
    EXPECT_TRUE(everyFrameIs(latest(), 500, 600));

    stream.transportPause();
    ASSERT_TRUE(device.advance(2));
    EXPECT_TRUE(everyFrameIs(latest(), 0, 0));
    stream.transportPlay();
    ASSERT_TRUE(device.advance(1));
    EXPECT_TRUE(everyFrameIs(latest(), 500, 600)) << "Play after Pause continues";

    stream.transportStop();
    ASSERT_TRUE(device.advance(1));
    EXPECT_TRUE(everyFrameIs(latest(), 0, 0));
    EXPECT_EQ(sourceOutput(0), 0) << "reset at the first refill after Stop";
    drive(700, 800);
    ASSERT_TRUE(device.advance(2));
    EXPECT_EQ(sourceOutput(0), 700) << "and only once";
    stream.transportPlay();
    ASSERT_TRUE(device.advance(1));
    EXPECT_TRUE(everyFrameIs(latest(), 700, 800));
}

TEST_F(StreamTest, BufferSizeChangesAtTheNextRefill) {
    open();
    stream.transportPlay();
    EXPECT_EQ(device.block(4).size(), 16384u);
    ASSERT_TRUE(stream.setBufferSize(512));
    ASSERT_TRUE(device.advance(1));
    EXPECT_EQ(latest().size(), 512u);
    ASSERT_TRUE(stream.setBufferSize(256));
    ASSERT_TRUE(device.advance(1));
    EXPECT_EQ(latest().size(), 256u);
    EXPECT_FALSE(stream.setBufferSize(100));
    ASSERT_TRUE(device.advance(1));
    EXPECT_EQ(latest().size(), 256u);
}

TEST_F(StreamTest, FeedsFollowTheTransportAndTheWindows) {
    stream.setBufferSize(1024);  // 512 frames: 128 scope points a block
    stream.setScopeVisible(true);
    stream.setMeterVisible(true);
    drive(-32768, 32767);
    open();

    // Stopped: silent blocks reach the meter and the scope.
    EXPECT_EQ(meter.count(), 5u);
    EXPECT_EQ(meter.take(), (LevelPeaks{0, 0}));
    EXPECT_EQ(stream.scope().fill(), 5 * 128);

    // Playing: the block's peaks, |-32768| = 32768.
    stream.transportPlay();
    drive(-32768, 32767);
    ASSERT_TRUE(device.advance(1));
    EXPECT_EQ(meter.take(), (LevelPeaks{32768, 32767}));
    EXPECT_EQ(stream.scope().fill(), 6 * 128);
    EXPECT_EQ(stream.scope().left(6 * 128 - 1), -32768);

    // Paused: nothing is fed, the last picture stays.
    stream.scope().rearm();
    stream.transportPause();
    const auto count = meter.count();
    ASSERT_TRUE(device.advance(2));
    EXPECT_EQ(meter.count(), count);
    EXPECT_EQ(stream.scope().fill(), 0);

    // Hidden windows get nothing either.
    stream.transportPlay();
    stream.setScopeVisible(false);
    stream.setMeterVisible(false);
    ASSERT_TRUE(device.advance(2));
    EXPECT_EQ(meter.count(), count);
    EXPECT_EQ(stream.scope().fill(), 0);
}

// The steps follow the computed blocks and go at the reset after Stop; the engine's work
// counts every block's frames; the underruns count from the Play that starts the sound.
TEST_F(StreamTest, StepsWorkAndUnderrunsFollowTheTransport) {
    const int seq = synth.modules().allocateModule(findTypeByKey("SQ8"));
    {
        std::scoped_lock lock(synth.modules().mutex());
        synth.modules().toggleConnection(seq, 0, source, 0, 0);
    }
    stream.setBufferSize(512);
    open();
    EXPECT_EQ(stream.steps().step(seq), StepMailbox::kNone) << "nothing computed while stopped";
    EXPECT_EQ(stream.engineWork().frames, 0u) << "the first five refills are not timed";

    device.underrunCount = 3;
    stream.transportPlay();
    for (int step : {1, 2, 3}) {
        drive(step % 2 == 1 ? 1000 : 0, 0);
        ASSERT_TRUE(device.advance(1));
        drive(0, 0);
        ASSERT_TRUE(device.advance(1));
        EXPECT_EQ(stream.steps().step(seq), (step + 1) / 2) << "a rising clock edge every other block";
    }
    EXPECT_EQ(stream.engineWork().frames, 6u * 256);
    // Six blocks have played: the device plays block 6 (the second computed one, step
    // 1), while the latest, block 10, stands on step 3.
    StepMailbox::Steps heard{};
    int pattern = 0;
    EXPECT_EQ(stream.blockPlaying(), 6u);
    EXPECT_EQ(stream.heardSteps(heard, pattern), std::optional<std::uint64_t>(6));
    EXPECT_EQ(heard[static_cast<std::size_t>(seq)], 1);
    EXPECT_EQ(pattern, StepMailbox::kNone) << "no drum module";
    EXPECT_GT(stream.engineWork().nanoseconds, 0);
    device.underrunCount = 5;
    EXPECT_EQ(stream.underrunsSincePlay(), 2u);
    stream.transportPlay();
    EXPECT_EQ(stream.underrunsSincePlay(), 2u) << "Play while playing goes on counting";

    stream.transportPause();
    stream.transportPlay();
    EXPECT_EQ(stream.underrunsSincePlay(), 0u) << "Play after Pause starts the sound again";

    stream.transportStop();
    ASSERT_TRUE(device.advance(1));
    EXPECT_EQ(stream.steps().step(seq), StepMailbox::kNone) << "cleared with the modules";
}

// Record, pause, resume: the file holds exactly the computed blocks of the recording,
// in order, without the paused time.
TEST_F(StreamTest, RecordingPausedAndResumedHasNoGap) {
    stream.setBufferSize(512);
    open();
    const std::string path = dir.file("take.wav");
    stream.transportRecord([&] { return recordTo(path); });
    ASSERT_EQ(stream.playState(), PlayState::kRecording);

    drive(1, 2);
    ASSERT_TRUE(device.advance(1));  // block 5
    drive(3, 4);
    ASSERT_TRUE(device.advance(1));  // block 6
    stream.flushCapture();
    stream.transportPause();
    drive(5, 6);
    ASSERT_TRUE(device.advance(2));  // blocks 7 and 8, silent
    stream.flushCapture();
    stream.transportRecord([] { return std::optional<std::string>(); });  // resumes: no dialog
    ASSERT_EQ(stream.playState(), PlayState::kRecording);
    ASSERT_TRUE(device.advance(1));  // block 9
    stream.flushCapture();
    stream.transportStop();

    EXPECT_TRUE(everyFrameIs(device.block(7), 0, 0));
    EXPECT_TRUE(everyFrameIs(device.block(9), 5, 6));
    const WavFile wav(path);
    EXPECT_EQ(wav.samples(), concat({5, 6, 9}));
    EXPECT_EQ(wav.dataSize(), 3u * 512 * 2);
    EXPECT_EQ(wav.riffSize(), wav.dataSize() + 36);
}

// The device stops by itself while recording: at the timer's next tick the recording is
// finished with every block computed, the transport stops, the device is closed and the
// user told once; Play opens the device again.
TEST_F(StreamTest, ADeviceThatStopsEndsTheRecordingAndPlayOpensItAgain) {
    stream.setBufferSize(512);
    open();
    const std::string path = dir.file("take.wav");
    stream.transportRecord([&] { return recordTo(path); });
    drive(1, 2);
    ASSERT_TRUE(device.advance(2));  // blocks 5 and 6, recorded, not yet written
    device.stop("the server went away");
    stream.flushCapture();

    EXPECT_EQ(stream.playState(), PlayState::kStopped);
    EXPECT_FALSE(stream.audioOpen());
    EXPECT_TRUE(device.closed());
    ASSERT_FALSE(listener.checks.empty());
    EXPECT_EQ(listener.checks.back(), PlayState::kStopped);
    const WavFile wav(path);
    EXPECT_EQ(wav.samples(), concat({5, 6}));
    EXPECT_EQ(wav.riffSize(), wav.dataSize() + 36);
    stream.flushCapture();
    EXPECT_EQ(listener.warnings, std::vector<std::string>{"the sound device stopped: the server went away"});
    // In the log before its box is up: a box may wait long for a click.
    EXPECT_NE(listener.logAtWarning.find("Audio: the sound device stopped: the server went away\n"), std::string::npos);

    stream.transportPlay();
    EXPECT_TRUE(stream.audioOpen());
    EXPECT_EQ(device.opens(), 2);
    EXPECT_EQ(stream.playState(), PlayState::kPlaying);
    EXPECT_TRUE(device.waitForBlocks(12));
}

// Nobody drains the ring for longer than it holds: the newest frames are dropped, the
// next flush logs how many, and the header describes exactly the data in the file.
TEST_F(StreamTest, RingOverrunIsCountedAndLogged) {
    open();
    stream.transportRecord([&] { return recordTo(dir.file("long.wav")); });
    drive(9, 9);
    ASSERT_TRUE(device.advance(40));  // 40 x 8192 frames
    stream.flushCapture();
    stream.transportStop();

    const int capacity = kCaptureRingValues / 2 - 1;
    EXPECT_NE(listener.log.find("Capture: " + std::to_string(40 * 8192 - capacity) + " frames lost"),
              std::string::npos)
        << listener.log;
    const WavFile wav(dir.file("long.wav"));
    EXPECT_EQ(wav.dataSize(), static_cast<std::uint32_t>(capacity) * 4);
    EXPECT_EQ(wav.dataBytesPresent(), wav.dataSize());
    EXPECT_TRUE(everyFrameIs(wav.samples(), 9, 9));
}

// A full disk stops the recording: the file keeps whole frames with true sizes, the user
// is told, and the transport shows the stopped state.
TEST_F(StreamTest, WriteErrorStopsTheRecording) {
    stream.setBufferSize(512);
    open();
    const std::string path = dir.file("full.wav");
    stream.transportRecord([&] { return recordTo(path); });
    drive(3, -3);
    ASSERT_TRUE(device.advance(4));  // 1024 frames
    listener.checks.clear();

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 44 + 1002;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    stream.flushCapture();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(stream.playState(), PlayState::kStopped);
    EXPECT_EQ(listener.checks, std::vector<PlayState>{PlayState::kStopped});
    ASSERT_EQ(listener.warnings.size(), 1u);
    EXPECT_NE(listener.warnings[0].find("Recording stopped"), std::string::npos);
    const WavFile wav(path);
    EXPECT_EQ(wav.dataSize(), 1000u);
    EXPECT_EQ(wav.riffSize(), 1036u);
    EXPECT_EQ(wav.dataBytesPresent(), 1000u);

    ASSERT_TRUE(device.advance(1));
    EXPECT_TRUE(everyFrameIs(latest(), 0, 0)) << "stopped";
}

TEST_F(StreamTest, MissingBufferMemoryRunsSilently) {
    int n = 0;
    stream.setBufferAllocator([&]() -> std::unique_ptr<std::int16_t[]> {
        const int i = n++;
        if (i == 1 || i == 4) return nullptr;
        return std::make_unique<std::int16_t[]>(kWaveBufferValues);
    });
    EXPECT_FALSE(stream.openAudio(device));
    EXPECT_EQ(listener.warnings, (std::vector<std::string>{kAllocationFailedText, kAllocationFailedText}));
    EXPECT_EQ(device.opens(), 0);
    EXPECT_FALSE(stream.audioOpen());
    stream.transportPlay();
    EXPECT_EQ(stream.playState(), PlayState::kPlaying);
    stream.closeAudio();
    EXPECT_EQ(device.blockCount(), 0u);
}

TEST_F(StreamTest, DeviceThatDoesNotOpenRunsSilently) {
    device.openSucceeds = false;
    EXPECT_FALSE(stream.openAudio(device));
    EXPECT_EQ(listener.warnings, std::vector<std::string>{kDeviceFailedText});
    EXPECT_NE(listener.log.find("no such device"), std::string::npos);
    stream.transportPlay();
    stream.transportPause();
    EXPECT_EQ(stream.playState(), PlayState::kPaused);
    const auto start = std::chrono::steady_clock::now();
    stream.closeAudio();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "nothing to drain";
    EXPECT_EQ(device.blockCount(), 0u);
}

TEST_F(StreamTest, NoRefillAfterQuittingAndCloseEndsEverything) {
    open();
    stream.transportPlay();
    stream.setQuitting();
    device.complete(5);  // the queue plays out
    stream.closeAudio();
    EXPECT_EQ(device.blockCount(), 5u);
    EXPECT_TRUE(device.closed());
    EXPECT_FALSE(stream.audioOpen());
}

TEST_F(StreamTest, CloseWaitsNoLongerThanAllowed) {
    open();
    const auto start = std::chrono::steady_clock::now();
    stream.closeAudio(50ms);  // the fake device never finishes its buffers
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(device.closed());
}

// The real thing on the null device: after the leading silence, what the device played
// equals an offline render of the same patch, with fixed periods that cut across the
// blocks and with the buffered device, which takes whole blocks at once.
class NullDeviceStream : public ::testing::TestWithParam<int> {};

TEST_P(NullDeviceStream, PlaysWhatTheEngineRendersOffline) {
    auto build = [](Synth& s) {
        ModuleTable& t = s.modules();
        const int osc = t.allocateModule(kTypeOsc);
        const int lfo = t.allocateModule(kTypeOsc);
        const int out = t.allocateModule(findTypeByKey("OUT"));
        setControl(t[lfo], 0, 9000);
        t.toggleConnection(osc, 0, lfo, 0, 0);  // a sweeping saw: no two periods alike
        t.toggleConnection(out, 0, osc, 0, 0);
        t.toggleConnection(out, 6, lfo, 0, 0);
    };
    Synth live;
    build(live);

    // Values before the first sound, rounded down to whole frames.
    auto silenceOf = [](const std::vector<std::int16_t>& v) {
        return static_cast<std::size_t>(std::find_if(v.begin(), v.end(), [](std::int16_t x) { return x != 0; }) -
                                        v.begin()) / 2 * 2;
    };
    std::mutex mutex;
    std::vector<std::int16_t> played;
    // Values of sound wanted after the silence: the silent blocks, and the silent periods
    // of a device that starts before the first block comes.
    constexpr std::size_t kWanted = 2 * 20000;
    NullDevice device(GetParam(), [&](const std::int16_t* v, int frames) {
        std::scoped_lock lock(mutex);
        played.insert(played.end(), v, v + 2 * frames);
    });
    AudioStream stream(live);
    ASSERT_TRUE(stream.openAudio(device));
    for (int i = 0; i < 500 && stream.blocksQueued() < 5; ++i) std::this_thread::sleep_for(10ms);
    stream.transportPlay();
    for (int i = 0; i < 1000; ++i) {
        {
            std::scoped_lock lock(mutex);
            if (played.size() - silenceOf(played) >= kWanted) break;
        }
        std::this_thread::sleep_for(10ms);
    }
    stream.closeAudio(0ms);

    std::vector<std::int16_t> heard;
    {
        std::scoped_lock lock(mutex);
        heard = played;
    }
    ASSERT_GE(heard.size() - silenceOf(heard), kWanted);
    Synth offline;
    build(offline);
    std::vector<std::int16_t> expected(2 * 16384);
    offline.renderBlock(expected.data(), static_cast<int>(expected.size()));
    const std::size_t heardSilence = silenceOf(heard);
    const std::size_t renderSilence = silenceOf(expected);
    EXPECT_GE(heardSilence, 2u * 5 * 8192) << "the first five blocks are silent";
    ASSERT_LT(renderSilence, 64u);

    const std::size_t compare = std::min(heard.size() - heardSilence, expected.size() - renderSilence);
    ASSERT_GT(compare, 2u * 8192);
    EXPECT_TRUE(std::equal(expected.begin() + static_cast<std::ptrdiff_t>(renderSilence),
                           expected.begin() + static_cast<std::ptrdiff_t>(renderSilence + compare),
                           heard.begin() + static_cast<std::ptrdiff_t>(heardSilence)));
}

INSTANTIATE_TEST_SUITE_P(Periods, NullDeviceStream, ::testing::Values(64, NullDevice::kBuffered));

// A patch whose every period differs: a saw swept by a second oscillator.
void buildSweep(Synth& s) {
    ModuleTable& t = s.modules();
    const int osc = t.allocateModule(kTypeOsc);
    const int lfo = t.allocateModule(kTypeOsc);
    const int out = t.allocateModule(findTypeByKey("OUT"));
    setControl(t[lfo], 0, 9000);
    t.toggleConnection(osc, 0, lfo, 0, 0);
    t.toggleConnection(out, 0, osc, 0, 0);
    t.toggleConnection(out, 6, lfo, 0, 0);
}

bool allZero(const std::vector<std::int16_t>& v) {
    return std::all_of(v.begin(), v.end(), [](std::int16_t x) { return x == 0; });
}

// On a device that pulls, each period is computed as the device asks for it, whatever
// its length, and nothing is queued: what it plays and what is recorded are the offline
// render. A period that comes while the user interface holds the engine mutex gives way:
// it is silence and counted, and the engine stands still for it, so the sound goes on
// with the next frame of the patch and the recording has no gap.
TEST(PulledStream, PeriodsOfAnyLengthAreTheRenderAndAHeldMutexCostsAPeriodNotTheSound) {
    Synth live;
    buildSweep(live);
    FakeDevice device;
    device.pulls = true;
    device.period = 256;
    AudioStream stream(live);
    ASSERT_TRUE(stream.openAudio(device));
    EXPECT_TRUE(stream.pulled());
    EXPECT_TRUE(allZero(device.pullPeriod(64))) << "stopped: silence, after the reset";
    TempFolder dir;
    ASSERT_TRUE(stream.captureToWave(dir.file("live.wav")));

    std::vector<std::int16_t> heard;
    const auto pull = [&](int frames) {
        const std::vector<std::int16_t> v = device.pullPeriod(frames);
        heard.insert(heard.end(), v.begin(), v.end());
    };
    for (int frames : {64, 256, 1000, 3, 1024, 77}) pull(frames);

    std::atomic<bool> held{false}, release{false};
    std::thread ui([&] {
        std::scoped_lock lock(live.modules().mutex());
        held.store(true);
        while (!release.load()) std::this_thread::sleep_for(1ms);
    });
    while (!held.load()) std::this_thread::yield();
    EXPECT_TRUE(allZero(device.pullPeriod(256)));
    EXPECT_EQ(stream.periodsMissed(), 1u);
    release.store(true);
    ui.join();
    for (int frames : {128, 500}) pull(frames);
    EXPECT_EQ(stream.periodsMissed(), 1u);
    stream.flushCapture();
    stream.transportStop();
    EXPECT_EQ(device.blockCount(), 0u) << "nothing is queued";
    stream.closeAudio(0ms);

    Synth offline;
    buildSweep(offline);
    std::vector<std::int16_t> expected(heard.size());
    offline.renderBlock(expected.data(), static_cast<int>(expected.size()));
    ASSERT_FALSE(allZero(expected));
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(WavFile(dir.file("live.wav")).samples(), expected);
}

// The frames an offline render at `rate` gives for `engine`'s values followed by silence,
// through the converter and the 16-bit scaling that `render --rate` uses.
std::vector<std::int16_t> renderAtRate(const std::vector<std::int16_t>& engine, int rate) {
    struct Frames final : RateConverter::Source {
        const std::vector<std::int16_t>& values;
        std::size_t at = 0;
        explicit Frames(const std::vector<std::int16_t>& v) : values(v) {}
        void pull(float* out, int frames) noexcept override {
            for (int i = 0; i < 2 * frames; ++i, ++at)
                out[i] = at < values.size() ? static_cast<float>(values[at]) / 32768.0f : 0.0f;
        }
    } source(engine);
    RateConverter converter;
    std::string error;
    EXPECT_TRUE(converter.open(rate, error, RateConverter::Use::kOffline)) << error;
    const auto frames = static_cast<std::size_t>(
        std::llround(static_cast<double>(engine.size() / 2) * rate / kSampleRate));
    std::vector<float> floats(2 * frames);
    // In pieces of the CLI's block size.
    for (std::size_t done = 0; done < frames; done += std::min<std::size_t>(4096, frames - done))
        converter.convert(floats.data() + 2 * done, static_cast<int>(std::min<std::size_t>(4096, frames - done)),
                          source);
    std::vector<std::int16_t> out(floats.size());
    for (std::size_t i = 0; i < floats.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(floats[i] * 32768.0f), -32768L, 32767L));
    return out;
}

// A recording on a device at 48000: with the conversion chosen, a 48000 Hz file whose
// length in seconds is the take's and whose frames are the offline render's of the same
// frames, first to last, however the flushes cut them; without it, or on a device at
// 44100, the 44100 Hz file of the engine's own frames, as it always was. Either way the file is its header and its
// frames, byte for byte.
TEST(PulledStream, ARecordingIsAtTheDevicesRateOnlyWhenChosen) {
    struct Case {
        bool chosen;
        int deviceRate;
    };
    for (const Case c : {Case{false, 48000}, Case{true, 48000}, Case{true, 44100}}) {
        SCOPED_TRACE(std::string(c.chosen ? "chosen" : "not chosen") + ", device at " + std::to_string(c.deviceRate));
        const bool convert = c.chosen && c.deviceRate != kSampleRate;
        Synth live;
        buildSweep(live);
        FakeDevice device;
        device.pulls = true;
        device.rate = c.deviceRate;
        AudioStream stream(live);
        if (c.chosen) stream.setCaptureConversion(&RecordingConverter::make);
        ASSERT_TRUE(stream.openAudio(device));
        TempFolder dir;
        ASSERT_TRUE(stream.captureToWave(dir.file("take.wav")));
        EXPECT_EQ(stream.captureRate(), convert ? 48000 : kSampleRate);

        // 1.5 s in periods of odd lengths, flushed now and then: the converter takes the
        // frames in pieces that are nothing like the render's.
        std::vector<std::int16_t> heard;
        int period = 0;
        for (int frames = 0; frames < 66150; ++period) {
            const int n = std::min(66150 - frames, 37 + (period * 997) % 3001);
            const std::vector<std::int16_t> v = device.pullPeriod(n);
            heard.insert(heard.end(), v.begin(), v.end());
            frames += n;
            if (period % 5 == 4) stream.flushCapture();
        }
        stream.flushCapture();
        stream.transportStop();
        stream.closeAudio(0ms);

        const std::vector<std::int16_t> expected = convert ? renderAtRate(heard, 48000) : heard;
        ASSERT_FALSE(allZero(expected));
        if (convert) {
            EXPECT_EQ(expected.size() / 2, 72000u) << "1.5 s at 48000";
        }
        const WavFile file(dir.file("take.wav"));
        const auto header = wavHeader(static_cast<std::uint32_t>(2 * expected.size()),
                                      static_cast<std::uint32_t>(convert ? 48000 : kSampleRate));
        EXPECT_TRUE(std::equal(header.begin(), header.end(), file.bytes.begin(), file.bytes.begin() + 44));
        const std::vector<std::int16_t> got = file.samples();
        ASSERT_EQ(got.size(), expected.size());
        std::size_t firstDifference = 0;
        while (firstDifference < got.size() && got[firstDifference] == expected[firstDifference])
            ++firstDifference;
        EXPECT_EQ(firstDifference, got.size()) << "the first difference is at frame " << firstDifference / 2;
    }
}

// A note from the device's own MIDI input, stamped with the stream frame at its offset,
// sounds at that frame of the period it came in: nothing is computed ahead.
TEST(PulledStream, ADeviceNoteSoundsOnItsOwnFrameOfThePeriod) {
    std::ifstream in(std::string(WW_TEST_DATA_DIR) + "/midi_sine.wrp");
    std::stringstream text;
    text << in.rdbuf();
    Synth synth;
    ASSERT_TRUE(readPatch(text.str(), PatchSource::File, ReadTarget{synth.modules(), {}}).ok());
    FakeDevice device;
    device.pulls = true;
    AudioStream stream(synth);
    FramedMidiQueue queue(64);
    LiveMidiSource midi(0);
    midi.setDeviceQueue(&queue);
    stream.setMidiSource(&midi);
    ASSERT_TRUE(stream.openAudio(device));
    stream.transportPlay();
    device.pullPeriod(100);  // stream frames 0 .. 99
    // The gate is the right channel: 0, and 16383 while a key is down.
    const auto gate = [](const std::vector<std::int16_t>& v, int frame) { return v[2 * static_cast<std::size_t>(frame) + 1]; };
    queue.push({MidiEvent{0, 0x90, 69, 100}, 100 + 37});
    const std::vector<std::int16_t> on = device.pullPeriod(64);
    EXPECT_EQ(gate(on, 36), 0);
    EXPECT_EQ(gate(on, 37), 16383);
    queue.push({MidiEvent{0, 0x80, 69, 0}, 164 + 63});
    const std::vector<std::int16_t> off = device.pullPeriod(64);
    EXPECT_EQ(gate(off, 62), 16383);
    EXPECT_EQ(gate(off, 63), 0);
    EXPECT_EQ(midi.late(), 0u);
    stream.transportStop();
    stream.setMidiSource(nullptr);
    stream.closeAudio(0ms);
}

// A queued device that takes more frames at once than five blocks of the buffer size
// hold would run dry every period: the queue is raised to two of its periods (at the
// engine's rate), said once in the log, and the setting itself stays.
TEST(QueuedStream, ADevicePeriodLongerThanTheQueueRaisesTheBlocks) {
    struct Row {
        int period, rate, values;
    };
    for (const Row& r : std::vector<Row>{{0, 44100, 0},
                                         {128, 44100, 256},
                                         {1024, 44100, 1024},
                                         {1024, 48000, 1024},
                                         {4096, 44100, 4096},
                                         {4096, 22050, 8192},
                                         {16384, 44100, 16384},
                                         {65536, 44100, 16384}})
        EXPECT_EQ(AudioStream::queueBlockValues(r.period, r.rate), r.values) << r.period << " at " << r.rate;

    Synth synth;
    Listener listener;
    AudioStream stream(synth, &listener);
    FakeDevice device;
    device.period = 4096;
    stream.setBufferSize(256);
    ASSERT_TRUE(stream.openAudio(device));
    ASSERT_TRUE(device.waitForBlocks(5));
    EXPECT_EQ(device.block(0).size(), 4096u);
    EXPECT_EQ(stream.bufferSize(), 256);
    EXPECT_NE(listener.log.find("blocks of 4096 values are queued"), std::string::npos) << listener.log;
    // A setting above the raised size is taken as it is.
    stream.setBufferSize(8192);
    ASSERT_TRUE(device.advance(1));
    EXPECT_EQ(device.block(5).size(), 8192u);
    stream.closeAudio(0ms);
}

// The buffered null device reports a block at once while it fits the buffer ahead of the
// play position, and otherwise only once the play position has come near enough; it counts
// an underrun when it runs dry between the first block and the end of the stream.
TEST(NullDevice, BufferedDeviceReportsBlocksAsTheyComeWithinItsBuffer) {
    struct Client final : DeviceClient {
        std::atomic<int> done{0};
        void buffersDone(int count) noexcept override { done += count; }
    } client;
    NullDevice device;
    std::string error;
    ASSERT_TRUE(device.open(client, error));
    const std::vector<std::int16_t> small(256), large(2 * NullDevice::kMaxBlockFrames);
    for (int i = 0; i < 5; ++i) device.queue(small.data(), 256);
    EXPECT_EQ(client.done, 5) << "640 frames fit the buffer";
    // Enough large blocks that the last lies beyond the buffer, whatever has played.
    constexpr int kLarge = NullDevice::kBufferFrames / NullDevice::kMaxBlockFrames + 1;
    for (int i = 0; i < kLarge; ++i) device.queue(large.data(), static_cast<int>(large.size()));
    EXPECT_LT(client.done, 5 + kLarge) << "the last large block does not fit";
    for (int i = 0; i < 500 && client.done < 5 + kLarge; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(client.done, 5 + kLarge) << "reported once the play position came near";
    for (int i = 0; i < 500 && device.underruns() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(device.underruns(), 1u) << "ran dry";
    device.endOfStream();
    const std::uint64_t underruns = device.underruns();
    std::this_thread::sleep_for(2 * NullDevice::kPeriodFrames * 1000ms / 44100);
    EXPECT_EQ(device.underruns(), underruns) << "after the end, running dry is no underrun";
    device.close();
}

}  // namespace
}  // namespace ww
