/*
 * Builds the command table once, as a constant list of rows in menu order, and answers every
 * lookup by scanning it from the start. An identifier finds the first row whose id..last range
 * holds it, and from that row its target and menu text. A key press with its modifiers finds a
 * command among one target's rows, the row whose key wants the most modifiers winning. Single
 * commands are rows whose first and last identifiers match; ranges cover consecutive identifiers
 * with one text each, or with no texts when their items are made elsewhere.
 */
#include "gui/CommandTable.h"

#include "gui/Commands.h"
#include "patch/ModuleType.h"

namespace ww {
namespace {

using enum CommandTarget;

// A single command: first and last identifier are the same, with exactly one text.
CommandRow one(int id, const char* text, CommandTarget target, QList<QKeySequence> keys = {}) {
    return {id, id, {text}, std::move(keys), target};
}

// A range never carries keys; with an empty texts list, commandMenuText returns nothing for any of
// its identifiers.
CommandRow range(int id, int last, std::vector<const char*> texts, CommandTarget target) {
    return {id, last, std::move(texts), {}, target};
}

std::vector<CommandRow> makeTable() {
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::ControlModifier | key); };
    return {
        // File
        one(cmd::kNew, "&New", MainWindow),
        one(cmd::kOpen, "&Open...", MainWindow, {ctrl(Qt::Key_O)}),
        range(cmd::kRecentPatchFirst, cmd::kRecentPatchLast, {}, MainWindow),
        one(cmd::kSave, "&Save patch", MainWindow, {ctrl(Qt::Key_S)}),
        one(cmd::kSaveAs, "Save patch &as", MainWindow),
        one(cmd::kInsertFile, "&Insert file (merge)", MainWindow),
        one(cmd::kExit, "E&xit program", MainWindow),
        // Edit
        one(cmd::kCut, "Cu&t", Editor, {ctrl(Qt::Key_X)}),
        one(cmd::kCopy, "&Copy", Editor, {ctrl(Qt::Key_C)}),
        one(cmd::kPaste, "&Paste", Editor, {ctrl(Qt::Key_V)}),
        one(cmd::kDelete, "&Delete", Editor, {QKeySequence(Qt::Key_Delete)}),
        one(cmd::kSelectAll, "Select &All", Editor, {ctrl(Qt::Key_A)}),
        one(cmd::kClone, "Cl&one", Editor, {ctrl(Qt::Key_D)}),
        range(cmd::kCableColor0, cmd::kCableColor4,
              {"Black/red wire", "Red wire", "Green wire", "Blue wire", "Yellow wire"}, Editor),
        one(cmd::kUndo, "&Undo", Editor, {ctrl(Qt::Key_Z)}),
        one(cmd::kRedo, "&Redo", Editor,
            {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z), ctrl(Qt::Key_Y)}),
        // Play mode
        one(cmd::kStop, "&Stop", MainWindow),
        one(cmd::kPause, "&Pause", MainWindow),
        one(cmd::kRecord, "&Record", MainWindow),
        one(cmd::kPlay, "Pla&y", MainWindow),
        // Config
        one(cmd::kToggleToolbar, "Toggle &Toolbar", MainWindow),
        one(cmd::kToggleMenuBar, "Toggle &Mainmenu", MainWindow),
        range(cmd::kCableMode0, cmd::kCableMode2,
              {"Mode 0 - Black wires", "Mode 1 - Color wires", "Mode 2 - Virtual patchcables"}, Editor),
        // The sizes count bytes of the five wave buffers; the commands set 256 << k samples.
        range(cmd::kBufferSize256, cmd::kBufferSize16384,
              {"Set BufferSize 512 * 5 (15 ms)", "Set BufferSize 1024 * 5 (29 ms)",
               "Set BufferSize 2048 * 5 (58 ms)", "Set BufferSize 4096 * 5 (116 ms)",
               "Set BufferSize 8192 * 5 (232 ms)", "Set BufferSize 16384 * 5 (464 ms)",
               "Set BufferSize 32768 * 5 (928 ms)"},
              Editor),
        // In the order of soundDeviceOfCommand.
        range(cmd::kSoundDeviceFirst, cmd::kSoundDeviceLast, {"Auto", "JACK", "PulseAudio", "ALSA", "None"},
              MainWindow),
        one(cmd::kRecordAtDeviceRate, "Record at the device's rate", MainWindow),
        range(cmd::kMidiInputFirst, cmd::kMidiInputLast, {}, MainWindow),
        // Zoom: = and + (Shift+= on most keyboards, or the keypad's) in, - out, 0 back.
        one(cmd::kZoomIn, "Zoom &in", Editor, {ctrl(Qt::Key_Equal), ctrl(Qt::Key_Plus)}),
        one(cmd::kZoomOut, "Zoom &out", Editor, {ctrl(Qt::Key_Minus)}),
        one(cmd::kZoomReset, "&Actual size", Editor, {ctrl(Qt::Key_0)}),
        // Window
        one(cmd::kShowScope, "Output &Scope", MainWindow),
        one(cmd::kShowTransport, "&Playback control", MainWindow),
        one(cmd::kShowMixer, "&Mixing Console", MainWindow),
        // Help
        one(cmd::kContextHelp, "&Context help", Editor, {QKeySequence(Qt::Key_F1)}),
        one(cmd::kHelpContents, "Contents", MainWindow),
        one(cmd::kAbout, "About Wirewright", MainWindow),
        // The module items: kModuleBase + type, texts from the catalogue.
        range(cmd::kModuleFirst, cmd::kModuleBase + kNumModuleTypes - 1, {}, Editor),
    };
}

