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

// Our JACK client: two input ports whose frames are kept from activation on.
class Recorder {
public:
    static constexpr std::size_t kMaxFrames = 44100 * 30;

    explicit Recorder(const std::string& server) : left_(kMaxFrames), right_(kMaxFrames) {
        jack_status_t status{};
        client_ = jack_client_open("ww-recorder", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                   &status, server.c_str());
        if (client_ == nullptr) return;
        in_[0] = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        in_[1] = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Recorder::process, this);
        jack_set_xrun_callback(
            client_, [](void* self) { static_cast<Recorder*>(self)->xruns_.fetch_add(1); return 0; }, this);
        if (in_[0] == nullptr || in_[1] == nullptr || jack_activate(client_) != 0) close();
    }
    ~Recorder() { close(); }

    bool ok() const { return client_ != nullptr; }
    jack_client_t* client() const { return client_; }
    std::string portName(int i) const { return jack_port_name(in_[i]); }

    void close() {
        if (client_ == nullptr) return;
        jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
    }
    // After close: the left channel as it came.
    std::vector<float> left() const {
        return {left_.begin(),
                left_.begin() + static_cast<std::ptrdiff_t>(frames_.load(std::memory_order_acquire))};
    }
    std::vector<float> right() const {
        return {right_.begin(),
                right_.begin() + static_cast<std::ptrdiff_t>(frames_.load(std::memory_order_acquire))};
    }
    // While recording: the right channel's latest frame.
    float lastRight() const {
        const std::size_t n = frames_.load(std::memory_order_acquire);
        return n == 0 ? 0.0f : right_[n - 1];
    }
    // The cycles some client (this one, play, the sequencer) did not finish in time:
    // on a busy machine the server then goes on without it, and whatever that client
    // sends or takes from there on moves by a period.
    int xruns() const { return xruns_.load(); }
    // The server's frame time of the first frame kept.
    jack_nframes_t firstFrameTime() const { return firstFrameTime_.load(std::memory_order_acquire); }
    // After close: the frames as 16-bit values, or what was not a 16-bit value as 99999.
    std::vector<std::int32_t> values() const {
        const std::size_t n = frames_.load(std::memory_order_acquire);
        std::vector<std::int32_t> v;
        for (std::size_t i = 0; i < n; ++i)
            for (float f : {left_[i], right_[i]}) {
                const float scaled = f * 32768.0f;
                v.push_back(scaled == std::nearbyint(scaled) && std::abs(scaled) <= 32768.0f
                                ? static_cast<std::int32_t>(scaled)
                                : 99999);
            }
        return v;
    }

