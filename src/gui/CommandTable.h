// The command table: one row per command (or per range of identifiers), with its menu
// texts, its keys and the window that carries it out. The menus, the main window's keys
// and the patch editor's keys are all built from it, so a key is written once. UI thread
// only; the table itself is constant.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace ww {

// Who carries out a command identifier: the main window itself, or the patch editor,
// which gets every identifier the main window does not handle, unchanged.
enum class CommandTarget { MainWindow, Editor };

struct CommandRow {
    int id = 0;    // the first identifier
    int last = 0;  // the last identifier of a range; id for a single command
    // One menu text per identifier, in order; empty when the items are made at run time
    // (recent patches, MIDI input ports, module items).
    std::vector<const char*> texts;
    // The first key is shown at the right of the menu item; every key is taken.
    QList<QKeySequence> keys;
    CommandTarget target = CommandTarget::Editor;
};

// Every command, in menu order.
const std::vector<CommandRow>& commandTable();

// The row holding `id`; nullptr for an identifier no row holds.
const CommandRow* findCommand(int id);

// Who carries out `id`: its row's target; the editor for an identifier no row holds (it
// then does nothing).
CommandTarget commandTarget(int id);

// An item's text as the menu shows it: the row's text for `id`, then a tab and the first
// key. Empty for an identifier without a fixed text.
std::string commandMenuText(int id);

// The command whose key this is, among `target`'s rows. The editor's keys hold when their
// modifiers are held, others may be too, and the key with the most modifiers wins
// (Ctrl+Shift+Z is Redo, not Undo). The main window's keys want exactly their modifiers
// among Ctrl, Shift and Alt (Ctrl+Shift+O goes on to the editor).
std::optional<int> commandForKey(int key, Qt::KeyboardModifiers modifiers, CommandTarget target);

}  // namespace ww
