/*
 * Installs a handler on SIGINT, SIGTERM and SIGHUP that only records a signal, keeping each
 * earlier disposition in file-level state so that the destructor can put it back, and can set
 * SIGPIPE to be ignored the same way. A command polls caught() and, once done, calls endBySignal,
 * which restores the default action, unblocks the signal and raises it so that the process ends as
 * killed by it.
 */
#include "cli/signals.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

namespace ww::cli {

namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caughtSignal = 0;
extern "C" void onStopSignal(int signal) {
    // Only the first signal is kept, so a second Ctrl+C does not replace the one the command ends
    // by.
    if (caughtSignal == 0) caughtSignal = signal;
}

std::array<struct sigaction, kStopSignals.size()> previous{};
struct sigaction previousPipe {};
bool pipeIgnored = false;

}  // namespace

StopSignals::StopSignals(bool ignorePipe) {
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        // A signal ignored by whoever started us stays ignored (nohup, a background job).
        sigaction(kStopSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
    }
    pipeIgnored = ignorePipe;
    if (ignorePipe) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previousPipe);
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
    if (pipeIgnored) sigaction(SIGPIPE, &previousPipe, nullptr);
}

int StopSignals::caught() { return caughtSignal; }

void endBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // Unblocked so that a mask inherited or set elsewhere cannot hold the raised signal back and
    // let the process run on.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);  // the signal was ignored by whoever started us
}

}  // namespace ww::cli
