// The desktop program on a JACK server of its own (the dummy driver) with the JACK sound
// device: a JACK port kept in wirewright.conf is listed under Config > "MIDI input" and
// opens at start-up on the program's own client, jack_midiseq's notes play the patch's
// MIDI module, a change to a device without JACK closes the port (shown as not present)
// and the change back (to Auto, which names the JACK device it chose) opens it again;
// when the sequencer is killed the port is reported once and its note does not hang, and
// when a sequencer of that name comes back the port opens again by itself within 2 s. A
// key is heard within one period of its frame: our probe's notes and clicks, recorded in
// the same cycles as the program's sound.
//
// Skipped when no JACK server can be started. Every wait is bounded.
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "app/Menus.h"
#include "app/MidiInputSetting.h"
#include "app/ProgramSettings.h"
#include "app_fixture.h"
#include "audio/core/AudioStream.h"
#include "engine/Synth.h"
#include "engine/midi.h"
#include "gui/Commands.h"
#include "support/child_process.h"
#include "support/jack_probe.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A JACK server of the test's own; `skipReason` says why there is none.
struct JackServer {
    std::string name = "ww-app-" + std::to_string(::getpid());
    std::unique_ptr<Child> jackd;
    jack_client_t* client = nullptr;  // the test's look at the server's ports
    std::string skipReason;

    explicit JackServer(const fs::path& folder, int rate = 44100, int period = 256) {
        const std::string log = (folder / "jackd.log").string();
        jackd = std::make_unique<Child>(
            std::vector<std::string>{"jackd", "--no-mlock", "-n", name, "-d", "dummy", "-r", std::to_string(rate),
                                     "-p", std::to_string(period)},
            log);
        if (!jackd->started()) {
            skipReason = "jackd cannot be run";
            return;
        }
        // The server is up when a client can connect; until then libjack complains.
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        for (auto end = Clock::now() + 10s; Clock::now() < end && jackd->running() && client == nullptr;) {
            jack_status_t status{};
            client = jack_client_open("ww-look", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                      &status, name.c_str());
            if (client == nullptr) std::this_thread::sleep_for(100ms);
        }
        if (client == nullptr) skipReason = "the JACK server did not start:\n" + readFile(log);
    }
    ~JackServer() {
        if (client != nullptr) jack_client_close(client);
        jackd->stop();
    }
    bool hasPort(const std::string& port) const { return jack_port_by_name(client, port.c_str()) != nullptr; }
};

