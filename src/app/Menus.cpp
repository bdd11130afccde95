/*
 * Builds the menu bar and the patch editor's popup from the MenuEntry tables and turns every item
 * into a QAction that sends its command identifier to the one handler. The constructor fills each
 * bar menu, then fills the popup with the module menus, a separator and a second copy of the bar's
 * menus. As a result, most identifiers map to two actions in actions_, and every later update
 * (checks, greying, the recent patch list) looks them up by identifier and changes all copies. The
 * recent patch and MIDI input submenus are recorded while filling and refilled later. The item
 * connections use owner_ as their context object, so they end when owner_ is destroyed.
 */
#include "app/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "app/MidiInputSetting.h"
#include "app/RecentPatches.h"
#include "app/SoundDeviceSetting.h"
#include "gui/CommandTable.h"
#include "gui/Commands.h"
#include "patch/ModuleType.h"

namespace ww {
namespace {

using Kind = MenuEntry::Kind;

MenuEntry item(std::string text, int id) { return {Kind::Item, std::move(text), id, {}}; }
// An item of the command table, with its text and key from there.
MenuEntry item(int id) { return item(commandMenuText(id), id); }
// A separator carries no text, id 0 and no children; fill only looks at its kind.
MenuEntry separator() { return {Kind::Separator, {}, 0, {}}; }
MenuEntry submenu(std::string text, std::vector<MenuEntry> children) {
    return {Kind::Submenu, std::move(text), 0, std::move(children)};
}
// The items of a range of the command table, one per identifier.
std::vector<MenuEntry> items(int first, int last) {
    std::vector<MenuEntry> entries;
    // The range is inclusive: items(cmd::kCableMode0, cmd::kCableMode2) gives three entries, one
    // for each identifier in between. When first is greater than last, the vector is empty.
    for (int id = first; id <= last; ++id) entries.push_back(item(id));
    return entries;
}

// A module item: the catalogue's menu text, command kModuleBase + type.
MenuEntry module(const char* key) {
    const int type = findTypeByKey(key);
    // A negative type means the key is not in the catalogue. The item then shows the raw key with
    // id 0 instead of a module command.
    if (type < 0) return item(key, 0);  // a key missing from the catalogue shows up in the menu tests
    // The identifier is the catalogue index offset by kModuleBase, so type 3 becomes kModuleBase +
    // 3.
    return item(moduleTypes[static_cast<std::size_t>(type)].menuText, cmd::kModuleBase + type);
}

std::vector<MenuEntry> modules(std::initializer_list<const char*> keys) {
    std::vector<MenuEntry> entries;
    // A nullptr in the key list stands for a separator at that place.
    for (const char* key : keys) entries.push_back(key ? module(key) : separator());
    return entries;
}

}  // namespace

// Where each command of the command table sits. The texts and keys are the table's.
std::vector<MenuEntry> menuBarTable() {
    // The Recent patches submenu is found later by its id cmd::kRecentPatchesMenu. The MIDI input
    // submenu has no children and is found by its text, kMidiInputMenuText. Both tags are lost if
    // the text or id changes here. This table also supplies the popup's second copy of the bar.
    return {
        submenu("&File", {item(cmd::kNew), item(cmd::kOpen),
                          // Beyond the menu's own items: the patches opened or saved last.
                          {Kind::Submenu, "Recent patches", cmd::kRecentPatchesMenu, {}}, separator(),
                          item(cmd::kSave), item(cmd::kSaveAs), separator(), item(cmd::kInsertFile), separator(),
                          item(cmd::kExit)}),
        submenu("&Edit", {separator(), item(cmd::kCut), item(cmd::kCopy), item(cmd::kPaste), item(cmd::kDelete),
                          separator(), item(cmd::kSelectAll), item(cmd::kClone), separator(),
                          submenu("&Select cable color", items(cmd::kCableColor0, cmd::kCableColor4)),
                          // Undo and redo, after the menu's own items.
                          separator(), item(cmd::kUndo), item(cmd::kRedo)}),
        submenu("&Play mode", {item(cmd::kStop), item(cmd::kPause), item(cmd::kRecord), item(cmd::kPlay)}),
        submenu("&Config",
                {submenu("&Interface settings", {item(cmd::kToggleToolbar), item(cmd::kToggleMenuBar)}),
                 submenu("Patch &cables display", items(cmd::kCableMode0, cmd::kCableMode2)),
                 submenu("&DSP Engine buffer size", items(cmd::kBufferSize256, cmd::kBufferSize16384)),
                 // Beyond the menu's own items: the sound device, kept across runs.
                 submenu("Sound device", items(cmd::kSoundDeviceFirst, cmd::kSoundDeviceLast)),
                 // Recordings at the device's rate instead of 44100, kept across runs.
                 item(cmd::kRecordAtDeviceRate),
                 // The MIDI input ports, listed afresh each time it opens.
                 submenu(kMidiInputMenuText, {}),
                 // The patch editor's zoom, kept across runs (the keys work without it).
                 submenu("&Zoom", {item(cmd::kZoomIn), item(cmd::kZoomOut), item(cmd::kZoomReset)})}),
        submenu("&Window", {item(cmd::kShowScope), item(cmd::kShowTransport), item(cmd::kShowMixer)}),
        submenu("&Help", {item(cmd::kContextHelp), item(cmd::kHelpContents), item(cmd::kAbout)}),
    };
}

// Modules in the frequently used list also appear under All modules, so their commands have two
// popup actions besides any in the bar.
std::vector<MenuEntry> moduleMenusTable() {
    return {
        submenu("&Frequently used modules",
                modules({"OSC", "RND", "MMF", "VCA", nullptr, "AD3", "MUL", nullptr, "CTR", "ENV",
                         "S/H", "GLI", "SEQ", nullptr, "MX3", "FLA", "DLY", "OUT"})),
        submenu("&All modules",
                {submenu("&Generators", modules({"OSC", "MOS", "RND", "FRM", "SINBNK"})),
                 submenu("&Filters and amplifiers", modules({"MMF", "OBVCF", "ECF", "VCA", "ECA"})),
                 submenu("&Modulators", modules({"MIDI", "CTR", "ENV", "S/H", "GLI", "TRIG", "SQ8", "SEQ",
                                                 "BINSEQ", "SEL8", "SEL16"})),
                 submenu("M&ath", modules({"AD2", "AD3", "AD4", "AD5", "AD6", "AD7", "AD8", "MUL",
                                           "SUB", "SPLIT"})),
                 submenu("&Logic (Basic)",
                         [] {
                             // This submenu mixes two nested submenus with plain module items, so
                             // it is built in a lambda rather than by a single modules() call.
                             std::vector<MenuEntry> entries{
                                 submenu("OR", modules({"LOR", "OR3", "OR4", "OR5", "OR6", "OR7", "OR8"})),
                                 submenu("AND", modules({"AND", "AND3", "AND4", "AND5", "AND6", "AND7",
                                                         "AND8"}))};
                             // The entries of modules() are moved one by one onto the end, after
                             // the OR and AND submenus.
                             for (MenuEntry& e : modules({"NOT", "XOR"})) entries.push_back(std::move(e));
                             return entries;
                         }()),
                 submenu("Logic (&Combinatorial)",
                         modules({"CNT", "BIN", "FF1", "FF2", "SEL1", "SEL2", "SEL3", "SEL4", "SW1",
                                  "SW2", "SW3", "SW4"})),
                 submenu("&Song and Patterns", modules({"DRM4", "DRM8"})),
                 submenu("&Effects", modules({"FLA", "DLY", "SDY", "BIT", "CLP"})),
                 submenu("Mixers and &Outputs",
                         modules({"PAN", "MX3", "MX4", "MX8", nullptr, "MXO", "OUT", "OUTS", nullptr,
                                  "CONM2", "CONS", "AUX", "RET"}))}),
    };
}

Menus::Menus(CommandHandler handler)
    : handler_(std::move(handler)),
      menuBar_(new QMenuBar),
      popup_(std::make_unique<QMenu>()),
      owner_(std::make_unique<QObject>()) {
    // The bar table is kept in a local because it is used twice: once for the menu bar and again
    // for the popup's copy.
    const std::vector<MenuEntry> bar = menuBarTable();
    for (const MenuEntry& entry : bar) {
        QMenu* menu = menuBar_->addMenu(QString::fromStdString(entry.text));
        fill(menu, entry.children);
    }
    // The popup order is the module menus, a separator, then the bar's menus. fill pushes onto
    // recentMenus_ and midiInputMenus_, so each of those lists ends up with one menu from the bar
    // and one from the popup.
    fill(popup_.get(), moduleMenusTable());
    popup_->addSeparator();
    fill(popup_.get(), bar);
    // This must run after fill has recorded the recent menus. With an empty list, it puts the
    // greyed "No recent patches" line into both of them.
    setRecentPatches({});
}

Menus::~Menus() {
    // The bar belongs to the main window it is set on; a bar no window holds is ours.
    if (menuBar_ && !menuBar_->parent()) delete menuBar_;
}

void Menus::fill(QMenu* menu, const std::vector<MenuEntry>& entries) {
    // Separators are kept where the tables put them, also at the start of a menu.
    menu->setSeparatorsCollapsible(false);
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
            case Kind::Separator: menu->addSeparator(); break;
            case Kind::Submenu: {
                QMenu* sub = menu->addMenu(QString::fromStdString(entry.text));
                // Only the submenu with this id is refilled by setRecentPatches. Its table
                // children are empty, so fill adds nothing to it here.
                if (entry.id == cmd::kRecentPatchesMenu) recentMenus_.push_back(sub);
                fill(sub, entry.children);
                // The MIDI input submenu is filled at once, so it is never empty before first
                // shown. It is then cleared and refilled from the provider each time it is about
                // to show, so the port list is current whenever it opens.
                if (entry.text == kMidiInputMenuText) {
                    midiInputMenus_.push_back(sub);
                    fillMidiInputMenu(sub);
                    QObject::connect(sub, &QMenu::aboutToShow, owner_.get(),
                                     [this, sub] { fillMidiInputMenu(sub); });
                }
                break;
            }
            case Kind::Item: addItem(menu, QString::fromStdString(entry.text), entry.id); break;
        }
    }
}

