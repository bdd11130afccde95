// Config > "MIDI input" with ports a test hands in: the submenu lists them when it opens,
// checking opens a port and its events reach the engine, the choice is kept in the
// settings file and opened at the next start, and a port that goes away is reported once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "app/Menus.h"
#include "app/MidiInputSetting.h"
#include "app/ProgramSettings.h"
#include "audio/device/MidiPorts.h"
#include "app_fixture.h"
#include "app/SoundDeviceSetting.h"
#include "audio/core/AudioDevice.h"
#include "audio/core/LiveMidi.h"
#include "audio/core/MidiMix.h"
#include "audio/device/Devices.h"
#include "engine/Synth.h"
#include "engine/midi_learn.h"
#include "file/PatchSession.h"
#include "gui/Commands.h"
#include "patch/ModuleTable.h"
#include "windows/ConsoleLayout.h"
#include "windows/MixerConsole.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

class FakePort final : public OpenMidiPort {
public:
    FakePort(std::string name, bool device, std::vector<std::string>& closed)
        : name_(std::move(name)), device_(device), closed_(closed) {}
    ~FakePort() override { closed_.push_back(name_); }
    LiveMidiSource live{1, 64};
    LiveMidiSource& source() override { return live; }
    std::size_t room() const override { return 64; }
    bool throughDevice() const override { return device_; }

private:
    std::string name_;
    bool device_;
    std::vector<std::string>& closed_;
};

struct FakeDriver final : MidiPortDriver {
    std::vector<std::string> there;
    std::vector<std::string> refuse;     // these do not open
    std::vector<std::string> viaDevice;  // these go through the sound device (JACK ports)
    std::map<std::string, FakePort*> opened;
    std::vector<std::string> closed;
    int opens = 0;
    std::vector<std::string> ports(std::string&) override { return there; }
    std::unique_ptr<OpenMidiPort> open(const std::string& port, std::string& error) override {
        if (std::find(refuse.begin(), refuse.end(), port) != refuse.end()) {
            error = "the port is busy";
            return nullptr;
        }
        const bool device = std::find(viaDevice.begin(), viaDevice.end(), port) != viaDevice.end();
        auto p = std::make_unique<FakePort>(port, device, closed);
        opened[port] = p.get();
        ++opens;
        return p;
    }
};

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A sound device with MIDI of its own, as the JACK device has: the sources it offers,
// those connected, and whether anyone listens.
struct MidiDevice final : AudioDevice, DeviceMidiInput {
    std::vector<std::string> sources;
    std::vector<std::string> refuse;  // these do not connect
    std::vector<std::string> connected;
    bool listening = false;
    int releases = 0;
    FramedMidiQueue midi{64};

    bool open(DeviceClient&, std::string& error) override {
        error = "a test's device";
        return false;
    }
    void queue(const std::int16_t*, int) override {}
    void endOfStream() override {}
    void close() override {}
    std::uint64_t underruns() const override { return 0; }
    std::string name() const override { return "MIDI test"; }
    DeviceMidiInput* midiInput() override { return this; }

    FramedMidiQueue& midiQueue() override { return midi; }
    void setMidiListening(bool on) override { listening = on; }
    std::vector<std::string> midiSources() override { return sources; }
    bool connectMidiSource(const std::string& port, std::string& error) override {
        if (has(refuse, port)) {
            error = "JACK: " + port + " cannot be connected";
            return false;
        }
        connected.push_back(port);
        return true;
    }
    void disconnectMidiSource(const std::string& port) override { std::erase(connected, port); }
    bool midiSourceExists(const std::string& port) override { return has(sources, port); }
    std::uint64_t midiSkipped() const override { return 0; }
    void releaseMidiNotes() override { ++releases; }
};

std::vector<MidiEvent> taken(MidiMix& mix) {
    const std::span<const MidiEvent> events = mix.take(64);
    return {events.begin(), events.end()};
}

struct MidiRun : ProgramRun {
    MidiRun(const fs::path& folder, FakeDriver& driver)
        : ProgramRun(folder, {}, (folder / "wirewright.conf").string(), &driver) {}
};

// The submenu's items as "text" or "[x] text", disabled ones in parentheses, after it
// opened: the bar's copy and the popup's say the same.
std::vector<std::string> items(MainWindow& window) {
    std::vector<std::vector<std::string>> copies;
    for (QMenu* menu : window.menus().midiInputMenus()) {
        emit menu->aboutToShow();
        std::vector<std::string> texts;
        for (QAction* a : menu->actions()) {
            const std::string text = (a->isChecked() ? "[x] " : "") + a->text().toStdString();
            texts.push_back(a->isEnabled() ? text : "(" + text + ")");
        }
        copies.push_back(texts);
    }
    EXPECT_EQ(copies.size(), 2u);
    for (const auto& c : copies) EXPECT_EQ(c, copies.front());
    return copies.empty() ? std::vector<std::string>{} : copies.front();
}

