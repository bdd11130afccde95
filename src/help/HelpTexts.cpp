/*
 * Builds the HTML of the help pages: fixed pages kept as markup constants, a module's page
 * followed by the examples that use it, and Examples and Contents pages assembled from the example
 * tables, the module types and caller-given groups. findTopic maps a link name to a page:
 * "module:" plus a type key, the examples topic, or one of the window topics, and gives no topic
 * for anything else. Text taken from the example tables passes through htmlText, while the
 * constants are written with their markup already escaped. Built pages are assembled anew on each
 * call and nothing is cached.
 */
#include "help/HelpTexts.h"

#include "help/Examples.h"
#include "patch/ModuleType.h"

namespace ww::help {

namespace {

// Text as the page shows it: the characters of the markup escaped.
std::string htmlText(std::string_view text) {
    // Escapes only the three characters that start a tag or an entity, so "Bass & <lead>" becomes
    // "Bass &amp; &lt;lead&gt;"; quotes pass unchanged, so the result belongs between tags, not
    // inside an attribute value.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// No page may contain a bare "&" or "<" (see ModulePages.cpp).

constexpr char kAbout[] =
    "<p><font size=+2><u>Wirewright</u></font><br>"
    "Interactive Modular Software Synthesizer</p>"
    "<hr>"
    "<p><b>Version: </b>" WW_VERSION "</p>"
    "<p><b>Website: </b>see the README file of your copy<br>"
    "<b>Feedback: </b>the issue tracker of the place you got your copy from</p>"
    "<hr>"
    "<p><b>Disclamer: </b>This program is provided as it is, without any warranty, express or "
    "implied, including fitness for a particular purpose. You use it at your own risk; the "
    "authors are not liable for any damage or loss that comes from using it, including loss "
    "of data, hearing damage from loud sounds and damage to speakers.</p>"
    "<p><b>Licence: </b>You may use this program free of charge, copy it and give it to "
    "others, as the terms in the README of your copy allow. The sounds you record with it "
    "and the patch files you make with it are your own work: you may use, sell and publish "
    "them as you wish, with no fee and no need to name this program.</p>";

// Markup returned as it stands by editorText and copied into a Topic by findTopic, so any literal
// ampersand or angle bracket in its prose has to be written as an entity.
constexpr char kEditor[] =
    "<p><font size=+2><b><u>Patch editor</u></b></font></p>"
    "<p><font size=+1><b><u>Concepts</u></b></font></p>"
    "<p>A patch is a set of modules wired together with cables. Each module does one job: "
    "an oscillator makes a tone, a filter changes its colour, an envelope shapes it in time, "
    "an output sends it to the speakers. Signals flow from the outputs on the right edge of "
    "a module to the inputs on the left edge of other modules. The same cables carry sound "
    "and control signals (pitch, envelopes, gates, clocks), so any output may feed any "
    "input: a slow oscillator can move a filter, a sequencer can play an oscillator, and one "
    "output can feed as many inputs as you like.</p>"
    "<p>The patch plays all the time while you edit it, so every change is heard at once. "
    "Nothing is heard until some signal reaches an output module (OUT, MIX and OUT, or a "
    "mixer console strip). Press F1 with a module selected to read its help page; with "
    "nothing selected F1 shows this page. Help, Contents lists every page.</p>"
    "<p>Every module is computed once per sample, 44100 times a second, in the order in "
    "which the modules were created. A cable that leads from a later module back to an "
    "earlier one, or from a module to itself, therefore carries its signal one sample late, "
    "which is what makes feedback loops possible. Patches are stored as text files with the "
    "extension wrp (File menu); the patch you leave is kept in autoload.wrp and comes back "
    "at the next start.</p>"
    "<p><font size=+1><b><u>User interface concepts</u></b></font></p>"
    "<p>The editor shows a window onto a large patch area. Modules are placed anywhere on it. "
    "New modules come from the popup menu (the right mouse button on the background, or "
    "Enter), whose first two entries list the frequently used modules and all modules, or "
    "from a key pressed with the mouse pointer where the module should go: 'o' for an OSC, "
    "'O' for a Mini OSC, 'r' for noise, 'v' for a VCA, 'e' for an ADSR envelope, 'f' for "
    "the multimode filter, 'd' for a delay, 'a' for an adder, 'm' for a mixer, 't' for an "
    "output, and more. Tab opens a search field instead: type part of a module's name or "
    "description, pick it with Up and Down and press Enter.</p>"
    "<p>Clicking a module selects it; Ctrl-click adds modules to the selection or keeps them "
    "in it. The selection can be cut, copied and pasted (Ctrl+X, Ctrl+C, Ctrl+V, also "
    "between patches, since the clipboard holds patch text), cloned (Ctrl+D), selected as a "
    "whole (Ctrl+A) and deleted (the Delete key). '+' and '-' add an input to the selected "
    "adders, OR and AND gates and outputs, or take the last one away when nothing is "
    "connected to it. Ctrl+Z undoes the last edit; Ctrl+Shift+Z or Ctrl+Y redoes it.</p>"
    "<p>To connect two modules, click an output (its square turns black: it is picked), then "
    "click an input. The output stays picked, so you can click further inputs to feed them "
    "all from it. Clicking an input that already has a cable removes the cable. Cables can "
    "be drawn as black wires, coloured wires or hanging patch cables (Config menu, Patch "
    "cables display); the Edit menu chooses the colour of new cables. The arrow keys move the mouse pointer "
    "a pixel at a "
    "time for fine work.</p>"
    "<p><font size=+1><b><u>Using the mouse</u></b></font></p>"
    "<p>Every knob shows its value below it; some also show it in hertz or seconds. Values "
    "run from -32768 to 32767.</p>"
    "<ul>"
    "<li>Drag the background with the left button to scroll the patch area.</li>"
    "<li>Turn the wheel with Ctrl held to zoom in or out around the pointer, from 50 % to "
    "200 %; Ctrl+= and Ctrl+- zoom by a step, Ctrl+0 goes back to 100 % (also Config, "
    "Zoom). The zoom is kept for the next start; patch files do not hold it.</li>"
    "<li>Drag a module by its title bar to move it. Ctrl-click other modules first to move "
    "a whole group of selected modules together.</li>"
    "<li>Drag a knob up or down with the left button to turn it, 16 steps per pixel.</li>"
    "<li>Hold the right button as well while dragging a knob for the fine step: one step "
    "for every 4 pixels.</li>"
    "<li>Double-click the right button while holding a knob with the left button to reset "
    "the knob to zero.</li>"
    "<li>Click a waveform button of an OSC to change its waveform, or a cell of a drum "
    "pattern to switch that step on or off.</li>"
    "<li>Click the right button on the background to open the popup menu and place a new "
    "module where you clicked.</li>"
    "<li>Click a knob with the middle button for MIDI learn: an orange ring shows that it "
    "waits, and the next MIDI controller you move turns it from then on, over 0 to 32767 "
    "(a blue dot marks it). Ctrl and a middle click on a learned knob let you type its own "
    "range, the values at the controller's lowest and highest positions, for example "
    "0 21000. Shift and a middle click make it forget. Config, MIDI input chooses the "
    "keyboards and controllers the program listens to.</li>"
    "</ul>";

// This and the other window pages below are reached only through the fixed table in findTopic, and
// each is linked from the Windows paragraph of contentsText.
constexpr char kMixerConsole[] =
    "<p><font size=+1><u>Mixing Console</u></font></p>"
    "<p>A mixing desk for the console modules of the patch (Window menu, Mixing Console). "
    "Every CON module (mono or stereo channel) gets a channel strip, and every RET module "
    "(aux return) a return strip after them. The strips are numbered in the order of the "
    "modules in the patch, and each CON and RET module shows its number in the patch "
    "editor. A patch without console modules shows an empty console with only the PAN "
    "label.</p>"
    "<p>From the top, a channel strip has one blue send knob for every AUX module of the "
    "patch (the rows are labelled AUX1, AUX2 and so on at the right), a green pan knob, and "
    "a fader with the strip's number and its value below it. Return strips have no send "
    "knobs.</p>"
    "<p><u>Controls:</u><br>"
    "<b>Fader</b> - the strip's level, 0 to 32767, linear: 32767 passes the signal "
    "unchanged, 16384 halves it (-6 dB), 0 (where a new strip starts) silences it.<br>"
    "<b>Pan</b> - the place between the speakers, -32768 to 32767: 0 is the centre, where "
    "both sides get the full signal; positive values lower the left side, negative values "
    "the right side, silent at the end.<br>"
    "<b>AUX sends</b> - how much of the channel goes to each aux bus, 0 to 32767 (32767 is "
    "the full signal). The send is taken before the fader and the pan, so a channel can feed "
    "an effect while its fader is down.</p>"
    "<p><u>Using the mouse:</u><br>"
    "Press the left button on a fader or knob and drag up or down to change it; hold the "
    "right button as well for the fine step. Double-click the right button while dragging "
    "to set the value to 0. The scroll bar below shows the strips that do not fit. Esc or "
    "the close box hides the window; the patch keeps the values.</p>"
    "<p><u>Traps:</u><br>"
    "A new console strip is silent until its fader is raised. An aux send does nothing until "
    "the patch has an AUX module for that bus; the AUX module's output carries the bus, "
    "typically through an effect into a RET module.</p>";

constexpr char kTransport[] =
    "<p><font size=+1><u>Playback control</u></font></p>"
    "<p>The transport of the patch, with a level meter. It is open when the program starts; "
    "the Window menu shows it again after it was closed.</p>"
    "<p><u>Buttons, left to right:</u><br>"
    "<b>Stop</b> - stops the sound; modules start again from their initial state.<br>"
    "<b>Pause</b> - holds the sound where it is; Play goes on from there. Pressed while "
    "recording, it pauses the recording.<br>"
    "<b>Record</b> - asks for a WAV file and records what is played into it (44100 Hz, 16 "
    "bits, stereo), until Stop.<br>"
    "<b>Play</b> - plays the patch. Every edit is heard at once while it plays.</p>"
    "<p><u>Meter:</u><br>"
    "The two columns at the left show the peak level of the left and the right channel. "
    "The top segment lights above 32256, just below the largest value: when it lights "
    "often, the sound is clipped. Lower the levels before the output modules.</p>"
    "<p>The same four buttons are on the main window's toolbar and in the Play mode "
    "menu.</p>";

// Like the other window pages, its figures are plain prose; no code here reads or checks them.
constexpr char kScope[] =
    "<p><font size=+1><u>Output Scope</u></font></p>"
    "<p>Shows the sound that is played as two traces: the left channel above, the right "
    "channel below, each around its green centre line. A trace spans about 93 ms of sound "
    "(4096 samples), and a new picture comes about ten times a second.</p>"
    "<p>The full range of a channel, -32768 to 32767, reaches 64 pixels above and below "
    "its centre line. A trace that runs flat along the top or bottom of its band is being "
    "clipped.</p>"
    "<p>While playback is stopped the traces lie on the centre lines; while it is paused "
    "the last picture stays. Esc or the close box hides the window; the Window menu shows "
    "it again.</p>";

constexpr char kMasterPatch[] =
    "<p><font size=+1><u>Master patch</u></font></p>"
    "<p>A page of the main window beside the patch editor: a column of eight numbered "
    "rows of boxes. Nothing on it can be set or changed yet, and no menu item shows it; F4 "
    "goes back to the patch editor.</p>";

constexpr char kHelpWindow[] =
    "<p><font size=+1><u>Help window</u></font></p>"
    "<p>Shows one help page at a time. F1 opens the page of what you work on: in the patch "
    "editor the page of the selected module (or the editor's page when nothing is "
    "selected), in a tool window the page of that window. Help, Contents lists every page; "
    "click an underlined blue name to open its page.</p>"
    "<p>The Up and Down keys, the mouse wheel and the scroll bar scroll the page. Drag with "
    "the left button to select text, and Ctrl+C or the right button's menu copies it. Esc "
    "or the close box hides the window.</p>"
    "<p><a href=contents>Contents</a></p>";

}  // namespace

// Both return views of namespace-scope constant arrays, which stay valid for the whole run.
std::string_view aboutText() { return kAbout; }

std::string_view editorText() { return kEditor; }

// Precondition: type is a valid index into moduleTypes, as nothing here checks its range;
// findTopic calls this only after rejecting a negative result of findTypeByKey.
std::string moduleHelp(int type) {
    const ModuleType& t = moduleTypes[static_cast<std::size_t>(type)];
    std::string text(modulePage(t.helpPage));
    // An empty page means the type has no help: the example list is not added, so the caller still
    // gets empty text and findTopic reports no topic.
    if (text.empty()) return text;
    std::string names;
    // Scans every example's key list for this type's exact key. With two matching examples titled
    // "Acid bass" and "Echo lead", names ends as "Acid bass, Echo lead", because the separator is
    // added only once names is non-empty.
    for (const Example& e : examples())
        if (exampleUses(e, t.key)) names += (names.empty() ? "" : ", ") + htmlText(e.title);
    // Appended only when some example matches; the link uses the examples topic name, which
    // findTopic resolves to examplesText.
    if (!names.empty())
        text += "<p><u>Examples:</u><br>" + names + " (File &gt; Examples; see <a href=" +
                std::string(kExamplesTopic) + ">Examples</a>).</p>";
    return text;
}

std::string examplesText() {
    // The fixed introduction is markup already, with its ">" written as an entity rather than
    // passed through htmlText.
    std::string text =
        "<p><font size=+1><u>Examples</u></font></p>"
        "<p>The patches of File &gt; Examples, each showing one idea. An example opens as a "
        "copy under its own name: Save asks where to keep your version, and the example "
        "stays as it was. Those marked (MIDI) are played from a keyboard (Config &gt; MIDI "
        "input) and are presets of the LV2 instrument too; the others play by themselves "
        "when you press Play.</p>";
    // Groups follow exampleGroups order and each group's examples follow table order; a group with
    // no examples still gets its heading and an empty paragraph, and an example whose group folder
    // matches no ExampleGroup is never listed.
    for (const ExampleGroup& group : exampleGroups()) {
        text += "<p><u>" + htmlText(group.title) + ":</u><br>";
        for (const Example* e : examplesOf(group.folder))
            text += "<b>" + htmlText(e->title) + "</b> - " + htmlText(e->line) + (e->midi ? " (MIDI)" : "") +
                    "<br>";
        text += "</p>";
    }
    return text;
}

std::optional<Topic> findTopic(std::string_view name) {
    constexpr std::string_view kModulePrefix = "module:";
    // A module link carries the type key after the prefix: "module:osc" looks up the key "osc".
    if (name.starts_with(kModulePrefix)) {
        const int type = findTypeByKey(name.substr(kModulePrefix.size()));
        // Unknown keys and types whose page is empty both give no topic, so a link never opens an
        // empty page.
        if (type < 0) return std::nullopt;
        std::string text = moduleHelp(type);
        if (text.empty()) return std::nullopt;
        // Module topics carry an empty title.
        return Topic{{}, std::move(text)};
    }
    // The examples page is rebuilt from the tables on every request.
    if (name == kExamplesTopic) return Topic{"Examples", examplesText()};
    // Fixed topics by name; only About gets a title and the rest an empty one. The first matching
    // entry wins, and its text is copied into the Topic's own string.
    const struct {
        std::string_view name;
        const char* title;
        std::string_view text;
    } fixed[] = {{kEditorTopic, "", kEditor},        {kAboutTopic, "About", kAbout},
                 {kMixerTopic, "", kMixerConsole},   {kTransportTopic, "", kTransport},
                 {kScopeTopic, "", kScope},          {kMasterTopic, "", kMasterPatch},
                 {kHelpWindowTopic, "", kHelpWindow}};
    for (const auto& topic : fixed)
        if (topic.name == name) return Topic{topic.title, std::string(topic.text)};
    // Any other name, the empty one included, has no topic.
    return std::nullopt;
}

// Lays out the Windows links, the Examples link, then one section per caller group in the given
// order, and finally every type left over. Each type in groups must be a valid index below
// kNumModuleTypes, since it indexes both moduleTypes and listed.
std::string contentsText(const std::vector<ContentsGroup>& groups) {
    std::string text =
        "<p><font size=+2><b><u>Contents</u></b></font></p>"
        "<p>Click a name to open its page. F1 opens the page of the selected module, or of "
        "the window you are in.</p>"
        "<p><font size=+1><b><u>Windows</u></b></font></p><p>";
    // These targets are the same names findTopic's fixed table resolves, so the two lists must
    // change together or a link opens nothing.
    const std::pair<std::string_view, const char*> windows[] = {
        {kEditorTopic, "Patch editor"},        {kMixerTopic, "Mixing Console"},
        {kTransportTopic, "Playback control"}, {kScopeTopic, "Output Scope"},
        {kMasterTopic, "Master patch"},        {kHelpWindowTopic, "Help window"}};
    for (const auto& [topic, name] : windows)
        text += "<a href=" + std::string(topic) + ">" + name + "</a><br>";
    text += "</p><p><font size=+1><b><u>Examples</u></b></font></p><p><a href=" + std::string(kExamplesTopic) +
            ">Examples</a>: the patches of File &gt; Examples</p>";

    // Records each type that appeared in some caller group, so the closing section gathers only
    // the types left out.
    std::vector<bool> listed(kNumModuleTypes, false);
    auto addGroup = [&text, &listed](const std::string& title, const std::vector<int>& types) {
        // Group titles, module keys and menu texts go in without htmlText, so they must already be
        // free of bare "&" and "<".
        text += "<p><font size=+1><b><u>" + title + "</u></b></font></p><p>";
        for (const int type : types) {
            const ModuleType& t = moduleTypes[static_cast<std::size_t>(type)];
            listed[static_cast<std::size_t>(type)] = true;
            // The target "module:" plus the key is exactly the form findTopic parses back into a
            // type.
            text += "<a href=module:" + std::string(t.key) + ">" + t.menuText + "</a><br>";
        }
        text += "</p>";
    };
    for (const ContentsGroup& group : groups) addGroup(group.title, group.types);
    std::vector<int> rest;
    // Starts above kTypeUnknown, so the unknown type never appears; a type given in two caller
    // groups is listed in both, since listed only records that it was seen.
    for (int type = kTypeUnknown + 1; type < kNumModuleTypes; ++type)
        if (!listed[static_cast<std::size_t>(type)]) rest.push_back(type);
    // When the caller groups cover every type, this heading is left out.
    if (!rest.empty()) addGroup("Only from patch files", rest);
    return text;
}

}  // namespace ww::help
