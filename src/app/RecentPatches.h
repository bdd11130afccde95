// File > "Recent patches": the last patches opened or saved, newest first, each once,
// by full path. Pure (paths only, no file is looked at); UI thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ww {

inline constexpr std::size_t kRecentPatchCount = 8;

// The path as the list keeps it: absolute (relative to `base`, the current folder when
// empty) and without "." and ".." steps or doubled separators.
std::string recentPatchPath(const std::string& path, const std::string& base = {});

// An entry's menu text: "&1 demo.wrp  (/home/me/patches)", its number 1 to 8 the access
// key; an "&" of the path shows as itself.
std::string recentPatchMenuText(std::size_t index, const std::string& path);

class RecentPatches {
public:
    RecentPatches() = default;
    // A list as kept in the settings file: each made a full path; repeats, empty entries
    // and what is beyond the count are dropped.
    explicit RecentPatches(const std::vector<std::string>& kept, const std::string& base = {});

    // The path comes first; its older place goes, and the oldest beyond the count.
    void add(const std::string& path, const std::string& base = {});
    // Returns whether the path was in the list.
    bool remove(const std::string& path, const std::string& base = {});

    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

}  // namespace ww
