// SIGINT, SIGTERM and SIGHUP (Ctrl+C in the terminal, a logout, a closed terminal) end the
// message loop like closing the window, so the normal shutdown writes the autoload file
// and finishes a running recording. The handler only writes a byte to a pipe; the
// message loop reads it.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace ww {

class SignalQuit {
public:
    explicit SignalQuit(std::function<void()> quit);
    ~SignalQuit();
    SignalQuit(const SignalQuit&) = delete;
    SignalQuit& operator=(const SignalQuit&) = delete;

private:
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ww
