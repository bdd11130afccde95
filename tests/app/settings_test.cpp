// wirewright.conf through its one owner: every kept setting reaches the run's own file and
// no other; settings files that are no plain file, too large, unreadable or read-only are
// never damaged and are said once; a restored session keeps its unsaved mark; the folder's
// lock that cannot be had makes a program the second in the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QAction>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "app/Application.h"
#include "app/FileCommands.h"
#include "app/Menus.h"
#include "app/MidiInputSetting.h"
#include "app/ProgramSettings.h"
#include "app_fixture.h"
#include "audio/core/LiveMidi.h"
#include "audio/device/MidiPorts.h"
#include "editor/PatchEditor.h"
#include "engine/Synth.h"
#include "gui/Commands.h"
#include "patch/ModuleTable.h"
#include "patch/ModuleType.h"
#include "support/child_process.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const bool kRoot = ::geteuid() == 0;
// Who a root run acts as where permissions must hold: nobody.
constexpr uid_t kOtherUser = 65534;

// Both reads of a start (autoload.wrp and the command line's patch) are done.
bool startedWithPatch(const std::string& log) {
    const std::size_t first = log.find("Success.");
    return first != std::string::npos && log.find("Success.", first + 1) != std::string::npos;
}

std::string title(ProgramRun& run) { return run.window().windowTitle().toStdString(); }

// Environment variables set for one test and put back after it.
class ScopedEnv {
public:
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1) : ::unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// While it lives, a root process acts as another user, so that permissions hold for it;
// the folder given is made that user's. Without root it does nothing.
class ActingAsOtherUser {
public:
    explicit ActingAsOtherUser(const fs::path& folder) {
        if (!kRoot) return;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            ::lchown(entry.path().c_str(), kOtherUser, kOtherUser);
        ::lchown(folder.c_str(), kOtherUser, kOtherUser);
        acting_ = ::setegid(kOtherUser) == 0 && ::seteuid(kOtherUser) == 0;
    }
    ~ActingAsOtherUser() {
        if (!acting_) return;
        [[maybe_unused]] const int u = ::seteuid(0);
        [[maybe_unused]] const int g = ::setegid(0);
    }
    ActingAsOtherUser(const ActingAsOtherUser&) = delete;
    ActingAsOtherUser& operator=(const ActingAsOtherUser&) = delete;

private:
    bool acting_ = false;
};

// The notices about the settings file among the messages shown.
std::vector<std::string> settingsNotices(const ProgramRun& run) {
    std::vector<std::string> notices;
    for (const auto& m : run.messages.shown)
        if (m.text.starts_with("The settings file\n")) notices.push_back(m.text);
    return notices;
}

// One MIDI input port, always there.
struct OnePortDriver final : MidiPortDriver {
    struct Port final : OpenMidiPort {
        LiveMidiSource live{1, 64};
        LiveMidiSource& source() override { return live; }
        std::size_t room() const override { return 64; }
    };
    std::vector<std::string> ports(std::string&) override { return {"Keys:0"}; }
    std::unique_ptr<OpenMidiPort> open(const std::string&, std::string&) override { return std::make_unique<Port>(); }
};

// Chooses the port of the Config > "MIDI input" submenu whose text is `text`.
void chooseMidiInput(ProgramRun& run, const std::string& text) {
    for (const MidiInputItem& item : run.app->midiInputs().menuItems())
        if (item.text == text) run.window().command(item.id);
}

// Config > "Record at the device's rate" shows a check mark.
bool recordRateChecked(ProgramRun& run) {
    const std::vector<QAction*> items = run.window().menus().actions(cmd::kRecordAtDeviceRate);
    return !items.empty() && std::all_of(items.begin(), items.end(), [](QAction* a) { return a->isChecked(); });
}

