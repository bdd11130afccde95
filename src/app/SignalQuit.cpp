/*
 * Routes SIGINT, SIGTERM and SIGHUP to the Qt message loop through a pipe. The handler writes one
 * byte to the write end; a QSocketNotifier on the read end fires on the UI thread, empties the
 * pipe and calls quit_. The pipe is made once and shared; the destructor restores the default
 * actions.
 */
#include "app/SignalQuit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>

namespace ww {
namespace {

int pipeFds[2] = {-1, -1};

extern "C" void onQuitSignal(int) {
    // write may change errno under the interrupted code, so it is put back.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

SignalQuit::SignalQuit(std::function<void()> quit) : quit_(std::move(quit)) {
    // Non-blocking: a full pipe drops the byte instead of stalling the handler, and the reading
    // loop ends when the pipe is empty.
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] {
        char bytes[16];
        // Several signals arriving together lead to one call of quit_.
        while (::read(pipeFds[0], bytes, sizeof bytes) > 0) {
        }
        if (quit_) quit_();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

SignalQuit::~SignalQuit() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
    delete notifier_;
}

}  // namespace ww
