// Placeholder until the tool windows land.
#include "windows/MasterPatchWindow.h"

#include "file/Log.h"

namespace ww {

MasterPatchWindow::MasterPatchWindow(Log& log, QWidget* parent) : QWidget(parent), log_(log) {
    hide();
    log_.write("Activated: masterPatchWindow\n");
}

MasterPatchWindow::~MasterPatchWindow() { log_.write("Deactivated: masterPatchWindow\n"); }

}  // namespace ww
