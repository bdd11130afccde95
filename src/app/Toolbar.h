// The main window's 32-pixel toolbar: four transport buttons at x 160, five cable colour
// buttons at x 320 (only while the patch editor is the visible page).
#pragma once

#include <optional>

#include "audio/core/AudioStream.h"

class QPainter;

namespace ww {

struct DrawingKit;

inline constexpr int kToolbarHeight = 32;
inline constexpr int kTransportButtonsLeft = 160;
inline constexpr int kCableButtonsLeft = 320;

// The command a left click at client point (x, y) gives, or nothing: the x ranges are
// exclusive at both ends, so the borders between buttons (x = 192, 224, 256, 288 to 320,
// 352, ...) do nothing. Colour buttons count only while the editor is visible.
std::optional<int> toolbarCommandAt(int x, int y, bool editorVisible);

// The tooltip of a toolbar button's command ("" for others).
const char* toolbarTooltip(int command);

// Fills the toolbar's strip and draws its buttons.
void paintToolbar(QPainter& painter, const DrawingKit& kit, int clientWidth, PlayState state,
                  bool editorVisible, int cableColorIndex);

}  // namespace ww
