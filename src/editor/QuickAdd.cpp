/*
 * Finds and orders the offered module types for a typed query, and turns the recent list into type
 * keys and back. quickAddTypes builds the offered list once; quickAddMatches tests the query word
 * by word against a type's key, title and menu text. quickAddResults lists the matching recent
 * types first, in their own order, then the other matches sorted by rank, keeping catalogue order
 * within each rank. The recent list is stored as keys and rebuilt through findTypeByKey, and types
 * that are not offered are left out in both directions.
 */
#include "editor/QuickAdd.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "gui/RecentList.h"
#include "patch/ModuleType.h"

namespace ww::editor {

namespace {

const ModuleType& typeOf(int type) { return moduleTypes[static_cast<std::size_t>(type)]; }

// Each helper casts to unsigned char first, because passing a negative char to the <cctype>
// functions is undefined.
bool isAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool isLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool isUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Only the first prefix.size() characters are compared, so an empty prefix matches any text.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

// Tries every position that starts a word. For example, in "BinSeq" position 3 starts a word
// because 'n' is small and 'S' a capital, so the word "seq" matches there. An empty text never
// matches.
bool beginsAWordOf(std::string_view text, std::string_view word) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool wordStart = i == 0 || !isAlnum(text[i - 1]) || (isLower(text[i - 1]) && isUpper(text[i]));
        if (wordStart && startsWithNoCase(text.substr(i), word)) return true;
    }
    return false;
}

// Strips only spaces, not tabs or other whitespace.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// 0: the key is the query; 1: the key or title begins with it; 2: any other match.
int rank(int type, std::string_view query) {
    const ModuleType& t = typeOf(type);
    const std::string_view key = t.key;
    // Equal length plus a case-blind prefix match means the key equals the query: key "ABC" with
    // query "abc" ranks 0, and with query "ab" it ranks 1.
    if (key.size() == query.size() && startsWithNoCase(key, query)) return 0;
    if (startsWithNoCase(key, query) || startsWithNoCase(t.title, query)) return 1;
    return 2;
}

// A linear search of the offered list, made for each recent entry and each stored key.
bool offered(int type) {
    const std::vector<int>& types = quickAddTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

const std::vector<int>& quickAddTypes() {
    // Built on the first call and kept for the run. Types are appended in index order, so the list
    // stays in catalogue order.
    static const std::vector<int> kTypes = [] {
        // Types that are in no module menu: patch text alone makes them.
        constexpr std::array<std::string_view, 7> kLeftOut = {"---", "DEL", "???", "AHD",
                                                              "SIN", "XYZ", "SAMP"};
        std::vector<int> types;
        for (int type = 0; type < kNumModuleTypes; ++type)
            if (std::find(kLeftOut.begin(), kLeftOut.end(), typeOf(type).key) == kLeftOut.end())
                types.push_back(type);
        return types;
    }();
    return kTypes;
}

bool quickAddMatches(int type, std::string_view query) {
    const ModuleType& t = typeOf(type);
    // A type without menu text is matched on its key and title only; the empty string stands in
    // for the menu text, and no word begins it.
    const std::string_view texts[] = {t.key, t.title, t.menuText ? t.menuText : ""};
    // Each pass takes one word off the front of the query. The loop ends when only spaces remain,
    // so an empty or all-space query matches every type.
    while (true) {
        query = trimmed(query);
        if (query.empty()) return true;
        // Without a space, find returns npos, and min turns that into the whole remaining text as
        // the last word.
        const std::size_t end = std::min(query.find(' '), query.size());
        const std::string_view word = query.substr(0, end);
        if (std::none_of(std::begin(texts), std::end(texts),
                         [&](std::string_view text) { return beginsAWordOf(text, word); }))
            return false;
        query.remove_prefix(end);
    }
}

std::vector<int> quickAddResults(std::string_view query, const std::vector<int>& recent) {
    // Trimmed once here, so that rank compares the query without its outer spaces.
    query = trimmed(query);
    // Marks the types already placed, so that each type appears once even when `recent` repeats
    // it.
    std::array<bool, kNumModuleTypes> listed{};
    std::vector<int> results;
    for (const int type : recent) {
        if (type < 0 || type >= kNumModuleTypes || listed[static_cast<std::size_t>(type)]) continue;
        if (!offered(type) || !quickAddMatches(type, query)) continue;
        listed[static_cast<std::size_t>(type)] = true;
        results.push_back(type);
    }
    // The recent types keep their order; only the part from index `others` on is sorted.
    const auto others = static_cast<std::ptrdiff_t>(results.size());
    for (const int type : quickAddTypes())
        if (!listed[static_cast<std::size_t>(type)] && quickAddMatches(type, query)) results.push_back(type);
    // stable_sort keeps catalogue order within a rank. For query "seq": a type keyed "SEQ" (rank
    // 0) comes before one titled "Sequencer" (rank 1), which comes before one matching only a
    // later word (rank 2).
    std::stable_sort(results.begin() + others, results.end(),
                     [&](int a, int b) { return rank(a, query) < rank(b, query); });
    return results;
}

void rememberQuickAddType(std::vector<int>& recent, int type) {
    pushRecent(recent, type, kQuickAddRecentCount);
}

std::vector<std::string> recentTypeKeys(const std::vector<int>& recent) {
    std::vector<std::string> keys;
    for (const int type : recent)
        if (offered(type)) keys.emplace_back(typeOf(type).key);
    return keys;
}

std::vector<int> recentTypesFromKeys(const std::vector<std::string>& keys) {
    std::vector<int> types;
    for (const std::string& key : keys) {
        const int type = findTypeByKey(key);
        // A negative result from findTypeByKey counts as an unknown key, and the key is skipped.
        if (type >= 0 && offered(type)) types.push_back(type);
    }
    return tidyRecent(types, kQuickAddRecentCount);
}

}  // namespace ww::editor