// Chooses the item with this text in the bar's copy (opened first, as a user does).
void choose(MainWindow& window, const std::string& text) {
    QMenu* menu = window.menus().midiInputMenus().front();
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (a->text().toStdString() == text) return a->trigger();
    ADD_FAILURE() << "no item " << text;
}

TEST(MidiInput, WithoutPortsOneDisabledItemSaysSo) {
    const fs::path folder = freshFolder("midi-none");
    FakeDriver driver;
    MidiRun run(folder, driver);
    run.start();
    EXPECT_EQ(items(run.window()), std::vector<std::string>{"(No MIDI input ports)"});
    run.stop();
}

TEST(MidiInput, CheckedPortsOpenAtOncePlayTheEngineAndAreKeptForTheNextStart) {
    const fs::path folder = freshFolder("midi-ports");
    FakeDriver driver;
    driver.there = {"Keys:0", "Pads:1"};
    {
        MidiRun run(folder, driver);
        run.start();
        EXPECT_EQ(items(run.window()), (std::vector<std::string>{"Keys:0", "Pads:1"}));
        choose(run.window(), "Pads:1");
        choose(run.window(), "Keys:0");
        EXPECT_EQ(items(run.window()), (std::vector<std::string>{"[x] Keys:0", "[x] Pads:1"}));
        EXPECT_EQ(ProgramSettings((folder / "wirewright.conf").string()).midiInputs(),
                  (std::vector<std::string>{"Pads:1", "Keys:0"}));

        // A controller on each port reaches the engine while it plays.
        run.window().transportPlay();
        const ControllerLinks& links = run.app->synth().controllerLinks();
        driver.opened["Keys:0"]->live.queue(0).push({{0, 0xB0, 10, 1}, LiveMidiSource::now()});
        QTRY_COMPARE_WITH_TIMEOUT(links.lastSeen().controller, 10, 3000);
        driver.opened["Pads:1"]->live.queue(0).push({{0, 0xB3, 11, 1}, LiveMidiSource::now()});
        QTRY_COMPARE_WITH_TIMEOUT(links.lastSeen().controller, 11, 3000);
        EXPECT_EQ(links.lastSeen().channel, 4);

        // Unchecked: closed and forgotten.
        choose(run.window(), "Keys:0");
        EXPECT_EQ(items(run.window()), (std::vector<std::string>{"Keys:0", "[x] Pads:1"}));
        EXPECT_EQ(run.app->midiInputs().openPorts(), std::vector<std::string>{"Pads:1"});
        run.stop();
    }
    // The next start opens the kept port; one that is not there now is shown as such and
    // still kept, without a message.
    ProgramSettings((folder / "wirewright.conf").string()).setMidiInputs({"Pads:1", "Gone:2"});
    driver.opens = 0;
    MidiRun again(folder, driver);
    again.start();
    EXPECT_EQ(driver.opens, 1);
    EXPECT_EQ(again.app->midiInputs().openPorts(), std::vector<std::string>{"Pads:1"});
    EXPECT_EQ(items(again.window()),
              (std::vector<std::string>{"Keys:0", "[x] Pads:1", "[x] Gone:2 (not present)"}));
    EXPECT_TRUE(again.messages.shown.empty());
    // Unchecking the absent one forgets it.
    choose(again.window(), "Gone:2 (not present)");
    EXPECT_EQ(ProgramSettings((folder / "wirewright.conf").string()).midiInputs(), std::vector<std::string>{"Pads:1"});
    again.stop();
}

TEST(MidiInput, APortThatGoesAwayIsReportedOnceAndOpensAgainWhenItComesBack) {
    const fs::path folder = freshFolder("midi-vanish");
    FakeDriver driver;
    driver.there = {"Keys:0", "Busy:1"};
    driver.refuse = {"Busy:1"};
    MidiRun run(folder, driver);
    run.start();
    // A port that does not open says why, and stays unchecked.
    choose(run.window(), "Busy:1");
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0].text, "The MIDI input port did not open: the port is busy");
    choose(run.window(), "Keys:0");
    EXPECT_EQ(items(run.window()), (std::vector<std::string>{"[x] Keys:0", "Busy:1"}));

    driver.there = {"Busy:1"};
    QTRY_COMPARE_WITH_TIMEOUT(run.messages.shown.size(), std::size_t{2}, 3000);
    EXPECT_EQ(run.messages.shown[1].text,
              "The MIDI input port Keys:0 went away. It opens again when it comes back.");
    EXPECT_TRUE(run.app->midiInputs().openPorts().empty());
    QTest::qWait(2200);  // two more looks: still one message
    EXPECT_EQ(run.messages.shown.size(), 2u);
    EXPECT_EQ(items(run.window()), (std::vector<std::string>{"Busy:1", "[x] Keys:0 (not present)"}));

    driver.there = {"Keys:0", "Busy:1"};
    QTRY_COMPARE_WITH_TIMEOUT(run.app->midiInputs().openPorts(), std::vector<std::string>{"Keys:0"}, 3000);
    EXPECT_EQ(run.messages.shown.size(), 2u);
    run.stop();
    EXPECT_NE(readFile(folder / "wirewright.log").find("MIDI: the input port Keys:0 went away\n"),
              std::string::npos);
}

