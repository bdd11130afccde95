// The program's life, in one fixed order. Start-up: the engine mutex and the log, the
// module table, the main window with every other window, the audio stream, the autoload
// patch. Then the message loop. Shutdown: a running recording finished, the autoload
// patch written, the stream closed, the windows destroyed, the log closed.
// Every piece lives in this object and reaches the others by reference. UI thread only.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/device/Devices.h"
#include "file/PatchSession.h"
#include "file/Settings.h"

namespace ww {

class AudioStream;
class FileDialogs;
class PatchSession;
class Synth;
class Log;
class MessageSink;
class MainWindow;
class MidiInputChoice;
class MidiPortDriver;

struct AppOptions {
    // The folder the autoload patch and the log live in ("" = the current folder).
    std::string folder;
    // The sound device; none given: the one kept in the settings file, else kAuto.
    std::optional<DeviceChoice> device;
    DeviceOptions deviceOptions;
    // A patch to open after the autoload patch (the command line's PATCH).
    std::string openPatch;
    // The folder of the recovery file; "" = none is written.
    std::string recoveryFolder;
    // The program's own settings file, wirewright.conf (ProgramSettings); "" = none is
    // read or kept.
    std::string configFile;
    // Tests put their own dialogs and message boxes in; nullptr = the Qt ones.
    FileDialogs* dialogs = nullptr;
    MessageSink* messages = nullptr;
    // The MIDI input ports; nullptr = RtMidi's.
    MidiPortDriver* midiPorts = nullptr;
    bool showWindow = true;
};

// How the start-up read of autoload.wrp went, as far as what it leaves behind goes: "" when
// it read whole or found nothing to read (a first start: missing, or 0 bytes), otherwise
// what is wrong with it ("cut short", "damaged", ...), for the notice and the name it is
// kept under. `emptyFile`: the file is a regular file of 0 bytes.
std::string autoloadDamage(const LoadResult& loaded, bool emptyFile);

// A button of a notice besides OK, and what it does.
struct NoticeAction {
    std::string text;
    std::function<void()> run;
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
    // Ends the message loop (from any event handler). Before the loop runs, it keeps the
    // loop from starting.
    void quit();
    // A quit signal (SIGINT, SIGTERM, SIGHUP): closes any modal box or dialog that is up,
    // shows no further ones, and ends the loop; a failure to save at exit then goes to
    // the log and to stderr instead of a box.
    void quitOnSignal();
    // Shutdown after the loop. Returns the process's exit code, 0.
    int shutDown();
    // All three.
    int run();

    MainWindow& mainWindow();
    Synth& synth();
    AudioStream& audio();
    PatchSession& session();
    MidiInputChoice& midiInputs();
    // The sound device's underruns so far (0 without a device).
    std::uint64_t deviceUnderruns() const;

    // The relative names in the program's folder.
    std::string path(const char* name) const;

    static constexpr const char* kAutoloadName = "autoload.wrp";
    static constexpr const char* kLogName = "wirewright.log";
    // Beside autoload.wrp: the program that owns the folder holds a lock on it.
    static constexpr const char* kLockName = "autoload.wrp.lock";

    // Another program owns this folder, or its lock could not be opened or taken (then
    // another may): this one neither writes autoload.wrp nor the log there, and keeps its
    // session as a recovery file.
    bool secondInFolder() const { return secondInFolder_; }

    // Brings the recovery file up to date (the 10 s timer calls it).
    void writeRecovery();

private:
    // Closes the sound device in use, if any, and opens `choice` under the same stream.
    void openSoundDevice(DeviceChoice choice);
    void setRecordAtDeviceRate(bool atDeviceRate);
    // Config > "MIDI input": the kept ports opened, the menu's items, its choices and the
    // once-a-second look for ports that went or came.
    void startMidiInputs();

    struct Parts;
    // The steps of startUp, in their order.
    void lockFolder();
    void openLog();
    void createWindows();
    void restoreSettings();
    void showStartNotices();
    void startSound();
    void loadAutoload();
    void openCommandLinePatch();
    void announceLeftOvers();
    void startRecoveryTimer();
    // The steps of shutDown that write.
    void saveSession();
    void keepSettingsAtExit();

    void keepDamagedAutoload(const std::string& why);
    // A notice that holds nothing up: not modal, shown once.
    void showNotice(const std::string& text, std::optional<NoticeAction> action = std::nullopt);
    void keepSessionInRecovery();
    // The folder's absolute path, the key of its session in the settings.
    std::string folderKey() const;

    AppOptions options_;
    std::unique_ptr<Parts> parts_;
    int folderLock_ = -1;
    bool secondInFolder_ = false;
    // Why the folder's lock could not be opened or taken ("" when another program holds it).
    std::string lockProblem_;
    bool quitRequested_ = false;
    bool quitBySignal_ = false;
    // Where the session is written at exit: autoload.wrp, or the damaged file's new name
    // when the damaged file could not be moved aside.
    std::string autoloadTarget_;
};

}  // namespace ww
