// wirewright: the desktop program.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Recovery.h"
#include "app/SignalQuit.h"
#include "app/ProgramSettings.h"
#include "gui/AppIcon.h"

int main(int argc, char** argv) {
    // Copies the arguments before QApplication, which may strip the options it recognises, is
    // built.
    const std::vector<std::string> args(argv, argv + argc);
    ww::CommandLine line = ww::parseCommandLine(args);
    // A parse error prints its reason and the usage text to stderr and exits with status 2; help
    // and version exit 0 before any window or device exists.
    if (!line.error.empty()) {
        std::fprintf(stderr, "wirewright: %s\n%s", line.error.c_str(), ww::kUsageText);
        return 2;
    }
    if (line.help) {
        std::fputs(ww::kUsageText, stdout);
        return 0;
    }
    if (line.version) {
        std::printf("wirewright %s\n", WW_VERSION);
        return 0;
    }

    // The patch is named relative to the folder the user gave it in; a desktop start then
    // moves to the user's data folder, so autoload.wrp and the log do not land in $HOME.
    if (!line.patch.empty()) {
        std::error_code ec;
        // The error_code form keeps a failing absolute() from throwing; on failure the patch name
        // stays as the user typed it.
        const std::filesystem::path absolute = std::filesystem::absolute(line.patch, ec);
        if (!ec) line.patch = absolute.string();
    }
    if (line.desktop) {
        const std::string folder = ww::desktopFolder();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        // An empty folder name, a failed create_directories or a failed chdir each leave the
        // working folder as it was, with only a warning printed.
        if (folder.empty() || ec || ::chdir(folder.c_str()) != 0)
            std::fprintf(stderr, "wirewright: cannot work in %s; staying in the current folder\n", folder.c_str());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("wirewright");
    QApplication::setDesktopFileName("wirewright");
    // The event loop keeps running after the last window closes, so quitting is left to the
    // program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ww::appIcon());

    ww::AppOptions options;
    options.device = line.device;
    options.deviceOptions = {line.name, !line.noConnect};
    options.openPatch = line.patch;
    options.recoveryFolder = ww::defaultRecoveryFolder();
    options.configFile = ww::defaultConfigFile();
    ww::Application program(options);
    // quitSignals lives until main returns, so for the whole of run() a signal reaches
    // quitOnSignal.
    ww::SignalQuit quitSignals([&program] { program.quitOnSignal(); });
    return program.run();
}
