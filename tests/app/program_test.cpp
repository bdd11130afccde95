// Whole runs of the program in a folder of its own: the log of a start and a close, the
// autoload patch and settings carried from one run to the next, the file commands and
// their messages, the keys the main window keeps, the recovery file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include "app/ClientArea.h"
#include "app/HelpContents.h"
#include "app/Menus.h"
#include "app/ProgramSettings.h"
#include "app/SoundDeviceSetting.h"
#include "app_fixture.h"
#include "engine/Synth.h"
#include "file/PatchSession.h"
#include "gui/Commands.h"
#include "patch/ModuleTable.h"
#include "windows/HelpRenderer.h"
#include "windows/HelpWindow.h"
#include "windows/MasterPatchWindow.h"
#include "windows/MixerConsole.h"
#include "windows/ScopeWindow.h"
#include "windows/TransportWindow.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

// The expected log of a start, in order: version and limits, each window's activation, then the
// audio line. 928.8 ms is five blocks of 8192 frames at 44100 Hz: 40960 / 44100 = 0.9288 s.
const char* const kStartLines =
    "Activated: logfile\nWirewright " WW_VERSION "\nBuildin objects: 84\nProgram limits:\n"
    "  Maximum modules 256\n  Maximum events: 32000\n"
    "Activated: onlineHelpWindow\nActivated: masterPatchWindow\nActivated: patchEditorWindow\n"
    "Activated: transportWindow\nActivated: scopeWindow\nActivated: mixerConsoleWindow\n"
    "Activated: mainWindow\nAudio: null at 44100 Hz, no conversion, latency 928.8 ms (five blocks of "
    "8192 frames)\n";
// The expected log of a close. The windows are deactivated in the reverse of their activation
// order, there is no line for the main window, and the log ends with an empty line.
const char* const kStopLines =
    "Deactivated: mixerConsoleWindow\nDeactivated: scopeWindow\nDeactivated: transportWindow\n"
    "Deactivated: patchEditorWindow\nDeactivated: masterPatchWindow\nDeactivated: onlineHelpWindow\n"
    "Shutdown: Closing logfile\n\n";

// A patch text with CRLF line ends holding two modules, an OSC in slot 1 and an OUT in slot 2.
// Tests open or insert it and then count the modules.
const char* const kTwoModules =
    "FILETYPE WRP\r\nPROGRAM Wirewright\r\nVERSION 1.00\r\nNAME two.wrp\r\n{{{PATCH\r\nOFFSET 0,0\r\n"
    "{{{MODULE 1,OSC\r\nOFFSET 40,50\r\n}}}MODULE\r\n{{{MODULE 2,OUT\r\nOFFSET 300,60\r\n"
    "INPUT 0,1,0\r\n}}}MODULE\r\n}}}PATCH\r\n";

// Counts the slots of the synth's module table whose type is not kTypeEmpty, looking only at slots
// 1 through 254.
int moduleCount(ProgramRun& run) {
    ModuleTable& modules = run.app->synth().modules();
    int n = 0;
    for (int slot = 1; slot < 255; ++slot) n += modules[slot].type != kTypeEmpty;
    return n;
}

// A run in a folder with no files in it: the title names a new patch, the stop returns 0 and no
// message box is shown.
TEST(Program, FirstStartInAnEmptyFolderLogsInOrderAndWritesTheAutoloadFile) {
    const fs::path folder = freshFolder("first-start");
    {
        ProgramRun run(folder);
        run.start();
        EXPECT_EQ(run.window().windowTitle().toStdString(), "Wirewright " WW_VERSION " - << new patch >>");
        EXPECT_EQ(run.stop(), 0);
        EXPECT_TRUE(run.messages.shown.empty());
    }
    // The log holds exactly the start block, one line for a file that could not be opened, and the
    // close block. Any extra or reordered line fails the test.
    EXPECT_EQ(readFile(folder / "wirewright.log"), std::string(kStartLines) + "Error opening file.\n" + kStopLines);
    const std::string autoload = readFile(folder / "autoload.wrp");
    // The stop writes the autoload patch with the default settings: toolbar and main menu on,
    // cable mode 0 and buffer size 16384.
    EXPECT_NE(autoload.find("TOOLBAR 1\r\nMAINMENU 1\r\nPATCHCABLES 0\r\nBUFFERSIZE 16384\r\n"), std::string::npos);
}

