// The plugin in a real host: jalv on a JACK server of this test's own (dummy driver,
// 48000 Hz), jack_midiseq playing note 69 into the plugin's MIDI input, jack_rec
// recording its outputs. The note must sound at 440 Hz; a preset chosen at jalv's prompt
// then plays.
//
// Skipped when jackd or one of the tools cannot be run. Every wait is bounded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav_file.h"
#include "support/child_process.h"

namespace ww::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string fileText(const std::string& path) {
    const auto b = readBytes(path);
    return {b.begin(), b.end()};
}

// Runs a short tool to its end (bounded); its output in `log`.
int runTool(const std::vector<std::string>& args, const std::string& log,
            std::chrono::milliseconds limit = 10s) {
    Child c(args, log);
    if (!c.started()) return -1;
    if (!c.wait(limit)) return -2;
    return c.exitCode();
}

// Waits until jack_lsp lists the port.
bool waitForPort(const std::string& port, const std::string& log, std::chrono::seconds limit) {
    for (auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(100ms))
        if (runTool({"jack_lsp"}, log) == 0 && fileText(log).find(port + "\n") != std::string::npos)
            return true;
    return false;
}

// The left channel of a 16-bit stereo WAV file as libsndfile writes it: the "data" chunk
// found among the others.
std::vector<float> leftChannel(const std::string& path) {
    const auto b = readBytes(path);
    std::vector<float> left;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = le32(b, at + 4);
        if (std::memcmp(&b[at], "data", 4) == 0) {
            for (std::size_t i = at + 8; i + 4 <= std::min<std::size_t>(b.size(), at + 8 + size); i += 4)
                left.push_back(static_cast<std::int16_t>(b[i] | (b[i + 1] << 8)) / 32768.0f);
            break;
        }
        at += 8 + size + (size & 1);
    }
    return left;
}

// Frequency from the rising zero crossings after a first-order low-pass, interpolated
// between samples: over many periods the crossings of a filtered saw keep its period.
double crossingPitch(const std::vector<float>& x, std::size_t from, std::size_t to, double rate) {
    std::vector<double> y(x.size());
    double s = 0;
    for (std::size_t i = from; i < to; ++i) y[i] = s = s + 0.05 * (x[i] - s);
    std::vector<double> crossings;
    for (std::size_t i = from + 2000; i + 1 < to; ++i)
        if (y[i] < 0 && y[i + 1] >= 0) crossings.push_back(static_cast<double>(i) + y[i] / (y[i] - y[i + 1]));
    if (crossings.size() < 2) return 0;
    return rate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

TEST(JalvE2e, Note69FromJackMidiseqSoundsAt440Hz) {
    ScratchDir dir;
    const std::string server = "ww-lv2-e2e-" + std::to_string(getpid());
    ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    ::setenv("LV2_PATH", (std::string(WW_LV2_BUNDLE) + "/..:/usr/lib/lv2").c_str(), 1);
    const std::string client = "wwlv2-" + std::to_string(getpid());

    Child jackd({"jackd", "--no-mlock", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"},
                dir.file("jackd.log"));
    if (!jackd.started()) GTEST_SKIP() << "jackd cannot be run";
    if (!waitForPort("system:playback_1", dir.file("lsp.log"), 10s))
        GTEST_SKIP() << "the JACK server did not start:\n" << fileText(dir.file("jackd.log"));

    Child jalv({"jalv", "-x", "-n", client, WW_LV2_URI}, dir.file("jalv.log"), true);
    if (!jalv.started()) GTEST_SKIP() << "jalv cannot be run";
    ASSERT_TRUE(waitForPort(client + ":out_left", dir.file("lsp.log"), 20s))
        << "jalv did not come up:\n"
        << fileText(dir.file("jalv.log"));

    // Note 69 for 36000 of every 48000 frames, over and over.
    Child seq({"jack_midiseq", "ww-seq", "48000", "0", "69", "36000"}, dir.file("seq.log"));
    ASSERT_TRUE(waitForPort("ww-seq:out", dir.file("lsp.log"), 10s)) << fileText(dir.file("seq.log"));
    ASSERT_EQ(runTool({"jack_connect", "ww-seq:out", client + ":midi_in"}, dir.file("connect.log")), 0)
        << fileText(dir.file("connect.log"));

    const std::string wav = dir.file("rec.wav");
    ASSERT_EQ(runTool({"jack_rec", "-f", wav, "-d", "3", client + ":out_left", client + ":out_right"},
                      dir.file("rec.log"), 20s),
              0)
        << fileText(dir.file("rec.log"));

    // jalv lists the examples played from MIDI among its presets and loads one: the
    // patch text in its state plays.
    ASSERT_TRUE(jalv.writeInput("presets\n"));
    ASSERT_TRUE(jalv.writeInput("preset " WW_LV2_URI "#preset-fm-bells\n"));
    const std::string bells = dir.file("bells.wav");
    ASSERT_EQ(runTool({"jack_rec", "-f", bells, "-d", "2", client + ":out_left", client + ":out_right"},
                      dir.file("rec2.log"), 20s),
              0)
        << fileText(dir.file("rec2.log"));
    seq.stop();
    jalv.stop();
    jackd.stop();

    const std::vector<float> left = leftChannel(wav);
    ASSERT_GE(left.size(), 2u * 48000) << fileText(dir.file("rec.log"));
    // The first note heard, held for most of a loop: its pitch over 0.5 s.
    std::size_t onset = 0;
    while (onset < left.size() && std::abs(left[onset]) < 0.01f) ++onset;
    ASSERT_LT(onset + 30000, left.size()) << "no note was heard\n" << fileText(dir.file("jalv.log"));
    EXPECT_NEAR(crossingPitch(left, onset, onset + 28000, 48000), 440.0, 0.44);
    EXPECT_EQ(fileText(dir.file("jalv.log")).find("rror"), std::string::npos)
        << fileText(dir.file("jalv.log"));

    const std::string log = fileText(dir.file("jalv.log"));
    EXPECT_NE(log.find(WW_LV2_URI "#preset-acid-bass (Acid bass)"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed to find preset"), std::string::npos) << log;
    const std::vector<float> bellsLeft = leftChannel(bells);
    float loudest = 0;
    for (const float v : bellsLeft) loudest = std::max(loudest, std::abs(v));
    EXPECT_GT(loudest, 0.05f) << "the preset is silent";
}

}  // namespace
}  // namespace ww::test
