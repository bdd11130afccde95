// Config > "MIDI input" with ports a test hands in: the submenu lists them when it opens,
// checking opens a port and its events reach the engine, the choice is kept in the
// settings file and opened at the next start, and a port that goes away is reported once.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include "app/Menus.h"
#include "app/MidiInputSetting.h"
#include "app_fixture.h"
#include "audio/core/LiveMidi.h"
#include "engine/Synth.h"
#include "engine/midi_learn.h"
#include "gui/Commands.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

class FakePort final : public OpenMidiPort {
public:
    LiveMidiSource live{1, 64};
    MidiSource& source() override { return live; }
    std::size_t room() const override { return 64; }
};

struct FakeDriver final : MidiPortDriver {
    std::vector<std::string> there;
    std::vector<std::string> refuse;  // these do not open
    std::map<std::string, FakePort*> opened;
    int opens = 0;
    std::vector<std::string> ports(std::string&) override { return there; }
    std::unique_ptr<OpenMidiPort> open(const std::string& port, std::string& error) override {
        if (std::find(refuse.begin(), refuse.end(), port) != refuse.end()) {
            error = "the port is busy";
            return nullptr;
        }
        auto p = std::make_unique<FakePort>();
        opened[port] = p.get();
        ++opens;
        return p;
    }
};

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
        EXPECT_EQ(loadMidiInputs((folder / "wirewright.conf").string()),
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
    saveMidiInputs({"Pads:1", "Gone:2"}, (folder / "wirewright.conf").string());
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
    EXPECT_EQ(loadMidiInputs((folder / "wirewright.conf").string()), std::vector<std::string>{"Pads:1"});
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

}  // namespace
}  // namespace ww::test
