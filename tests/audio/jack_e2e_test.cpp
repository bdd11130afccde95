// End to end on a real audio server: a JACK server with the dummy driver, wirewright-cli
// playing a patch to it as a JACK client, and a JACK client of this test recording what
// arrives. At 44100 Hz, after the leading silence the samples must equal an offline
// render of the same patch, and the --record file must hold the same samples; at 48000
// and 96000 Hz the converted sine must have the render's frequency and length. A server
// killed while the program plays ends `play` with the reason and a whole recording.
// Live JACK MIDI: notes sent into `play --midi-in` sound at their pitch, every one the
// same fixed number of frames after it was sent (the wave buffers' latency), and a MIDI
// port that goes away while playing is reported without stopping the sound.
//
// Skipped when no JACK server can be started. Every wait is bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Synth.h"
#include "support/child_process.h"
#include "support/jack_probe.h"
#include "file/PatchReader.h"
#include "wav_file.h"

namespace ww {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Child;

const std::string kPatch = std::string(WW_TEST_DATA_DIR) + "/sweep.wrp";
const std::string kSine = std::string(WW_TEST_DATA_DIR) + "/sine.wrp";

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using test::Recorder;

// `measured` is `expected`, or, when the server reported xruns, off by at most that many
// whole periods of 256 frames: a client the server went on without sends or takes all
// later frames a period away. Play's own placing moves nothing.
bool offByXruns(double measured, double expected, const Recorder& recorder) {
    const double periods = (measured - expected) / 256.0;
    return periods == std::round(periods) && std::abs(periods) <= recorder.xruns();
}

// Values of the patch rendered offline from a fresh load.
std::vector<std::int32_t> renderOffline(std::size_t values, const std::string& patch = kPatch) {
    Synth synth;
    const ReadResult read = readPatch(fileText(patch), PatchSource::File, ReadTarget{synth.modules(), {}});
    EXPECT_TRUE(read.ok());
    std::vector<std::int16_t> block(values);
    synth.renderBlock(block.data(), static_cast<int>(values));
    return {block.begin(), block.end()};
}

// Values before the first non-zero one, rounded down to whole frames.
template <class V>
std::size_t leadingSilence(const V& v) {
    const auto it = std::find_if(v.begin(), v.end(), [](auto x) { return x != 0; });
    return static_cast<std::size_t>(it - v.begin()) / 2 * 2;
}

// A JACK server of its own with the dummy driver at `rate`, and our recorder on it.
struct Server {
    std::unique_ptr<Child> jackd;
    std::unique_ptr<Recorder> recorder;
    std::string name;
    std::string skipReason;  // set when no server could be had

    Server(const test::TempFolder& dir, int rate, int period = 1024)
        : name("ww-e2e-" + std::to_string(getpid()) + "-" + std::to_string(rate)) {
        jackd = std::make_unique<Child>(
            std::vector<std::string>{"jackd", "--no-mlock", "-n", name, "-d", "dummy", "-r",
                                     std::to_string(rate), "-p", std::to_string(period)},
            dir.file("jackd.log"));
        if (!jackd->started()) {
            skipReason = "jackd cannot be run";
            return;
        }
        // The server is up when a client can connect; until then libjack complains.
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        for (auto end = Clock::now() + 10s; Clock::now() < end && jackd->running();) {
            recorder = std::make_unique<Recorder>(name);
            if (recorder->ok()) break;
            recorder.reset();
            std::this_thread::sleep_for(100ms);
        }
        if (!recorder) skipReason = "the JACK server did not start:\n" + fileText(dir.file("jackd.log"));
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    }
    // Connects the recorder to the output ports of the client `client` once they exist.
    bool connect(Child& player, const std::string& client) {
        bool connected = false;
        for (auto end = Clock::now() + 10s; Clock::now() < end && player.running() && !connected;) {
            const char** ports =
                jack_get_ports(recorder->client(), ("^" + client + ":").c_str(), nullptr, JackPortIsOutput);
            if (ports != nullptr && ports[0] != nullptr && ports[1] != nullptr)
                connected = jack_connect(recorder->client(), ports[0], recorder->portName(0).c_str()) == 0 &&
                            jack_connect(recorder->client(), ports[1], recorder->portName(1).c_str()) == 0;
            if (ports != nullptr) jack_free(ports);
            if (!connected) std::this_thread::sleep_for(10ms);
        }
        return connected;
    }
};

// The frequency of a signal from its rising zero crossings, interpolated, from `from` on.
// A crossing counts only after the signal was well below zero since the last one, so
// that the ringing of a converted sawtooth's jump adds none.
template <class V>
double frequency(const V& v, std::size_t stride, std::size_t from, std::size_t to, double rate) {
    double peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(v[i * stride])));
    double first = -1, last = -1;
    int crossings = 0;
    bool armed = false;
    for (std::size_t i = from + 1; i < to; ++i) {
        const double a = v[(i - 1) * stride], b = v[i * stride];
        if (b < -peak / 4) armed = true;
        if (armed && a < 0 && b >= 0) {
            const double at = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0) first = at;
            last = at;
            ++crossings;
            armed = false;
        }
    }
    return crossings > 1 ? (crossings - 1) / ((last - first) / rate) : 0.0;
}

