#include "app/Application.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/Dialogs.h"
#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "app/Menus.h"
#include "app/MidiInputSetting.h"
#include "app/ProgramSettings.h"
#include "audio/device/MidiPorts.h"
#include "app/Recovery.h"
#include "app/SoundDeviceSetting.h"
#include "audio/rate/RecordingConverter.h"
#include "audio/core/AudioStream.h"
#include "editor/QuickAdd.h"
#include "engine/Synth.h"
#include "file/Log.h"
#include "file/PatchSession.h"
#include "file/PatchWriter.h"
#include "gui/DrawingKit.h"
#include "patch/ModuleTable.h"
#include "patch/ModuleType.h"
#include "windows/MixerConsole.h"

namespace ww {
namespace {

// The recovery file is brought up to date this often while the patch has unsaved changes.
constexpr int kRecoveryPeriodMs = 10'000;

// The window waits no longer than this for a named pipe's writer (and for each piece).
constexpr int kPipeWaitMs = 2'000;
// How often the MIDI input ports are looked for (the command line tool does it as often).
constexpr int kMidiPortCheckMs = 1'000;

// " (reason)" when the system gave one.
std::string reasonOf(int error) { return error != 0 ? std::string(" (") + std::strerror(error) + ")" : std::string(); }

// "YYYYMMDD-HHMMSS" of the local time now.
std::string localStamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// Blocks the quit signals in the calling thread while it lives, so the threads started
// meanwhile (the audio thread, the sound server's) inherit the block and the signals come
// to the UI thread.
class QuitSignalsBlocked {
public:
    QuitSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~QuitSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

}  // namespace

// The settings of a patch text, applied to the windows as the reader meets them, and read
// back from them for the writer.
class GuiSettings final : public KeptSettings {
public:
    MainWindow* window = nullptr;
    AudioStream* audio = nullptr;

    void setToolbarVisible(bool visible) override {
        KeptSettings::setToolbarVisible(visible);
        if (window) window->setToolbarVisible(visible);
    }
    void setMenuBarAttached(bool attached) override {
        KeptSettings::setMenuBarAttached(attached);
        if (window) window->setMenuBarAttached(attached);
    }
    void setCableMode(std::int32_t mode) override {
        KeptSettings::setCableMode(mode);
        if (window && window->editor()) window->editor()->setCableMode(mode);
    }
    void setBufferSize(std::int32_t size) override {
        KeptSettings::setBufferSize(size);
        if (audio) audio->setBufferSize(size);
    }
    void placeWindow(ToolWindow which, const WindowPlacement& place) override {
        KeptSettings::placeWindow(which, place);
        if (window) window->placeToolWindow(which, place);
    }
    SettingsValues values() const override {
        SettingsValues v = KeptSettings::values();
        if (audio) v.bufferSize = audio->bufferSize();
        if (!window) return v;
        v.toolbarVisible = window->toolbarVisible();
        v.menuBarAttached = window->menuBarAttached();
        if (window->editor()) v.cableMode = window->editor()->cableMode();
        for (ToolWindow which : {ToolWindow::Scope, ToolWindow::Transport, ToolWindow::Mixer})
            v.window(which) = window->toolWindowPlacement(which);
        return v;
    }
};

struct Application::Parts final : PatchListener, AudioListener, SessionView {
    Parts(const AppOptions& options, const std::string& logPath)
        : log(std::make_unique<FileLog>(logPath)),
          messages(options.messages ? options.messages : &qtMessages),
          dialogs(options.dialogs ? options.dialogs : &qtDialogs),
          session(synth.modules(), settings, *messages, *log, this),
          audio(synth, this),
          recovery(options.recoveryFolder) {
        settings.audio = &audio;
    }

    // PatchListener: called from inside the table's operations.
    void patchModified() override { session.markPatchModified(); }
    void redrawRequested(bool erase) override {
        if (window && window->editor()) window->editor()->requestRedraw(erase);
    }
    void consoleChanged() override {
        if (window && window->mixerConsole()) window->mixerConsole()->consoleChanged();
    }
    void moduleDeleted(int slot) override {
        if (window && window->editor()) window->editor()->moduleDeleted(slot);
    }