// The first run opens a patch, changes settings and moves two tool windows. The second run in the
// same folder must come back with all of them, from the autoload file the first run wrote at its
// stop.
TEST(Program, TwoRunsInARowRestorePatchAndSettings) {
    const fs::path folder = freshFolder("two-runs");
    writeFile(folder / "two.wrp", kTwoModules);
    WindowPlacement mixerPlace, transportPlace;
    {
        ProgramRun run(folder);
        run.start();
        // Queued answers are handed to the dialogs that the following commands open, in order.
        run.dialogs.answers.push_back((folder / "two.wrp").string());
        run.window().command(cmd::kOpen);
        run.window().command(cmd::kCableMode2);
        run.window().command(cmd::kCableColor0 + 3);
        run.window().command(cmd::kBufferSize256 + 2);  // 1024
        run.window().command(cmd::kToggleToolbar);
        run.window().command(cmd::kToggleMenuBar);
        run.window().command(cmd::kShowMixer);
        // The placements are read back from the main window after the moves, so the second run is
        // compared with what the window reports, not with the numbers passed here.
        run.window().mixerConsole()->setGeometry(200, 150, 330, 240);
        run.window().command(cmd::kShowTransport);
        run.window().transportWindow()->move(20, 300);
        mixerPlace = run.window().toolWindowPlacement(ToolWindow::Mixer);
        transportPlace = run.window().toolWindowPlacement(ToolWindow::Transport);
        run.stop();
    }
    ProgramRun run(folder);
    run.start();
    MainWindow& w = run.window();
    EXPECT_EQ(w.windowTitle().toStdString(), "Wirewright " WW_VERSION " - two.wrp");
    EXPECT_EQ(w.editor()->cableMode(), 2);
    EXPECT_FALSE(w.toolbarVisible());
    EXPECT_FALSE(w.menuBarAttached());
    // Comes from the kBufferSize256 + 2 choice made in the first run.
    EXPECT_EQ(run.app->audio().bufferSize(), 1024);
    // A command can have more than one action, and every one of them must show the check.
    for (QAction* a : w.menus().actions(cmd::kBufferSize256 + 2)) EXPECT_TRUE(a->isChecked());
    for (QAction* a : w.menus().actions(cmd::kCableMode2)) EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(w.toolWindowPlacement(ToolWindow::Mixer), mixerPlace);
    EXPECT_EQ(w.toolWindowPlacement(ToolWindow::Transport), transportPlace);
    EXPECT_TRUE(mixerPlace.visible && transportPlace.visible);
    // The scope was never shown in the first run, so it must stay hidden.
    EXPECT_FALSE(w.scopeWindow()->isVisible());
    // Both modules of two.wrp are back.
    EXPECT_EQ(moduleCount(run), 2);
    // The editor starts at the top of the client area when the toolbar is off.
    EXPECT_EQ(w.editor()->geometry().top(), 0);
    run.stop();
}

// Extreme placements in the autoload file must come back as visible windows inside the primary
// screen: corners at the 32-bit limits, a 32-bit width with a negative height, and a spot above
// and left of the screen.
TEST(Program, ToolWindowsPlacedOffEveryScreenComeBackUsable) {
    const fs::path folder = freshFolder("placements");
    writeFile(folder / "autoload.wrp",
              "FILETYPE WRP\r\nSCOPEWINDOW 1,-2147483648,2147483647\r\n"
              "MIXERWINDOW 1,5000,-9000,2147483647,-5\r\nTRANSPORTWINDOW 1,-300,-300\r\n");
    ProgramRun run(folder);
    run.start();
    // Only the primary screen's available area is checked, so a window fitted onto another screen
    // would fail here.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (ToolWindow which : {ToolWindow::Scope, ToolWindow::Mixer, ToolWindow::Transport}) {
        const WindowPlacement place = run.window().toolWindowPlacement(which);
        SCOPED_TRACE(static_cast<int>(which));
        EXPECT_TRUE(place.visible);
        EXPECT_TRUE(screen.contains(QRect(place.x, place.y, place.width, place.height)))
            << place.x << "," << place.y << " " << place.width << "x" << place.height;
        // Each window is at least 100 by 50 pixels after the fit.
        EXPECT_GE(place.width, 100);
        EXPECT_GE(place.height, 50);
    }
    run.stop();
}

