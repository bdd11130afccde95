// Whole runs of the program against hostile files, failing folders, quit signals and a
// second copy, offscreen: what is on disk afterwards, the message, and that the run ends.
// The cases that need a real window manager are in tests/e2e/wm_e2e.sh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <functional>

#include "app/Dialogs.h"
#include "app/Recovery.h"
#include "app/SignalQuit.h"
#include "app_fixture.h"
#include "engine/Synth.h"
#include "file/PatchSession.h"
#include "gui/Commands.h"
#include "patch/ModuleTable.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

// Counts slots 1 through 254 whose type is not kTypeEmpty; the comparison gives 0 or 1, so each
// occupied slot adds exactly one. Slots 0 and 255 are not looked at.
int moduleCount(ProgramRun& run) {
    ModuleTable& modules = run.app->synth().modules();
    int n = 0;
    for (int slot = 1; slot < 255; ++slot) n += modules[slot].type != kTypeEmpty;
    return n;
}

std::string title(ProgramRun& run) { return run.window().windowTitle().toStdString(); }

// Only the folder's own entries are scanned, not subfolders. Tests use this to find files whose
// full name the program chooses, such as the kept autoload copy or the unsaved-* file.
std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
}

// Root ignores permission bits, so the cases that rely on an unreadable file or a read-only folder
// cannot be set up under an effective uid of 0 and are skipped.
const bool kRoot = ::geteuid() == 0;

// Opens a file, then opens `refused`, then presses Ctrl+S: the first file keeps its
// modules, or Save asks for a name.
TEST(Hostile, RefusedAndPartialOpensNeverLendTheirNameToCtrlS) {
    // One hostile other.wrp per case. Every case first opens a good two-module mine.wrp, so the
    // expected counts and titles describe what is left after the second Open.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;  // makes folder/other.wrp
        int modulesShown;                           // after the Open
        bool keepsName;                             // the title still names mine.wrp
        const char* message;                        // part of the last box
    };
    // Puts a stray "}}}MODULE" line just before module 9's header in a 17-module patch. The reader
    // then stops after modules 1 to 8, which is why this case expects 8 modules shown.
    const std::string partial = patchOf(17).insert(patchOf(17).find("{{{MODULE 9,"), "}}}MODULE\r\n");
    const Case cases[] = {
        {"too large (sparse, 257 MB)",
         [](const fs::path& f) {
             writeFile(f, "FILETYPE WRP\r\n");
             // 257 << 20 is 269,484,032 bytes. Growing the file this way adds a hole rather than
             // written data, so the case costs almost no disk space while still exceeding the size
             // the program accepts.
             fs::resize_file(f, (std::uintmax_t{257} << 20));
         },
         2, true, "too large"},
        {"a folder", [](const fs::path& f) { fs::create_directories(f); }, 2, true, "Error opening file."},
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, 2, true,
         "Error opening file."},
        {"a named pipe nobody writes into",
         [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, 2, true, "no data on the pipe"},
        {"unreadable (not as root)",
         [](const fs::path& f) {
             writeFile(f, patchOf(3));
             fs::permissions(f, fs::perms::none);
         },
         2, true, "Error opening file."},
        {"a stray }}}MODULE: stops part-way", [&](const fs::path& f) { writeFile(f, partial); }, 8, false,
         "damaged"},
        {"no patch text", [](const fs::path& f) { writeFile(f, "garbage\n"); }, 0, false, "damaged"},
        // Read without an error, but the text ends before its patch does.
        {"cut inside module 11 of 17",
         [](const fs::path& f) {
             const std::string whole = patchOf(17);
             // Keeps 20 characters past the start of module 11's header. The text therefore breaks
             // off inside module 11, and the expected message reports 11 modules read.
             writeFile(f, whole.substr(0, whole.find("{{{MODULE 11,") + 20));
         },
         11, false, "cut short: it ends before its patch does. 11 modules were read."},
        {"the first words, then random bytes",
         [](const fs::path& f) {
             std::string text = "FILETYPE WRP\r\n";
             // Unsigned arithmetic wraps, so this recurrence gives the same 4096 bytes on every
             // run. Each byte is the low 8 bits of x >> 16.
             for (unsigned i = 0, x = 12345; i < 4096; ++i, x = x * 1103515245 + 12345)
                 text += static_cast<char>(x >> 16);
             writeFile(f, text);
         },
         0, false, "No module was read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case is identified by its description text, so renaming "unreadable (not as root)"
        // would make it run as root, where it cannot pass.
        if (kRoot && std::string(c.what).find("not as root") != std::string::npos) continue;
        const fs::path folder = freshFolder("refused-open");
        const fs::path mine = folder / "mine.wrp", other = folder / "other.wrp";
        // mine.wrp is the file whose contents must survive every case; the check after Save relies
        // on its two modules.
        writeFile(mine, patchOf(2));
        c.make(other);
        ProgramRun run(folder);
        run.start();
        // The two Open commands below take these answers in turn: the first opens mine.wrp, the
        // second the hostile file. Save then finds no answer left.
        run.dialogs.answers = {mine.string(), other.string()};
        run.window().command(cmd::kOpen);
        run.window().command(cmd::kOpen);
        // Counted after the second Open. A refused file leaves mine.wrp's 2 modules; a partial
        // read shows what it got, for example 8 in the stray-marker case.
        EXPECT_EQ(moduleCount(run), c.modulesShown);
        ASSERT_FALSE(run.messages.shown.empty());
        // Only the last box is checked, because a partial read can show more than one. The full
        // text is printed when the part is not found.
        EXPECT_NE(run.messages.shown.back().text.find(c.message), std::string::npos) << run.messages.shown.back().text;
        // What a partial read shows is unsaved work under no name.
        EXPECT_EQ(title(run), c.keepsName ? "Wirewright " WW_VERSION " - mine.wrp" : "Wirewright " WW_VERSION " - *<< new patch >>");
        // Cleared so that the count below sees only what Ctrl+S asks. Zero means Save wrote to the
        // kept name; one means it asked for a name.
        run.dialogs.asked.clear();
        run.window().command(cmd::kSave);  // the save dialog, if asked, is cancelled
        EXPECT_EQ(run.dialogs.asked.size(), c.keepsName ? 0u : 1u);
        // In no case may Save have written the partial or empty result over mine.wrp; it must
        // still hold its original 2 modules.
        EXPECT_EQ(modulesIn(readFile(mine)), 2);
        EXPECT_EQ(run.stop(), 0);
        if (fs::exists(other)) fs::permissions(other, fs::perms::owner_all);
    }
}

