// The signals that ask wirewright-cli to stop (Ctrl+C, a polite kill, a closed terminal)
// while a command has something to finish or clean up. The handler only notes the
// signal; the command looks at it between blocks, finishes or removes what it wrote and
// then ends as the signal asked.
#pragma once

#include <csignal>

namespace ww::cli {

class StopSignals {
public:
    // Catches SIGINT, SIGTERM and SIGHUP until destroyed; one that was ignored when the
    // process started (nohup) stays ignored. The handler does not restart
    // interrupted calls, so that an open of a pipe nobody reads can be given up. With
    // ignorePipe, a reader of stderr that went away (SIGPIPE) does not end the process
    // either: its writes fail quietly instead.
    explicit StopSignals(bool ignorePipe = false);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal caught since construction, or 0.
    static int caught();
};

// Ends the process as the signal would have without a handler (the shell sees "killed
// by SIGINT", and a script that runs us stops too).
[[noreturn]] void endBySignal(int signal);

}  // namespace ww::cli