// Hiding the toolbar gives its 32 pixels to the editor, and showing it takes them back. Detaching
// and reattaching the menu bar leaves the client area's height as it was.
TEST(Program, ToolbarAndMenuBarTogglesRestoreTheLayout) {
    ProgramRun run(freshFolder("toggles"));
    run.start();
    MainWindow& w = run.window();
    // With the toolbar on, the editor starts 32 pixels below the client area's top and spans the
    // area's full width.
    EXPECT_EQ(w.editor()->geometry().top(), 32);
    EXPECT_EQ(w.editor()->width(), w.clientArea()->width());
    w.command(cmd::kToggleToolbar);
    EXPECT_EQ(w.editor()->geometry().top(), 0);
    EXPECT_EQ(w.editor()->height(), w.clientArea()->height());
    w.command(cmd::kToggleToolbar);
    EXPECT_EQ(w.editor()->geometry().top(), 32);
    EXPECT_EQ(w.editor()->height(), w.clientArea()->height() - 32);
    const int clientHeight = w.clientArea()->height();
    w.command(cmd::kToggleMenuBar);
    EXPECT_FALSE(w.menuBarAttached());
    QTest::qWait(50);  // events run while the bar is off; it must survive them
    w.command(cmd::kToggleMenuBar);
    EXPECT_TRUE(w.menuBarAttached());
    QTest::qWait(50);
    // The client area must regain the height it had before the menu bar was taken off.
    EXPECT_EQ(w.clientArea()->height(), clientHeight);
    // The reattached bar still holds its six menus.
    EXPECT_EQ(w.menuBar()->actions().size(), 6);
    run.stop();
}