TEST(Hostile, InsertingARefusedFileKeepsTheNameAndThePatch) {
    const fs::path folder = freshFolder("refused-insert");
    writeFile(folder / "mine.wrp", patchOf(2));
    fs::create_directories(folder / "folder.wrp");
    ProgramRun run(folder);
    run.start();
    run.dialogs.answers = {(folder / "mine.wrp").string(), (folder / "folder.wrp").string()};
    run.window().command(cmd::kOpen);
    // Insert is given a folder named folder.wrp, which the reader refuses; the patch and its name
    // must stay as they were after opening mine.wrp.
    run.window().command(cmd::kInsertFile);
    EXPECT_EQ(title(run), "Wirewright " WW_VERSION " - mine.wrp");
    EXPECT_EQ(moduleCount(run), 2);
    run.stop();
}

// The start-up read of autoload.wrp: what it did not complete is kept under a name of
// its own before the exit writes the session.
TEST(Hostile, AutoloadFilesThatDoNotReadCompletelyAreKeptAside) {
    const std::string whole = patchOf(17);
    // 6/10 of the size in bytes, so the cut lands wherever that offset falls. The expected count
    // is therefore computed with modulesIn(cut) rather than written as a number.
    const std::string cut = whole.substr(0, whole.size() * 6 / 10);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool kept;     // moved aside, with a notice
        int modules;  // read at start
    };
    // "missing" and "0 bytes" count as a first start: nothing is moved aside and no notice is
    // shown. All other failed reads are kept.
    const Case cases[] = {
        {"missing: a first start", [](const fs::path&) {}, false, 0},
        {"0 bytes: a first start", [](const fs::path& f) { writeFile(f, ""); }, false, 0},
        {"whole", [&](const fs::path& f) { writeFile(f, whole); }, false, 17},
        {"cut at 60 %", [&](const fs::path& f) { writeFile(f, cut); }, true, modulesIn(cut)},
        {"garbage", [](const fs::path& f) { writeFile(f, std::string("\x7f" "ELF\x01\x02\xff", 7)); }, true, 0},
        {"a reader error part-way",
         [&](const fs::path& f) { writeFile(f, std::string(whole).insert(whole.find("{{{MODULE 5,"), "}}}MODULE\r\n")); },
         true, 4},
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, true, 0},
        {"unreadable (not as root)",
         [&](const fs::path& f) {
             writeFile(f, whole);
             fs::permissions(f, fs::perms::none);
         },
         true, 0},
    };
    // The loop restores no permissions after a case; each case gets its own fresh folder instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (kRoot && std::string(c.what).find("not as root") != std::string::npos) continue;
        const fs::path folder = freshFolder("autoload-kept");
        const fs::path autoload = folder / "autoload.wrp";
        c.make(autoload);
        // Recorded before the run, because the run moves autoload.wrp aside and replaces it with
        // the session.
        const bool wasLink = fs::is_symlink(autoload);
        // The contents are taken before the run so the kept copy can be compared byte for byte. A
        // link to /dev/zero is not read, since /dev/zero has no end.
        const std::string before = wasLink || !fs::exists(autoload) ? "" : readFile(autoload);
        {
            ProgramRun run(folder);
            run.start();
            EXPECT_EQ(moduleCount(run), c.modules);
            // The notice comes last, after the reader's own box if it had one.
            EXPECT_EQ(!run.messages.shown.empty() &&
                          run.messages.shown.back().text.find("It is kept, unchanged, as") != std::string::npos,
                      c.kept);
            EXPECT_EQ(run.stop(), 0);
        }
        const std::vector<fs::path> kept = filesStartingWith(folder, "autoload-damaged-");
        // At most one kept copy per run; ASSERT stops the case before kept[0] is used when the
        // count is wrong.
        ASSERT_EQ(kept.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            if (wasLink) {
                // A kept link is still a link, so it was moved rather than read and copied.
                EXPECT_TRUE(fs::is_symlink(kept[0]));
            } else {
                // The unreadable case keeps fs::perms::none on the moved file; owner rights are
                // given back so that it can be read and compared.
                fs::permissions(kept[0], fs::perms::owner_all);
                EXPECT_EQ(readFile(kept[0]), before);  // unchanged
            }
            // The log names the original autoload path, so the kept file can be traced back to it.
            EXPECT_NE(readFile(folder / "wirewright.log").find("Autoload: " + autoload.string()), std::string::npos);
        }
        // The session went to autoload.wrp, which is now whole.
        EXPECT_NE(readFile(autoload).find("}}}PATCH"), std::string::npos);
        EXPECT_EQ(modulesIn(readFile(autoload)), c.modules);
    }
}

