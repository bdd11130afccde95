// The program's life, in one fixed order. Start-up: the engine mutex and the log, the
// module table, the main window with every other window, the audio stream, the autoload
// patch. Then the message loop. Shutdown: a running recording finished, the autoload
// patch written, the stream closed, the windows destroyed, the log closed.
// Every piece lives in this object and reaches the others by reference. UI thread only.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/device/Devices.h"
#include "file/Settings.h"

namespace ww {

class AudioStream;
class FileDialogs;
class PatchSession;
class Synth;
class Log;
class MessageSink;
class MainWindow;

struct AppOptions {
    // The folder the autoload patch and the log live in ("" = the current folder).
    std::string folder;
    DeviceChoice device = DeviceChoice::kAuto;
    // A patch to open after the autoload patch (the command line's PATCH).
    std::string openPatch;
    // The folder of the recovery file; "" = none is written.
    std::string recoveryFolder;
    // The program's own settings file (the main window's place); "" = none is kept.
    std::string configFile;
    // Tests put their own dialogs and message boxes in; nullptr = the Qt ones.
    FileDialogs* dialogs = nullptr;
    MessageSink* messages = nullptr;
    bool showWindow = true;
};

class Application {
public:
    explicit Application(AppOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up up to the message loop.
    void startUp();
    // The message loop; returns when the window is closed, Exit is chosen or quit() runs.
    void runMessageLoop();
    // Ends the message loop (from any event handler, or a signal's notifier).
    void quit();
    // Shutdown after the loop. Returns the process's exit code, 0.
    int shutDown();
    // All three.
    int run();

    MainWindow& mainWindow();
    Synth& synth();
    AudioStream& audio();
    PatchSession& session();
    // The sound device's underruns so far (0 without a device).
    std::uint64_t deviceUnderruns() const;

    // The relative names in the program's folder.
    std::string path(const char* name) const;

    static constexpr const char* kAutoloadName = "autoload.wrp";
    static constexpr const char* kLogName = "wirewright.log";

    // Brings the recovery file up to date (the 10 s timer calls it).
    void writeRecovery();

private:
    struct Parts;
    AppOptions options_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace ww