TEST(JackEndToEnd, PlayedAndRecordedSamplesEqualTheOfflineRender) {
    test::TempFolder dir;
    const std::string server = "ww-e2e-" + std::to_string(getpid());
    Child jackd({"jackd", "--no-mlock", "-n", server, "-d", "dummy", "-r", "44100", "-p", "1024"}, dir.file("jackd.log"));
    if (!jackd.started()) GTEST_SKIP() << "jackd cannot be run";

    // The server is up when a client can connect; until then libjack complains.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    std::unique_ptr<Recorder> recorder;
    for (auto end = Clock::now() + 10s; Clock::now() < end && jackd.running();) {
        recorder = std::make_unique<Recorder>(server);
        if (recorder->ok()) break;
        recorder.reset();
        std::this_thread::sleep_for(100ms);
    }
    if (!recorder) GTEST_SKIP() << "the JACK server did not start:\n" << fileText(dir.file("jackd.log"));

    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const std::string wav = dir.file("played.wav");
    Child play({WW_CLI_PATH, "play", kPatch, "--seconds", "3", "--record", wav, "--device", "jack"}, dir.file("play.log"));
    ASSERT_TRUE(play.started());

    // Connect our ports to the player's as soon as they exist: its first five blocks
    // are silent (almost a second at the default buffer size), so nothing is missed.
    bool connected = false;
    for (auto end = Clock::now() + 10s; Clock::now() < end && play.running() && !connected;) {
        const char** ports = jack_get_ports(recorder->client(), "^wirewright", nullptr, JackPortIsOutput);
        if (ports != nullptr && ports[0] != nullptr && ports[1] != nullptr)
            connected = jack_connect(recorder->client(), ports[0], recorder->portName(0).c_str()) == 0 &&
                        jack_connect(recorder->client(), ports[1], recorder->portName(1).c_str()) == 0;
        if (ports != nullptr) jack_free(ports);
        if (!connected) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(connected) << fileText(dir.file("play.log"));
    ASSERT_TRUE(play.wait(30s)) << "play did not end";
    EXPECT_EQ(play.exitCode(), 0) << fileText(dir.file("play.log"));
    recorder->close();
    jackd.stop();

    const std::vector<std::int32_t> heard = recorder->values();
    const std::vector<std::int32_t> render = renderOffline(2 * 44100 * 10);
    const std::size_t heardStart = leadingSilence(heard);
    const std::size_t renderStart = leadingSilence(render);
    ASSERT_LT(renderStart, 64u);
    ASSERT_LT(heardStart, heard.size()) << "nothing arrived:\n" << fileText(dir.file("play.log"));

    // From the first sound on, what arrived is the render until the player stopped
    // computing; after that only silence.
    std::size_t same = 0;
    while (heardStart + same < heard.size() && renderStart + same < render.size() &&
           heard[heardStart + same] == render[renderStart + same])
        ++same;
    EXPECT_GT(same, 2u * 44100 * 2) << "fewer than 2 s arrived intact";
    const auto rest = std::find_if(heard.begin() + static_cast<std::ptrdiff_t>(heardStart + same), heard.end(),
                                   [](std::int32_t v) { return v != 0; });
    EXPECT_EQ(rest, heard.end()) << "sound differs from the render at value " << same << " after the first sound: "
                                 << heard[heardStart + same] << " instead of " << render[renderStart + same] << "\n"
                                 << fileText(dir.file("play.log"));

    // The recording: a whole, consistent file with the same samples.
    const test::WavFile file(wav);
    ASSERT_GE(file.bytes.size(), 44u);
    EXPECT_EQ(file.dataSize(), file.dataBytesPresent());
    EXPECT_EQ(file.riffSize(), file.dataSize() + 36);
    const std::vector<std::int16_t> recorded = file.samples();
    const std::size_t recordedStart = leadingSilence(recorded);
    ASSERT_GT(recorded.size() - recordedStart, 2u * 44100 * 2);
    ASSERT_LE(recorded.size() - recordedStart, render.size() - renderStart);
    EXPECT_TRUE(std::equal(recorded.begin() + static_cast<std::ptrdiff_t>(recordedStart), recorded.end(),
                           render.begin() + static_cast<std::ptrdiff_t>(renderStart)))
        << "the WAV file differs from the render";
}

}  // namespace
}  // namespace ww