TEST(Hostile, ASecondProgramInTheFolderKeepsItsOwnLogAndLeavesTheAutoloadFileAlone) {
    const fs::path folder = freshFolder("two-programs");
    const fs::path state = folder / "state";
    writeFile(folder / "autoload.wrp", patchOf(3));
    // Both runs share the folder and the recovery state folder; only the first may own
    // wirewright.log and autoload.wrp.
    ProgramRun first(folder, state.string());
    first.start();
    EXPECT_FALSE(first.app->secondInFolder());
    // The first run's patch grows from 3 to 4 modules. The final check on autoload.wrp shows that
    // only this run's exit save reached it.
    first.app->synth().modules().allocateModule(kTypeOsc);  // 4 modules

    ProgramRun second(folder, state.string());
    second.start();
    EXPECT_TRUE(second.app->secondInFolder());
    // Exactly one box: the notice that another copy uses the folder.
    ASSERT_EQ(second.messages.shown.size(), 1u);
    EXPECT_NE(second.messages.shown[0].text.find("Another Wirewright is using this folder"), std::string::npos);
    // The second run's session is emptied so that its recovery file can be told apart from the
    // first run's 4 modules.
    second.app->synth().modules().clearPatch();  // its session: empty
    EXPECT_EQ(second.stop(), 0);
    // Both runs live in this one test process, so the second log's name carries this process's id.
    const fs::path secondLog = folder / ("wirewright-" + std::to_string(::getpid()) + ".log");
    EXPECT_NE(readFile(secondLog).find("Shutdown: Closing logfile"), std::string::npos);
    EXPECT_EQ(modulesIn(readFile(folder / "autoload.wrp")), 3);  // untouched
    // Its session is a recovery file that nobody holds: the next start announces it.
    const fs::path recovery = state / ("recovery-" + std::to_string(::getpid()) + ".wrp");
    EXPECT_EQ(modulesIn(readFile(recovery)), 0);
    EXPECT_NE(readFile(recovery).find("}}}PATCH"), std::string::npos);

    // The first run is stopped only after the second has finished, so its exit save is the last
    // write to autoload.wrp.
    EXPECT_EQ(first.stop(), 0);
    EXPECT_EQ(modulesIn(readFile(folder / "autoload.wrp")), 4);
    const std::string log = readFile(folder / "wirewright.log");
    EXPECT_NE(log.find("Activated: logfile"), std::string::npos);
    EXPECT_NE(log.find("Shutdown: Closing logfile"), std::string::npos);
    // Removed because no lock holds it, and it would otherwise be announced to a later start that
    // uses this state folder.
    fs::remove(recovery);
}