// The environment a test changes, put back at its end.
class EnvironmentKept {
public:
    EnvironmentKept(const char* name, const std::string& value) : name_(name), old_(qgetenv(name)) {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~EnvironmentKept() { old_.isNull() ? qunsetenv(name_) : qputenv(name_, old_); }

private:
    const char* name_;
    QByteArray old_;
};

std::vector<std::string> menuTexts(MainWindow& window) {
    QMenu* menu = window.menus().midiInputMenus().front();
    emit menu->aboutToShow();
    std::vector<std::string> texts;
    for (QAction* a : menu->actions()) texts.push_back((a->isChecked() ? "[x] " : "") + a->text().toStdString());
    return texts;
}

// Config > "Sound device" > its Auto item, as the bar shows it.
std::string autoDeviceText(MainWindow& window) {
    const std::vector<QAction*> actions = window.menus().actions(cmd::kSoundDeviceFirst);
    return actions.empty() ? "" : actions.front()->text().toStdString();
}

// A sequencer playing a loop of 22050 frames into the server: note 69 from 0 for 8000
// frames, note 81 from 10000 for 6000.
std::unique_ptr<Child> startSequencer(const std::string& name, const fs::path& folder, const JackServer& server) {
    auto seq = std::make_unique<Child>(
        std::vector<std::string>{"jack_midiseq", name, "22050", "0", "69", "8000", "10000", "81", "6000"},
        (folder / "seq.log").string());
    for (auto end = Clock::now() + 10s; Clock::now() < end && seq->running() && !server.hasPort(name + ":out");)
        std::this_thread::sleep_for(20ms);
    return seq;
}

// What the MIDI module (slot 1) shows while the program's loop runs for `time`: the
// pitches it had while its gate was high, and its gate at the end.
struct Heard {
    std::set<std::int32_t> pitches;
    bool gateAtEnd = false;
};
Heard listen(Application& app, std::chrono::milliseconds time) {
    Heard heard;
    for (auto end = Clock::now() + time; Clock::now() < end;) {
        QTest::qWait(5);
        std::scoped_lock lock(app.synth().modules().mutex());
        const Module& midi = app.synth().modules()[1];
        heard.gateAtEnd = midi.outputs[midi::kGate] > 0;
        if (heard.gateAtEnd) heard.pitches.insert(midi.outputs[midi::kPitch]);
    }
    return heard;
}

// Waits up to two seconds for a note of the loop to sound.
bool waitForNote(Application& app) {
    for (auto end = Clock::now() + 2s; Clock::now() < end;)
        if (listen(app, 1ms).gateAtEnd) return true;
    return false;
}

TEST(DesktopJack, AKeptJackPortPlaysTheMidiModuleAndOpensAgainAfterADeviceChange) {
    const fs::path folder = freshFolder("desktop-jack");
    JackServer server(folder);
    if (!server.skipReason.empty()) GTEST_SKIP() << server.skipReason;
    const EnvironmentKept jackServer("JACK_DEFAULT_SERVER", server.name);
    const EnvironmentKept config("XDG_CONFIG_HOME", (folder / "config").string());

    const std::string seqName = "ww-seq-" + std::to_string(::getpid());
    const std::string port = seqName + ":out";
    std::unique_ptr<Child> seq = startSequencer(seqName, folder, server);
    ASSERT_TRUE(seq->started());
    ASSERT_TRUE(server.hasPort(port)) << readFile(folder / "seq.log");

    writeFile(folder / Application::kAutoloadName, readFile(fs::path(WW_SOURCE_DIR) / "tests/audio/midi_sine.wrp"));
    const std::string conf = (folder / "wirewright.conf").string();
    ProgramSettings(conf).setMidiInputs({port});
    ProgramRun run(folder, {}, conf, nullptr, DeviceChoice::kJack);
    run.start();
    ASSERT_TRUE(run.app->audio().audioOpen()) << readFile(folder / "wirewright.log");
    MidiInputChoice& inputs = run.app->midiInputs();
    EXPECT_EQ(inputs.openPorts(), std::vector<std::string>{port}) << readFile(folder / "wirewright.log");
    const std::vector<std::string> listed = menuTexts(run.window());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "[x] " + port), listed.end());
    EXPECT_TRUE(server.hasPort("wirewright:midi_in"));

    run.window().transportPlay();
    const Heard playing = listen(*run.app, 2s);
    EXPECT_EQ(playing.pitches.size(), 2u) << "both notes of the loop, each at its pitch";

    // A device without JACK, mid-note: the port closes with the old device, shows as not
    // there, and its note ends.
    ASSERT_TRUE(waitForNote(*run.app));
    run.window().command(cmd::kSoundDeviceLast);
    EXPECT_TRUE(inputs.openPorts().empty());
    EXPECT_EQ(menuTexts(run.window()).back(), "[x] " + port + kAbsentPortSuffix);
    EXPECT_FALSE(listen(*run.app, 300ms).gateAtEnd) << "no note hangs";
    EXPECT_EQ(autoDeviceText(run.window()), "Auto");

    // Auto, which takes JACK when a server runs: opened again at once, and the notes play.
    run.window().command(cmd::kSoundDeviceFirst);
    ASSERT_TRUE(run.app->audio().audioOpen()) << readFile(folder / "wirewright.log");
    EXPECT_EQ(autoDeviceText(run.window()), "Auto (JACK)");
    EXPECT_EQ(inputs.openPorts(), std::vector<std::string>{port});
    EXPECT_EQ(listen(*run.app, 2s).pitches, playing.pitches);
    EXPECT_TRUE(run.messages.shown.empty());

    // The sequencer killed mid-note: reported once, and the note ends.
    ASSERT_TRUE(waitForNote(*run.app));
    seq->kill9();
    QTRY_COMPARE_WITH_TIMEOUT(run.messages.shown.size(), std::size_t{1}, 3000);
    EXPECT_EQ(run.messages.shown[0].text,
              "The MIDI input port " + port + " went away. It opens again when it comes back.");
    EXPECT_FALSE(listen(*run.app, 2200ms).gateAtEnd) << "a note hangs after its sequencer went";
    EXPECT_EQ(run.messages.shown.size(), 1u);
    EXPECT_TRUE(inputs.openPorts().empty());

    // It comes back: connected again by itself within 2 s, nobody having answered the
    // notice, and its notes play.
    seq = startSequencer(seqName, folder, server);
    ASSERT_TRUE(server.hasPort(port)) << readFile(folder / "seq.log");
    QTRY_COMPARE_WITH_TIMEOUT(inputs.openPorts(), std::vector<std::string>{port}, 2000);
    EXPECT_EQ(listen(*run.app, 2s).pitches, playing.pitches);
    EXPECT_EQ(run.messages.shown.size(), 1u);
    run.stop();
    const std::string log = readFile(folder / "wirewright.log");
    EXPECT_NE(log.find("MIDI: the input port " + port + " went away\n"), std::string::npos) << log;
    EXPECT_NE(log.find("MIDI: the input port " + port + " is back\n"), std::string::npos) << log;
}

