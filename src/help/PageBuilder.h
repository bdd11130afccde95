// Module help pages put together from their parts, in the shape every module page has:
// the heading, paragraphs that describe the module, then the sections "Controls:" (when
// the type has controls), "Inputs:", "Outputs:" and, when there is one, "Technical
// details:" and "Available:". Each item is a label in bold, " - " and what it does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "patch/HelpPage.h"

namespace ww::help {

struct PageItem {
    std::string name;  // the label on the module; "In" or "Out" for an unlabelled connector
    std::string text;
};

struct PageParts {
    std::string heading{};             // the type's menu text, or the family's name for a shared page
    std::vector<std::string> about{};  // paragraphs, without tags around them
    std::vector<PageItem> controls{}, inputs{}, outputs{};
    std::string details{};    // the "Technical details:" section; none when empty
    std::string available{};  // the "Available:" section (the version that brought it); none when empty
};

std::string buildPage(const PageParts& parts);

// The parts of a module type's page; nothing for HelpPage::None.
std::optional<PageParts> pageParts(HelpPage page);

// The same, by family; each gives nothing for identifiers not its own.
std::optional<PageParts> soundPage(HelpPage page);    // sources, filters, arithmetic, modulators, effects
std::optional<PageParts> clockedPage(HelpPage page);  // logic, counters, sequencers, switches, drums
std::optional<PageParts> signalPage(HelpPage page);   // envelopes, shapers, mixers, outputs, console

}  // namespace ww::help