// The toolkit's own boxes this time: the notice that a port went away waits for no click,
// and the port opens again by itself within 2 s of coming back while the notice is up.
TEST(MidiInput, APortThatGoesAwayIsToldInANoticeThatDoesNotHoldUpItsReturn) {
    const fs::path folder = freshFolder("midi-notice");
    const std::string conf = (folder / "wirewright.conf").string();
    saveMidiInputs({"Keys:0"}, conf);
    FakeDriver driver;
    driver.there = {"Keys:0"};
    AppOptions options;
    options.folder = folder.string();
    options.device = DeviceChoice::kNull;
    options.configFile = conf;
    options.midiPorts = &driver;
    options.recoveryFolder = (folder / "state").string();
    Application app(options);
    app.startUp();
    ASSERT_EQ(app.midiInputs().openPorts(), std::vector<std::string>{"Keys:0"});
    const auto notice = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
        return static_cast<QMessageBox*>(nullptr);
    };

    driver.there = {};
    QTRY_VERIFY_WITH_TIMEOUT(notice() != nullptr, 3000);
    EXPECT_EQ(notice()->text().toStdString(),
              "The MIDI input port Keys:0 went away. It opens again when it comes back.");
    EXPECT_FALSE(notice()->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(app.midiInputs().openPorts().empty());

    driver.there = {"Keys:0"};
    QTRY_COMPARE_WITH_TIMEOUT(app.midiInputs().openPorts(), std::vector<std::string>{"Keys:0"}, 2000);
    ASSERT_NE(notice(), nullptr) << "nobody has clicked";
    notice()->close();
    app.shutDown();
    const std::string log = readFile(folder / "wirewright.log");
    EXPECT_NE(log.find("MIDI: the input port Keys:0 went away\n"), std::string::npos);
    EXPECT_NE(log.find("MIDI: the input port Keys:0 is back\n"), std::string::npos);
}

// Counts the paints of the widgets it watches.
struct PaintCount final : QObject {
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, e);
    }
};