private:
    static int process(jack_nframes_t n, void* self) {
        auto* r = static_cast<Recorder*>(self);
        const std::size_t at = r->frames_.load(std::memory_order_relaxed);
        if (at == 0) r->firstFrameTime_.store(jack_last_frame_time(r->client_), std::memory_order_release);
        const std::size_t take = std::min<std::size_t>(n, kMaxFrames - at);
        const auto* l = static_cast<const float*>(jack_port_get_buffer(r->in_[0], n));
        const auto* rt = static_cast<const float*>(jack_port_get_buffer(r->in_[1], n));
        std::copy(l, l + take, r->left_.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy(rt, rt + take, r->right_.begin() + static_cast<std::ptrdiff_t>(at));
        r->frames_.store(at + take, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_[2] = {nullptr, nullptr};
    std::vector<float> left_;
    std::vector<float> right_;
    std::atomic<std::size_t> frames_{0};
    std::atomic<jack_nframes_t> firstFrameTime_{0};
    std::atomic<int> xruns_{0};
};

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
        std::this_thread::sleep_for(200ms);
        const char** links = jack_port_get_all_connections(
            server.recorder->client(),
            jack_port_by_name(server.recorder->client(), (client + ":left").c_str()));
        EXPECT_EQ(links, nullptr) << "--no-connect, yet connected to " << (links != nullptr ? links[0] : "");
        if (links != nullptr) jack_free(links);
        ASSERT_TRUE(server.connect(play, client));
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

// A JACK client of the test with one MIDI output port, "ww-sender:out". Once armed it
// sends its messages at their frames counted from the start of the next period, and
// keeps that start's frame time (the server's frame clock, which every client shares).
class MidiSender {
public:
    struct Message {
        jack_nframes_t at;
        std::uint8_t status, data1, data2;
    };

    MidiSender(const std::string& server, std::vector<Message> messages) : messages_(std::move(messages)) {
        jack_status_t status{};
        client_ =
            jack_client_open("ww-sender", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                             &status, server.c_str());
        if (client_ == nullptr) return;
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &MidiSender::process, this);
        if (out_ == nullptr || jack_activate(client_) != 0) close();
    }
    ~MidiSender() { close(); }

    bool ok() const { return client_ != nullptr; }
    void arm() { armed_.store(true); }
    bool done() const { return sent_.load() == messages_.size(); }
    // The frame time the messages' frames count from, once armed and started.
    jack_nframes_t base() const { return base_.load(); }
    const std::vector<Message>& messages() const { return messages_; }
    void close() {
        if (client_ == nullptr) return;
        jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
    }

private:
    static int process(jack_nframes_t n, void* self) {
        auto* s = static_cast<MidiSender*>(self);
        void* buffer = jack_port_get_buffer(s->out_, n);
        jack_midi_clear_buffer(buffer);
        if (!s->armed_.load()) return 0;
        const jack_nframes_t start = jack_last_frame_time(s->client_);
        if (!s->started_) {
            s->started_ = true;
            s->base_.store(start);
        }
        std::size_t next = s->sent_.load();
        for (; next < s->messages_.size(); ++next) {
            const Message& m = s->messages_[next];
            const jack_nframes_t offset = s->base_.load() + m.at - start;  // wraps with the clock
            if (offset >= n) break;
            if (unsigned char* data = jack_midi_event_reserve(buffer, offset, 3)) {
                data[0] = m.status;
                data[1] = m.data1;
                data[2] = m.data2;
            }
        }
        s->sent_.store(next);
        return 0;
    }

    std::vector<Message> messages_;
    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::atomic<bool> armed_{false};
    bool started_ = false;  // process callback only
    std::atomic<jack_nframes_t> base_{0};
    std::atomic<std::size_t> sent_{0};
};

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

// Play's MIDI from our sender on a server whose period (256) is two blocks of the
// smallest buffer size: every note-on and note-off is heard exactly the five blocks'
// 640 frames after the frame it was sent on, at 44100 Hz; at 48000 Hz the converted
// gate's edges are all the same distance from their messages, within an engine frame
// (1.09 device frames). Note 69
// sounds at 440 Hz within 0.05 %, note 81 at 880 Hz.
TEST(JackMidiEndToEnd, NotesSoundAtTheirPitchAFixedLatencyAfterTheirFrame) {
    // Irregular offsets, one of them on the last frame of a period, one on a first.
    const std::vector<MidiSender::Message> messages = {
        {0, 0x90, 69, 100},     {13230, 0x80, 69, 0}, {15103, 0x90, 81, 90}, {22050, 0x80, 81, 0},
        {25855, 0x90, 69, 100}, {26112, 0x80, 69, 0}, {30000, 0x90, 81, 64}, {30001, 0x80, 81, 0},
        {35000, 0x90, 69, 127}, {44099, 0x80, 69, 0},
    };
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(testing::Message() << "server at " << rate << " Hz");
        test::TempFolder dir;
        Server server(dir, rate, 256);
        if (!server.skipReason.empty()) GTEST_SKIP() << server.skipReason;
        MidiSender sender(server.name, messages);
        ASSERT_TRUE(sender.ok());
        Child play({WW_CLI_PATH, "play", kMidiSine, "--seconds", "3", "--device", "jack", "--no-connect",
                    "--buffer-size", "256", "--midi-in", "ww-sender"},
                   dir.file("play.log"));
        ASSERT_TRUE(play.started());
        ASSERT_TRUE(server.connect(play, "wirewright")) << fileText(dir.file("play.log"));
        // Playing (and the MIDI port connected) well before the first note.
        std::this_thread::sleep_for(700ms);
        sender.arm();
        ASSERT_TRUE(play.wait(30s)) << "play did not end";
        const std::string log = fileText(dir.file("play.log"));
        EXPECT_EQ(play.exitCode(), 0) << log;
        EXPECT_TRUE(sender.done()) << "the sender did not get all its messages out";
        EXPECT_NE(log.find("MIDI from ww-sender:out"), std::string::npos) << log;
        EXPECT_NE(log.find(", 0 underruns"), std::string::npos) << "the timing holds only without underruns\n"
                                                                << log;
        server.recorder->close();
        sender.close();

        const std::vector<Edge> edges = gateEdges(server.recorder->right());
        ASSERT_EQ(edges.size(), messages.size()) << log;
        // Frame times are 32-bit and wrap; differences of nearby ones do not.
        const auto since = [](jack_nframes_t later, jack_nframes_t earlier) {
            return static_cast<double>(static_cast<std::int32_t>(later - earlier));
        };
        const double recordStart = since(server.recorder->firstFrameTime(), sender.base());
        std::vector<double> latency;
        for (std::size_t i = 0; i < edges.size(); ++i) {
            EXPECT_EQ(edges[i].rising, messages[i].status == 0x90) << "edge " << i;
            latency.push_back(recordStart + edges[i].at - messages[i].at);
        }
        const auto [low, high] = std::minmax_element(latency.begin(), latency.end());
        if (rate == 44100) {
            // Every edge lies between two frames: the gate steps from one frame to the next.
            for (double l : latency)
                EXPECT_TRUE(offByXruns(l, 640.0 - 0.5, *server.recorder))
                    << l << " frames (" << server.recorder->xruns() << " xruns)";
        } else {
            // An engine frame is rate / 44100 device frames: the stamps' resolution.
            EXPECT_LE(*high - *low, rate / 44100.0 + 0.05);
        }
        const double ms = (*low + 0.5) * 1000.0 / rate;
        // The latency play shows, rounded to the millisecond, is the one measured.
        const std::size_t shown = log.find("latency ");
        ASSERT_NE(shown, std::string::npos) << log;
        EXPECT_NEAR(std::stod(log.substr(shown + 8)), ms, 0.6) << log;
        RecordProperty("latency_ms_" + std::to_string(rate), std::to_string(ms));
        std::cout << "MIDI to sound at " << rate << " Hz, buffer size 256: " << *low + 0.5 << " to "
                  << *high + 0.5 << " frames (" << ms << " ms)\n";

        const std::vector<float> heard = server.recorder->left();
        const auto from = [&](std::size_t i) { return static_cast<std::size_t>(edges[i].at) + 200; };
        const auto to = [&](std::size_t i) { return static_cast<std::size_t>(edges[i].at) - 200; };
        EXPECT_NEAR(frequency(heard, 1, from(0), to(1), rate), 440.0, 0.22);
        EXPECT_NEAR(frequency(heard, 1, from(2), to(3), rate), 880.0, 0.44);
        EXPECT_NEAR(frequency(heard, 1, from(8), to(9), rate), 440.0, 0.22);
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
