// The help topics as the desktop program opens them: the contents page, grouped as the
// "All modules" menu is, and every other topic of the help texts. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "help/HelpTexts.h"

namespace ww {

struct MenuEntry;

// The groups of the contents page: one per submenu of "&All modules" (its text without
// the "&"), each listing the module items below it, those of nested submenus included.
std::vector<help::ContentsGroup> contentsGroups(const std::vector<MenuEntry>& moduleMenus);

// The title and text of a topic; "contents" gives the contents page. Nothing for an
// unknown topic.
std::optional<std::pair<std::string, std::string>> helpTopic(std::string_view topic);

}  // namespace ww
