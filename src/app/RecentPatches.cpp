/*
 * Turns patch paths into the absolute, normalized form the recent list keeps, and keeps that list
 * in entries_, newest first. The constructor and add pass each path through recentPatchPath before
 * tidyRecent or pushRecent limit the list to kRecentPatchCount. remove compares in the same form,
 * so a relative path given with the same base finds its entry. recentPatchMenuText builds an
 * item's text from a kept path.
 */
#include "app/RecentPatches.h"

#include <algorithm>
#include <filesystem>

#include "gui/RecentList.h"

namespace ww {

namespace fs = std::filesystem;

std::string recentPatchPath(const std::string& path, const std::string& base) {
    if (path.empty()) return {};
    fs::path p(path);
    if (p.is_relative()) {
        std::error_code ec;
        // If the current folder cannot be found, current_path returns an empty path and p stays
        // relative.
        const fs::path folder = base.empty() ? fs::current_path(ec) : fs::path(base);
        p = folder / p;
    }
    p = p.lexically_normal();
    // "/a/b/" names the folder b; a patch path has a file name.
    if (!p.has_filename()) p = p.parent_path();
    return p.string();
}

std::string recentPatchMenuText(std::size_t index, const std::string& path) {
    const fs::path p(path);
    const auto escaped = [](std::string text) {
        // The search resumes two past each '&' so the pair just made is not found again: "a&b"
        // becomes "a&&b", which a Qt menu shows as a single "&".
        for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 2))
            text.insert(at, 1, '&');
        return text;
    };
    // Index 0 and "/home/me/demo.wrp" give "&1 demo.wrp  (/home/me)".
    return "&" + std::to_string(index + 1) + " " + escaped(p.filename().string()) + "  (" +
           escaped(p.parent_path().string()) + ")";
}

RecentPatches::RecentPatches(const std::vector<std::string>& kept, const std::string& base) {
    std::vector<std::string> paths;
    for (const std::string& entry : kept)
        if (const std::string path = recentPatchPath(entry, base); !path.empty()) paths.push_back(path);
    entries_ = tidyRecent(paths, kRecentPatchCount);
}

void RecentPatches::add(const std::string& path, const std::string& base) {
    const std::string full = recentPatchPath(path, base);
    if (!full.empty()) pushRecent(entries_, full, kRecentPatchCount);
}

bool RecentPatches::remove(const std::string& path, const std::string& base) {
    const std::string full = recentPatchPath(path, base);
    // Comparison is on the normalized form, so "x/../demo.wrp" relative to the same base matches
    // the kept full path.
    const auto at = std::find(entries_.begin(), entries_.end(), full);
    if (at == entries_.end()) return false;
    entries_.erase(at);
    return true;
}

}  // namespace ww
