// Placeholder until the tool windows land.
#include "windows/ScopeWindow.h"

#include "file/Log.h"

namespace ww {

struct ScopeWindow::Impl {
    Log& log;
};

ScopeWindow::ScopeWindow(const DrawingKit&, AudioStream&, Log& log, QWidget* owner)
    : QWidget(owner, Qt::Tool), impl_(std::make_unique<Impl>(Impl{log})) {
    setWindowTitle("Output Scope");
    resize(512, 264);
    log.write("Activated: scopeWindow\n");
}

ScopeWindow::~ScopeWindow() { impl_->log.write("Deactivated: scopeWindow\n"); }

}  // namespace ww