// Every kept setting changed in one run and looked at in the next: with a scratch file
// each comes back, with none ("" keeps nothing) none does, and the user's own file (where
// $XDG_CONFIG_HOME and $HOME point) is never read nor written.
TEST(Settings, EveryKeptSettingReachesTheRunsOwnFileAndNoOther) {
    const fs::path folder = freshFolder("settings-walk");
    const fs::path home = folder / "home";
    const fs::path real = home / ".config" / "wirewright" / "wirewright.conf";
    fs::create_directories(real.parent_path());
    const std::string realText = "[editor]\nzoom=75\n[RecentPatches]\nfiles=/mine.wrp\n[audio]\ndevice=alsa\n";
    writeFile(real, realText);
    ScopedEnv env;
    env.set("HOME", home.string());
    env.set("XDG_CONFIG_HOME", (home / ".config").string());
    const std::string patch = (folder / "voice.wrp").string();
    writeFile(patch, patchOf(1));
    const QRect place(40, 50, 520, 410);

    for (const std::string& conf : {std::string(), (folder / "scratch" / "wirewright.conf").string()}) {
        SCOPED_TRACE(conf.empty() ? "no settings file" : "a scratch file");
        const bool keeps = !conf.empty();
        const fs::path work = folder / (keeps ? "kept" : "none");
        fs::create_directories(work);
        OnePortDriver driver;
        {
            ProgramRun run(work, {}, conf, &driver);
            run.start();
            run.window().command(cmd::kSoundDeviceLast);
            run.window().command(cmd::kRecordAtDeviceRate);
            EXPECT_TRUE(recordRateChecked(run));
            chooseMidiInput(run, "Keys:0");
            run.dialogs.answers.push_back(patch);
            run.window().command(cmd::kOpen);
            run.window().editor()->setRecentTypes({findTypeByKey("ENV")});
            emit run.window().editor()->recentTypesChanged();
            run.window().command(cmd::kZoomIn);
            run.window().command(cmd::kZoomIn);
            run.window().setGeometry(place);
            run.window().command(cmd::kModuleBase + kTypeVca);  // unsaved at exit
            EXPECT_TRUE(settingsNotices(run).empty());
            EXPECT_EQ(run.stop(), 0);
        }
        if (keeps) {
            EXPECT_EQ(ProgramSettings(conf).soundDevice(), DeviceChoice::kNull);
            EXPECT_TRUE(ProgramSettings(conf).recordAtDeviceRate());
        }
        {
            ProgramRun run(work, {}, conf, &driver);
            run.start();
            EXPECT_EQ(run.app->midiInputs().openPorts(), keeps ? Strings{"Keys:0"} : Strings{});
            EXPECT_EQ(run.window().files().recentPatches(), keeps ? Strings{patch} : Strings{});
            EXPECT_EQ(recordRateChecked(run), keeps);
            EXPECT_EQ(run.window().editor()->recentTypes(),
                      keeps ? std::vector<int>{findTypeByKey("ENV")} : std::vector<int>{});
            EXPECT_EQ(run.window().editor()->zoom(), keeps ? 125 : 100);
            if (keeps) {
                EXPECT_EQ(run.window().geometry(), place);
            }
            EXPECT_EQ(run.app->session().patchModified(), keeps);
            run.stop();
        }
        EXPECT_EQ(readFile(real), realText);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(home / ".config")) ++files;
        EXPECT_EQ(files, 2u) << "only wirewright/ and the user's file";
    }
}

