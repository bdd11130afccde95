// The rule of the "recent" lists (quick add's module types, File > "Recent patches"): the
// newest first, each entry once, no more than a given number. Pure; any thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ww {

// Puts `item` at the front, drops its older place and whatever falls beyond `capacity`.
template <class T>
void pushRecent(std::vector<T>& list, const T& item, std::size_t capacity) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
    list.insert(list.begin(), item);
    if (list.size() > capacity) list.resize(capacity);
}

// A list as it came from a settings file: later repeats and what falls beyond `capacity`
// are dropped, the order kept.
template <class T>
std::vector<T> tidyRecent(const std::vector<T>& list, std::size_t capacity) {
    std::vector<T> tidy;
    for (const T& item : list) {
        if (tidy.size() == capacity) break;
        if (std::find(tidy.begin(), tidy.end(), item) == tidy.end()) tidy.push_back(item);
    }
    return tidy;
}

}  // namespace ww
