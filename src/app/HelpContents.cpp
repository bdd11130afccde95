/*
 * Builds the help contents page from the module menu table and serves every help topic by name,
 * with "contents" giving that page.
 */
#include "app/HelpContents.h"

#include "app/Menus.h"
#include "gui/Commands.h"

namespace ww {
namespace {

// Recurses depth first in menu order; items whose id is at or above kModuleBase are modules, and
// their type is the offset, e.g. kModuleBase + 3 gives 3.
void addModules(const std::vector<MenuEntry>& entries, std::vector<int>& types) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Submenu) addModules(entry.children, types);
        if (entry.kind == MenuEntry::Kind::Item && entry.id >= cmd::kModuleBase)
            types.push_back(entry.id - cmd::kModuleBase);
    }
}

std::string withoutAccelerator(std::string text) {
    std::erase(text, '&');
    return text;
}

}  // namespace

std::vector<help::ContentsGroup> contentsGroups(const std::vector<MenuEntry>& moduleMenus) {
    std::vector<help::ContentsGroup> groups;
    for (const MenuEntry& menu : moduleMenus) {
        // The '&' is stripped before comparing, so "&All modules" matches.
        if (withoutAccelerator(menu.text) != "All modules") continue;
        for (const MenuEntry& group : menu.children) {
            // Items sitting directly under "All modules" belong to no group and are left out.
            if (group.kind != MenuEntry::Kind::Submenu) continue;
            help::ContentsGroup contents{withoutAccelerator(group.text), {}};
            addModules(group.children, contents.types);
            groups.push_back(std::move(contents));
        }
    }
    return groups;
}

std::optional<std::pair<std::string, std::string>> helpTopic(std::string_view topic) {
    if (topic == help::kContentsTopic) {
        // This is built once, on the first request, and reused for the rest of the run.
        static const std::string contents = help::contentsText(contentsGroups(moduleMenusTable()));
        return std::pair{std::string(), contents};
    }
    if (const std::optional<help::Topic> found = help::findTopic(topic))
        return std::pair{found->title, std::string(found->text)};
    return std::nullopt;
}

}  // namespace ww