// Quit signals while a box or a dialog is up close it; the shutdown follows at once.
// These runs use the toolkit's own boxes and dialogs.
class SignalRun {
public:
    // No messages object is passed, so real toolkit boxes appear. The window stays hidden and the
    // null device plays nothing.
    explicit SignalRun(const fs::path& folder, const fs::path& state) {
        AppOptions options;
        options.folder = folder.string();
        options.device = DeviceChoice::kNull;
        options.recoveryFolder = state.string();
        options.showWindow = false;
        app = std::make_unique<Application>(options);
        // Built after app because the callback calls into it. The SignalQuit is a later member, so
        // it is destroyed before app.
        quit = std::make_unique<SignalQuit>([this] { app->quitOnSignal(); });
    }
    // Sends SIGTERM once a modal window is up; gives up after 10 s (the test then fails).
    void sigtermWhenModal() {
        // The timer has no parent and deletes itself with deleteLater on both ways out. Passing
        // poll as the connection's context ties the lambda's life to the timer.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
            if (QApplication::activeModalWidget() != nullptr) {
                sawModal = true;
                ::raise(SIGTERM);
                poll->deleteLater();
            } else if (++ticks > 500) {
                poll->deleteLater();
            }
        });
        poll->start(20);
    }
    std::unique_ptr<Application> app;
    std::unique_ptr<SignalQuit> quit;
    bool sawModal = false;
    int ticks = 0;
};

TEST(Hostile, SigtermWithTheFailedSaveBoxUpEndsTheRunAndKeepsTheSession) {
    const fs::path folder = freshFolder("sigterm-save-box");
    const fs::path state = folder / "state";
    SignalRun run(folder, state);
    run.app->startUp();
    run.app->synth().modules().allocateModule(kTypeOsc);
    // A non-empty folder named autoload.wrp cannot be replaced by a file, so the exit save fails
    // while the state folder still works.
    fs::create_directories(folder / "autoload.wrp" / "inside");  // the exit save fails
    run.app->quit();  // the window closed: the failed save shows its box
    run.app->runMessageLoop();
    run.sigtermWhenModal();
    // shutDown is where the failed-save box blocks. The timer sends SIGTERM once the box is up;
    // shutDown must then finish and still return 0.
    EXPECT_EQ(run.app->shutDown(), 0);
    EXPECT_TRUE(run.sawModal);
    const fs::path recovery = state / ("recovery-" + std::to_string(::getpid()) + ".wrp");
    // The one oscillator added above reached the recovery file even though the box was closed by a
    // signal instead of a click.
    EXPECT_EQ(modulesIn(readFile(recovery)), 1);
    EXPECT_NE(readFile(folder / "wirewright.log").find("Shutdown: The patch could not be saved"), std::string::npos);
    fs::remove(recovery);
}

