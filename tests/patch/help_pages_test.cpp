// The help pages against the catalogue: every real type has a page, and every page's parts
// list exactly the controls, inputs and outputs its type has, under the labels the module
// shows, so a page cannot drift from its module. A connector without a label is listed as
// "In" or "Out".
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "help/Examples.h"
#include "help/HelpTexts.h"
#include "help/PageBuilder.h"
#include "patch/ModuleType.h"

namespace ww {
namespace {

// The families that share one page, with the heading that page has.
const std::map<HelpPage, std::string> kSharedHeadings = {{HelpPage::Adder, "ADD - 2-8 input adder"},
                                                         {HelpPage::Or, "OR - 2-8 input logical OR"},
                                                         {HelpPage::And, "AND - 2-8 input logical AND"}};

// Every tag the help window understands, plus the harmless openers the pages use. Links
// ("a href=TOPIC", "/a") are allowed where `links` collects them.
const std::set<std::string> kKnownTags = {
    "p",  "/p", "br", "hr", "ul", "/ul",   "li",           "/li",          "b",
    "/b", "u",  "/u", "i",  "/i", "/font", "font size=-1", "font size=+1", "font size=+2"};

// Checks that the text is made only of known tags, the two entities and plain text, and
// returns the problems found.
std::vector<std::string> markupProblems(std::string_view text, std::vector<std::string>* links = nullptr) {
    std::vector<std::string> problems;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == '<') {
            const std::size_t close = text.find('>', pos);
            if (close == std::string_view::npos) {
                problems.push_back("unclosed tag at " + std::to_string(pos));
                break;
            }
            const std::string tag(text.substr(pos + 1, close - pos - 1));
            if (links != nullptr && tag.starts_with("a href="))
                links->push_back(tag.substr(7));
            else if (!kKnownTags.contains(tag) && !(links != nullptr && tag == "/a"))
                problems.push_back("unknown tag <" + tag + ">");
            pos = close;
        } else if (text[pos] == '&') {
            if (text.substr(pos, 4) != "&lt;" && text.substr(pos, 4) != "&gt;")
                problems.push_back("bare & at " + std::to_string(pos));
        } else if (text[pos] == '>') {
            problems.push_back("bare > at " + std::to_string(pos));
        } else if (static_cast<unsigned char>(text[pos]) >= 0x80 || text[pos] == '\n') {
            problems.push_back("non-ASCII or line feed at " + std::to_string(pos));
        }
    }
    return problems;
}

std::string decodeEntities(std::string text) {
    for (auto [entity, character] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}}) {
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, 4, character);
    }
    return text;
}

// The names of a section's items, as the module shows them.
std::vector<std::string> itemNames(const std::vector<help::PageItem>& items) {
    std::vector<std::string> names;
    for (const help::PageItem& item : items) {
        EXPECT_FALSE(item.text.empty()) << item.name << " says nothing";
        names.push_back(decodeEntities(item.name));
    }
    return names;
}

// The names a page must give the present slots: the labels, or "In" / "Out" for a
// connector without one.
template <std::size_t N>
std::set<std::string> expectedNames(const std::array<Label, N>& labels, const char* unlabelled) {
    std::set<std::string> names;
    bool anyUnlabelled = false, anyCalledLikeUnlabelled = false;
    for (Label label : labels) {
        if (label == nullptr) continue;
        if (*label == '\0') {
            EXPECT_NE(unlabelled, nullptr) << "a control without a label";
            anyUnlabelled = true;
            names.insert(unlabelled == nullptr ? "" : unlabelled);
        } else {
            anyCalledLikeUnlabelled |= unlabelled != nullptr && std::string_view(label) == unlabelled;
            names.insert(label);
        }
    }
    // "Out" could then name two different connectors.
    EXPECT_FALSE(anyUnlabelled && anyCalledLikeUnlabelled)
        << "an unlabelled connector and one labelled " << unlabelled;
    return names;
}

std::set<std::string> asSet(const std::vector<std::string>& names, const std::string& section) {
    std::set<std::string> set;
    for (const std::string& name : names)
        EXPECT_TRUE(set.insert(name).second) << section << " lists " << name << " twice";
    return set;
}

template <std::size_t N>
bool present(const std::array<Label, N>& labels) {
    return std::any_of(labels.begin(), labels.end(), [](Label l) { return l != nullptr; });
}

TEST(HelpPages, EveryRealTypeHasAPageSharedOnlyWithinItsFamily) {
    std::map<HelpPage, std::vector<std::string>> users;
    for (int t = 0; t < kNumModuleTypes; ++t) {
        const ModuleType& type = moduleTypes[static_cast<std::size_t>(t)];
        SCOPED_TRACE(std::string("type ") + std::to_string(t) + " " + type.key);
        if (t <= kTypeUnknown) {
            EXPECT_EQ(type.helpPage, HelpPage::None);  // the window shows its fixed message
            EXPECT_EQ(help::modulePage(type.helpPage), "");
        } else {
            EXPECT_GT(help::modulePage(type.helpPage).size(), 200u);
            users[type.helpPage].push_back(type.key);
        }
    }
    for (const auto& [page, keys] : users) {
        if (keys.size() == 1) continue;
        ASSERT_TRUE(kSharedHeadings.contains(page)) << keys[0] << " and " << keys[1] << " share a page";
        EXPECT_EQ(keys.size(), 7u);
    }
    EXPECT_EQ(users.size(), static_cast<std::size_t>(HelpPage::Count) - 1) << "a page no type uses";
}

