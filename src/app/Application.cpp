#include "app/Application.h"

#include <signal.h>

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/Recovery.h"
#include "app/WindowMemory.h"
#include "audio/core/AudioStream.h"
#include "engine/Synth.h"
#include "file/Log.h"
#include "file/PatchSession.h"
#include "file/PatchWriter.h"
#include "gui/DrawingKit.h"
#include "patch/ModuleTable.h"
#include "windows/MixerConsole.h"

namespace ww {
namespace {

// The recovery file is brought up to date this often while the patch has unsaved changes.
constexpr int kRecoveryPeriodMs = 10'000;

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
    explicit Parts(const AppOptions& options)
        : log(std::make_unique<FileLog>(options.folder.empty() ? Application::kLogName
                                                               : options.folder + "/" + Application::kLogName)),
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
    Synth synth;
    GuiSettings settings;
    QtMessages qtMessages;
    QtFileDialogs qtDialogs;
    MessageSink* messages;
    FileDialogs* dialogs;
    PatchSession session;
    std::unique_ptr<AudioDevice> device;  // outlives the stream
    AudioStream audio;
    DrawingKit kit;
    std::unique_ptr<MainWindow> window;
    Recovery recovery;
    QTimer recoveryTimer;
    QEventLoop loop;
    bool started = false;
    bool shutDown = false;
};

Application::Application(AppOptions options) : options_(std::move(options)) {}

Application::~Application() {
    if (parts_ && parts_->started && !parts_->shutDown) shutDown();
}

std::string Application::path(const char* name) const {
    return options_.folder.empty() ? std::string(name) : options_.folder + "/" + name;
}

MainWindow& Application::mainWindow() { return *parts_->window; }
Synth& Application::synth() { return parts_->synth; }
AudioStream& Application::audio() { return parts_->audio; }
PatchSession& Application::session() { return parts_->session; }
std::uint64_t Application::deviceUnderruns() const {
    return parts_ && parts_->device ? parts_->device->underruns() : 0;
}

void Application::startUp() {
    // The engine mutex lives in the module table, made with the rest; then the log.
    parts_ = std::make_unique<Parts>(options_);
    Parts& p = *parts_;
    p.log->write("Activated: logfile\nWirewright 1.12\nBuildin objects: 83\nProgram limits:\n"
                 "  Maximum modules 256\n  Maximum events: 32000\n");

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
    if (options_.showWindow) {
        p.window->showAndStart(readMainWindowRect(options_.configFile));
    } else {
        p.log->write("Activated: mainWindow\n");
    }

    {
        QuitSignalsBlocked blocked;
        p.device = makeAudioDevice(options_.device, "wirewright");
        p.audio.openAudio(*p.device);
    }

    p.session.loadPatchFile(path(kAutoloadName), false, true);
    p.window->updateCableChecks();
    p.window->updateTransportChecks(p.audio.playState());
    p.window->updateBufferSizeChecks();

    // Beyond the autoload patch: the patch named on the command line.
    if (!options_.openPatch.empty()) {
        const std::string& file = options_.openPatch;
        p.session.setCurrentFile(file, std::filesystem::path(file).filename().string());
        p.session.loadPatchFile(file, true, true);
        p.session.updateWindowTitle();
        p.window->updateCableChecks();
        p.window->updateBufferSizeChecks();
    }

    const std::vector<std::string> leftOvers = p.recovery.claimLeftOvers();
    if (!leftOvers.empty()) {
        std::string text = "Wirewright ended without saving a changed patch last time. It is kept in\n";
        for (const std::string& file : leftOvers) text += file + "\n";
        text += "Use File > Open to bring it back.";
        p.log->write("Recovery: " + leftOvers.front() + "\n");
        if (options_.messages) {
            p.messages->showMessage(MessageIcon::Warning, "Wirewright", text);
        } else {
            auto* box = new QMessageBox(QMessageBox::Information, "Wirewright", QString::fromStdString(text),
                                        QMessageBox::Ok, p.window.get());
            // "Open it now" opens the first left-over named as File > Open would.
            QPushButton* openNow = box->addButton("Open it now", QMessageBox::AcceptRole);
            MainWindow* window = p.window.get();
            const std::string file = leftOvers.front();
            QObject::connect(openNow, &QPushButton::clicked, window,
                             [window, file] { window->openRecoveredFile(file); });
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setModal(false);
            box->show();
        }
    }
    QObject::connect(&p.recoveryTimer, &QTimer::timeout, [this] { writeRecovery(); });
    p.recoveryTimer.start(kRecoveryPeriodMs);
    p.started = true;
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
    parts_->loop.exec();
    parts_->audio.setQuitting();
}

void Application::quit() {
    if (parts_) parts_->loop.exit(0);
}

int Application::shutDown() {
    Parts& p = *parts_;
    if (p.shutDown) return 0;
    p.shutDown = true;
    p.recoveryTimer.stop();
    p.audio.finishCapture();
    if (const std::error_code ec = p.session.savePatchFile(path(kAutoloadName), false, true)) {
        // Losing the session's patch silently would be worse than a box at exit.
        p.messages->showMessage(MessageIcon::Error, kSaveErrorCaption, saveErrorText(path(kAutoloadName), ec));
    } else {
        p.recovery.remove();
    }
    p.audio.closeAudio();
    if (options_.showWindow) writeMainWindowRect(options_.configFile, p.window->normalGeometry());
    p.window->destroyWindows();
    p.log->write("Shutdown: Closing logfile\n\n");
    p.log->close();
    p.synth.modules().setListener(nullptr);
    p.settings.window = nullptr;
    p.window.reset();
    return 0;
}

int Application::run() {
    startUp();
    runMessageLoop();
    return shutDown();
}

}  // namespace ww