TEST(Hostile, TheExitSaveBoxTellsWhereTheSessionIsKept) {
    const fs::path folder = freshFolder("exit-save-box");
    const fs::path state = folder / "state";
    ProgramRun run(folder, state.string());
    run.start();
    run.app->synth().modules().allocateModule(kTypeOsc);
    fs::create_directories(folder / "autoload.wrp" / "inside");  // the exit save fails
    run.stop();
    const fs::path recovery = state / ("recovery-" + std::to_string(::getpid()) + ".wrp");
    // One box only: the save error, with no earlier message in this run.
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0].caption, "Wirewright Save error");
    // The path stands on a line of its own, between "It is kept in" and a line break.
    EXPECT_NE(run.messages.shown[0].text.find("It is kept in\n" + recovery.string() + "\n"), std::string::npos)
        << run.messages.shown[0].text;
    EXPECT_EQ(modulesIn(readFile(recovery)), 1);
    fs::remove(recovery);
}

TEST(Hostile, AShutdownStartedByASignalReportsAFailedSaveWithoutABox) {
    const fs::path folder = freshFolder("sigterm-save-fails");
    const fs::path state = folder / "state";
    SignalRun run(folder, state);
    run.app->startUp();
    fs::create_directories(folder / "autoload.wrp" / "inside");
    ::raise(SIGTERM);
    // Capture starts before the loop because the shutdown that follows the signal reports the
    // failed save on stderr instead of in a box.
    testing::internal::CaptureStderr();
    run.app->runMessageLoop();  // ends on the signal
    // No box may come up; if one did, this would wait for a click.
    EXPECT_EQ(run.app->shutDown(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not be saved"), std::string::npos) << err;
    // On stderr the location follows on the same line after "It is kept in ", unlike the box text,
    // where it has a line of its own.
    EXPECT_NE(err.find("It is kept in " + state.string()), std::string::npos) << err;
    fs::remove(state / ("recovery-" + std::to_string(::getpid()) + ".wrp"));
}

TEST(Hostile, SigtermWithTheOpenDialogOrAnErrorBoxUpEndsTheRun) {
    for (const char* what : {"Open dialog", "Maximum number of objects box"}) {
        SCOPED_TRACE(what);
        const fs::path folder = freshFolder("sigterm-modal");
        SignalRun run(folder, folder / "state");
        run.app->startUp();
        run.sigtermWhenModal();
        // Both branches open a modal window inside the call itself; the timer started just before
        // sends SIGTERM from within it.
        if (std::string(what) == "Open dialog") {
            run.app->mainWindow().command(cmd::kOpen);
        } else {
            ModuleTable& modules = run.app->synth().modules();
            // allocateModule returns 0 once the table has no free slot, so the empty loop fills
            // the patch and the paste below fails with the limit box.
            while (modules.allocateModule(kTypeOsc) != 0) {
            }
            QGuiApplication::clipboard()->setText(QString::fromStdString(patchOf(1)));
            run.app->mainWindow().command(cmd::kPaste);
        }
        EXPECT_TRUE(run.sawModal);
        run.app->runMessageLoop();  // returns at once: the signal asked to quit
        EXPECT_EQ(run.app->shutDown(), 0);
        // After the signal the exit save still ran and wrote a complete autoload.wrp.
        EXPECT_NE(readFile(folder / "autoload.wrp").find("}}}PATCH"), std::string::npos);
    }
}

TEST(Hostile, APipeNamedOnTheCommandLineGivesUpWithAMessage) {
    const fs::path folder = freshFolder("pipe-argument");
    ASSERT_EQ(::mkfifo((folder / "pipe.wrp").c_str(), 0600), 0);
    AppOptions options;
    RecordedMessages messages;
    options.folder = folder.string();
    options.device = DeviceChoice::kNull;
    options.messages = &messages;
    // A FIFO with no writer; opening it for reading would wait for a writer, which the program
    // must not do.
    options.openPatch = (folder / "pipe.wrp").string();
    Application app(options);
    app.startUp();  // returns: the window does not wait for a writer for ever
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "no data on the pipe");
    // No asterisk: the refused file left an unchanged new patch.
    EXPECT_EQ(app.mainWindow().windowTitle().toStdString(), "Wirewright " WW_VERSION " - << new patch >>");
    EXPECT_EQ(app.shutDown(), 0);
}

TEST(Hostile, SavingIntoAPipeNobodyReadsGivesUpWithTheSaveBox) {
    const fs::path folder = freshFolder("pipe-save");
    ASSERT_EQ(::mkfifo((folder / "pipe.wrp").c_str(), 0600), 0);
    ProgramRun run(folder);
    run.start();
    run.dialogs.answers.push_back((folder / "pipe.wrp").string());
    // A FIFO with no reader; opening it for writing would wait for a reader, which Save As must
    // not do.
    run.window().command(cmd::kSaveAs);  // returns: the window does not wait for a reader for ever
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0].caption, "Wirewright Save error");
    run.stop();
}

