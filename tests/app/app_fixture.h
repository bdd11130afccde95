// A whole program in a folder of its own, on the offscreen platform with the null sound
// device, its dialogs answered and its message boxes recorded by the test.
#pragma once

#include <QCoreApplication>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/ProgramSettings.h"
#include "file/Messages.h"

namespace ww::test {

struct ScriptedDialogs final : FileDialogs {
    std::deque<std::optional<std::string>> answers;  // consumed in order; empty = cancel
    std::vector<std::string> asked;                  // "open:<proposed>", "save:...", "capture:..."
    std::optional<std::string> next(const std::string& what) {
        asked.push_back(what);
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> openPatch(QWidget*, const std::string& proposed) override {
        return next("open:" + proposed);
    }
    std::optional<std::string> savePatch(QWidget*, const std::string& proposed) override {
        return next("save:" + proposed);
    }
    std::optional<std::string> captureFile(QWidget*, const std::string& proposed) override {
        return next("capture:" + proposed);
    }
    std::deque<SaveAnswer> saveAnswers;  // consumed in order; empty = Cancel
    SaveAnswer saveChanges(QWidget*, const std::string& name) override {
        asked.push_back("saveChanges:" + name);
        if (saveAnswers.empty()) return SaveAnswer::Cancel;
        const SaveAnswer a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
};

struct RecordedMessages final : MessageSink {
    struct Message {
        MessageIcon icon;
        std::string caption;
        std::string text;
    };
    std::vector<Message> shown;
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override {
        shown.push_back({icon, std::string(caption), std::string(text)});
    }
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A settings file `conf` that keeps `ports` as the checked MIDI input ports.
inline void saveMidiInputs(const std::vector<std::string>& ports, const std::string& conf) {
    ProgramSettings(conf).setMidiInputs(ports);
}

// A fresh folder under the build tree for one test.
// A patch of `count` oscillators, and the number of modules a patch text holds.
inline std::string patchOf(int count) {
    std::string text = "FILETYPE WRP\r\nPROGRAM Wirewright\r\nVERSION 1.00\r\n{{{PATCH\r\nOFFSET 0,0\r\n";
    for (int i = 1; i <= count; ++i)
        text += "{{{MODULE " + std::to_string(i) + ",OSC\r\nOFFSET " + std::to_string(20 * i) + ",40\r\n}}}MODULE\r\n";
    return text + "}}}PATCH\r\n";
}

inline int modulesIn(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("{{{MODULE"); at != std::string::npos; at = text.find("{{{MODULE", at + 1)) ++n;
    return n;
}

inline std::filesystem::path freshFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(WW_BINARY_DIR) / "app-test" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

class ProgramRun {
public:
    explicit ProgramRun(const std::filesystem::path& folder, std::string recoveryFolder = {},
                        std::string configFile = {}, MidiPortDriver* midiPorts = nullptr,
                        DeviceChoice device = DeviceChoice::kNull) {
        AppOptions options;
        options.folder = folder.string();
        options.device = device;
        options.dialogs = &dialogs;
        options.messages = &messages;
        options.recoveryFolder = std::move(recoveryFolder);
        options.configFile = std::move(configFile);
        options.midiPorts = midiPorts;
        app = std::make_unique<Application>(options);
    }
    void start() { app->startUp(); }
    int stop() { return app->shutDown(); }
    MainWindow& window() { return app->mainWindow(); }

    ScriptedDialogs dialogs;
    RecordedMessages messages;
    std::unique_ptr<Application> app;
};

}  // namespace ww::test