TEST(HelpPages, EveryPageNamesExactlyTheControlsInputsAndOutputsOfItsType) {
    for (const ModuleType& type : moduleTypes) {
        if (type.helpPage == HelpPage::None) continue;
        SCOPED_TRACE(type.key);
        const std::string_view text = help::modulePage(type.helpPage);
        EXPECT_EQ(markupProblems(text), std::vector<std::string>{});

        const std::optional<help::PageParts> parts = help::pageParts(type.helpPage);
        ASSERT_TRUE(parts.has_value());
        const auto shared = kSharedHeadings.find(type.helpPage);
        EXPECT_EQ(parts->heading,
                  shared != kSharedHeadings.end() ? shared->second : std::string(type.menuText));
        EXPECT_FALSE(parts->about.empty()) << "no description";

        // A section for every kind of part the type has, and none for the others.
        EXPECT_EQ(!parts->controls.empty(), present(type.controlLabels));
        EXPECT_EQ(!parts->inputs.empty(), present(type.inputLabels));
        EXPECT_EQ(!parts->outputs.empty(), present(type.outputLabels));
        if (!parts->controls.empty())
            EXPECT_EQ(asSet(itemNames(parts->controls), "Controls"),
                      expectedNames(type.controlLabels, nullptr));
        if (!parts->inputs.empty())
            EXPECT_EQ(asSet(itemNames(parts->inputs), "Inputs"), expectedNames(type.inputLabels, "In"));
        if (!parts->outputs.empty())
            EXPECT_EQ(asSet(itemNames(parts->outputs), "Outputs"), expectedNames(type.outputLabels, "Out"));
        if (!parts->available.empty()) {
            const std::set<std::string> versions = {"Version 0.99 and later.", "Version 1.00 and later.",
                                                    "Version 1.10 and later.", "Version 1.12 and later.",
                                                    "Version 1.13 and later."};
            EXPECT_TRUE(versions.contains(parts->available)) << parts->available;
        }
    }
}

// The page is its parts: the heading, the paragraphs and each section in the shape the
// help window shows.
TEST(HelpPages, PartsBecomeThePagesText) {
    const help::PageParts parts{.heading = "SUB - Subtractor",
                                .about = {"x"},
                                .inputs = {{"inv", "a"}, {"nonInv", "b"}},
                                .outputs = {{"Out", "c"}},
                                .available = "Version 0.99 and later."};
    EXPECT_EQ(help::buildPage(parts),
              "<p><font size=+1><u>SUB - Subtractor</u></font></p><p>x</p>"
              "<p><u>Inputs:</u><br><b>inv</b> - a<br><b>nonInv</b> - b</p>"
              "<p><u>Outputs:</u><br><b>Out</b> - c</p><p><u>Available:</u><br>Version 0.99 and later.</p>");
}

// The checker itself: a page that lost an input, or misspells a label, fails.
TEST(HelpPages, TheCheckCatchesADriftedPage) {
    const std::vector<help::PageItem> inputs = {{"inv", "a"}, {"nonInv", "b"}};
    EXPECT_NE(asSet(itemNames(inputs), "Inputs"), expectedNames(moduleTypes[19].inputLabels, "In"));
    EXPECT_EQ(asSet(itemNames({{"Out", "c"}}), "Outputs"),
              expectedNames(moduleTypes[19].outputLabels, "Out"));
    EXPECT_EQ(markupProblems("a & b <blink> c"),
              (std::vector<std::string>{"bare & at 2", "unknown tag <blink>"}));
}

// The contents page links the editor's and the windows' pages and every module page, in
// the groups it is given and then those no group names; every link leads to a page.
TEST(HelpPages, TheContentsLinkEveryPage) {
    const std::string text = help::contentsText({{"Generators", {kTypeOsc, 4}}, {"Math", {11, 12, 18}}});
    std::vector<std::string> links;
    EXPECT_EQ(markupProblems(text, &links), std::vector<std::string>{});
    std::map<std::string, int> times;
    for (const std::string& link : links) {
        ++times[link];
        const std::optional<help::Topic> topic = help::findTopic(link);
        ASSERT_TRUE(topic.has_value()) << link;
        EXPECT_FALSE(topic->text.empty()) << link;
    }
    for (std::string_view topic : {help::kEditorTopic, help::kMixerTopic, help::kTransportTopic,
                                   help::kScopeTopic, help::kMasterTopic, help::kHelpWindowTopic})
        EXPECT_EQ(times[std::string(topic)], 1) << topic;
    for (int t = kTypeUnknown + 1; t < kNumModuleTypes; ++t)
        EXPECT_EQ(times[std::string("module:") + moduleTypes[static_cast<std::size_t>(t)].key], 1)
            << moduleTypes[static_cast<std::size_t>(t)].key;
    // The given groups in their order, then the rest.
    const std::size_t generators = text.find("<u>Generators</u>"), math = text.find("<u>Math</u>"),
                      rest = text.find("<u>Only from patch files</u>");
    EXPECT_LT(generators, math);
    EXPECT_LT(math, rest);
    EXPECT_NE(rest, std::string::npos);
    EXPECT_LT(text.find("module:OSC"), math);
    EXPECT_GT(text.find("module:AD2"), math);
    EXPECT_LT(text.find("module:AD2"), rest);

    EXPECT_EQ(help::findTopic("module:NOPE"), std::nullopt);
    EXPECT_EQ(help::findTopic("module:???"), std::nullopt);          // no page: nothing to open
    EXPECT_EQ(help::findTopic(help::kContentsTopic), std::nullopt);  // the program builds it
    EXPECT_EQ(help::findTopic("module:OSC")->text, help::moduleHelp(kTypeOsc));
    EXPECT_NE(text.find("<a href=examples>"), std::string::npos);
    EXPECT_EQ(help::findTopic(help::kAboutTopic)->title, "About");
}