TEST(Hostile, PastingIntoAFullPatchShowsOnlyTheLimit) {
    ProgramRun run(freshFolder("paste-full"));
    run.start();
    ModuleTable& modules = run.app->synth().modules();
    // Fills every free slot. The two-module clipboard patch then cannot fit.
    while (modules.allocateModule(kTypeOsc) != 0) {
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(patchOf(2)));
    run.window().command(cmd::kPaste);
    // One box only: the limit message, with no second box about the format.
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0].text, "Maximum number of objects reached.");
    EXPECT_EQ(run.messages.shown[0].caption, "Wirewright Paste error");
    // Text that is no patch still gets the buffer's message.
    run.messages.shown.clear();
    QGuiApplication::clipboard()->setText("no patch");
    run.window().command(cmd::kPaste);
    ASSERT_EQ(run.messages.shown.size(), 1u);
    EXPECT_EQ(run.messages.shown[0].text, "Buffer has an unsupported format.");
    run.stop();
}

TEST(Hostile, RecordingIntoAFolderThatCannotBeWrittenIsReported) {
    const fs::path folder = freshFolder("record-refused");
    ProgramRun run(folder);
    run.start();
    // A missing parent folder fails for any user, root included.
    std::vector<fs::path> targets = {folder / "missing" / "take.wav"};
    if (!kRoot) {
        fs::create_directories(folder / "ro");
        // Read and search rights without write, so no file can be created inside. The right is
        // given back at the end so the folder can be removed.
        fs::permissions(folder / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        targets.push_back(folder / "ro" / "take.wav");
    }
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target);
        run.messages.shown.clear();
        run.dialogs.answers.push_back(target.string());
        run.window().command(cmd::kRecord);
        // A refused target must leave the transport stopped instead of half started.
        EXPECT_EQ(run.app->audio().playState(), PlayState::kStopped);
        ASSERT_EQ(run.messages.shown.size(), 1u);
        EXPECT_EQ(run.messages.shown[0].caption, "Wirewright Record error");
        // The target's path is followed by a line break and a parenthesised reason.
        EXPECT_NE(run.messages.shown[0].text.find(target.string() + "\n("), std::string::npos);
        // Nothing was created, not even an empty file.
        EXPECT_FALSE(fs::exists(target));
    }
    run.stop();
    if (!kRoot) fs::permissions(folder / "ro", fs::perms::owner_all);
}