void Menus::addItem(QMenu* menu, const QString& text, int id) {
    // The id is kept both as action data and in actions_. Two tables may hold the same id, so the
    // multimap keeps every action with it.
    QAction* action = menu->addAction(text);
    action->setData(id);
    // The lambda captures id by value, and owner_ is the context object, so the connection lasts
    // as long as owner_ does.
    QObject::connect(action, &QAction::triggered, owner_.get(), [this, id] { handler_(id); });
    actions_.emplace(id, action);
}

void Menus::setRecentPatches(const std::vector<std::string>& paths) {
    // clear() below deletes the old actions, so their entries are dropped from actions_ first.
    // Otherwise actions_ would keep pointers to deleted actions.
    for (int id = cmd::kRecentPatchFirst; id <= cmd::kRecentPatchLast; ++id) actions_.erase(id);
    // The number shown is capped at the size of the identifier range. For example, with ten ids
    // and twelve paths, only the first ten paths get items.
    const std::size_t count =
        std::min<std::size_t>(paths.size(), cmd::kRecentPatchLast - cmd::kRecentPatchFirst + 1);
    for (QMenu* menu : recentMenus_) {
        menu->clear();  // deletes the old items
        for (std::size_t i = 0; i < count; ++i) {
            addItem(menu, QString::fromStdString(recentPatchMenuText(i, paths[i])),
                    cmd::kRecentPatchFirst + static_cast<int>(i));
            // back() is the action addItem has just appended. Its status tip shows the full path.
            menu->actions().back()->setStatusTip(QString::fromStdString(paths[i]));
        }
        // The placeholder is added through addAction rather than addItem, so it carries no id and
        // is not in actions_.
        if (count == 0) menu->addAction(QStringLiteral("No recent patches"))->setEnabled(false);
    }
}

