// File > "Examples": the factory library, a submenu per group and an item per example,
// after "Recent patches" in the menu bar's File menu and in the popup's copy of it.
// Choosing one hands it to `open`. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "help/Examples.h"

class QMenu;

namespace ww {

class Menus;

inline constexpr const char* kExamplesMenuText = "&Examples";

// The folder that holds the examples: share/wirewright/patches beside the program's
// bin folder when installed, else the source tree's patches folder (a build tree).
// Nothing when neither holds them.
std::optional<std::string> examplesFolder(const QString& programFolder);

// Builds the submenu, owned by `parent`; each item calls `open` with its example.
QMenu* makeExamplesMenu(QMenu* parent, std::function<void(const Example&)> open);

// Adds the submenu to both File menus of `menus`.
void addExamplesMenus(Menus& menus, const std::function<void(const Example&)>& open);

}  // namespace ww