// The keys are sent to the client area and must reach the open and save dialogs both with the menu
// bar attached and with it detached.
TEST(Program, CtrlOAndCtrlSWorkWithOrWithoutTheMenuBar) {
    const fs::path folder = freshFolder("keys");
    ProgramRun run(folder);
    run.start();
    MainWindow& w = run.window();
    for (bool attached : {true, false}) {
        w.setMenuBarAttached(attached);
        // Cleared on each pass so that each pass checks only its own two dialogs.
        run.dialogs.asked.clear();
        QTest::keyClick(w.clientArea(), Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(w.clientArea(), Qt::Key_S, Qt::ControlModifier);  // no current file: Save as
        // Each dialog asked for is recorded as its kind and a colon; nothing follows the colon
        // here.
        EXPECT_EQ(run.dialogs.asked, (std::vector<std::string>{"open:", "save:"})) << attached;
    }
    run.stop();
}

// Help > Contents opens the contents page, a click on one of its links opens that page,
// and F1 opens the page of the window it is pressed in. The help window opens on the
// screen, wide enough for a page's lines.
TEST(Program, HelpContentsLinksAndF1InEachWindow) {
    const fs::path folder = freshFolder("help");
    ProgramRun run(folder);
    run.start();
    MainWindow& w = run.window();
    HelpWindow& help = *w.helpWindow();
    w.command(cmd::kHelpContents);
    ASSERT_TRUE(help.isVisible());
    EXPECT_EQ(help.text(), helpTopic(help::kContentsTopic)->second);
    // The frame, title bar included, must lie within the primary screen's available area; the
    // message prints both sizes on failure.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(help.frameGeometry()))
        << help.frameGeometry().x() << "," << help.frameGeometry().y() << " " << help.frameGeometry().width()
        << "x" << help.frameGeometry().height() << " in "
        << QGuiApplication::primaryScreen()->availableGeometry().width() << "x"
        << QGuiApplication::primaryScreen()->availableGeometry().height();
    // The least width this test accepts for a page's lines is 560 pixels.
    EXPECT_GE(help.width(), 560);

    // The first link to the ENV page, clicked in its middle.
    const HelpPiece* env = nullptr;
    // The env == nullptr check keeps the first matching piece, not the last one.
    for (const HelpPiece& piece : help.layout().pieces)
        if (piece.link == "module:ENV" && env == nullptr) env = &piece;
    ASSERT_NE(env, nullptr);
    // Scrolls so that the link sits 20 pixels below the top of the view.
    help.scrollBy(env->y - 20);  // into view
    // The pieces are searched again after the scroll, because the click must use the link's
    // position in the scrolled layout.
    const HelpPiece* shown = nullptr;
    for (const HelpPiece& piece : help.layout().pieces)
        if (piece.link == "module:ENV" && shown == nullptr) shown = &piece;
    // The click lands in the middle of the link's box.
    QTest::mouseClick(&help, Qt::LeftButton, {},
                      QPoint(shown->x + shown->width / 2, shown->y + shown->height / 2));
    EXPECT_EQ(help.text(), help::moduleHelp(kTypeEnv));  // with the examples that use it

    // Each tool window and the help window itself, paired with the topic that F1 must open when
    // pressed in it.
    const std::pair<QWidget*, std::string_view> windows[] = {{w.transportWindow(), help::kTransportTopic},
                                                             {w.scopeWindow(), help::kScopeTopic},
                                                             {w.mixerConsole(), help::kMixerTopic},
                                                             {&help, help::kHelpWindowTopic}};
    for (const auto& [window, topic] : windows) {
        QTest::keyClick(window, Qt::Key_F1);
        EXPECT_EQ(help.text(), help::findTopic(topic)->text) << topic;
    }
    // In the main window F1 follows the page shown: the master page's topic here, and the editor's
    // own text below.
    w.showPage(w.masterPage());
    QTest::keyClick(w.clientArea(), Qt::Key_F1);
    EXPECT_EQ(help.text(), help::findTopic(help::kMasterTopic)->text);
    w.showPage(w.editor());
    QTest::keyClick(w.clientArea(), Qt::Key_F1);  // nothing selected: the editor's page
    EXPECT_EQ(help.text(), help::editorText());
    run.stop();
}

// Undo and Redo must be enabled only while the editor has a step to take back or repeat, and a new
// patch must disable both.
TEST(Program, UndoAndRedoItemsFollowTheEditorsHistory) {
    ProgramRun run(freshFolder("undo-items"));
    run.start();
    MainWindow& w = run.window();
    // True only when the command has exactly two actions and both of them are enabled.
    const auto enabled = [&](int id) {
        const std::vector<QAction*> actions = w.menus().actions(id);
        return actions.size() == 2 && actions[0]->isEnabled() && actions[1]->isEnabled();
    };
    EXPECT_FALSE(enabled(cmd::kUndo));
    // Adds one OSC module, the single step that Undo then takes back.
    w.command(cmd::kModuleBase + kTypeOsc);  // a module at the insert position
    EXPECT_EQ(moduleCount(run), 1);
    EXPECT_TRUE(enabled(cmd::kUndo));
    EXPECT_FALSE(enabled(cmd::kRedo));
    w.command(cmd::kUndo);
    EXPECT_EQ(moduleCount(run), 0);
    EXPECT_TRUE(enabled(cmd::kRedo));
    w.command(cmd::kRedo);
    EXPECT_EQ(moduleCount(run), 1);
    // A new patch clears the history.
    run.dialogs.saveAnswers.push_back(SaveAnswer::Discard);
    w.command(cmd::kNew);
    EXPECT_FALSE(enabled(cmd::kUndo));
    EXPECT_FALSE(enabled(cmd::kRedo));
    run.stop();
}

// After a file is opened and then replaced by a new patch, Save has no current file. It opens Save
// as and proposes the path of the file opened last.
TEST(Program, SaveWithNoCurrentFileProposesTheLastPath) {
    const fs::path folder = freshFolder("save-proposes");
    writeFile(folder / "two.wrp", kTwoModules);
    ProgramRun run(folder);
    run.start();
    const std::string two = (folder / "two.wrp").string();
    run.dialogs.answers.push_back(two);
    run.window().command(cmd::kOpen);
    run.window().command(cmd::kNew);
    EXPECT_EQ(run.window().windowTitle().toStdString(), "Wirewright " WW_VERSION " - << new patch >>");
    run.window().command(cmd::kSave);
    // The recorded dialog is the save kind followed by that path.
    EXPECT_EQ(run.dialogs.asked.back(), "save:" + two);
    run.stop();
}

// Inserting two.wrp twice must add its two modules each time, giving four. The title names the
// inserted file with a leading star.
TEST(Program, InsertFileNamesTheInsertedFileAndMerges) {
    const fs::path folder = freshFolder("insert");
    writeFile(folder / "two.wrp", kTwoModules);
    ProgramRun run(folder);
    run.start();
    for (int i = 0; i < 2; ++i) {
        run.dialogs.answers.push_back((folder / "two.wrp").string());
        run.window().command(cmd::kInsertFile);
    }
    EXPECT_EQ(moduleCount(run), 4);
    EXPECT_EQ(run.window().windowTitle().toStdString(), "Wirewright " WW_VERSION " - *two.wrp");
    run.stop();
}

// Saving over a folder, and, when not run as root, into a read-only folder, must each show one
// error box and leave what is already there untouched.
TEST(Program, AFailedSaveIsReportedAndKeepsTheOldFile) {
    const fs::path folder = freshFolder("failed-save");
    ProgramRun run(folder);
    run.start();
    // A target that cannot be replaced by a file, whoever runs the test: a folder.
    fs::create_directories(folder / "taken.wrp" / "inside");
    run.dialogs.answers.push_back((folder / "taken.wrp").string());
    run.window().command(cmd::kSaveAs);
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0].caption, "Wirewright Save error");
    // The message names the path that could not be written.
    EXPECT_NE(run.messages.shown[0].text.find((folder / "taken.wrp").string()), std::string::npos);
    EXPECT_TRUE(fs::is_directory(folder / "taken.wrp" / "inside"));
    // Root ignores the owner's read-only rights, so the read-only case runs only for other users.
    if (::geteuid() != 0) {
        // A read-only folder: the old file stays as it was.
        writeFile(folder / "ro" / "old.wrp", "old");
        fs::permissions(folder / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        run.dialogs.answers.push_back((folder / "ro" / "old.wrp").string());
        run.window().command(cmd::kSaveAs);
        // A second box, this one for the read-only folder.
        EXPECT_EQ(run.messages.shown.size(), 2u);
        EXPECT_EQ(readFile(folder / "ro" / "old.wrp"), "old");
        fs::permissions(folder / "ro", fs::perms::owner_all);
    }
    run.stop();
}

