// The output scope: the left and right traces of the stream's scope feed. A tool window
// that hides when closed; the feed runs only while it is visible. UI thread only.
#pragma once

#include <QWidget>
#include <memory>

namespace ww {

class AudioStream;
class Log;
struct DrawingKit;

class ScopeWindow : public QWidget {
public:
    // Writes "Activated: scopeWindow".
    ScopeWindow(const DrawingKit& kit, AudioStream& audio, Log& log, QWidget* owner);
    // Writes "Deactivated: scopeWindow".
    ~ScopeWindow() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ww
