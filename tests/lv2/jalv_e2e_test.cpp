// The plugin in a real host: jalv on a JACK server of this test's own (dummy driver,
// 48000 Hz), jack_rec recording its outputs. Note 69 from jack_midiseq must sound at
// 440 Hz, a preset chosen at jalv's prompt then plays, and a host parameter set with
// jalv's -c must tune the knob linked to it.
//
// Skipped when jackd or one of the tools cannot be run. Every wait is bounded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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

// A JACK server of the test's own (dummy driver, 48000 Hz, periods of 256) with jalv
// running the plugin on it; skipped when either cannot be run.
class JalvE2e : public ::testing::Test {
protected:
    void SetUp() override {
        server = "ww-lv2-e2e-" + std::to_string(getpid());
        ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        ::setenv("LV2_PATH", (std::string(WW_LV2_BUNDLE) + "/..:/usr/lib/lv2").c_str(), 1);
        client = "wwlv2-" + std::to_string(getpid());
        jackd = std::make_unique<Child>(std::vector<std::string>{"jackd", "--no-mlock", "-n", server, "-d",
                                                                 "dummy", "-r", "48000", "-p", "256"},
                                        dir.file("jackd.log"));
        if (!jackd->started()) GTEST_SKIP() << "jackd cannot be run";
        if (!waitForPort("system:playback_1", dir.file("lsp.log"), 10s))
            GTEST_SKIP() << "the JACK server did not start:\n" << fileText(dir.file("jackd.log"));
    }
    void TearDown() override {
        if (jalv) jalv->stop();
        if (jackd) jackd->stop();
    }

    // Starts jalv with the options given before the plugin's URI; false (and the reason
    // as a failure) when its ports do not come up.
    ::testing::AssertionResult startJalv(std::vector<std::string> options) {
        // Line by line: jalv answers its prompt on standard output, which is a file here.
        std::vector<std::string> args = {"stdbuf", "-oL", "jalv", "-x", "-n", client};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(WW_LV2_URI);
        jalv = std::make_unique<Child>(args, dir.file("jalv.log"), true);
        if (!jalv->started()) return ::testing::AssertionFailure() << "jalv cannot be run";
        if (!waitForPort(client + ":out_left", dir.file("lsp.log"), 20s))
            return ::testing::AssertionFailure() << "jalv did not come up:\n"
                                                 << fileText(dir.file("jalv.log"));
        return ::testing::AssertionSuccess();
    }
    // Records the plugin's outputs for `seconds`; the left channel.
    std::vector<float> record(int seconds) {
        const std::string wav = dir.file("rec.wav");
        EXPECT_EQ(runTool({"jack_rec", "-f", wav, "-d", std::to_string(seconds), client + ":out_left",
                           client + ":out_right"},
                          dir.file("rec.log"), 20s),
                  0)
            << fileText(dir.file("rec.log"));
        return leftChannel(wav);
    }

    TempFolder dir;
    std::string server, client;
    std::unique_ptr<Child> jackd, jalv;
};

TEST_F(JalvE2e, Note69FromJackMidiseqSoundsAt440Hz) {
    ASSERT_TRUE(startJalv({}));
    // Note 69 for 36000 of every 48000 frames, over and over.
    Child seq({"jack_midiseq", "ww-seq", "48000", "0", "69", "36000"}, dir.file("seq.log"));
    ASSERT_TRUE(waitForPort("ww-seq:out", dir.file("lsp.log"), 10s)) << fileText(dir.file("seq.log"));
    ASSERT_EQ(runTool({"jack_connect", "ww-seq:out", client + ":midi_in"}, dir.file("connect.log")), 0)
        << fileText(dir.file("connect.log"));

    const std::vector<float> left = record(3);

    // jalv lists the examples played from MIDI among its presets and loads one: the
    // patch text in its state plays.
    ASSERT_TRUE(jalv->writeInput("presets\n"));
    ASSERT_TRUE(jalv->writeInput("preset " WW_LV2_URI "#preset-fm-bells\n"));
    const std::string bells = dir.file("bells.wav");
    ASSERT_EQ(runTool({"jack_rec", "-f", bells, "-d", "2", client + ":out_left", client + ":out_right"},
                      dir.file("rec2.log"), 20s),
              0)
        << fileText(dir.file("rec2.log"));
    seq.stop();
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

// A free-running OSC whose Freq. knob is linked to "Parameter 1", from a saved state
// (jalv -l); the parameter set on jalv's command line (-c param_1=V) tunes it as the knob
// at round(V x 32767) does in wirewright-cli's render at the same rate.
std::string oscPatch(const std::string& freqLine) {
    return "FILETYPE WRP\nPROGRAM Wirewright\nVERSION 1.00\nNAME osc\n{{{PATCH\nOFFSET 0,0\n"
           "{{{MODULE 1,OSC\nOFFSET 10,10\n" +
           freqLine +
           "POT 4,16000\nMODE 0\n}}}MODULE\n"
           "{{{MODULE 2,OUT\nOFFSET 250,10\nINPUT 0,1,0\nINPUT 6,1,0\n}}}MODULE\n}}}PATCH\n";
}

TEST_F(JalvE2e, AParameterSetOnJalvsCommandLineTunesItsKnob) {
    std::string escaped;
    for (char c : oscPatch("POT 0,5000\nPARAM 0,1\n"))
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::filesystem::create_directories(dir.file("state"));
    std::ofstream(dir.file("state/manifest.ttl"))
        << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "<state.ttl> a pset:Preset ; rdfs:seeAlso <state.ttl> .\n";
    std::ofstream(dir.file("state/state.ttl")) << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                                  "<> a pset:Preset ; lv2:appliesTo <" WW_LV2_URI
                                                  "> ;\n"
                                                  "  state:state [ <" WW_LV2_URI "#patchText> \""
                                               << escaped << "\" ] .\n";
    ASSERT_TRUE(startJalv({"-l", dir.file("state"), "-c", "param_1=0.75"}));
    const std::vector<float> left = record(2);
    ASSERT_GE(left.size(), 48000u) << fileText(dir.file("rec.log"));
    const double heard = crossingPitch(left, 12000, left.size(), 48000);

    // The same knob position (0.75 x 32767 = 24575, about 200 Hz) in the command line's
    // render at 48000.
    std::ofstream(dir.file("fixed.wrp")) << oscPatch("POT 0,24575\n");
    ASSERT_EQ(runTool({WW_CLI_PATH, "render", dir.file("fixed.wrp"), dir.file("fixed.wav"), "--seconds", "1",
                       "--rate", "48000", "--quiet"},
                      dir.file("render.log")),
              0)
        << fileText(dir.file("render.log"));
    const std::vector<float> rendered = leftChannel(dir.file("fixed.wav"));
    const double expected = crossingPitch(rendered, 0, rendered.size(), 48000);
    ASSERT_GT(expected, 20.0);
    EXPECT_NEAR(heard, expected, expected * 0.002) << fileText(dir.file("jalv.log"));
    EXPECT_EQ(fileText(dir.file("jalv.log")).find("rror"), std::string::npos)
        << fileText(dir.file("jalv.log"));
}

}  // namespace
}  // namespace ww::test
