// The help texts, in the help window's HTML subset: the About page, the patch editor's
// page, the tool windows' pages, the module types' pages (named by the catalogue's help
// identifiers) and the contents page that links them. Plain constant data; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/HelpPage.h"

namespace ww::help {

// The About page: product name, version, addresses.
std::string_view aboutText();
// The patch editor's general page, shown by context help when nothing is selected.
std::string_view editorText();
// The page of a module type's help identifier; empty for HelpPage::None.
std::string_view modulePage(HelpPage page);

// Topics: what a link in a page ("<a href=TOPIC>") or F1 in a window asks for.
// "module:KEY" names a module type's page by its key.
inline constexpr std::string_view kEditorTopic = "editor";
inline constexpr std::string_view kAboutTopic = "about";
inline constexpr std::string_view kContentsTopic = "contents";
inline constexpr std::string_view kMixerTopic = "window:mixer";
inline constexpr std::string_view kTransportTopic = "window:transport";
inline constexpr std::string_view kScopeTopic = "window:scope";
inline constexpr std::string_view kMasterTopic = "window:master";
inline constexpr std::string_view kHelpWindowTopic = "window:help";
inline constexpr std::string_view kExamplesTopic = "examples";

struct Topic {
    std::string title;  // the help window's title; empty for its default one
    std::string text;
};

// A module type's page as the help window shows it: its page, then the examples that use
// the type, when there are any. Empty for a type without a page.
std::string moduleHelp(int type);
// The page of File > Examples: every example with its line, by group.
std::string examplesText();

// The topic of a name; nothing for an unknown name, and for "contents", whose page the
// program builds from its module menus (contentsText).
std::optional<Topic> findTopic(std::string_view name);

// One group of the contents page: a heading and module types, as a module menu lists them.
struct ContentsGroup {
    std::string title;
    std::vector<int> types;
};

// The contents page: links to the editor's page and the tool windows' pages, then to the
// module pages in the given groups. Real types that no group names (those kept out of the
// menus) follow in a last group.
std::string contentsText(const std::vector<ContentsGroup>& groups);

}  // namespace ww::help