namespace ww {
namespace {

// On a server at 48000 and at 96000 Hz: a second instance gets a name of its own (a
// client called "wirewright" is there first), its ports are "left" and "right", left
// unconnected with --no-connect, and the converted sine has the offline render's
// frequency within 0.1 % and its length.
TEST(JackEndToEnd, ConvertedToTheServersRateTheSineKeepsItsFrequencyAndLength) {
    for (int rate : {48000, 96000}) {
        SCOPED_TRACE(testing::Message() << "server at " << rate << " Hz");
        test::TempFolder dir;
        Server server(dir, rate);
        if (!server.skipReason.empty()) GTEST_SKIP() << server.skipReason;
        jack_status_t status{};
        jack_client_t* first = jack_client_open(
            "wirewright", static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
        ASSERT_NE(first, nullptr);

        const std::string wav = dir.file("played.wav");
        Child play({WW_CLI_PATH, "play", kSine, "--seconds", "3", "--record", wav, "--device", "jack",
                    "--no-connect"},
                   dir.file("play.log"));
        ASSERT_TRUE(play.started());
        std::string client;
        for (auto end = Clock::now() + 10s; Clock::now() < end && client.empty() && play.running();) {
            const char** ports =
                jack_get_ports(server.recorder->client(), "^wirewright-", nullptr, JackPortIsOutput);
            if (ports != nullptr && ports[0] != nullptr && ports[1] != nullptr) {
                const std::string left = ports[0], right = ports[1];
                client = left.substr(0, left.find(':'));
                EXPECT_EQ(left, client + ":left");
                EXPECT_EQ(right, client + ":right");
            }
            if (ports != nullptr) jack_free(ports);
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_FALSE(client.empty()) << fileText(dir.file("play.log"));
        // At once: the sound starts five periods after the client does.
        ASSERT_TRUE(server.connect(play, client));
        std::this_thread::sleep_for(200ms);
        const char** links = jack_port_get_all_connections(
            server.recorder->client(),
            jack_port_by_name(server.recorder->client(), (client + ":left").c_str()));
        ASSERT_NE(links, nullptr);
        EXPECT_EQ(links[0], server.recorder->portName(0));
        EXPECT_EQ(links[1], nullptr) << "--no-connect, yet connected to " << links[1];
        jack_free(links);
        ASSERT_TRUE(play.wait(30s)) << "play did not end";
        EXPECT_EQ(play.exitCode(), 0) << fileText(dir.file("play.log"));
        EXPECT_NE(fileText(dir.file("play.log"))
                      .find("at " + std::to_string(rate) + " Hz, converted from 44100 Hz"),
                  std::string::npos)
            << fileText(dir.file("play.log"));
        server.recorder->close();
        jack_client_close(first);

        // What was recorded is what was computed; the server heard it converted.
        const test::WavFile file(wav);
        const std::vector<std::int16_t> recorded = file.samples();
        const std::size_t recordedStart = leadingSilence(recorded);
        ASSERT_GT(recorded.size() - recordedStart, 2u * 44100 * 2);
        const double engineFrames = static_cast<double>(recorded.size() - recordedStart) / 2;
        const std::vector<std::int32_t> render = renderOffline(2 * 44100 * 4, kSine);
        const double expected = frequency(render, 2, 0, render.size() / 2, 44100);
        ASSERT_GT(expected, 0);

        const std::vector<float> heard = server.recorder->left();
        const auto loud = [](float v) { return std::abs(v) > 1e-3f; };
        const auto begin = std::find_if(heard.begin(), heard.end(), loud);
        ASSERT_NE(begin, heard.end()) << "nothing arrived:\n" << fileText(dir.file("play.log"));
        const auto end = std::find_if(heard.rbegin(), heard.rend(), loud).base();
        const auto from = static_cast<std::size_t>(begin - heard.begin());
        const auto to = static_cast<std::size_t>(end - heard.begin());
        // Away from the ends, where the sound starts and stops in the middle of a cycle.
        const auto margin = static_cast<std::size_t>(rate / 10);
        EXPECT_NEAR(frequency(heard, 1, from + margin, to - margin, rate), expected, expected * 0.001)
            << fileText(dir.file("play.log"));
        // The length: the recorded engine frames at the server's rate, give or take the
        // sine's quiet start and end within one of its cycles.
        EXPECT_NEAR(static_cast<double>(to - from), engineFrames * rate / 44100, rate / expected + 64);
    }
}

// The server goes away while the program plays and records: play says why and exits 1,
// and the recording is a whole WAV file.
TEST(JackEndToEnd, AServerThatIsKilledEndsPlayWithTheReasonAndAWholeRecording) {
    test::TempFolder dir;
    Server server(dir, 48000);
    if (!server.skipReason.empty()) GTEST_SKIP() << server.skipReason;
    const std::string wav = dir.file("played.wav");
    Child play({WW_CLI_PATH, "play", kSine, "--record", wav, "--device", "jack"}, dir.file("play.log"));
    ASSERT_TRUE(play.started());
    ASSERT_TRUE(server.connect(play, "wirewright"));
    std::this_thread::sleep_for(1500ms);
    server.recorder->close();
    server.jackd->kill9();
    const auto killed = Clock::now();
    ASSERT_TRUE(play.wait(20s)) << "play did not end after the server went:\n"
                                << fileText(dir.file("play.log"));
    const double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
    const std::string log = fileText(dir.file("play.log"));
    EXPECT_EQ(play.exitCode(), 1) << log;
    EXPECT_NE(log.find("the sound device stopped: "), std::string::npos) << log;
    RecordProperty("seconds_to_stop", std::to_string(seconds));
    std::cout << "play ended " << seconds << " s after the server was killed\n" << log;

    const test::WavFile file(wav);
    ASSERT_GE(file.bytes.size(), 44u);
    EXPECT_EQ(file.dataSize(), file.dataBytesPresent());
    EXPECT_EQ(file.riffSize(), file.dataSize() + 36);
    EXPECT_GT(file.dataSize(), 4u * 44100) << "less than a second recorded";
}

}  // namespace
}  // namespace ww

namespace ww {
namespace {

const std::string kMidiSine = std::string(WW_TEST_DATA_DIR) + "/midi_sine.wrp";

using test::ProbeSender;

// Where a gate (the patch's right channel) crosses half its height, up or down, in
// frames with a fraction: a converted gate rings around its steps.
struct Edge {
    double at;
    bool rising;
};
std::vector<Edge> gateEdges(const std::vector<float>& gate) {
    constexpr float kHalf = 16383.0f / 32768.0f / 2;
    std::vector<Edge> edges;
    for (std::size_t i = 1; i < gate.size(); ++i) {
        const float a = gate[i - 1] - kHalf, b = gate[i] - kHalf;
        if ((a < 0) != (b < 0)) edges.push_back({static_cast<double>(i - 1) + a / (a - b), b >= 0});
    }
    return edges;
}

// A key is heard in the period it was played. On a server at 44100 and at 48000 Hz, with
// periods of 64, 256 and 1024 frames (the period changed on the running server), our
// probe sends notes into play --midi-in with a click on each note-on's frame, and the
// recorder takes the click and the instrument in the same cycles: every note sounds
// within one period of its click and the converter's delay (72 frames at most, or what
// the converter says it adds where that is more), whatever the buffer size says (16384
// here). At 44100, where nothing converts, every note sounds on its own frame; at 48000
// all notes are the same distance from their clicks, within an engine frame. The latency
// play shows covers what was measured and at most one period more. Note 69 sounds at
// 440 Hz within 0.05 %, note 81 at 880 Hz.
TEST(JackMidiEndToEnd, AKeyIsHeardWithinOnePeriodOfItsFrame) {
    // Irregular offsets: on the last and the first frame of a period of 64 and 256.
    const std::vector<ProbeSender::Message> messages = {
        {0, 0x90, 69, 100},     {6000, 0x80, 69, 0},  {8191, 0x90, 81, 90},  {14000, 0x80, 81, 0},
        {16384, 0x90, 69, 100}, {22000, 0x80, 69, 0}, {24575, 0x90, 81, 64}, {30000, 0x80, 81, 0},
        {33333, 0x90, 69, 127}, {40000, 0x80, 69, 0},
    };
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(testing::Message() << "server at " << rate << " Hz");
        test::TempFolder dir;
        Server server(dir, rate, 64);
        if (!server.skipReason.empty()) GTEST_SKIP() << server.skipReason;
        for (jack_nframes_t period : {64u, 256u, 1024u}) {
            SCOPED_TRACE(testing::Message() << "server at " << rate << " Hz, period " << period);
            if (jack_get_buffer_size(server.recorder->client()) != period)
                ASSERT_EQ(jack_set_buffer_size(server.recorder->client(), period), 0);
            for (auto end = Clock::now() + 5s; Clock::now() < end && jack_get_buffer_size(server.recorder->client()) != period;)
                std::this_thread::sleep_for(10ms);
            ProbeSender sender(server.name, messages);
            ASSERT_TRUE(sender.ok());
            ASSERT_TRUE(sender.connectClick(*server.recorder));
            const std::string log = dir.file("play-" + std::to_string(period) + ".log");
            Child play({WW_CLI_PATH, "play", kMidiSine, "--seconds", "2", "--device", "jack", "--no-connect",
                        "--buffer-size", "16384", "--midi-in", "ww-sender"},
                       log);
            ASSERT_TRUE(play.started());
            ASSERT_TRUE(server.connect(play, "wirewright")) << fileText(log);
            // Playing (and the MIDI port connected) well before the first note.
            std::this_thread::sleep_for(500ms);
            const int xrunsBefore = server.recorder->xruns();
            sender.arm();
            ASSERT_TRUE(play.wait(30s)) << "play did not end";
            const std::string text = fileText(log);
            EXPECT_EQ(play.exitCode(), 0) << text;
            EXPECT_TRUE(sender.done()) << "the sender did not get all its messages out";
            EXPECT_NE(text.find(", 0 underruns"), std::string::npos) << text;
            // Recorded up to here: the next period starts with an empty recorder.
            sender.close();
            const std::vector<float> click = server.recorder->click(), gate = server.recorder->right(),
                                     heard = server.recorder->left();
            // A client the server went on without moves what it sends by a period.
            const int xruns = std::max(0, server.recorder->xruns() - xrunsBefore);
            server.recorder = std::make_unique<Recorder>(server.name);
            ASSERT_TRUE(server.recorder->ok());

            const std::vector<long> onsets = test::clickOnsets(click, gate);
            ASSERT_EQ(onsets.size(), 5u) << text;
            // What the converter adds, as play tells it (the latency shown less the period):
            // the bound is 72 frames or that, whichever is more.
            const std::size_t shown = text.find("latency ");
            ASSERT_NE(shown, std::string::npos) << text;
            const double shownMs = std::stod(text.substr(shown + 8));
            const double conversion = shownMs * rate / 1000.0 - period;
            const long bound = static_cast<long>(period) * (1 + xruns) + std::lround(std::max(72.0, conversion + 2));
            for (long onset : onsets) {
                EXPECT_GE(onset, 0) << "a note did not sound";
                EXPECT_LE(onset, bound) << "frames from the click to the sound";
            }
            const auto [low, high] = std::minmax_element(onsets.begin(), onsets.end());
            if (rate == 44100 && xruns == 0)
                EXPECT_EQ(*high, 0) << "at 44100 every note sounds on its own frame";
            else if (xruns == 0)
                EXPECT_LE(*high - *low, 2) << "the same distance for every note, within an engine frame";
            const double measuredMs = *high * 1000.0 / rate;
            EXPECT_GE(shownMs, measuredMs - 0.1) << text;
            EXPECT_LE(shownMs, measuredMs + period * 1000.0 / rate + 0.1) << text;
            RecordProperty("onset_frames_" + std::to_string(rate) + "_" + std::to_string(period),
                           std::to_string(*high));
            std::cout << "MIDI to sound at " << rate << " Hz, period " << period << ": " << *low << " to "
                      << *high << " frames after the click; play shows " << shownMs << " ms\n";

            const std::vector<Edge> edges = gateEdges(gate);
            ASSERT_EQ(edges.size(), messages.size()) << text;
            const auto from = [&](std::size_t i) { return static_cast<std::size_t>(edges[i].at) + 200; };
            const auto to = [&](std::size_t i) { return static_cast<std::size_t>(edges[i].at) - 200; };
            EXPECT_NEAR(frequency(heard, 1, from(0), to(1), rate), 440.0, 0.22);
            EXPECT_NEAR(frequency(heard, 1, from(2), to(3), rate), 880.0, 0.44);
            EXPECT_NEAR(frequency(heard, 1, from(8), to(9), rate), 440.0, 0.22);
        }
    }
}

}  // namespace
}  // namespace ww

namespace ww {
namespace {

// jack_midiseq loops two notes into play --midi-in: each note sounds at its pitch, the
// frames between the note starts are the sequence's exactly, and when the sequencer is
// killed play says the port went away, releases its notes and plays on to its end.
TEST(JackMidiEndToEnd, ASequencersNotesKeepTheirDistanceAndItsDisappearanceIsReported) {
    test::TempFolder dir;
    Server server(dir, 44100, 256);
    if (!server.skipReason.empty()) GTEST_SKIP() << server.skipReason;
    // A loop of 22050 frames: note 69 from 0 for 8000 frames, note 81 from 10000 for 6000.
    const std::string seqName = "ww-seq-" + std::to_string(getpid());
    Child seq({"jack_midiseq", seqName, "22050", "0", "69", "8000", "10000", "81", "6000"},
              dir.file("seq.log"));
    ASSERT_TRUE(seq.started());
    bool seqUp = false;
    for (auto end = Clock::now() + 10s; Clock::now() < end && seq.running() && !seqUp;) {
        seqUp = jack_port_by_name(server.recorder->client(), (seqName + ":out").c_str()) != nullptr;
        if (!seqUp) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(seqUp) << fileText(dir.file("seq.log"));

    Child play({WW_CLI_PATH, "play", kMidiSine, "--seconds", "5", "--device", "jack", "--no-connect",
                "--buffer-size", "512", "--midi-in", seqName},
               dir.file("play.log"));
    ASSERT_TRUE(play.started());
    ASSERT_TRUE(server.connect(play, "wirewright")) << fileText(dir.file("play.log"));
    std::this_thread::sleep_for(3s);
    // Mid-note: the note-off never comes.
    for (auto end = Clock::now() + 2s; Clock::now() < end && server.recorder->lastRight() == 0;)
        std::this_thread::sleep_for(1ms);
    seq.kill9();
    ASSERT_TRUE(play.wait(30s)) << "play did not end";
    const std::string log = fileText(dir.file("play.log"));
    EXPECT_EQ(play.exitCode(), 0) << log;
    EXPECT_NE(log.find("the MIDI port " + seqName + ":out went away"), std::string::npos) << log;
    server.recorder->close();

    const std::vector<Edge> edges = gateEdges(server.recorder->right());
    std::vector<double> starts;
    for (const Edge& e : edges)
        if (e.rising) starts.push_back(e.at);
    // About three seconds of the loop before the kill: six notes, give or take one.
    ASSERT_GE(starts.size(), 5u) << log;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        // The loop starts with note 69: which note an edge is follows from the distance.
        const double distance = starts[i] - starts[i - 1];
        EXPECT_TRUE(offByXruns(distance, 10000, *server.recorder) || offByXruns(distance, 12050, *server.recorder))
            << "note " << i << " starts " << distance << " frames after the one before ("
            << server.recorder->xruns() << " xruns)";
    }
    const std::vector<float> heard = server.recorder->left();
    for (const Edge& e : edges) {
        if (!e.rising) continue;
        const auto from = static_cast<std::size_t>(e.at) + 200;
        const double f = frequency(heard, 1, from, from + 5000, 44100);
        EXPECT_TRUE(std::abs(f - 440) < 0.22 || std::abs(f - 880) < 0.44) << f << " Hz at frame " << e.at;
    }
    // Killed mid-note or not, no note hangs: the gate ends low, within the second play
    // takes to notice.
    ASSERT_FALSE(edges.empty());
    EXPECT_FALSE(edges.back().rising) << "a note still sounds after its sequencer went";
    EXPECT_LT(edges.back().at, starts.back() + 16000 + 1.2 * 44100);
}

}  // namespace
}  // namespace ww