// Whole runs over settings files a hostile or careless user left: what is on disk
// afterwards, the one notice, the log line and the exit. Each run changes several
// settings (the sound device, a recent patch, the zoom at exit), so a file that cannot be
// written is tried more than once, and still said once.
TEST(Settings, SettingsFilesThatAreNoPlainWritableFileAreLeftAsTheyAreAndSaidOnce) {
    const std::string kept = "[editor]\nzoom=150\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path& conf)> make;
        const char* notice;  // part of the one notice; "" = none
        int zoomAtStart;
        std::function<void(const fs::path& conf)> after;  // what is on disk afterwards
        bool asOtherUser = false;                          // permissions must hold (root acts as nobody)
    };
    const auto unchanged = [](const std::string& text) {
        return [text](const fs::path& conf) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(conf)));
            EXPECT_EQ(readFile(conf), text);
        };
    };
    std::string large = kept + "; padding\n";
    large.resize(ProgramSettings::kMaxFileBytes + 1, ';');
    std::string largest = large.substr(0, ProgramSettings::kMaxFileBytes - 1) + "\n";
    const Case cases[] = {
        {"missing: made at the first change", [](const fs::path&) {}, "", 100,
         [](const fs::path& conf) { EXPECT_NE(readFile(conf).find("zoom=125"), std::string::npos); }},
        {"a link to a regular file: written through, the link stays",
         [&](const fs::path& conf) {
             writeFile(conf.parent_path() / "real.conf", kept);
             fs::create_symlink("real.conf", conf);
         },
         "", 150,
         [](const fs::path& conf) {
             EXPECT_TRUE(fs::is_symlink(conf));
             EXPECT_NE(readFile(conf.parent_path() / "real.conf").find("zoom=200"), std::string::npos);
         }},
        {"a link to a device node",
         [](const fs::path& conf) {
             // As root a node of our own (the null device's numbers); else the system's,
             // which a plain user cannot replace anyway.
             if (kRoot) {
                 ASSERT_EQ(::mknod((conf.parent_path() / "mynull").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
                 fs::create_symlink("mynull", conf);
             } else {
                 fs::create_symlink("/dev/null", conf);
             }
         },
         "is not a regular file but a device", 100,
         [](const fs::path& conf) {
             EXPECT_TRUE(fs::is_symlink(conf));
             EXPECT_TRUE(fs::is_character_file(conf));
         }},
        {"a named pipe: the start does not wait for a writer",
         [](const fs::path& conf) { ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0); },
         "is not a regular file but a named pipe", 100,
         [](const fs::path& conf) { EXPECT_TRUE(fs::is_fifo(conf)); }},
        {"a folder", [](const fs::path& conf) { fs::create_directories(conf); }, "is a folder", 100,
         [](const fs::path& conf) { EXPECT_TRUE(fs::is_empty(conf)); }},
        {"a link to nothing", [](const fs::path& conf) { fs::create_symlink("gone.conf", conf); }, "is a link to nothing",
         100,
         [](const fs::path& conf) {
             EXPECT_TRUE(fs::is_symlink(conf));
             EXPECT_FALSE(fs::exists(conf.parent_path() / "gone.conf"));
         }},
        {"larger than 1 MiB: defaults", [&](const fs::path& conf) { writeFile(conf, large); }, "is larger than 1 MiB",
         100, unchanged(large)},
        {"exactly 1 MiB: read", [&](const fs::path& conf) { writeFile(conf, largest); }, "", 150,
         [](const fs::path& conf) { EXPECT_NE(readFile(conf).find("zoom=200"), std::string::npos); }},
        {"unreadable",
         [&](const fs::path& conf) {
             writeFile(conf, kept);
             fs::permissions(conf, fs::perms::none);
         },
         "cannot be read (Permission denied)", 100,
         [&](const fs::path& conf) {
             fs::permissions(conf, fs::perms::owner_read);
             unchanged(kept)(conf);
         },
         true},
        {"read-only",
         [&](const fs::path& conf) {
             writeFile(conf, kept);
             fs::permissions(conf, fs::perms::owner_read);
         },
         "is read-only", 150, unchanged(kept), true},
        {"in a read-only folder",
         [&](const fs::path& conf) {
             writeFile(conf, kept);
             fs::permissions(conf.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         },
         "cannot be written: its folder", 150, unchanged(kept), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = freshFolder("settings-hostile");
        const fs::path conf = folder / "config" / "wirewright.conf";
        fs::create_directories(conf.parent_path());
        c.make(conf);
        writeFile(folder / "other.wrp", patchOf(1));
        std::vector<std::string> notices;
        {
            std::optional<ActingAsOtherUser> acting;
            if (c.asOtherUser) acting.emplace(folder);
            ProgramRun run(folder, {}, conf.string());
            const auto start = std::chrono::steady_clock::now();
            run.start();
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
            EXPECT_EQ(run.window().editor()->zoom(), c.zoomAtStart);
            run.window().command(cmd::kSoundDeviceLast);
            run.dialogs.answers.push_back((folder / "other.wrp").string());
            run.window().command(cmd::kOpen);
            run.window().command(cmd::kZoomIn);
            run.window().command(cmd::kZoomIn);
            EXPECT_EQ(run.stop(), 0);
            notices = settingsNotices(run);
        }
        fs::permissions(conf.parent_path(), fs::perms::owner_all);
        if (*c.notice == '\0') {
            EXPECT_TRUE(notices.empty()) << notices.front();
        } else {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_NE(notices[0].find(conf.string() + "\n"), std::string::npos) << notices[0];
            EXPECT_NE(notices[0].find(c.notice), std::string::npos) << notices[0];
            EXPECT_NE(readFile(folder / "wirewright.log").find("Settings: " + conf.string() + " " + c.notice),
                      std::string::npos);
        }
        c.after(conf);
        EXPECT_NE(readFile(folder / "autoload.wrp").find("}}}PATCH"), std::string::npos);
    }
}

// The program itself, with a named pipe as its settings file: it starts, and a quit
// signal ends it at once with exit code 0.
TEST(Settings, ANamedPipeAsSettingsFileNeitherHoldsUpTheStartNorTheQuitSignal) {
    const fs::path folder = freshFolder("settings-fifo-program");
    const fs::path config = folder / "config";
    fs::create_directories(config / "wirewright");
    ASSERT_EQ(::mkfifo((config / "wirewright" / "wirewright.conf").c_str(), 0600), 0);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(folder / "wirewright.log");
        Child program({"env", "-C", folder.string(), "QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + config.string(),
                       "XDG_STATE_HOME=" + (folder / "state").string(), WW_PROGRAM, "--device", "null"},
                      (folder / "program.out").string());
        ASSERT_TRUE(program.started());
        const auto started = [&] { return readFile(folder / "wirewright.log").find("Settings: ") != std::string::npos; };
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             !started() && program.running() && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(started()) << readFile(folder / "program.out");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the message loop
        ASSERT_TRUE(program.running());
        const auto sent = std::chrono::steady_clock::now();
        ::kill(program.pid(), signal);
        EXPECT_TRUE(program.wait(std::chrono::seconds(10))) << "still running";
        EXPECT_EQ(program.exitCode(), 0);
        std::printf("[ figure ] exit %.0f ms after signal %d\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count(), signal);
        EXPECT_TRUE(fs::is_fifo(config / "wirewright" / "wirewright.conf"));
        EXPECT_NE(readFile(folder / "wirewright.log").find("Shutdown: Closing logfile"), std::string::npos);
    }
}

// Two users in one shared folder: the first (umask 077) makes a lock file the second
// cannot open. The second runs as a second program does: a log of its own, its session
// kept as a recovery file, and the first one's autoload.wrp untouched.
TEST(Settings, ALockThatCannotBeOpenedMakesTheProgramTheSecondInTheFolder) {
    if (!kRoot) GTEST_SKIP() << "two users are needed: run as root, which starts each program as a user of its own";
    const fs::path folder = freshFolder("lock-two-users");
    fs::permissions(folder, fs::perms::all);
    writeFile(folder / "autoload.wrp", patchOf(3));
    fs::permissions(folder / "autoload.wrp", fs::perms::all);
    writeFile(folder / "a.wrp", patchOf(5));
    writeFile(folder / "b.wrp", patchOf(7));
    struct User {
        uid_t uid;
        fs::path home;
    };
    const User a{65534, folder / "home-a"}, b{65533, folder / "home-b"};
    for (const User& user : {a, b}) {
        fs::create_directories(user.home);
        ::chown(user.home.c_str(), user.uid, user.uid);
    }
    const auto start = [&](const User& user, const std::string& patch) {
        const std::string id = std::to_string(user.uid);
        return std::make_unique<Child>(
            Strings{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--", "sh", "-c",
                    "umask 077; exec env -C \"$0\" HOME=\"$1\" XDG_CONFIG_HOME=\"$1/config\" XDG_STATE_HOME=\"$1/state\" "
                    "XDG_RUNTIME_DIR=\"$1\" QT_QPA_PLATFORM=offscreen \"$2\" --device null \"$3\"",
                    folder.string(), user.home.string(), WW_PROGRAM, patch},
            (folder / ("out-" + id)).string());
    };
    const auto waitFor = [](const std::function<bool()>& ready) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             !ready() && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ready();
    };
    std::unique_ptr<Child> first = start(a, (folder / "a.wrp").string());
    ASSERT_TRUE(waitFor([&] { return startedWithPatch(readFile(folder / "wirewright.log")); }))
        << readFile(folder / ("out-" + std::to_string(a.uid)));
    EXPECT_EQ(fs::status(folder / "autoload.wrp.lock").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::unique_ptr<Child> second = start(b, (folder / "b.wrp").string());
    fs::path secondLog;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with("wirewright-") && startedWithPatch(readFile(entry.path())))
                secondLog = entry.path();
        return !secondLog.empty();
    })) << readFile(folder / ("out-" + std::to_string(b.uid)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second->stop();
    EXPECT_EQ(second->exitCode(), 0);
    first->stop();
    EXPECT_EQ(first->exitCode(), 0);

    EXPECT_EQ(modulesIn(readFile(folder / "autoload.wrp")), 5) << "the first program's session";
    const std::string log = readFile(secondLog);
    EXPECT_NE(log.find("Lock: autoload.wrp.lock: cannot be opened (Permission denied)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Shutdown: another program owns"), std::string::npos) << log;
    std::vector<fs::path> recovered;
    for (const auto& entry : fs::directory_iterator(b.home / "state" / "wirewright"))
        if (entry.path().filename().string().starts_with("recovery-") && entry.path().extension() == ".wrp")
            recovered.push_back(entry.path());
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(modulesIn(readFile(recovered[0])), 7) << "the second program's session";
    EXPECT_NE(readFile(folder / "wirewright.log").find("Shutdown: Closing logfile"), std::string::npos);
}

// A session that ended with unsaved changes comes back with them marked: the title shows
// "*NAME" and what would drop it asks first. The mark lives in the settings, never in
// autoload.wrp, which is written byte for byte as without it.
TEST(Settings, ARestoredSessionKeepsItsUnsavedMarkAndItsName) {
    const fs::path folder = freshFolder("session-mark");
    const std::string conf = (folder / "config" / "wirewright.conf").string();
    const fs::path voice = folder / "mono-voice.wrp";
    const auto editedSession = [&](const std::string& settings) {
        writeFile(voice, patchOf(2));
        fs::remove(folder / "autoload.wrp");
        ProgramRun run(folder, {}, settings);
        run.start();
        run.dialogs.answers.push_back(voice.string());
        run.window().command(cmd::kOpen);
        run.window().command(cmd::kModuleBase + kTypeVca);
        EXPECT_EQ(title(run), "Wirewright " WW_VERSION " - *mono-voice.wrp");
        run.stop();
        return readFile(folder / "autoload.wrp");
    };
    const std::string withoutMark = editedSession("");
    const std::string withMark = editedSession(conf);
    EXPECT_EQ(withMark, withoutMark);
    {
        ProgramRun run(folder, {}, conf);
        run.start();
        EXPECT_EQ(title(run), "Wirewright " WW_VERSION " - *mono-voice.wrp");
        // File > Recent patches > mono-voice.wrp asks; Cancel keeps the session.
        run.window().command(cmd::kRecentPatchFirst);
        EXPECT_EQ(run.dialogs.asked, Strings{"saveChanges:mono-voice.wrp"});
        EXPECT_EQ(modulesIn(readFile(voice)), 2);
        run.dialogs.asked.clear();
        run.window().command(cmd::kNew);
        EXPECT_EQ(run.dialogs.asked, Strings{"saveChanges:mono-voice.wrp"});
        run.window().command(cmd::kSave);  // saved: the mark goes
        EXPECT_EQ(modulesIn(readFile(voice)), 3);
        run.stop();
    }
    {
        ProgramRun run(folder, {}, conf);
        run.start();
        EXPECT_EQ(title(run), "Wirewright " WW_VERSION " - mono-voice.wrp");
        run.stop();
    }
    // Another folder's session has a mark of its own.
    const fs::path other = freshFolder("session-mark-other");
    writeFile(other / "autoload.wrp", withMark);
    ProgramRun run(other, {}, conf);
    run.start();
    EXPECT_FALSE(run.app->session().patchModified());
    run.stop();
}

// What the start-up read of autoload.wrp leaves behind, kept aside under its own name.
TEST(StartUp, TheDamagedAutoloadDecision) {
    struct Case {
        const char* what;
        LoadResult::Status status;
        bool patchEnded;
        ReadError error;
        std::errc openError;
        bool emptyFile;
        const char* damage;
    };
    using S = LoadResult::Status;
    const std::errc none{};
    const Case cases[] = {
        {"read whole", S::Ok, true, ReadError::None, none, false, ""},
        {"read, but the text stops before its end", S::Ok, false, ReadError::None, none, false, "cut short"},
        {"missing: a first start", S::CannotOpen, false, ReadError::None, std::errc::no_such_file_or_directory, false,
         ""},
        {"not readable", S::CannotOpen, false, ReadError::None, std::errc::permission_denied, false,
         "not readable (Permission denied)"},
        {"0 bytes: a first start", S::Failed, false, ReadError::NotPatchText, none, true, ""},
        {"no patch text", S::Failed, false, ReadError::NotPatchText, none, false, "no patch text"},
        {"a reader error part-way", S::Failed, false, ReadError::TooManyModules, none, false, "damaged"},
        {"too large", S::TooLarge, false, ReadError::None, none, false, "too large"},
        {"a pipe that stayed silent", S::NoData, false, ReadError::None, none, false, "a pipe that gave nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadResult loaded;
        loaded.status = c.status;
        loaded.read.patchEnded = c.patchEnded;
        loaded.read.error = c.error;
        loaded.openError = std::make_error_code(c.openError);
        EXPECT_EQ(autoloadDamage(loaded, c.emptyFile), c.damage);
    }
}

}  // namespace
}  // namespace ww::test
