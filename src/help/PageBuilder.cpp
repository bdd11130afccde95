/*
 * Turns a PageParts into one HTML string for the help window. It writes the heading, the about
 * paragraphs, then the Controls, Inputs and Outputs sections, then the optional details and
 * "Available:" sections, each in its own paragraph and always in that order.
 */
#include "help/PageBuilder.h"

namespace ww::help {
namespace {

void addSection(std::string& text, const char* name, const std::vector<PageItem>& items) {
    // An empty list writes nothing, not even the underlined title, so a type without controls has
    // no "Controls:" section.
    if (items.empty()) return;
    text += "<p><u>";
    text += name;
    text += ":</u><br>";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The break goes between items only, so no empty line is left before the closing paragraph
        // tag.
        if (i > 0) text += "<br>";
        text += "<b>" + items[i].name + "</b> - " + items[i].text;
    }
    text += "</p>";
}

}  // namespace

std::string buildPage(const PageParts& parts) {
    std::string text = "<p><font size=+1><u>" + parts.heading + "</u></font></p>";
    for (const std::string& paragraph : parts.about) text += "<p>" + paragraph + "</p>";
    addSection(text, "Controls", parts.controls);
    addSection(text, "Inputs", parts.inputs);
    addSection(text, "Outputs", parts.outputs);
    if (!parts.details.empty()) text += "<p><u>Technical details:</u><br>" + parts.details + "</p>";
    if (!parts.available.empty()) text += "<p><u>Available:</u><br>" + parts.available + "</p>";
    return text;
}

}  // namespace ww::help
