// The desktop program's own figures, measured in one process (not timed tests):
//   app_bench startup   start-up to the first paint of the main window with a full
//                       254-module autoload.wrp
//   app_bench idle [S]  CPU of the whole process over S seconds (30) with the transport
//                       stopped and nothing moving
//   app_bench edits [S] underruns while the 64-voice patch plays at bufferSize 256 for S
//                       seconds (60) on the null device, while a script creates, moves and
//                       deletes modules and reloads patches, as fast as a busy user
//   app_bench play [S]  the same without the edits: the machine's own underruns
// Run it under a real X server (scripts/with-xvfb.sh) or QT_QPA_PLATFORM=offscreen.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>
#include <string>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "audio/core/AudioStream.h"
#include "engine/Synth.h"
#include "file/PatchSession.h"
#include "file/PatchWriter.h"
#include "file/Settings.h"
#include "gui/Commands.h"
#include "patch/ModuleTable.h"
#include "support/voices.h"

namespace {

namespace fs = std::filesystem;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A folder holding `text` as autoload.wrp.
fs::path folderWith(const std::string& name, const std::string& text) {
    const fs::path folder = fs::temp_directory_path() / ("wirewright-bench-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "autoload.wrp", std::ios::binary) << text;
    return folder;
}

// The patch text with its settings; `bufferSize` is the size it sets.
std::string patchOf(void (*build)(ww::Synth&, int), int n, int bufferSize = ww::kDefaultBufferSize) {
    ww::Synth synth;
    build(synth, n);
    ww::KeptSettings settings;
    settings.setBufferSize(bufferSize);
    return ww::patchText({synth.modules(), {0, 0}, &settings}, {"autoload.wrp", false, true});
}

void fullTable(ww::Synth& synth, int) { ww::bench::buildFullTable(synth); }

void waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// CPU seconds of each thread of the process, by name.
std::vector<std::pair<std::string, double>> threadSeconds() {
    std::vector<std::pair<std::string, double>> threads;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream statFile(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        // Fields after the parenthesised name: state is field 3, utime 14, stime 15.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        double user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) user = std::stod(field);
            if (i == 15) system = std::stod(field);
        }
        threads.emplace_back(name + " " + entry.path().filename().string(), (user + system) / tick);
    }
    return threads;
}

int startup() {
    const fs::path folder = folderWith("startup", patchOf(fullTable, 0));
    QElapsedTimer clock;
    clock.start();
    ww::AppOptions options;
    options.folder = folder.string();
    options.device = ww::DeviceChoice::kNull;
    ww::Application app(options);
    FirstPaint paint;
    qApp->installEventFilter(&paint);
    app.startUp();
    while (!paint.painted && clock.elapsed() < 10'000) QApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    qApp->removeEventFilter(&paint);
    int modules = 0;
    for (int slot = 1; slot < 255; ++slot) modules += app.synth().modules()[slot].type != 0;
    std::printf("startup: %d modules, first paint after %.1f ms\n", modules, ms);
    app.shutDown();
    return 0;
}

int idle(int seconds) {
    const fs::path folder = folderWith("idle", patchOf(ww::bench::buildVoices, 64));
    ww::AppOptions options;
    options.folder = folder.string();
    options.device = ww::DeviceChoice::kNull;
    ww::Application app(options);
    app.startUp();
    waitMs(1000);  // settle after start-up
    const double cpu0 = cpuSeconds();
    const auto threads0 = threadSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, [&] { app.quit(); });
    app.runMessageLoop();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    std::printf("idle: %.1f s stopped, %.3f s of CPU, %.2f %% of one core\n", elapsed, cpu, 100 * cpu / elapsed);
    // Each thread's share (the first is the UI thread).
    for (const auto& [name, seconds] : threadSeconds()) {
        double before = 0;
        for (const auto& [name0, seconds0] : threads0)
            if (name0 == name) before = seconds0;
        if (seconds > before)
            std::printf("  thread %s: %.2f %% of one core\n", name.c_str(), 100 * (seconds - before) / elapsed);
    }
    app.shutDown();
    return 0;
}

int edits(int seconds, bool editing) {
    const std::string voices = patchOf(ww::bench::buildVoices, 64, 256);
    const fs::path folder = folderWith("edits", voices);
    std::ofstream(folder / "voices.wrp", std::ios::binary) << voices;
    ww::AppOptions options;
    options.folder = folder.string();
    options.device = ww::DeviceChoice::kNull;
    ww::Application app(options);
    app.startUp();
    ww::MainWindow& window = app.mainWindow();
    window.command(ww::cmd::kBufferSize256);
    window.command(ww::cmd::kPlay);

    ww::ModuleTable& modules = app.synth().modules();
    std::mt19937 random(7);
    int steps = 0, loads = 0;
    QTimer script;
    // Every 50 ms: create a module, move one, delete one; every 5 s reload the patch.
    QObject::connect(&script, &QTimer::timeout, [&] {
        ++steps;
        if (steps % 100 == 0) {
            app.session().loadPatchFile((folder / "voices.wrp").string(), false, true);
            ++loads;
            return;
        }
        const int type = 3 + static_cast<int>(random() % 79);
        if (const int slot = modules.allocateModule(type)) {
            modules[slot].x = static_cast<int>(random() % 2000);
            modules[slot].y = static_cast<int>(random() % 2000);
        }
        const int moved = 1 + static_cast<int>(random() % 254);
        if (modules[moved].type != 0) modules[moved].x += 8;
        const int gone = 1 + static_cast<int>(random() % 254);
        if (modules[gone].type != 0 && random() % 2) modules.deleteModule(gone);
        window.editor()->requestRedraw(true);
    });
    if (editing) script.start(50);
    QTimer::singleShot(seconds * 1000, [&] { app.quit(); });
    const std::uint64_t blocks0 = app.audio().blocksQueued();
    app.runMessageLoop();
    std::printf("%s: %d s at bufferSize %d, %d edit steps, %d patch loads, %llu blocks, %llu underruns\n",
                editing ? "edits" : "play", seconds, app.audio().bufferSize(), steps, loads,
                static_cast<unsigned long long>(app.audio().blocksQueued() - blocks0),
                static_cast<unsigned long long>(app.deviceUnderruns()));
    app.shutDown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "startup") return startup();
    if (mode == "idle") return idle(seconds > 0 ? seconds : 30);
    if (mode == "edits") return edits(seconds > 0 ? seconds : 60, true);
    if (mode == "play") return edits(seconds > 0 ? seconds : 60, false);
    std::fprintf(stderr, "usage: app_bench startup | idle [SECONDS] | edits [SECONDS] | play [SECONDS]\n");
    return 2;
}
