#include "help/HelpTexts.h"

namespace ww::help {

namespace {

// Neither page may contain a bare "&" or "<" (see ModulePages.cpp).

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
    "nothing selected F1 shows this page.</p>"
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
    "output, and more.</p>"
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
    "</ul>";

}  // namespace

std::string_view aboutText() { return kAbout; }

std::string_view editorText() { return kEditor; }

}  // namespace ww::help
