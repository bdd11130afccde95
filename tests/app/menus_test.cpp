// The menus against the tables they are specified by: texts, identifiers, order,
// separators and submenus, in the menu bar and in the popup; their check marks.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <string>

#include "app/Menus.h"

namespace ww {
namespace {

// One line per entry: "-" a separator, "text=id" an item, "text{" ... "}" a submenu.
void dump(const QMenu& menu, std::string& out) {
    // Produces one line per entry so a whole menu tree compares as a single string. A submenu's
    // lines sit between "text{" and "}".
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out += "-\n";
        } else if (action->menu()) {
            out += action->text().toStdString() + "{\n";
            dump(*action->menu(), out);
            out += "}\n";
        } else {
            // The identifier comes from the action's data; an action without numeric data gives 0.
            out += action->text().toStdString() + "=" + std::to_string(action->data().toInt()) + "\n";
        }
    }
}

// The tab separates an item's text from its shortcut. "Ctrl+==80" is the shortcut "Ctrl+="
// followed by "=80". Placeholder items such as "No recent patches" carry identifier 0.
const char* const kBarMenus =
    "&File{\n&New=1\n&Open...\tCtrl+O=2\nRecent patches{\nNo recent patches=0\n}\n-\n&Save patch\tCtrl+S=4\nSave patch &as=5\n-\n"
    "&Insert file (merge)=3\n-\nE&xit program=6\n}\n"
    "&Edit{\n-\nCu&t\tCtrl+X=7\n&Copy\tCtrl+C=8\n&Paste\tCtrl+V=9\n&Delete\tDel=11\n-\n"
    "Select &All\tCtrl+A=12\nCl&one\tCtrl+D=10\n-\n&Select cable color{\nBlack/red wire=14\n"
    "Red wire=15\nGreen wire=16\nBlue wire=17\nYellow wire=18\n}\n-\n&Undo\tCtrl+Z=50\n"
    "&Redo\tCtrl+Shift+Z=51\n}\n"
    "&Play mode{\n&Stop=19\n&Pause=20\n&Record=21\nPla&y=22\n}\n"
    "&Config{\n&Interface settings{\nToggle &Toolbar=31\nToggle &Mainmenu=32\n}\n"
    "Patch &cables display{\nMode 0 - Black wires=27\nMode 1 - Color wires=28\n"
    "Mode 2 - Virtual patchcables=29\n}\n&DSP Engine buffer size{\n"
    "Set BufferSize 512 * 5 (15 ms)=33\nSet BufferSize 1024 * 5 (29 ms)=34\n"
    "Set BufferSize 2048 * 5 (58 ms)=35\nSet BufferSize 4096 * 5 (116 ms)=36\n"
    "Set BufferSize 8192 * 5 (232 ms)=37\nSet BufferSize 16384 * 5 (464 ms)=38\n"
    "Set BufferSize 32768 * 5 (928 ms)=39\n}\n"
    "Sound device{\nAuto=60\nJACK=61\nPulseAudio=62\nALSA=63\nNone=64\n}\n"
    "Record at the device's rate=65\n"
    "MIDI input{\nNo MIDI input ports=0\n}\n"
    "&Zoom{\nZoom &in\tCtrl+==80\nZoom &out\tCtrl+-=81\n&Actual size\tCtrl+0=82\n}\n}\n"
    "&Window{\nOutput &Scope=23\n&Playback control=24\n&Mixing Console=25\n}\n"
    "&Help{\n&Context help\tF1=40\nContents=41\nAbout Wirewright=42\n}\n";

TEST(Menus, MenuBarHoldsTheSixMenusInOrder) {
    // The callback ignores identifiers; only the menus' structure is checked.
    Menus menus([](int) {});
    std::string out;
    // Each action of the bar is taken to have a submenu, so the top level is printed in the same
    // "text{ ... }" form as nested submenus.
    for (QAction* action : menus.menuBar()->actions()) {
        out += action->text().toStdString() + "{\n";
        dump(*action->menu(), out);
        out += "}\n";
    }
    EXPECT_EQ(out, kBarMenus);
}

