// A child process for the end-to-end tests (a JACK server, a sequencer, the command-line
// program, a plugin host), with its output in a log file and, if asked, its standard
// input from a pipe kept open (for jalv's console); killed if still running at the end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ww::test {

class Child {
public:
    Child(const std::vector<std::string>& args, const std::string& logPath, bool keepStdinOpen = false) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (keepStdinOpen && ::pipe(stdin_) == 0) {
            posix_spawn_file_actions_adddup2(&actions, stdin_[0], 0);
            posix_spawn_file_actions_addclose(&actions, stdin_[1]);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (stdin_[0] >= 0) ::close(stdin_[0]);
    }
    ~Child() {
        stop();
        if (stdin_[1] >= 0) ::close(stdin_[1]);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }
    // Waits for the exit; false when it did not come in time.
    bool wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (running())
            if (std::chrono::steady_clock::now() > end) return false;
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }
    // SIGTERM, then SIGKILL after 5 seconds.
    void stop() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        if (!wait(std::chrono::seconds(5))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    int exitCode() const { return exitCode_; }
    // A line for a child started with its standard input kept open.
    bool writeInput(const std::string& text) {
        return stdin_[1] >= 0 && ::write(stdin_[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void kill9() {
        if (!running()) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
    int stdin_[2] = {-1, -1};
};

}  // namespace ww::test