    // AudioListener.
    void updateTransportChecks(PlayState state) override {
        if (window) window->updateTransportChecks(state);
    }
    void warningMessage(const std::string& text) override {
        messages->showMessage(MessageIcon::Warning, "", text);
    }
    void logLine(const std::string& line) override { log->write(line); }

    // SessionView.
    void setWindowTitle(const std::string& title) override {
        if (window) window->setWindowTitle(QString::fromStdString(title));
    }

    std::unique_ptr<FileLog> log;
    std::unique_ptr<ProgramSettings> kept;  // wirewright.conf; outlives what keeps settings in it
    Synth synth;
    GuiSettings settings;
    QtMessages qtMessages;
    QtFileDialogs qtDialogs;
    MessageSink* messages;
    FileDialogs* dialogs;
    PatchSession session;
    std::unique_ptr<AudioDevice> device;  // outlives the stream
    AudioStream audio;
    bool recordAtDeviceRate = false;  // Config > "Record at the device's rate"
    DrawingKit kit;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MidiPortDriver> rtMidi;
    std::unique_ptr<MidiInputChoice> midiInputs;  // goes before the stream and the device
    QTimer midiPortTimer;
    Recovery recovery;
    QTimer recoveryTimer;
    QEventLoop loop;
    bool started = false;
    bool shutDown = false;
};

Application::Application(AppOptions options) : options_(std::move(options)) {}

Application::~Application() {
    if (parts_ && parts_->started && !parts_->shutDown) shutDown();
    if (folderLock_ >= 0) ::close(folderLock_);
}

std::string Application::path(const char* name) const {
    return options_.folder.empty() ? std::string(name) : options_.folder + "/" + name;
}

MainWindow& Application::mainWindow() { return *parts_->window; }
Synth& Application::synth() { return parts_->synth; }
AudioStream& Application::audio() { return parts_->audio; }
PatchSession& Application::session() { return parts_->session; }
MidiInputChoice& Application::midiInputs() { return *parts_->midiInputs; }
std::uint64_t Application::deviceUnderruns() const {
    return parts_ && parts_->device ? parts_->device->underruns() : 0;
}

void Application::lockFolder() {
    // One folder, one program: the first holds the lock for its whole run; the lock goes
    // with the process, however it ends.
    const std::string lock = path(kLockName);
    folderLock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (folderLock_ < 0) folderLock_ = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (folderLock_ < 0) {
        // No lock file, and none can be made: nobody can hold a lock here, nor write the
        // folder's autoload.wrp. A lock file that is there but cannot be opened may be
        // another user's, held: this program is not the owner.
        if (errno == ENOENT) return;
        lockProblem_ = "cannot be opened" + reasonOf(errno);
        secondInFolder_ = true;
        return;
    }
    if (::flock(folderLock_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) lockProblem_ = "cannot be taken" + reasonOf(errno);
        secondInFolder_ = true;
    }
}

void Application::showNotice(const std::string& text, std::optional<NoticeAction> action) {
    Parts& p = *parts_;
    if (options_.messages) {
        p.messages->showMessage(MessageIcon::Warning, kDefaultCaption, text);
        return;
    }
    // Not modal: a notice at start must not hold the program up (nor a quit signal).
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromUtf8(kDefaultCaption.data(), kDefaultCaption.size()),
                                QString::fromStdString(text), QMessageBox::Ok, p.window.get());
    if (action) {
        QPushButton* button = box->addButton(QString::fromStdString(action->text), QMessageBox::AcceptRole);
        QObject::connect(button, &QPushButton::clicked, p.window.get(), std::move(action->run));
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    if (options_.showWindow) box->show();
}

std::string autoloadDamage(const LoadResult& loaded, bool emptyFile) {
    switch (loaded.status) {
        case LoadResult::Status::Ok: return loaded.read.patchEnded ? "" : "cut short";
        case LoadResult::Status::CannotOpen:
            return loaded.openError == std::errc::no_such_file_or_directory
                       ? ""
                       : "not readable" + reasonOf(loaded.openError.value());
        case LoadResult::Status::Failed:
            if (emptyFile) return "";
            return loaded.read.error == ReadError::NotPatchText ? "no patch text" : "damaged";
        case LoadResult::Status::TooLarge: return "too large";
        case LoadResult::Status::NoData: return "a pipe that gave nothing";
    }
    return "";
}

void Application::keepDamagedAutoload(const std::string& why) {
    Parts& p = *parts_;
    const std::string autoload = path(kAutoloadName);
    const std::string stamp = localStamp();
    std::string kept;
    std::error_code ec;
    for (int n = 0; n < 100 && kept.empty(); ++n) {
        const std::string name = path(("autoload-damaged-" + stamp + (n ? "-" + std::to_string(n) : "") + ".wrp").c_str());
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec))) kept = name;
    }
    if (kept.empty()) return;
    std::string text;
    if (::rename(autoload.c_str(), kept.c_str()) == 0) {
        p.log->write("Autoload: " + autoload + " was " + why + "; it is kept as " + kept + "\n");
        text = "The last session's " + std::string(kAutoloadName) + " was " + why +
               ".\nIt is kept, unchanged, as\n" + kept + "\nThis session starts with what could be read of it.";
    } else {
        const int error = errno;
        // It stays where it is, and this session goes to the other name instead.
        autoloadTarget_ = kept;
        p.log->write("Autoload: " + autoload + " was " + why + " and cannot be moved aside" + reasonOf(error) +
                     "; this session will be saved as " + kept + "\n");
        text = "The last session's " + std::string(kAutoloadName) + " was " + why +
               ".\nIt is left as it is; this session will be saved as\n" + kept;
    }
    showNotice(text);
}

