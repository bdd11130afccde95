// The output scope: the left and right traces of the stream's scope feed. A tool window
// that hides when closed; the feed runs only while it is visible. UI thread only.
#pragma once

#include <memory>

#include "gui/HidingToolWindow.h"

class QPainter;

namespace ww {

class AudioStream;
class Log;
class ScopeFeed;
struct DrawingKit;

// The two traces of the snapshot as it stands (all 1024 points), the centre lines over
// them and their labels, for a client `width` logical pixels wide. Follows the painter's
// device pixel ratio. Does not rearm the feed.
void paintScope(QPainter& painter, const DrawingKit& kit, const ScopeFeed& feed, int width);

class ScopeWindow : public HidingToolWindow {
public:
    // Writes "Activated: scopeWindow". Starts hidden; the stream feeds the scope only
    // while it is visible.
    ScopeWindow(const DrawingKit& kit, AudioStream& audio, Log& log, QWidget* owner);
    // Writes "Deactivated: scopeWindow".
    ~ScopeWindow() override;

    // The 100 ms timer's look at the feed: a complete snapshot repaints the window.
    // Returns whether it did.
    bool checkSnapshot();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