// At 48000 Hz with a period of 256 frames, at the start's buffer size (the largest): the
// desktop program computes each period as the server asks, so every note sounds within
// one period of its click and the converter's delay (72 frames, or what the converter
// says where that is more), and the log and the playback control tell the latency.
TEST(DesktopJack, AKeyIsHeardWithinOnePeriodOfItsFrame) {
    const fs::path folder = freshFolder("desktop-jack-onset");
    constexpr int kRate = 48000, kPeriod = 256;
    JackServer server(folder, kRate, kPeriod);
    if (!server.skipReason.empty()) GTEST_SKIP() << server.skipReason;
    const EnvironmentKept jackServer("JACK_DEFAULT_SERVER", server.name);
    const EnvironmentKept config("XDG_CONFIG_HOME", (folder / "config").string());
    Recorder recorder(server.name);
    ASSERT_TRUE(recorder.ok());
    ProbeSender sender(server.name, {{0, 0x90, 69, 100},
                                     {5000, 0x80, 69, 0},
                                     {9983, 0x90, 81, 100},
                                     {15000, 0x80, 81, 0},
                                     {20224, 0x90, 69, 100},
                                     {26000, 0x80, 69, 0}});
    ASSERT_TRUE(sender.ok());
    ASSERT_TRUE(sender.connectClick(recorder));

    writeFile(folder / Application::kAutoloadName, readFile(fs::path(WW_SOURCE_DIR) / "tests/audio/midi_sine.wrp"));
    const std::string conf = (folder / "wirewright.conf").string();
    saveMidiInputs({"ww-sender:out"}, conf);
    ProgramRun run(folder, {}, conf, nullptr, DeviceChoice::kJack);
    run.start();
    ASSERT_TRUE(run.app->audio().audioOpen()) << readFile(folder / "wirewright.log");
    EXPECT_TRUE(run.app->audio().pulled());
    for (const char* side : {"left", "right"})
        ASSERT_EQ(jack_connect(server.client, (std::string("wirewright:") + side).c_str(),
                               (std::string("ww-recorder:") + side).c_str()),
                  0);
    run.window().transportPlay();
    QTest::qWait(300);
    sender.arm();
    for (auto end = Clock::now() + 5s; Clock::now() < end && !sender.done();) QTest::qWait(20);
    QTest::qWait(400);
    ASSERT_TRUE(sender.done());
    const std::string log = readFile(folder / "wirewright.log");
    const std::string tip = run.app->audio().latencyDescription();
    // What the converter adds: 72 frames at most, or what it says where that is more.
    const double conversion = run.app->audio().latencySeconds() * kRate - kPeriod;
    run.stop();
    recorder.close();

    const std::vector<long> onsets = clickOnsets(recorder.click(), recorder.right());
    ASSERT_EQ(onsets.size(), 3u) << log;
    const long bound = kPeriod * (1 + recorder.xruns()) + std::lround(std::max(72.0, conversion + 2));
    for (long onset : onsets) {
        EXPECT_GE(onset, 0) << "a note did not sound";
        EXPECT_LE(onset, bound);
    }
    std::cout << "desktop program, MIDI to sound at " << kRate << " Hz, period " << kPeriod << ": "
              << *std::max_element(onsets.begin(), onsets.end()) << " frames; " << tip << "\n";
    EXPECT_NE(log.find("latency "), std::string::npos) << log;
    EXPECT_NE(tip.find("one period of 256 frames"), std::string::npos) << tip;
}

}  // namespace
}  // namespace ww::test
