// The online help window: renders a help page written in a small HTML subset, whose links
// open other pages. A tool window that hides when closed. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/HidingToolWindow.h"

class QScrollBar;

namespace ww {

class Log;
struct HelpLayout;

class HelpWindow : public HidingToolWindow {
public:
    // Writes "Activated: onlineHelpWindow". Created hidden, 500 x 350 pixels.
    HelpWindow(Log& log, QWidget* owner);
    // Writes "Deactivated: onlineHelpWindow".
    ~HelpWindow() override;

    // Shows the window with the text, titled `title` or "Wirewright Help" when it is
    // empty, scrolled to the top. An empty text (a module type without a help page) shows
    // the window's fixed "No help text available" message.
    void showHelp(const std::string& title, const std::string& text);

    // Opens a help topic (help/HelpTexts.h): what a click on a link and F1 in this window
    // do. The handler, when set, decides how; without one the window shows the topic's
    // page itself and ignores topics it does not know.
    void openTopic(const std::string& topic);
    void setTopicHandler(std::function<void(const std::string&)> handler);

    // What the window shows and where, for tests and tools.
    const std::string& text() const;  // the text rendered, the fixed message included
    int scrollPosition() const;
    int maxScroll() const;
    const HelpLayout& layout() const;
    QScrollBar* scrollBar() const;
    // Scrolls by `delta` pixels, kept within the scroll range.
    void scrollBy(int delta);

    // The selection as source offsets into text(), and its plain text (tags removed,
    // "&lt;" and "&gt;" as characters).
    void select(std::size_t begin, std::size_t end);
    std::string selectedText() const;
    // Puts selectedText() on the clipboard; does nothing without a selection.
    void copySelection() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
