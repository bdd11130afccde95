// The lists of names kept in the program's settings file between runs: the "recent"
// lists, quick add's module types (by key) and File > "Recent patches" (full paths),
// newest first; the checked MIDI input ports use the same plumbing. UI thread.
#pragma once

#include <string>
#include <vector>

namespace ww {

inline constexpr const char* kRecentTypesKey = "QuickAdd/recentTypes";
inline constexpr const char* kRecentPatchesKey = "RecentPatches/files";

// The list kept under `key`; empty when the file ("" = none) or the key holds none.
std::vector<std::string> readRecentList(const std::string& file, const char* key);
// Keeps the list (an empty one takes the key away); a file that cannot be written keeps
// nothing, silently.
void writeRecentList(const std::string& file, const char* key, const std::vector<std::string>& list);

}  // namespace ww