std::string Application::folderKey() const {
    std::error_code ec;
    const std::filesystem::path folder = options_.folder.empty() ? std::filesystem::current_path(ec)
                                                                 : std::filesystem::path(options_.folder);
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(folder, ec);
    return (ec ? std::filesystem::absolute(folder, ec) : absolute).string();
}

void Application::startUp() {
    lockFolder();
    openLog();
    createWindows();
    restoreSettings();
    showStartNotices();
    startSound();
    loadAutoload();
    openCommandLinePatch();
    announceLeftOvers();
    startRecoveryTimer();
    parts_->started = true;
}

void Application::openLog() {
    autoloadTarget_ = path(kAutoloadName);
    // The engine mutex lives in the module table, made with the rest; then the log. A
    // second program in the folder keeps a log of its own.
    parts_ = std::make_unique<Parts>(
        options_, secondInFolder_ ? path(("wirewright-" + std::to_string(::getpid()) + ".log").c_str()) : path(kLogName));
    // "Buildin objects" counts the catalogue's types; the other limits are fixed figures.
    parts_->log->write(
        "Activated: logfile\nWirewright " WW_VERSION "\nBuildin objects: " + std::to_string(kNumModuleTypes) +
        "\nProgram limits:\n  Maximum modules 256\n  Maximum events: 32000\n");
}

void Application::createWindows() {
    Parts& p = *parts_;
    ModuleTable& modules = p.synth.modules();
    modules.setListener(&p);
    modules.clearModuleTable();
    modules.clearPatch();
    // The main window makes every other window.
    p.window = std::make_unique<MainWindow>(
        ShellServices{p.synth, p.session, p.audio, *p.log, p.kit, *p.dialogs, *p.messages});
    p.settings.window = p.window.get();
    p.qtMessages.setOwner(p.window.get());
    p.window->setQuitHandler([this] { quit(); });
    p.session.updateWindowTitle();
    p.session.setPipeWait(kPipeWaitMs);
}

