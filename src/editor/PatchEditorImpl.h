// The patch editor's insides, shared by its event handling (PatchEditor.cpp) and its
// commands and keys (EditorCommands.cpp). UI thread only.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "editor/EditorState.h"
#include "editor/PatchEditor.h"
#include "editor/PatchPainter.h"
#include "editor/QuickAddField.h"
#include "editor/UndoHistory.h"
#include "engine/Synth.h"
#include "file/PatchSession.h"

namespace ww {

inline std::int32_t clampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

struct PatchEditor::Impl {
    explicit Impl(EditorServices s)
        : services(s), painter(s.kit, s.synth.tables()) {}

    EditorServices services;
    editor::PatchPainter painter;
    editor::UndoHistory history;
    editor::EditorState st;
    QTimer timer;
    PointerSampler pointer;  // of control drags
    WheelNotches wheel;
    WheelNotches zoomWheel;     // Ctrl+wheel
    bool dragEditOpen = false;  // an undo bracket is open for the drag in progress
    long long clipboardCopies = 0;
    bool toldCanUndo = false;  // what undoRedoChanged said last
    bool toldCanRedo = false;
    std::vector<int> recentTypes;  // quick add's, newest first
    QPointer<editor::QuickAddField> quickAdd;
    // The learn gesture's menu, made at the first middle click on a knob, and the knob it
    // was opened for (slot 0: none).
    std::unique_ptr<QMenu> learnMenu;
    int learnMenuSlot = 0;
    int learnMenuControl = 0;
    int learnMenuType = 0;
    // The playing step (StepDisplay.cpp): what each slot shows, and the block it was
    // taken from.
    std::array<std::int8_t, 256> shownSteps = noSteps();
    std::uint64_t stepsBlock = ~std::uint64_t{0};
    QTimer stepTimer;
    static std::array<std::int8_t, 256> noSteps() {
        std::array<std::int8_t, 256> none;
        none.fill(-1);
        return none;
    }

    ModuleTable& table() { return services.synth.modules(); }
    PatchPoint& view() { return services.session.viewOffset; }
    // The patch point under a window point, at the zoom.
    editor::Point64 patchPoint64(QPointF window) {
        return editor::windowToPatch(window.x(), window.y(), {view().x, view().y}, st.zoom);
    }
    PatchPoint patchPoint(QPointF window) {
        const editor::Point64 p = patchPoint64(window);
        return {clampToInt32(p.x), clampToInt32(p.y)};
    }
    // Sets the zoom (clamped to its range) keeping the patch point under the window point
    // where it is; true when it changed.
    bool zoomAround(int zoom, QPointF window);
    // A zoom command (in, out, back to 100) around a window point.
    void zoomCommand(int id, QPointF around);
    // What a left press does to the part it hits (PatchEditor.cpp). `global` is the
    // pointer on the screen.
    void startMove(QPoint global);  // the view, or the selection when an edit is opened too
    void openDragEdit();            // the drag's undo bracket, once
    void startControlDrag(int control, QPoint global);
    void toggleInput(int slot, int input);
    void setWaveform(int slot, int waveform);
    void toggleDrumCell(int slot, editor::DrumCell cell);

    // Commands and keys (EditorCommands.cpp). `edit` runs one undoable edit.
    template <class F>
    void edit(F&& change, bool erase = true) {
        history.begin(table());
        change();
        history.commit(table());
        (erase ? st.eraseRedrawPending : st.redrawPending) = true;
    }
    void copySelectedToClipboard();
    void loadDataFromClipboard();
    void showContextHelp();
    void undo();
    void redo();
    void dropStaleCableSource();
};

}  // namespace ww
