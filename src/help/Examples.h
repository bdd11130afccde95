// The factory library: the example patches shipped in the patches folder, one folder per
// group ("basses-and-leads/acid-bass.wrp"), with a title, a line for the help and the
// module keys each one uses. The table (ExampleTable.cpp) is written by
// scripts/make_examples.py together with the patches, and a test holds the two together.
// Plain constant data; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ww {

struct ExampleGroup {
    const char* folder;  // "first-steps"
    const char* title;   // "First steps"
};

struct Example {
    const char* group;  // its group's folder
    const char* stem;   // the file name without ".wrp"
    const char* title;  // "Acid bass": the menu item and the window title
    const char* line;   // one sentence for the Examples help page
    bool midi;          // played from MIDI (and so an LV2 preset)
    const char* keys;   // the module keys the patch uses, sorted, separated by blanks
};

std::span<const ExampleGroup> exampleGroups();
std::span<const Example> examples();

// "first-steps/oscillator.wrp": the file's place under the patches folder.
std::string examplePath(const Example& example);
// Whether the example has a module of the key.
bool exampleUses(const Example& example, std::string_view key);
// The examples of one group, in table order.
std::vector<const Example*> examplesOf(std::string_view group);

}  // namespace ww