// MIDI items are not entered in actions_, so setChecked and setEnabled never reach them. Their
// check marks come only from each MidiInputItem.
void Menus::fillMidiInputMenu(QMenu* menu) {
    menu->clear();
    // Without a provider, the menu holds a single placeholder with id 0.
    const std::vector<MidiInputItem> items =
        midiInputItems_ ? midiInputItems_() : std::vector<MidiInputItem>{{kNoMidiPortsText, 0, false}};
    for (const MidiInputItem& entry : items) {
        QAction* action = menu->addAction(QString::fromStdString(entry.text));
        action->setData(entry.id);
        // Id 0 is the placeholder, which is greyed and cannot be checked; every other id is a port
        // that toggles.
        action->setEnabled(entry.id != 0);
        action->setCheckable(entry.id != 0);
        action->setChecked(entry.checked);
        const int id = entry.id;
        // The menu is the context object here. clear() deletes these actions on the next refill,
        // so each old connection goes with its action.
        QObject::connect(action, &QAction::triggered, menu, [this, id] { handler_(id); });
    }
}

std::vector<QAction*> Menus::actions(int id) const {
    std::vector<QAction*> found;
    // A multimap keeps equal keys in insertion order, so the bar's action comes before the popup's
    // copy.
    const auto [first, last] = actions_.equal_range(id);
    for (auto it = first; it != last; ++it) found.push_back(it->second);
    return found;
}