TEST(Menus, PopupHasTheModuleMenusThenCopiesOfTheBar) {
    Menus menus([](int) {});
    std::string out;
    dump(*menus.popup(), out);
    const std::string frequent =
        "&Frequently used modules{\nOSC - Multifunction oscillator=1027\n"
        "RND - White/colored noise source=1029\nMMF - Multimode Mode filter (12/18/24 dB)=1033\n"
        "VCA - Amplifier with variable gain=1034\n-\nADD - 3 input adder=1036\n"
        "MUL - Multiplier/Ringmodulator=1042\n-\nCTR - Signal controller=1069\n"
        "ENV - ADSR Envelope generator=1070\nS/H - Sample and hold=1072\nGLI - Glide/Portamento=1073\n"
        "SEQ - 16 steps sequencer=1075\n-\nMIX - 3 channel Mixer=1092\nFLA - Flanger=1084\n"
        "DLY - Delay line=1085\nOUT - Output=1096\n}\n";
    // ASSERT so that a wrong start stops the test before the larger comparisons.
    ASSERT_EQ(out.substr(0, frequent.size()), frequent);
    // The bar's menus follow the module menus and a separator, as separate instances.
    const std::string tail = std::string("-\n") + kBarMenus;
    // Guards the substr below, which needs out to be at least as long as the tail.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_NE(out.find("&Generators{\nOSC - Multifunction oscillator=1027\nMOS - Mini oscillator=1028\n"
                       "RND - White/colored noise source=1029\nFormanzzz - The formant generator=1030\n"
                       "SineBank - Multiple octave Sine wave oscillator=1031\n}\n"),
              std::string::npos);
    EXPECT_NE(out.find("&Logic (Basic){\nOR{\nOR - 2 input logical OR=1045\n"), std::string::npos);
    EXPECT_NE(out.find("&Modulators{\nMIDI - Notes, controllers and clock from MIDI=1107\nCTR - Signal controller=1069\n"),
              std::string::npos);
    EXPECT_NE(out.find("Mixers and &Outputs{\nPAN - Panning control=1091\nMIX - 3 channel Mixer=1092\n"
                       "MIX - 4 channel Mixer=1093\nMIX - 8 channel Mixer=1094\n-\n"
                       "MXO - Output with mixer control=1095\nOUT - Output=1096\n"
                       "OUT - Output with surround=1097\n-\nCON - Mixer console mono channel=1098\n"
                       "CON - Mixer console stereo channel=1099\nAUX - Mixer console aux send=1100\n"
                       "RET - Mixer console aux return=1101\n}\n"),
              std::string::npos);
    // AHD (1071), SIN (1089), XYZ (1090) and SAMP (1106) are in no menu, nor types 0..2.
    for (const char* absent : {"=1071\n", "=1089\n", "=1090\n", "=1106\n", "=1024\n", "=1025\n", "=1026\n"})
        EXPECT_EQ(out.find(absent), std::string::npos) << absent;
}

TEST(Menus, EveryItemSendsItsIdentifier) {
    std::vector<int> sent;
    Menus menus([&](int id) { sent.push_back(id); });
    // Each identifier is both in the bar and in the popup's copy, so triggering every action for
    // it sends it twice, in this loop's order.
    for (int id : {1, 14, 29, 39, 42, 1027})
        for (QAction* action : menus.actions(id)) action->trigger();
    EXPECT_EQ(sent, (std::vector<int>{1, 1, 14, 14, 29, 29, 39, 39, 42, 42, 1027, 1027}));
}

struct CableCase {
    int mode;
    int colour;
    std::array<bool, 3> modeChecked;
    bool coloursEnabled;
};

TEST(Menus, CableChecksFollowModeAndColourInBothMenus) {
    Menus menus([](int) {});
    for (const CableCase& c : {CableCase{0, 0, {true, false, false}, false},
                               CableCase{1, 0, {false, true, false}, true},
                               CableCase{2, 3, {false, false, true}, true},
                               // A mode from an edited file: nothing checked, colours usable.
                               CableCase{7, 4, {false, false, false}, true}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        menus.updateCableChecks(c.mode, c.colour);
        for (int m = 0; m < 3; ++m)
            for (QAction* a : menus.actions(27 + m)) EXPECT_EQ(a->isChecked(), c.modeChecked[m]);
        for (int k = 0; k < 5; ++k) {
            // Exactly two actions per colour: one in the bar, one in the popup.
            ASSERT_EQ(menus.actions(14 + k).size(), 2u);
            for (QAction* a : menus.actions(14 + k)) {
                EXPECT_EQ(a->isChecked(), k == c.colour);
                EXPECT_EQ(a->isEnabled(), c.coloursEnabled);
            }
        }
    }
}

TEST(Menus, BufferSizeAndTransportChecks) {
    Menus menus([](int) {});
    menus.updateBufferSizeChecks(16384);
    // Identifiers 33 to 39 are the seven sizes, in both copies. Passing 16384 must check id 39
    // alone.
    for (int k = 0; k < 7; ++k)
        for (QAction* a : menus.actions(33 + k)) EXPECT_EQ(a->isChecked(), k == 6) << k;
    menus.updateBufferSizeChecks(300);  // not a size: nothing checked
    for (int k = 0; k < 7; ++k)
        for (QAction* a : menus.actions(33 + k)) EXPECT_FALSE(a->isChecked());

    // Paused marks both Pause (20) and Play (22); Stop (19) and Record (21) stay unchecked.
    menus.updateTransportChecks(PlayState::kPaused);  // pause and play
    const bool expected[4] = {false, true, false, true};
    for (int k = 0; k < 4; ++k)
        for (QAction* a : menus.actions(19 + k)) EXPECT_EQ(a->isChecked(), expected[k]) << k;
    // Identifier 41, Contents, must stay enabled in both copies.
    for (QAction* a : menus.actions(41)) EXPECT_TRUE(a->isEnabled());  // Contents
}

}  // namespace
}  // namespace ww
