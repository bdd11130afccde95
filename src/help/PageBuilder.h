// Module help pages put together from their parts, in the shape every module page has:
// the heading, paragraphs that describe the module, then the sections "Controls:" (when
// the type has controls), "Inputs:", "Outputs:" and, when there is one, "Technical
// details:". Each item is a label in bold, " - " and what it does.
#pragma once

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
    std::string details{};  // the "Technical details:" section; none when empty
};

std::string buildPage(const PageParts& parts);

// The page of an identifier whose page is put together from parts; empty for the others.
std::string builtPage(HelpPage page);

// The same, by family; each gives empty for identifiers not its own.
std::string clockedPage(HelpPage page);  // logic, counters, sequencers, switches, drums
std::string signalPage(HelpPage page);   // envelopes, shapers, mixers, outputs, console

}  // namespace ww::help
