#include "file/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace ww {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// The file a path finally names: a symbolic link is followed, so that the link itself
// is not replaced by a plain file.
std::string resolveTarget(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
}

// The longest file name the folder takes.
std::size_t nameMaxOf(const std::string& folder) {
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<std::size_t>(n) : 255;
}

bool parseDecimal(std::string_view s, long& value) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && s.front() != '-';
}

// A process with that id runs (or exists under another user: kill then says EPERM).
bool processRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// Removes the temporary files of earlier saves to `name` in `folder` whose process has
// gone (killed or crashed before it could clean up). A name is only taken for one of
// ours when it is exactly what temporaryFileName gives for its pid and serial, so other
// files that look alike stay. A pid that was reused by a running process keeps its file
// until that process ends.
void removeStaleTemporaries(const std::string& folder, const std::string& name, std::size_t nameMax) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (candidate.size() < 2 || candidate.front() != '.') continue;
        const std::size_t tmp = candidate.rfind(".tmp");
        if (tmp == std::string_view::npos) continue;
        const std::string_view numbers = candidate.substr(tmp + 4);
        const std::size_t dash = numbers.find('-');
        long pid = 0;
        long serial = 0;
        if (dash == std::string_view::npos || !parseDecimal(numbers.substr(0, dash), pid) ||
            !parseDecimal(numbers.substr(dash + 1), serial) || pid <= 0 || pid == self ||
            serial > static_cast<long>(~0u))
            continue;
        if (candidate != temporaryFileName(name, pid, static_cast<unsigned>(serial), nameMax)) continue;
        if (!processRuns(pid)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

std::string temporaryFileName(const std::string& name, long pid, unsigned serial, std::size_t nameMax) {
    const std::string suffix = ".tmp" + std::to_string(pid) + "-" + std::to_string(serial);
    const std::size_t room = nameMax > suffix.size() + 1 ? nameMax - suffix.size() - 1 : 0;
    std::size_t keep = std::min(name.size(), room);
    // Cut at a character boundary: no half UTF-8 sequence in the name.
    if (keep < name.size())
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return "." + name.substr(0, keep) + suffix;
}

ReplacingFile::ReplacingFile(const std::string& path, int pipeWaitMs) : target_(resolveTarget(path)) {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        mode_ = Mode::Direct;
        if (pipeWaitMs >= 0 && S_ISFIFO(st.st_mode)) {
            // Without blocking, a pipe with no reader refuses the writer (ENXIO): ask
            // again until the time is up, then write as usual.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(pipeWaitMs);
            while ((fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) < 0 &&
                   errno == ENXIO && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        } else {
            // A named pipe blocks here until a reader opens it, as it does for any writer.
            fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        }
        if (fd_ < 0) error_ = lastError();
        return;
    }
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path target(target_);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    const std::string name = target.filename().string();
    const std::size_t nameMax = nameMaxOf(folder);
    removeStaleTemporaries(folder, name, nameMax);
    // Unique per process and call; O_EXCL refuses a name that is already there.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = (std::filesystem::path(folder) /
                 temporaryFileName(name, ::getpid(), serial.fetch_add(1), nameMax))
                    .string();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = lastError();
        temp_.clear();
        return;
    }
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
}

ReplacingFile::ReplacingFile(int descriptor) : mode_(Mode::Borrowed), fd_(descriptor) {
    if (fd_ < 0) error_ = std::make_error_code(std::errc::bad_file_descriptor);
}

ReplacingFile::~ReplacingFile() {
    if (!committed_) discard();
}

void ReplacingFile::discard() {
    if (fd_ >= 0 && mode_ != Mode::Borrowed) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void ReplacingFile::write(std::string_view bytes) {
    if (error_ || fd_ < 0) return;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = lastError();
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::error_code ReplacingFile::commit() {
    if (!error_ && fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        switch (mode_) {
            case Mode::Replace:
                if (::fsync(fd) != 0) error_ = lastError();
                if (::close(fd) != 0 && !error_) error_ = lastError();
                if (!error_ && ::rename(temp_.c_str(), target_.c_str()) != 0) error_ = lastError();
                break;
            // A pipe or a device cannot be synced (fsync fails with EINVAL); closing
            // still reports a late write error.
            case Mode::Direct:
                if (::close(fd) != 0) error_ = lastError();
                break;
            case Mode::Borrowed: break;
        }
    }
    if (error_) {
        discard();
        return error_;
    }
    committed_ = true;
    return {};
}

std::error_code writeFileReplacing(const std::string& path, std::string_view bytes, int pipeWaitMs) {
    ReplacingFile file(path, pipeWaitMs);
    file.write(bytes);
    return file.commit();
}

}  // namespace ww
