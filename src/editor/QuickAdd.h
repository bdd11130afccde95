// Quick add: the module types a typed query finds, for the search field the editor opens
// with Tab. Pure functions over the catalogue; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ww::editor {

// How many of the types chosen last the field lists first.
inline constexpr std::size_t kQuickAddRecentCount = 5;

// The types the field offers, in catalogue order: those of the module menus. The few
// types that come only from patch text (AHD, SIN, XYZ, SAMP) and the non-modules (---,
// DEL, ???) are not among them.
const std::vector<int>& quickAddTypes();

// Whether every word of the query (words are separated by spaces) begins a word of the
// type's key, title or menu text, ignoring case. A word begins at the start of a text,
// after a character that is no letter or digit, and at a capital after a small letter
// ("BinSeq" holds the words "Bin" and "Seq"). The empty query matches every type.
bool quickAddMatches(int type, std::string_view query);

// The offered types the query matches: first those of `recent` (the types chosen last,
// newest first), then the others: the type whose key is the query, then those whose key
// or title begins with it, then the rest, each group in catalogue order.
std::vector<int> quickAddResults(std::string_view query, const std::vector<int>& recent);

// The recent list after `type` was chosen: it comes first, once, and the list keeps at
// most kQuickAddRecentCount types.
void rememberQuickAddType(std::vector<int>& recent, int type);

// The recent list as kept between runs: the types' keys, newest first. Reading drops keys
// of no offered type, repeats and what is beyond the count.
std::vector<std::string> recentTypeKeys(const std::vector<int>& recent);
std::vector<int> recentTypesFromKeys(const std::vector<std::string>& keys);

}  // namespace ww::editor