// Every kept setting of wirewright.conf: its value applied, and its changes kept. The
// sound device and the MIDI ports are applied as the sound starts; the main window's
// place, the zoom and the session's modified mark are kept at exit (keepSettingsAtExit).
void Application::restoreSettings() {
    Parts& p = *parts_;
    p.kept = std::make_unique<ProgramSettings>(options_.configFile, p.log.get(),
                                               [this](const std::string& text) { showNotice(text); });
    ProgramSettings& kept = *p.kept;
    p.window->files().setRecentPatches(kept.recentPatches());
    p.window->setRecentPatchesKeeper(
        [&kept](const std::vector<std::string>& paths) { kept.setRecentPatches(paths); });
    if (PatchEditor* editor = p.window->editor()) {
        editor->setRecentTypes(editor::recentTypesFromKeys(kept.recentTypes()));
        QObject::connect(editor, &PatchEditor::recentTypesChanged, editor, [&kept, editor] {
            kept.setRecentTypes(editor::recentTypeKeys(editor->recentTypes()));
        });
        editor->setZoom(kept.editorZoom());
    }
    if (options_.showWindow) {
        p.window->showAndStart(kept.mainWindowRect());
    } else {
        p.log->write("Activated: mainWindow\n");
    }
}

void Application::keepSettingsAtExit() {
    Parts& p = *parts_;
    if (!options_.showWindow) return;
    p.kept->setMainWindowRect(p.window->normalGeometry());
    if (p.window->editor()) p.kept->setEditorZoom(p.window->editor()->zoom());
}

void Application::showStartNotices() {
    Parts& p = *parts_;
    if (const int error = p.log->error()) {
        std::error_code ec;
        const std::string folder = options_.folder.empty() ? std::filesystem::current_path(ec).string() : options_.folder;
        showNotice("No log can be written in\n" + folder + reasonOf(error) + ".\nWirewright runs on without one.");
    }
    if (!lockProblem_.empty())
        p.log->write("Lock: " + path(kLockName) + ": " + lockProblem_ + "; another program may own this folder\n");
    if (secondInFolder_)
        showNotice((lockProblem_.empty() ? std::string("Another Wirewright is using this folder.")
                                         : "Another Wirewright may be using this folder: its lock, " +
                                               std::string(kLockName) + ", " + lockProblem_ + ".") +
                   " This one keeps its own log, wirewright-" + std::to_string(::getpid()) +
                   ".log, and at exit keeps its patch as a recovery file instead of " + std::string(kAutoloadName) +
                   "; the next start tells where it is.");
}

void Application::startSound() {
    Parts& p = *parts_;
    // The kept choice only when the command line names none (tests always do).
    quietSoundLibraries();
    openSoundDevice(options_.device ? *options_.device : p.kept->soundDevice().value_or(DeviceChoice::kAuto));
    p.window->setSoundDeviceHandler([this](int id) {
        const DeviceChoice choice = soundDeviceOfCommand(id);
        parts_->kept->setSoundDevice(choice);
        openSoundDevice(choice);
    });
    setRecordAtDeviceRate(p.kept->recordAtDeviceRate());
    p.window->setRecordRateHandler([this] {
        const bool atDeviceRate = !parts_->recordAtDeviceRate;
        parts_->kept->setRecordAtDeviceRate(atDeviceRate);
        setRecordAtDeviceRate(atDeviceRate);
    });
    startMidiInputs();
}