// A folder where the autoload file should go makes its write at the stop fail. The stop must
// report this in one box that names the file.
TEST(Program, AnAutoloadFileThatCannotBeWrittenAtExitIsReported) {
    const fs::path folder = freshFolder("failed-autoload");
    ProgramRun run(folder);
    run.start();
    fs::create_directories(folder / "autoload.wrp" / "inside");
    run.stop();
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_NE(run.messages.shown[0].text.find("autoload.wrp"), std::string::npos);
}

// Opening a file of non-text bytes, a folder and a missing path must each show a message and load
// no module.
TEST(Program, BadFilesEndInTheLoadMessagesNotACrash) {
    const fs::path folder = freshFolder("bad-files");
    // Ten bytes of non-text data followed by 5000 zero bytes. The length argument keeps the
    // embedded zero bytes in the string.
    writeFile(folder / "binary.wrp", std::string("\x7f" "ELF\0\0\x01\x02\xff\xfe", 10) + std::string(5000, '\0'));
    fs::create_directories(folder / "folder.wrp");
    ProgramRun run(folder);
    run.start();
    for (const char* name : {"binary.wrp", "folder.wrp", "missing.wrp"}) {
        SCOPED_TRACE(name);
        run.messages.shown.clear();
        run.dialogs.answers.push_back((folder / name).string());
        run.window().command(cmd::kOpen);
        EXPECT_FALSE(run.messages.shown.empty());
        EXPECT_EQ(moduleCount(run), 0);
    }
    run.stop();
}

