// The patch editor: the page that shows the modules, knobs and cables of the module
// table and turns mouse and keyboard input into edits of the patch. UI thread only;
// structural edits go through the table's operations, which take the engine mutex.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorState.h"
#include "patch/ModuleTable.h"

class QKeyEvent;
class QMenu;

namespace ww {

namespace editor {
class QuickAddField;
}
class AudioStream;
enum class PlayState : std::int32_t;
class Log;
class PatchSession;
class Synth;
struct DrawingKit;

// What the editor asks of the main window.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    // Menus (and the toolbar's colour buttons) follow cableMode and cableColorIndex.
    virtual void updateCableChecks() = 0;
    // Menus follow the buffer size.
    virtual void updateBufferSizeChecks() = 0;
    // The online help window shows the text; an empty title means its own title.
    virtual void showHelp(const std::string& title, const std::string& text) = 0;
    // Opens the module popup menu at a global screen point; the chosen item comes back
    // through the main window's command dispatch.
    virtual void popupModuleMenu(const QPoint& globalPos) = 0;
    // Puts text on the clipboard / reads it (plain text); empty when there is none.
    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() = 0;
};

struct EditorServices {
    Synth& synth;
    PatchSession& session;  // viewOffset, clipboard text, markPatchModified
    AudioStream& audio;     // bufferSize
    Log& log;
    const DrawingKit& kit;
    EditorHost& host;
};

// What an empty patch shows in the middle of the editor; it goes with the first module.
inline constexpr const char* kEmptyPatchHint =
    "Right-click for modules, or press o for an oscillator, t for an output; F1 for help";

// The tooltip of a knob learned to a MIDI controller, linked to a plugin parameter
// (1..16; 0: none), or both.
std::string learnedKnobTooltip(ControllerLink link, int parameter = 0);

// The items of the learn gesture's menu, in order: the wait for a MIDI controller, one
// item per plugin parameter (a knob linked to a parameter follows it in the LV2 plugin;
// choosing its checked item again unlinks it), and forgetting both kinds of link.
inline constexpr const char* kLearnMidiItem = "MIDI controller";
inline constexpr const char* kLearnParameterMenu = "Plugin parameter";
inline constexpr const char* kForgetLinksItem = "Forget";

class PatchEditor : public QWidget {
    Q_OBJECT
public:
    // Writes "Activated: patchEditorWindow" to the log and starts the 100 ms timer.
    PatchEditor(EditorServices services, QWidget* parent);
    // Writes "Deactivated: patchEditorWindow".
    ~PatchEditor() override;

    // Every command the main window passes on: 7 to 12, 14 to 18, 27 to 29, 33 to 39, 40,
    // the undo and zoom commands and the module items; anything else does nothing. The
    // zoom commands zoom around the middle of the window.
    void command(int id);

    // Keys the main window forwards (it keeps the focus).
    void forwardKeyPress(QKeyEvent* event);
    void forwardKeyRelease(QKeyEvent* event);

    // Cable display mode (0, 1, 2; other values from files draw as 0) and the colour of new
    // cables (0..4).
    int cableMode() const;
    void setCableMode(int mode);  // settings from a patch file; repaints with erasing
    int cableColorIndex() const;
    void setCableColorIndex(int index);  // the menus hold it at 0 in mode 0

    // The zoom in percent (50..200; window pixels per 100 patch pixels). Ctrl+wheel zooms
    // around the pointer, Ctrl+= (Ctrl++) and Ctrl+- step around the pointer, Ctrl+0 goes
    // back to 100. setZoom (the kept zoom at start) clamps it and keeps viewOffset.
    int zoom() const;
    void setZoom(int percent);

    // Repaint requests from the table (PatchListener), served at the end of the current
    // event or by the timer.
    void requestRedraw(bool erase);
    // A module was deleted: a cable pick from it is dropped.
    void moduleDeleted(int slot);

    // Undo history. Cleared by New and Open; an external edit (merging a file) runs
    // through runUndoable so it can be undone as one step.
    void clearHistory();
    void runUndoable(const std::function<void()>& edit);
    bool canUndo() const;
    bool canRedo() const;

    // The state between events, for the main window's menus and for tests.
    const editor::EditorState& state() const;
    // One step of the 100 ms timer: the settling count, a drag step, then the repaint
    // requests. Public so that tests can step it.
    void timerTick();
    // Whether control drags may put the pointer back after each step. Off on Wayland
    // (and found off when a put-back does not take): each step is then measured from
    // the last sampled position instead.
    void setPointerWarp(bool canWarp);
    bool pointerWarp() const;

    // Quick add: Tab opens a search field at the pointer; the type chosen there is created
    // at the pointer's place as the popup menu's items create theirs, one undo step. The
    // types chosen last (newest first) are listed first; the program keeps them across
    // runs.
    const std::vector<int>& recentTypes() const;
    void setRecentTypes(std::vector<int> types);
    // The open field, or nullptr.
    editor::QuickAddField* quickAddField() const;
    // The playing step. While the transport plays or records, a 30 ms timer looks into
    // the stream's step mailbox and, in the modules whose step changed, repaints the old
    // and the new mark: a sequencer's lit knob, a drum module's marked column. Paused, the
    // marks stay; stopped, they go and no timer runs. After every transport command.
    void transportChanged(PlayState state);
    // One look into the mailbox (the timer's step; public for tests).
    void stepTick();
    // The step a slot shows (-1: none), and whether the timer runs.
    int shownStep(int slot) const;
    bool followingSteps() const;
    // The menu a middle click on a knob opens (null before the first); for tests.
    QMenu* learnMenu() const;

signals:
    // canUndo or canRedo changed (for the Edit menu's Undo and Redo items); given at the
    // end of the event or command that changed them.
    void undoRedoChanged(bool canUndo, bool canRedo);
    // A type was chosen in the quick-add field, so recentTypes() changed.
    void recentTypesChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct ControlRef {
        int slot;
        int control;
    };
    // The knob under a window point, if any.
    std::optional<ControlRef> controlAt(QPointF local);
    // MIDI learn and plugin parameters: the middle click on a knob opens the learn menu
    // (with Shift: forgets the knob's links), an item chosen there (kind 0: wait for a
    // controller, 1..16: that parameter, -1: forget), and the timer's look at the
    // controllers that came.
    void learnGesture(QPoint local, bool forget);
    void learnChosen(int item);
    void openLearnedRange(QPoint local);
    void followMidiLearn();
    void serveRepaintRequests();
    // Repaints the part of `area` (window pixels) that lies in the editor.
    void updateArea(const editor::WindowRect& area);
    void openQuickAdd(QPoint window);
    void initStepDisplay();
    void updateStepMark(int slot, int step);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
