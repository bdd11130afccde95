// The editor's edits of the module table that need no window: selection, creating,
// cloning, deleting, the '+' and '-' families, the keys that create modules, the hit test
// of the whole table and the object type dump.
//
// UI thread. Structural changes go through the table's operations, which take the engine
// mutex each; kinds, controls, positions, selection flags and pattern cells are single
// words written without it.
#pragma once

#include <cstdint>
#include <string>

#include "editor/Geometry.h"
#include "file/PatchText.h"

namespace ww {
class ModuleTable;
}

namespace ww::editor {

// The uppermost module (searching slots 255 down to 1) whose rectangle, bounds inclusive,
// holds the patch point; `height` is that of the last paint. 0 when none.
int moduleAt(const ModuleTable& modules, Point64 patchPoint);

// A click's selection: without Ctrl every other slot is deselected; the clicked module
// becomes selected. Slot 0 selects nothing. Returns whether any flag changed.
bool selectOnClick(ModuleTable& modules, int slot, bool ctrlHeld);
// Selects every module; returns whether any flag changed.
bool selectAll(ModuleTable& modules);
bool anySelected(const ModuleTable& modules);
// deleteModule for every selected module, in slot order.
void deleteSelected(ModuleTable& modules);
// Copies every selected module 16 pixels down and right (type, waveform, controls, drum
// pattern) with the cables among the copies; the copies become the selection and the
// originals are deselected. When the table fills up, the rest get no copy.
void cloneSelected(ModuleTable& modules);
// Creates a module of the type at the patch point; its slot, or 0 when the table is full
// (nothing is placed then) or the type is none a module can have (0, DEL, beyond the last).
int createModuleAt(ModuleTable& modules, int type, PatchPoint at);

// The type a '+' (step +1) or '-' (step -1) turns the module into, or its own type when
// nothing changes: a family's end stays, and '-' needs the dropped input(s) unconnected.
int resizedType(const ModuleTable& modules, int slot, int step);
// Applies resizedType to every selected module; returns whether any type changed.
bool resizeSelected(ModuleTable& modules, int step);

// The module type a typed character creates (case-sensitive), or 0.
int keyModuleType(char c);

// " Object type dump", then "slot:(type,kind)  " for every slot 0..255 on one line.
std::string objectTypeDump(const ModuleTable& modules);

}  // namespace ww::editor