void Application::loadAutoload() {
    Parts& p = *parts_;
    const std::string autoload = path(kAutoloadName);
    const LoadResult loaded = p.session.loadPatchFile(autoload, false, true);
    // What the start-up read did not complete is kept before anything writes over it.
    struct stat st {};
    const bool empty = ::stat(autoload.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
    const std::string damage = autoloadDamage(loaded, empty);
    if (!damage.empty() && !secondInFolder_) keepDamagedAutoload(damage);
    // The patch text does not say whether the last session had unsaved changes; the
    // settings do, for this folder. A session read whole keeps its mark, and so its "*".
    if (damage.empty() && loaded.ok() && !secondInFolder_ && p.kept->sessionModified(folderKey()))
        p.session.markPatchModified();
    p.window->updateCableChecks();
    p.window->updateTransportChecks(p.audio.playState());
    p.window->updateBufferSizeChecks();
}

void Application::openCommandLinePatch() {
    Parts& p = *parts_;
    if (options_.openPatch.empty()) return;
    const LoadResult opened = p.session.openPatchFile(options_.openPatch, true);
    if (opened.ok() || opened.status == LoadResult::Status::Failed) p.window->files().addRecentPatch(options_.openPatch);
    p.window->updateCableChecks();
    p.window->updateBufferSizeChecks();
}

void Application::announceLeftOvers() {
    Parts& p = *parts_;
    if (p.recovery.fellBack()) p.log->write("Recovery: copies go to " + p.recovery.folder() + "\n");
    const std::vector<std::string> leftOvers = p.recovery.claimLeftOvers();
    if (leftOvers.empty()) return;
    std::string text = "Wirewright ended without saving a changed patch last time. It is kept in\n";
    for (const std::string& file : leftOvers) text += file + "\n";
    text += "Use File > Open to bring it back.";
    p.log->write("Recovery: " + leftOvers.front() + "\n");
    // "Open it now" opens the first left-over named as File > Open would.
    MainWindow* window = p.window.get();
    const std::string file = leftOvers.front();
    showNotice(text, NoticeAction{"Open it now", [window, file] { window->files().openRecoveredFile(file); }});
}

void Application::startRecoveryTimer() {
    Parts& p = *parts_;
    QObject::connect(&p.recoveryTimer, &QTimer::timeout, [this] { writeRecovery(); });
    p.recoveryTimer.start(kRecoveryPeriodMs);
}

void Application::openSoundDevice(DeviceChoice choice) {
    Parts& p = *parts_;
    // The JACK ports are connected through the old device: they go before it does.
    if (p.midiInputs) p.midiInputs->closeDevicePorts();
    p.audio.closeAudio(std::chrono::milliseconds(0));
    {
        QuitSignalsBlocked blocked;
        p.device = makeAudioDevice(choice, options_.deviceOptions);
        if (p.audio.openAudio(*p.device))
            p.log->write("Audio: " + describeDevice(*p.device) + ", " + p.audio.latencyDescription() + "\n");
    }
    if (p.midiInputs) p.midiInputs->openKeptPorts();
    const bool autoOpened = choice == DeviceChoice::kAuto && p.audio.audioOpen();
    p.window->menus().updateSoundDeviceChecks(choice, autoOpened ? p.device->name() : std::string());
}

// Recordings started from now on are written at the sound device's rate (converted as an
// offline render is), or at 44100.
void Application::setRecordAtDeviceRate(bool atDeviceRate) {
    Parts& p = *parts_;
    p.recordAtDeviceRate = atDeviceRate;
    p.audio.setCaptureConversion(atDeviceRate ? MakeCaptureConversion(&RecordingConverter::make)
                                              : MakeCaptureConversion());
    p.window->menus().updateRecordRateCheck(atDeviceRate);
}

void Application::startMidiInputs() {
    Parts& p = *parts_;
    MidiPortDriver* driver = options_.midiPorts;
    if (driver == nullptr) {
        p.rtMidi = makeMidiPortDriver(options_.deviceOptions.clientName, [this] { return parts_->device.get(); });
        driver = p.rtMidi.get();
    }
    p.midiInputs = std::make_unique<MidiInputChoice>(*driver, p.audio, p.synth.modules().mutex(), *p.log, *p.kept);
    p.midiInputs->start();
    MidiInputChoice& inputs = *p.midiInputs;
    p.window->menus().setMidiInputItems([&inputs] { return inputs.menuItems(); });
    p.window->setMidiInputHandler([this, &inputs](int id) {
        const std::string error = inputs.choose(id);
        if (!error.empty())
            parts_->messages->showMessage(MessageIcon::Warning, "",
                                          "The MIDI input port did not open: " + error);
    });
    QObject::connect(&p.midiPortTimer, &QTimer::timeout, [this] {
        // A notice, not a box that waits: the ports are looked for again while it is up.
        for (const std::string& port : parts_->midiInputs->checkPorts())
            showNotice("The MIDI input port " + port + " went away. It opens again when it comes back.");
    });
    p.midiPortTimer.start(kMidiPortCheckMs);
}

void Application::writeRecovery() {
    Parts& p = *parts_;
    if (!p.session.patchModified()) {
        p.recovery.remove();
        return;
    }
    p.recovery.write(patchText({p.synth.modules(), p.session.viewOffset, &p.settings},
                               {path(kAutoloadName), false, true}));
}

void Application::runMessageLoop() {
    if (!parts_) return;
    // A quit that came during start-up (a signal while a box was up) holds.
    if (!quitRequested_) parts_->loop.exec();
    parts_->audio.setQuitting();
}

void Application::quit() {
    quitRequested_ = true;
    if (parts_) parts_->loop.exit(0);
}

void Application::quitOnSignal() {
    quitBySignal_ = true;
    if (parts_) {
        parts_->qtMessages.silence();
        parts_->qtDialogs.cancelAll();
    }
    closeModalWindows();
    quit();
}

void Application::keepSessionInRecovery() {
    Parts& p = *parts_;
    p.recovery.write(patchText({p.synth.modules(), p.session.viewOffset, &p.settings},
                               {path(kAutoloadName), false, true}));
    p.recovery.keep();
}

int Application::shutDown() {
    Parts& p = *parts_;
    if (p.shutDown) return 0;
    p.shutDown = true;
    p.recoveryTimer.stop();
    p.midiPortTimer.stop();
    p.audio.finishCapture();
    saveSession();
    p.audio.closeAudio();
    p.midiInputs.reset();
    keepSettingsAtExit();
    p.window->destroyWindows();
    p.log->write("Shutdown: Closing logfile\n\n");
    p.log->close();
    p.synth.modules().setListener(nullptr);
    p.settings.window = nullptr;
    p.window.reset();
    if (folderLock_ >= 0) ::close(folderLock_);
    folderLock_ = -1;
    return 0;
}

void Application::saveSession() {
    Parts& p = *parts_;
    if (secondInFolder_) {
        // The folder's autoload.wrp is the other program's.
        keepSessionInRecovery();
        p.log->write("Shutdown: another program owns " + autoloadTarget_ + "; this session is kept as " +
                     (p.recovery.path().empty() ? std::string("nothing (no recovery folder)") : p.recovery.path()) +
                     "\n");
        return;
    }
    const bool modified = p.session.patchModified();
    if (const std::error_code ec = p.session.savePatchFile(autoloadTarget_, false, true)) {
        // Losing the session's patch silently would be worse than a box at exit; it is
        // kept as a recovery file, announced at the next start.
        keepSessionInRecovery();
        const std::string kept = p.recovery.path().empty()
                                     ? "No recovery copy of it could be kept."
                                     : "It is kept in\n" + p.recovery.path() + "\nThe next start tells where it is.";
        const std::string text = saveErrorText(autoloadTarget_, ec) + "\n" + kept;
        std::string line = text;
        for (char& c : line)
            if (c == '\n') c = ' ';
        p.log->write("Shutdown: " + line + "\n");
        if (quitBySignal_) {
            // Nobody may be there to click a box (a logout).
            std::fprintf(stderr, "wirewright: %s\n", line.c_str());
        } else {
            p.messages->showMessage(MessageIcon::Error, kSaveErrorCaption, text);
        }
        return;
    }
    p.recovery.remove();
    // Only the folder's own autoload.wrp carries the session to the next start.
    if (autoloadTarget_ == path(kAutoloadName)) p.kept->setSessionModified(folderKey(), modified);
}

int Application::run() {
    startUp();
    runMessageLoop();
    return shutDown();
}

}  // namespace ww
