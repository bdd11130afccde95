// Placeholder until the help window lands.
#include "windows/HelpWindow.h"

#include "file/Log.h"

namespace ww {

struct HelpWindow::Impl {
    Log& log;
    std::string text;
};

HelpWindow::HelpWindow(Log& log, QWidget* owner)
    : QWidget(owner, Qt::Tool), impl_(std::make_unique<Impl>(Impl{log, {}})) {
    setWindowTitle("Wirewright Help");
    resize(500, 350);
    log.write("Activated: onlineHelpWindow\n");
}

HelpWindow::~HelpWindow() { impl_->log.write("Deactivated: onlineHelpWindow\n"); }

void HelpWindow::showHelp(const std::string& title, const std::string& text) {
    impl_->text = text;
    setWindowTitle(title.empty() ? QString("Wirewright Help") : QString::fromStdString(title));
    show();
    update();
}

}  // namespace ww