// A cut-off autoload file with stray bytes, and one that is a link to an endless stream, must both
// let the start finish with the main window shown and exactly one notice.
TEST(Program, ADamagedOrEndlessAutoloadFileNeverStopsTheStart) {
    for (const char* kind : {"damaged", "endless"}) {
        SCOPED_TRACE(kind);
        const fs::path folder = freshFolder(std::string("autoload-") + kind);
        // The damaged file keeps the first 120 characters of the two-module patch and adds stray
        // bytes. The endless one is a symlink to /dev/zero, which yields zero bytes without end.
        if (std::string(kind) == "damaged")
            writeFile(folder / "autoload.wrp", std::string(kTwoModules).substr(0, 120) + "\x01\xff garbage");
        else
            fs::create_symlink("/dev/zero", folder / "autoload.wrp");
        ProgramRun run(folder);
        run.start();
        // No box about its content, only the notice that it was kept aside.
        ASSERT_EQ(run.messages.shown.size(), 1u);
        EXPECT_NE(run.messages.shown[0].text.find("It is kept, unchanged, as"), std::string::npos);
        EXPECT_TRUE(run.window().isVisible());
        run.stop();
    }
}

// Play checks its actions, a cancelled Record leaves the audio playing, and Stop moves the check
// from Play to Stop.
TEST(Program, TransportCommandsSetTheChecksAndCancelledRecordChangesNothing) {
    ProgramRun run(freshFolder("transport"));
    run.start();
    MainWindow& w = run.window();
    w.command(cmd::kPlay);
    for (QAction* a : w.menus().actions(cmd::kPlay)) EXPECT_TRUE(a->isChecked());
    w.command(cmd::kRecord);  // the dialog is cancelled
    EXPECT_EQ(run.dialogs.asked.back(), "capture:");
    // With no recording started, the audio stays in kPlaying.
    EXPECT_EQ(run.app->audio().playState(), PlayState::kPlaying);
    w.command(cmd::kStop);
    for (QAction* a : w.menus().actions(cmd::kStop)) EXPECT_TRUE(a->isChecked());
    for (QAction* a : w.menus().actions(cmd::kPlay)) EXPECT_FALSE(a->isChecked());
    run.stop();
}

// A recording still running when the run stops must be finished first, so the WAV file on disk has
// its size fields filled in.
TEST(Program, ARecordingRunningAtExitIsFinishedFirst) {
    const fs::path folder = freshFolder("record-at-exit");
    {
        ProgramRun run(folder);
        run.start();
        run.dialogs.answers.push_back((folder / "take.wav").string());
        run.window().command(cmd::kRecord);
        ASSERT_EQ(run.app->audio().playState(), PlayState::kRecording);
        run.stop();
    }
    const std::string wav = readFile(folder / "take.wav");
    // The canonical WAV header is 44 bytes, with size fields at offsets 4 and 40. Both must hold
    // something other than four underscores.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_NE(wav.substr(4, 4), "____");  // the sizes are written
    EXPECT_NE(wav.substr(40, 4), "____");
}