void Menus::setChecked(int id, bool checked) {
    for (QAction* action : actions(id)) {
        // Items become checkable only when first updated. An id with no actions is silently
        // ignored.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void Menus::setEnabled(int id, bool enabled) {
    for (QAction* action : actions(id)) action->setEnabled(enabled);
}

void Menus::updateCableChecks(int cableMode, int cableColorIndex) {
    // There are three cable modes and five colours. For example, mode 2 with colour 1 checks
    // kCableMode2 and kCableColor1, and leaves the colour items enabled.
    for (int mode = 0; mode < 3; ++mode) setChecked(cmd::kCableMode0 + mode, cableMode == mode);
    for (int colour = 0; colour < 5; ++colour) {
        setChecked(cmd::kCableColor0 + colour, cableColorIndex == colour);
        // Mode 0 greys all five colour items but keeps their checks.
        setEnabled(cmd::kCableColor0 + colour, cableMode != 0);
    }
}

void Menus::updateSoundDeviceChecks(DeviceChoice choice, const std::string& autoOpened) {
    for (int id = cmd::kSoundDeviceFirst; id <= cmd::kSoundDeviceLast; ++id)
        setChecked(id, soundDeviceOfCommand(id) == choice);
    const QString autoText = QString::fromStdString(autoDeviceMenuText(autoOpened));
    // The Auto item's text is rewritten so it can name the device Auto opened.
    for (QAction* action : actions(soundDeviceCommand(DeviceChoice::kAuto))) action->setText(autoText);
}

void Menus::updateRecordRateCheck(bool atDeviceRate) { setChecked(cmd::kRecordAtDeviceRate, atDeviceRate); }

void Menus::updateBufferSizeChecks(int bufferSize) {
    // The loop covers seven consecutive identifiers for 256 << 0 through 256 << 6, which is 256 to
    // 16384. A size outside these steps, such as 1000, checks none.
    for (int k = 0; k <= 6; ++k) setChecked(cmd::kBufferSize256 + k, bufferSize == (256 << k));
}

void Menus::setUndoRedoEnabled(bool canUndo, bool canRedo) {
    setEnabled(cmd::kUndo, canUndo);
    setEnabled(cmd::kRedo, canRedo);
}

void Menus::updateTransportChecks(PlayState state) {
    // The four transport check states come from transportChecks; each item is set to the value it
    // returns.
    const TransportChecks checks = transportChecks(state);
    setChecked(cmd::kStop, checks.stop);
    setChecked(cmd::kPause, checks.pause);
    setChecked(cmd::kRecord, checks.record);
    setChecked(cmd::kPlay, checks.play);
}

}  // namespace ww
