// What the patch editor keeps between events: the cable display, the cable pick, the
// repaint requests, the drag in progress and the keyboard's cursor step. UI thread only.
#pragma once

#include <QPoint>
#include <cstdint>

#include "editor/Geometry.h"
#include "file/PatchText.h"
#include "gui/ControlDrag.h"

namespace ww::editor {

// Move drags the selected modules, or the view when the press was on the background.
using ww::DragMode;

struct EditorState {
    int cableMode = 0;          // 0 black, 1 colour, 2 hanging; other values draw as 0
    int cableColorIndex = 0;    // colour of new cables, 0..4
    int cableSourceModule = 0;  // slot whose output was picked, 0 = none
    int cableSourceOutput = 0;
    int scrollSettleTicks = 0;  // above 0: the simplified picture (no cables, no drum grids)
    int zoom = kZoomNormal;     // percent: window pixels per 100 patch pixels

    // Repaint requests, served at the end of every event and by the timer.
    bool redrawPending = false;        // the whole window
    bool eraseRedrawPending = false;   // the whole window, where stale pixels may remain
    bool moduleRedrawPending = false;  // the rectangle of dragModule only

    DragMode dragMode = DragMode::None;
    int dragModule = 0;    // module under the last left press, 0 = background
    int dragControl = 0;   // control being turned
    QPoint dragAnchor;     // screen point a Move drag measures from
    Point64 dragMoved;     // patch pixels a Move drag has moved so far (its whole screen
                           // movement at the zoom, so no part of a pixel is lost)
    PatchPoint insertPosition;  // where a module from the popup menu goes
    int cursorStep = 1;    // pixels an arrow key moves the cursor: 1, then 8 while held

    // MIDI learn: the knob waiting for the next controller moved (learnModule 0: none),
    // the module's type when it began (a module deleted meanwhile ends the wait) and the
    // count of controller events seen then.
    int learnModule = 0;
    int learnControl = 0;
    int learnType = 0;
    std::uint32_t learnFrom = 0;
    std::uint32_t turnsSeen = 0;  // learned knobs turned by their controllers, as last seen
};

}  // namespace ww::editor
