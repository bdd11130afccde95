// The main window: the menu bar, the 32-pixel toolbar, the page windows below it (the
// patch editor, and the master patch page that no command shows) and the tool windows it
// owns. It keeps the keyboard focus, dispatches every command and drains the capture
// ring from its 100 ms timer. UI thread only.
#pragma once

#include <QBasicTimer>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/core/AudioStream.h"
#include "editor/PatchEditor.h"
#include "file/Settings.h"
#include "gui/CommandTable.h"
#include "windows/TransportWindow.h"

namespace ww {

struct Example;

class FileCommands;
class FileDialogs;
class HelpWindow;
class Log;
class MasterPatchWindow;
class Menus;
class MessageSink;
class MixerConsole;
class PatchSession;
class ScopeWindow;
class Synth;
struct DrawingKit;

struct ShellServices {
    Synth& synth;
    PatchSession& session;
    AudioStream& audio;
    Log& log;
    const DrawingKit& kit;
    FileDialogs& dialogs;
    MessageSink& messages;
};

class ClientArea;

class MainWindow final : public QMainWindow, public EditorHost, public TransportCommands {
public:
    // Creates the menus, then the help window, the master patch page, the patch editor,
    // the playback control window, the scope and the mixer console, each writing its
    // "Activated" line. Show it with showAndStart().
    explicit MainWindow(ShellServices services);
    ~MainWindow() override;

    // Shows the window at the kept rectangle (fitted onto a screen), or with its 700 x 500
    // client area when none is kept, starts the 100 ms timer and writes
    // "Activated: mainWindow".
    void showAndStart(std::optional<QRect> kept = std::nullopt);
    // Destroys the tool and page windows in the shutdown order, each writing its
    // "Deactivated" line.
    void destroyWindows();

    // Called when the user closes the window or chooses Exit: ends the message loop.
    void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }
    // Config > "Sound device": the item chosen, as its command id.
    void setSoundDeviceHandler(std::function<void(int)> choose) { soundDevice_ = std::move(choose); }
    // Config > "Record at the device's rate" chosen (it turns the choice over).
    void setRecordRateHandler(std::function<void()> toggle) { recordRate_ = std::move(toggle); }
    // File > "Recent patches" changed: the new list, to be kept across runs.
    void setRecentPatchesKeeper(std::function<void(const std::vector<std::string>&)> keep) {
        keepRecent_ = std::move(keep);
    }
    // Config > "MIDI input": a port's item chosen, as its command id.
    void setMidiInputHandler(std::function<void(int)> choose) { midiInput_ = std::move(choose); }

    // The one handler of every menu item, toolbar button and key: the main window's own
    // rows of the command table here, every other identifier to the patch editor.
    void command(int id);
    void layoutPages();
    void showPage(QWidget* page);

    // The state the settings sink reads and sets.
    bool toolbarVisible() const { return toolbarVisible_; }
    void setToolbarVisible(bool visible);
    bool menuBarAttached() const;
    void setMenuBarAttached(bool attached);
    void placeToolWindow(ToolWindow which, const WindowPlacement& place);
    WindowPlacement toolWindowPlacement(ToolWindow which) const;

    // Check marks (and greying) in both menus and the toolbar.
    void updateCableChecks() override;
    void updateBufferSizeChecks() override;
    void updateTransportChecks(PlayState state);

    // The file commands (app/FileCommands.h).
    FileCommands& files() const { return *files_; }
    // File > "Examples": the example from the installed library (or the source tree's),
    // opened as a copy; a message when the library is not there.
    void openExample(const Example& example);

    // EditorHost.
    void showHelp(const std::string& title, const std::string& text) override;
    // A help topic (help/HelpTexts.h, or "contents"); nothing for an unknown one.
    void showHelpTopic(const std::string& topic);
    void popupModuleMenu(const QPoint& globalPos) override;
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() override;

    // TransportCommands.
    void transportStop() override;
    void transportPause() override;
    void transportRecord(QWidget* dialogOwner) override;
    void transportPlay() override;
    // Space, in the main window and the tool windows: Stop while playing or recording,
    // Play otherwise.
    void togglePlay();

    PatchEditor* editor() const { return editor_; }
    MasterPatchWindow* masterPage() const { return master_; }
    HelpWindow* helpWindow() const { return help_; }
    TransportWindow* transportWindow() const { return transport_; }
    ScopeWindow* scopeWindow() const { return scope_; }
    MixerConsole* mixerConsole() const { return mixer_; }
    ClientArea* clientArea() const { return client_; }
    Menus& menus() const { return *menus_; }
    const ShellServices& services() const { return s_; }

    // Keys as the main window takes them: Space, F4, its own keys of the command table, the
    // rest to the editor.
    void handleKeyPress(QKeyEvent* event);
    void handleKeyRelease(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QWidget* toolWindow(ToolWindow which) const;

    ShellServices s_;
    std::unique_ptr<FileCommands> files_;
    std::unique_ptr<Menus> menus_;
    ClientArea* client_ = nullptr;
    HelpWindow* help_ = nullptr;
    MasterPatchWindow* master_ = nullptr;
    PatchEditor* editor_ = nullptr;
    TransportWindow* transport_ = nullptr;
    ScopeWindow* scope_ = nullptr;
    MixerConsole* mixer_ = nullptr;
    bool toolbarVisible_ = true;
    bool helpPlaced_ = false;
    QBasicTimer timer_;
    std::function<void()> quit_;
    std::function<void(int)> soundDevice_;
    std::function<void()> recordRate_;
    std::function<void(const std::vector<std::string>&)> keepRecent_;
    std::function<void(int)> midiInput_;
};

}  // namespace ww
