/*
 * Answers questions over the constant example table: a patch's path under the patches folder,
 * whether its blank-separated key list holds a key, and a group's entries as table pointers.
 */
#include "help/Examples.h"

namespace ww {

std::string examplePath(const Example& example) {
    return std::string(example.group) + "/" + example.stem + ".wrp";
}

bool exampleUses(const Example& example, std::string_view key) {
    std::string_view keys = example.keys;
    while (!keys.empty()) {
        const std::size_t end = keys.find(' ');
        // Whole words only: "osc" does not match a listed "oscx".
        if (keys.substr(0, end) == key) return true;
        if (end == std::string_view::npos) break;
        keys.remove_prefix(end + 1);
    }
    return false;
}

std::vector<const Example*> examplesOf(std::string_view group) {
    std::vector<const Example*> found;
    for (const Example& e : examples())
        if (e.group == group) found.push_back(&e);
    return found;
}

}  // namespace ww