TEST(HelpPages, WindowPagesAreWellFormed) {
    for (std::string_view name : {help::kMixerTopic, help::kTransportTopic, help::kScopeTopic,
                                  help::kMasterTopic, help::kHelpWindowTopic, help::kExamplesTopic}) {
        SCOPED_TRACE(name);
        const std::string text = help::findTopic(name)->text;
        std::vector<std::string> links;
        EXPECT_EQ(markupProblems(text, &links), std::vector<std::string>{});
        for (const std::string& link : links)
            EXPECT_TRUE(link == help::kContentsTopic || help::findTopic(link)) << link;
        EXPECT_TRUE(text.starts_with("<p><font size=+1><u>"));
    }
}

TEST(HelpPages, AboutAndEditorPagesHaveTheirParts) {
    const std::string_view about = help::aboutText();
    EXPECT_EQ(markupProblems(about), std::vector<std::string>{});
    for (std::string_view part :
         {"<font size=+2><u>Wirewright</u></font><br>Interactive Modular Software Synthesizer</p><hr>",
          "<b>Version: </b>" WW_VERSION "</p>", "<b>Website: </b>", "<br><b>Feedback: </b>",
          "<b>Disclamer: </b>", "<b>Licence: </b>"}) {
        EXPECT_NE(about.find(part), std::string_view::npos) << part;
    }
    EXPECT_EQ(about.find("http"), std::string_view::npos) << "no addresses that look real";

    const std::string_view editor = help::editorText();
    EXPECT_EQ(markupProblems(editor), std::vector<std::string>{});
    EXPECT_TRUE(editor.starts_with("<p><font size=+2><b><u>Patch editor</u></b></font></p>"));
    std::size_t last = 0;
    for (std::string_view heading : {"Concepts", "User interface concepts", "Using the mouse"}) {
        const std::string tagged = "<font size=+1><b><u>" + std::string(heading) + "</u></b></font>";
        const std::size_t at = editor.find(tagged);
        EXPECT_NE(at, std::string_view::npos) << heading;
        EXPECT_GT(at, last) << heading << " out of order";
        last = at;
    }
    EXPECT_GT(editor.find("<ul><li>"), last) << "the mouse section ends in a bullet list";
    EXPECT_TRUE(editor.ends_with("</ul>"));
    EXPECT_GT(editor.size(), 3500u);
    EXPECT_LT(editor.size(), 5000u);
}

// Each module's page names the examples that use its type, from the examples' table, and
// links to the page that lists them all; a type no example uses gets no such paragraph.
TEST(HelpPages, ModulePagesNameTheExamplesThatUseThem) {
    for (int type = kTypeUnknown + 1; type < kNumModuleTypes; ++type) {
        const ModuleType& t = moduleTypes[static_cast<std::size_t>(type)];
        if (t.helpPage == HelpPage::None) continue;
        SCOPED_TRACE(t.key);
        const std::string page = help::moduleHelp(type);
        EXPECT_TRUE(page.starts_with(help::modulePage(t.helpPage)));
        const std::string added = page.substr(help::modulePage(t.helpPage).size());
        bool any = false;
        for (const Example& e : examples()) {
            any = any || exampleUses(e, t.key);
            EXPECT_EQ(added.find(e.title) != std::string::npos, exampleUses(e, t.key)) << e.title;
        }
        EXPECT_EQ(added.empty(), !any);
        std::vector<std::string> links;
        EXPECT_EQ(markupProblems(page, &links), std::vector<std::string>{});
        EXPECT_EQ(std::count(links.begin(), links.end(), std::string(help::kExamplesTopic)), any ? 1 : 0);
    }
    EXPECT_NE(help::moduleHelp(kTypeDrm8).find("Drum machine"), std::string::npos);
    const std::string list = help::findTopic(help::kExamplesTopic)->text;
    for (const Example& e : examples()) EXPECT_NE(list.find(std::string("<b>") + e.title + "</b> - " + e.line), std::string::npos);
}

}  // namespace
}  // namespace ww