// A recovery file left by a process that cannot be running is renamed to an unsaved- file with the
// same content, and one box names it. This run's own recovery file is written on demand and
// removed by a clean stop.
TEST(Program, LeftOverRecoveryFilesAreMovedAsideAndAnnounced) {
    const fs::path folder = freshFolder("recovery");
    const fs::path state = folder / "state";
    fs::create_directories(state);
    // A process number that cannot run: above the kernel's limit.
    writeFile(state / "recovery-999999999.wrp", kTwoModules);
    // The second argument places the recovery files in the state folder.
    ProgramRun run(folder, state.string());
    run.start();
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_FALSE(fs::exists(state / "recovery-999999999.wrp"));
    int unsaved = 0;
    // Files whose names start with unsaved- are counted. Exactly one must exist, hold the patch
    // unchanged and be named in the box.
    for (const auto& entry : fs::directory_iterator(state)) {
        if (!entry.path().filename().string().starts_with("unsaved-")) continue;  // the lock files
        ++unsaved;
        EXPECT_NE(run.messages.shown[0].text.find(entry.path().string()), std::string::npos);
        EXPECT_EQ(readFile(entry.path()), kTwoModules);
    }
    EXPECT_EQ(unsaved, 1);

    // A modified patch is written to this process's file; a clean exit removes it.
    run.app->synth().modules().allocateModule(kTypeOsc);
    // The write is asked for directly, so the file can be checked at once.
    run.app->writeRecovery();
    // This process's file is named by its process id.
    const fs::path mine = state / ("recovery-" + std::to_string(::getpid()) + ".wrp");
    EXPECT_NE(readFile(mine).find(",OSC\r\n"), std::string::npos);
    run.stop();
    EXPECT_FALSE(fs::exists(mine));
}

// Config > "Sound device": the choice is checked, opens that device at once (a JACK
// server that is not there says so, and the program goes on silently) and is kept in
// the run's wirewright.conf for the next start without --device.
TEST(Program, TheSoundDeviceChoiceIsCheckedOpenedAndKept) {
    // JACK_DEFAULT_SERVER is pointed at a server that does not exist, so choosing JACK fails. The
    // old value is put back at the end.
    const fs::path folder = freshFolder("sound-device");
    const QByteArray oldServer = qgetenv("JACK_DEFAULT_SERVER");
    qputenv("JACK_DEFAULT_SERVER", "ww-no-such-server");
    const std::string file = (folder / "config" / "wirewright.conf").string();
    // Reads the kept choice from the conf file each time it is called.
    const auto kept = [&] { return ProgramSettings(file).soundDevice(); };
    // Nothing is kept before the first run.
    EXPECT_EQ(kept(), std::nullopt);
    {
        // The third argument gives the run its own conf file.
        ProgramRun run(folder, {}, file);
        run.start();
        const auto checked = [&](int id) { return run.window().menus().actions(id).front()->isChecked(); };
        EXPECT_TRUE(checked(cmd::kSoundDeviceLast)) << "the command line's null device is None";

        run.window().command(cmd::kSoundDeviceFirst + 1);  // JACK
        EXPECT_TRUE(checked(cmd::kSoundDeviceFirst + 1));
        EXPECT_FALSE(checked(cmd::kSoundDeviceLast));
        // JACK fails to open, so the audio is closed and one box shows kDeviceFailedText.
        EXPECT_FALSE(run.app->audio().audioOpen());
        ASSERT_EQ(run.messages.shown.size(), 1u);
        EXPECT_EQ(run.messages.shown[0].text, kDeviceFailedText);
        // The choice is kept even though the device did not open.
        EXPECT_EQ(kept(), DeviceChoice::kJack);

        run.window().command(cmd::kSoundDeviceLast);  // None: the null device plays
        EXPECT_TRUE(run.app->audio().audioOpen());
        EXPECT_EQ(kept(), DeviceChoice::kNull);
        run.stop();
        EXPECT_NE(readFile(folder / "wirewright.log").find("Audio: null at 44100 Hz, no conversion, latency "),
                  std::string::npos);
    }
    // The conf file stores the last choice as device=null.
    EXPECT_NE(readFile(file).find("device=null"), std::string::npos) << readFile(file);
    // A choice written through another ProgramSettings on the same file is read back.
    ProgramSettings(file).setSoundDevice(DeviceChoice::kPulse);
    EXPECT_EQ(kept(), DeviceChoice::kPulse);
    // An unknown device name reads as no choice.
    writeFile(file, "[audio]\ndevice=loud\n");
    EXPECT_EQ(kept(), std::nullopt);
    // Unsets the variable if it had no value before the test, and otherwise restores the old
    // value.
    oldServer.isNull() ? qunsetenv("JACK_DEFAULT_SERVER") : qputenv("JACK_DEFAULT_SERVER", oldServer);
}

}  // namespace
}  // namespace ww::test
