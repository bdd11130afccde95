// The help pages that belong to no module type, in the help window's HTML subset. The
// module types' own pages are the catalogue's helpPage texts.
#pragma once

#include <string_view>

namespace ww::help {

// The About page: product name, version, addresses.
std::string_view aboutText();
// The patch editor's general page, shown by context help when nothing is selected.
std::string_view editorText();

}  // namespace ww::help
