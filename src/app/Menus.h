// The two menus: the menu bar and the patch editor's popup (the module menus, then second
// copies of every menu of the bar). Every item carries its command identifier and sends
// it to one handler. Built once at start, never rebuilt. UI thread only.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MidiInputSetting.h"
#include "audio/core/AudioStream.h"
#include "audio/device/Devices.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace ww {

// One entry of a menu table: an item (id > 0), a separator, or a submenu.
struct MenuEntry {
    enum class Kind { Item, Separator, Submenu };
    Kind kind = Kind::Item;
    std::string text;
    int id = 0;
    std::vector<MenuEntry> children;  // submenus only
    // A submenu's id is 0, or cmd::kRecentPatchesMenu for File > "Recent patches", whose
    // items are filled at run time.
};

inline constexpr const char* kMidiInputMenuText = "MIDI input";

// The tables the menus are built from.
std::vector<MenuEntry> menuBarTable();      // File, Edit, Play mode, Config, Window, Help
std::vector<MenuEntry> moduleMenusTable();  // "&Frequently used modules", "&All modules"

class Menus {
public:
    using CommandHandler = std::function<void(int)>;
    explicit Menus(CommandHandler handler);
    ~Menus();

    QMenuBar* menuBar() const { return menuBar_; }
    QMenu* popup() const { return popup_.get(); }

    // The check marks and greying of both menus.
    void updateCableChecks(int cableMode, int cableColorIndex);
    void updateBufferSizeChecks(int bufferSize);
    void updateTransportChecks(PlayState state);
    void setUndoRedoEnabled(bool canUndo, bool canRedo);
    // `autoOpened`: the device Auto chose and opened ("" when the choice is another, or
    // nothing opened); the Auto item names it.
    void updateSoundDeviceChecks(DeviceChoice choice, const std::string& autoOpened = {});
    // Config > "Record at the device's rate".
    void updateRecordRateCheck(bool atDeviceRate);
    // File > "Recent patches", in both menus: an item per path, newest first, commands
    // kRecentPatchFirst onwards; a greyed "No recent patches" when there is none.
    void setRecentPatches(const std::vector<std::string>& paths);
    // Config > "MIDI input" (in the bar and in the popup) asks for its items each time it
    // opens; without a provider it holds the disabled "No MIDI input ports".
    void setMidiInputItems(std::function<std::vector<MidiInputItem>()> items) {
        midiInputItems_ = std::move(items);
    }
    const std::vector<QMenu*>& midiInputMenus() const { return midiInputMenus_; }

    // Every action carrying `id`, in the bar and in the popup (tests).
    std::vector<QAction*> actions(int id) const;

private:
    void fill(QMenu* menu, const std::vector<MenuEntry>& entries);
    void fillMidiInputMenu(QMenu* menu);
    void setChecked(int id, bool checked);
    void setEnabled(int id, bool enabled);

    CommandHandler handler_;
    QMenuBar* menuBar_;  // owned by the main window once it is set there
    std::unique_ptr<QMenu> popup_;
    void addItem(QMenu* menu, const QString& text, int id);

    std::multimap<int, QAction*> actions_;
    std::vector<QMenu*> recentMenus_;
    std::unique_ptr<QObject> owner_;
    std::function<std::vector<MidiInputItem>()> midiInputItems_;
    std::vector<QMenu*> midiInputMenus_;
};

}  // namespace ww
