// The online help window: renders a help page written in a small HTML subset. A tool
// window that hides when closed. UI thread only.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

namespace ww {

class Log;

class HelpWindow : public QWidget {
public:
    // Writes "Activated: onlineHelpWindow".
    HelpWindow(Log& log, QWidget* owner);
    // Writes "Deactivated: onlineHelpWindow".
    ~HelpWindow() override;

    // Shows the window with the text, titled `title` or "Wirewright Help" when it is
    // empty, scrolled to the top.
    void showHelp(const std::string& title, const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