// Environment variables set for one test and put back after it.
class ScopedEnv {
public:
    // Each call saves the value that was there just before it, so a variable set twice is saved
    // twice. A null value unsets the variable instead of setting it.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Walks the saved values backwards, so for a variable set twice the value saved first, the one
    // from before the test, is written last and wins.
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1) : ::unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Hostile, WithoutAStateFolderTheRecoveryCopiesGoToAPrivateTemporaryFolder) {
    const fs::path folder = freshFolder("no-state-folder");
    fs::create_directories(folder / "tmp");
    writeFile(folder / "state-file", "a file, not a folder");
    ScopedEnv env;
    // Points the temporary folder at this test's own folder so the expected private folder can be
    // predicted and checked.
    env.set("TMPDIR", (folder / "tmp").c_str());
    const std::string temporary = (folder / "tmp" / ("wirewright-" + std::to_string(::getuid()))).string();
    // The environment is not reset between the two cases. In the second case HOME is still unset
    // and XDG_STATE_HOME names a plain file.
    for (const char* what : {"HOME unset", "XDG_STATE_HOME is a file"}) {
        SCOPED_TRACE(what);
        if (std::string(what) == "HOME unset") {
            env.set("HOME", nullptr);
            env.set("XDG_STATE_HOME", nullptr);
        } else {
            env.set("XDG_STATE_HOME", (folder / "state-file").c_str());
        }
        // defaultRecoveryFolder is read after the variables are changed, so it sees the changed
        // environment.
        ProgramRun run(folder, defaultRecoveryFolder());
        run.start();
        run.app->synth().modules().allocateModule(kTypeOsc);
        // Writes the recovery copy now instead of waiting for anything later in the run.
        run.app->writeRecovery();
        const fs::path copy = fs::path(temporary) / ("recovery-" + std::to_string(::getpid()) + ".wrp");
        EXPECT_TRUE(fs::exists(copy));
        // The private folder allows the owner alone: mode 0700 exactly, with nothing for group or
        // others.
        EXPECT_EQ(fs::status(temporary).permissions() & fs::perms::all, fs::perms::owner_all);
        run.stop();
        // The log names the folder that was actually used, ending the line right after the path.
        EXPECT_NE(readFile(folder / "wirewright.log").find("Recovery: copies go to " + temporary + "\n"),
                  std::string::npos);
    }
}

TEST(Hostile, AFolderWhereNoLogCanBeWrittenGetsOneNotice) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"the log's name is a folder", [](const fs::path& f) { fs::create_directories(f); }, "Is a directory"},
        {"a full disk", [](const fs::path& f) { fs::create_symlink("/dev/full", f); }, "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = freshFolder("no-log");
        c.make(folder / "wirewright.log");
        ProgramRun run(folder);
        run.start();
        ASSERT_EQ(run.messages.shown.size(), 1u);
        // The reason is the system's text for the error, in parentheses.
        EXPECT_NE(run.messages.shown[0].text.find(std::string("(") + c.reason + ")"), std::string::npos)
            << run.messages.shown[0].text;
        run.stop();
        // Still one box after stop: the failures at exit add no second notice.
        EXPECT_EQ(run.messages.shown.size(), 1u);
        // The session is still saved even though nothing could be logged.
        EXPECT_NE(readFile(folder / "autoload.wrp").find("}}}PATCH"), std::string::npos);
    }
}

TEST(Hostile, ARecoveryFileIsLeftOverWhenNobodyHoldsItsLockWhateverRunsUnderItsNumber) {
    const fs::path folder = freshFolder("reused-pid");
    const fs::path state = folder / "state";
    fs::create_directories(state);
    // The parent process runs, but it is not the one that wrote this file.
    const std::string reused = std::to_string(::getppid());
    writeFile(state / ("recovery-" + reused + ".wrp"), patchOf(2));
    // A live owner holds the lock on its file's lock file.
    writeFile(state / "recovery-1.wrp", patchOf(1));
    // The lock file sits beside recovery-1.wrp. O_CLOEXEC keeps the descriptor out of any child
    // process, so only this test holds the lock.
    const int held = ::open((state / "recovery-1.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // An exclusive lock held until close below stands for recovery-1.wrp's running owner.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ProgramRun run(folder, state.string());
    run.start();
    ASSERT_EQ(run.messages.shown.size(), 1u);
    // The unlocked file is moved, not copied: its old name is gone.
    EXPECT_FALSE(fs::exists(state / ("recovery-" + reused + ".wrp")));
    const std::vector<fs::path> unsaved = filesStartingWith(state, "unsaved-");
    // Exactly one unsaved-* file. The locked recovery-1.wrp was not turned into one.
    ASSERT_EQ(unsaved.size(), 1u);
    EXPECT_NE(run.messages.shown[0].text.find(unsaved[0].string()), std::string::npos);
    EXPECT_EQ(modulesIn(readFile(unsaved[0])), 2);
    EXPECT_TRUE(fs::exists(state / "recovery-1.wrp"));  // its owner runs
    run.stop();
    ::close(held);
}

}  // namespace
}  // namespace ww::test
