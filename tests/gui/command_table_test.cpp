// The command table: which key is which command for each window (the editor's keys let
// more modifiers through, the main window's do not), and rows that never share an id.
#include "gui/CommandTable.h"

#include <gtest/gtest.h>

#include "gui/Commands.h"
#include "patch/ModuleType.h"

namespace ww {
namespace {

// Each case runs commandForKey and expects a command or nullopt. The main window wants its exact
// modifiers, so Ctrl+Shift+O gives nothing there. The editor lets extra modifiers through, so
// Ctrl+Shift+A still selects all. Where two editor keys match, the one with more modifiers wins:
// Ctrl+Shift+Z gives redo rather than undo.
TEST(CommandTable, KeysFindTheirCommandForTheirWindowOnly) {
    using enum CommandTarget;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        CommandTarget target;
        std::optional<int> command;
    };
    // The keypad case holds KeypadModifier with Ctrl and still zooms in, because the editor
    // ignores the extra modifier.
    const Case cases[] = {
        {"Ctrl+O", Qt::Key_O, ctrl, MainWindow, cmd::kOpen},
        {"Ctrl+S", Qt::Key_S, ctrl, MainWindow, cmd::kSave},
        {"Ctrl+Shift+O goes on", Qt::Key_O, ctrl | shift, MainWindow, std::nullopt},
        {"Ctrl+Alt+S goes on", Qt::Key_S, ctrl | Qt::AltModifier, MainWindow, std::nullopt},
        {"O alone", Qt::Key_O, Qt::NoModifier, MainWindow, std::nullopt},
        {"Ctrl+O is no editor key", Qt::Key_O, ctrl, Editor, std::nullopt},
        {"Ctrl+X is no window key", Qt::Key_X, ctrl, MainWindow, std::nullopt},
        {"Ctrl+Z", Qt::Key_Z, ctrl, Editor, cmd::kUndo},
        {"Ctrl+Shift+Z: the more modifiers win", Qt::Key_Z, ctrl | shift, Editor, cmd::kRedo},
        {"Ctrl+Y, a second key", Qt::Key_Y, ctrl, Editor, cmd::kRedo},
        {"Ctrl+Shift+A: more held is fine", Qt::Key_A, ctrl | shift, Editor, cmd::kSelectAll},
        {"A alone", Qt::Key_A, Qt::NoModifier, Editor, std::nullopt},
        {"Shift+Del", Qt::Key_Delete, shift, Editor, cmd::kDelete},
        {"F1", Qt::Key_F1, Qt::NoModifier, Editor, cmd::kContextHelp},
        {"Ctrl+Shift+=, typed as +", Qt::Key_Plus, ctrl | shift, Editor, cmd::kZoomIn},
        {"the keypad's Ctrl++", Qt::Key_Plus, ctrl | Qt::KeypadModifier, Editor, cmd::kZoomIn},
        {"Ctrl+-", Qt::Key_Minus, ctrl, Editor, cmd::kZoomOut},
        {"Ctrl+0", Qt::Key_0, ctrl, Editor, cmd::kZoomReset},
    };
    for (const Case& c : cases) {
        // The trace names the failing case, since every case shares the one EXPECT below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandForKey(c.key, c.modifiers, c.target), c.command);
    }
}

TEST(CommandTable, RowsNeverShareAnIdentifierAndTextsFitTheirRange) {
    const std::vector<CommandRow>& table = commandTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const CommandRow& row = table[i];
        SCOPED_TRACE("row " + std::to_string(row.id));
        // A row covers the identifiers id through last, both included, so a row of one command has
        // id equal to last.
        EXPECT_LE(row.id, row.last);
        // Texts are either absent or one per identifier: a row from 10 to 12 needs exactly 3.
        EXPECT_TRUE(row.texts.empty() || row.texts.size() == static_cast<std::size_t>(row.last - row.id + 1));
        // Every later row is compared, so each pair is checked once. Two ranges are apart only
        // when one ends before the other begins.
        for (std::size_t j = i + 1; j < table.size(); ++j)
            EXPECT_TRUE(row.last < table[j].id || table[j].last < row.id) << "overlaps row " << table[j].id;
    }
    // Identifiers between the rows have none, and the editor gets them to ignore.
    for (int id : {0, 13, 30, 43, 1024, cmd::kModuleBase + kNumModuleTypes}) {
        EXPECT_EQ(findCommand(id), nullptr) << id;
        EXPECT_EQ(commandTarget(id), CommandTarget::Editor) << id;
    }
}

}  // namespace
}  // namespace ww
