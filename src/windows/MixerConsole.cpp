// Placeholder until the tool windows land.
#include "windows/MixerConsole.h"

#include "file/Log.h"

namespace ww {

struct MixerConsole::Impl {
    Log& log;
};

MixerConsole::MixerConsole(const DrawingKit&, Synth&, PatchSession&, Log& log, QWidget* owner)
    : QWidget(owner, Qt::Tool), impl_(std::make_unique<Impl>(Impl{log})) {
    setWindowTitle("Mixer Console");
    resize(400, 300);
    log.write("Activated: mixerConsoleWindow\n");
}

MixerConsole::~MixerConsole() { impl_->log.write("Deactivated: mixerConsoleWindow\n"); }

void MixerConsole::consoleChanged() { update(); }

}  // namespace ww