// Counts which of Shift, Ctrl, Alt and Meta a key wants, so a key asking for more modifiers can
// outrank one asking fewer.
int modifierCount(Qt::KeyboardModifiers modifiers) {
    int count = 0;
    for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        if (modifiers & m) ++count;
    return count;
}

}  // namespace

const std::vector<CommandRow>& commandTable() {
    // Built on the first call; a function-local static is initialised once even when two threads
    // reach it together.
    static const std::vector<CommandRow> table = makeTable();
    return table;
}

const CommandRow* findCommand(int id) {
    // A range row matches every identifier from id through last, so 143 finds the recent-patch row
    // 140..147.
    for (const CommandRow& row : commandTable())
        if (id >= row.id && id <= row.last) return &row;
    return nullptr;
}

CommandTarget commandTarget(int id) {
    const CommandRow* row = findCommand(id);
    return row ? row->target : CommandTarget::Editor;
}

std::string commandMenuText(int id) {
    const CommandRow* row = findCommand(id);
    // The position within the row picks the text: colour command 16 is index 2 of the row starting
    // at 14, "Green wire". Unknown identifiers and rows without texts give an empty string.
    const std::size_t index = row ? static_cast<std::size_t>(id - row->id) : 0;
    if (!row || index >= row->texts.size()) return {};
    std::string text = row->texts[index];
    // PortableText gives the key in a form such as "Ctrl+O" whatever the platform.
    if (!row->keys.isEmpty()) text += "\t" + row->keys.first().toString(QKeySequence::PortableText).toStdString();
    return text;
}

std::optional<int> commandForKey(int key, Qt::KeyboardModifiers modifiers, CommandTarget target) {
    // Keypad and other modifier bits are dropped here, so Ctrl with the keypad's + still matches
    // Zoom in.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    std::optional<int> found;
    // Starts below zero so that a key wanting no modifiers (Delete, F1) can still win.
    int foundModifiers = -1;
    for (const CommandRow& row : commandTable()) {
        if (row.target != target) continue;
        for (const QKeySequence& sequence : row.keys) {
            // Only the first combination of a sequence is compared; every key in the table is a
            // single combination.
            const QKeyCombination combination = sequence[0];
            const Qt::KeyboardModifiers wanted = combination.keyboardModifiers();
            if (combination.key() != key) continue;
            // Main window: the held set, Meta aside, must equal the wanted set, so Ctrl+Shift+O
            // does not match Open. Editor: the wanted modifiers must all be held, extra ones
            // allowed.
            const bool holds = target == CommandTarget::MainWindow
                                   ? (held & ~Qt::MetaModifier) == wanted
                                   : (held & wanted) == wanted;
            // Strictly greater: with Ctrl+Shift+Z held both Undo (one modifier) and Redo (two)
            // hold, and Redo wins; on a tie the earlier row stays.
            if (holds && modifierCount(wanted) > foundModifiers) {
                // The row's first identifier is returned, which is the command itself because only
                // single-command rows carry keys.
                found = row.id;
                foundModifiers = modifierCount(wanted);
            }
        }
    }
    return found;
}

}  // namespace ww