// A knob turned by its controller over its own range is drawn anew where it shows: in the
// patch editor and, for a console strip, on the mixer console.
TEST(MidiInput, AKnobThatAControllerTurnsIsDrawnAtItsNewValue) {
    const fs::path folder = freshFolder("midi-redraw");
    FakeDriver driver;
    driver.there = {"Keys:0"};
    MidiRun run(folder, driver);
    run.start();
    choose(run.window(), "Keys:0");
    ModuleTable& table = run.app->synth().modules();
    const int strip = table.allocateModule(kTypeCons);
    table.setControllerLink(strip, kLevelControl, {1, 74, 0, 21000});
    run.window().command(cmd::kShowMixer);
    run.window().transportPlay();
    PaintCount editor, console;
    run.window().editor()->installEventFilter(&editor);
    run.window().mixerConsole()->canvas()->installEventFilter(&console);
    run.app->session().markPatchModified();  // the title changes no more
    QTest::qWait(500);  // whatever the start and the new module asked for is drawn
    editor.paints = console.paints = 0;
    QTest::qWait(300);
    ASSERT_EQ(editor.paints + console.paints, 0) << "nothing else draws meanwhile";

    driver.opened["Keys:0"]->live.queue(0).push({{0, 0xB0, 74, 64}, LiveMidiSource::now()});
    QTRY_COMPARE_WITH_TIMEOUT(control(table[strip], kLevelControl), 10583, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(editor.paints > 0, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(console.paints > 0, 1000);
    run.stop();
}

// The desktop's own driver on a device with MIDI of its own: its JACK ports are listed
// and open through the device; all of them give the one source, which the mix takes
// once, and which listens until the last of them closes. A port closed while others
// play releases the device's notes; the last one's end as the source leaves the mix.
TEST(MidiInput, JackPortsShareTheDevicesOneSourceWhichListensWhileAnyIsOpen) {
    MidiDevice device;
    device.sources = {"seq:out", "keys:out", "busy:out"};
    device.refuse = {"busy:out"};
    AudioDevice* current = &device;
    const std::unique_ptr<MidiPortDriver> driver = makeMidiPortDriver("ww-test", [&] { return current; });
    std::string error;
    const std::vector<std::string> listed = driver->ports(error);
    for (const std::string& name : device.sources) EXPECT_TRUE(has(listed, name)) << name;

    std::unique_ptr<OpenMidiPort> seq = driver->open("seq:out", error);
    std::unique_ptr<OpenMidiPort> keys = driver->open("keys:out", error);
    ASSERT_TRUE(seq && keys) << error;
    EXPECT_TRUE(seq->throughDevice());
    EXPECT_EQ(&seq->source(), &keys->source());
    EXPECT_TRUE(device.listening);
    EXPECT_EQ(device.connected, (std::vector<std::string>{"seq:out", "keys:out"}));
    // One that does not connect says why and is not wanted later; the others go on.
    EXPECT_EQ(driver->open("busy:out", error), nullptr);
    EXPECT_EQ(error, "JACK: busy:out cannot be connected");
    EXPECT_EQ(device.connected, (std::vector<std::string>{"seq:out", "keys:out"}));
    EXPECT_TRUE(device.listening);

    MidiMix mix;
    mix.add(&seq->source(), seq->room());
    mix.add(&keys->source(), keys->room());
    const MidiEvent note{0, 0x90, 60, 100};
    device.midi.push({note, 0});
    EXPECT_EQ(taken(mix), std::vector<MidiEvent>{note}) << "taken once";

    mix.remove(&seq->source());
    seq.reset();
    EXPECT_TRUE(device.listening) << "keys:out still plays";
    EXPECT_EQ(device.connected, std::vector<std::string>{"keys:out"});
    EXPECT_EQ(device.releases, 1);
    device.midi.push({note, 0});
    EXPECT_EQ(taken(mix), std::vector<MidiEvent>{note});

    mix.remove(&keys->source());
    keys.reset();
    EXPECT_FALSE(device.listening);
    EXPECT_TRUE(device.connected.empty());
    EXPECT_EQ(device.releases, 1);
    EXPECT_EQ(taken(mix), (std::vector<MidiEvent>{{0, 0xB0, 64, 0}, {0, 0xB0, 123, 0}}));

    // What was queued as listening stopped is not played by the next port opened.
    device.midi.push({note, 0});
    seq = driver->open("seq:out", error);
    ASSERT_TRUE(seq);
    mix.add(&seq->source(), seq->room());
    EXPECT_TRUE(taken(mix).empty());
    mix.remove(&seq->source());
    seq.reset();

    // A device without MIDI of its own lists no JACK port and opens none.
    const std::unique_ptr<AudioDevice> null = makeAudioDevice(DeviceChoice::kNull, {});
    current = null.get();
    EXPECT_FALSE(has(driver->ports(error), "seq:out"));
    EXPECT_EQ(driver->open("seq:out", error), nullptr);
    EXPECT_TRUE(device.connected.empty());
}

// Config > "Sound device" while ports are checked: those through the old device close
// before it goes (an ALSA port plays on), a kept JACK port shows as not present on a
// device without JACK, silently, and opens again on the next device that has it.
TEST(MidiInput, AChangeOfSoundDeviceClosesThePortsThroughItAndOpensThemAgain) {
    const fs::path folder = freshFolder("midi-device-change");
    const std::string conf = (folder / "wirewright.conf").string();
    ProgramSettings(conf).setMidiInputs({"Keys:0", "seq:out"});
    FakeDriver driver;
    driver.there = {"Keys:0", "seq:out"};
    driver.viaDevice = {"seq:out"};
    MidiRun run(folder, driver);
    run.start();
    MidiInputChoice& inputs = run.app->midiInputs();
    ASSERT_EQ(inputs.openPorts(), (std::vector<std::string>{"Keys:0", "seq:out"}));
    FakePort* keys = driver.opened["Keys:0"];

    driver.there = {"Keys:0"};
    run.window().command(cmd::kSoundDeviceLast);
    EXPECT_EQ(driver.closed, std::vector<std::string>{"seq:out"});
    EXPECT_EQ(inputs.openPorts(), std::vector<std::string>{"Keys:0"});
    EXPECT_EQ(driver.opened["Keys:0"], keys) << "the ALSA port stayed open";
    EXPECT_EQ(items(run.window()), (std::vector<std::string>{"[x] Keys:0", "[x] seq:out (not present)"}));
    EXPECT_TRUE(inputs.checkPorts().empty()) << "closed for the device, not gone";

    driver.there = {"Keys:0", "seq:out"};
    run.window().command(cmd::kSoundDeviceLast);
    EXPECT_EQ(inputs.openPorts(), (std::vector<std::string>{"Keys:0", "seq:out"}));
    EXPECT_EQ(driver.opens, 3);
    EXPECT_EQ(ProgramSettings(conf).midiInputs(), (std::vector<std::string>{"Keys:0", "seq:out"}));
    EXPECT_TRUE(run.messages.shown.empty());
    run.stop();
}

}  // namespace
}  // namespace ww::test
