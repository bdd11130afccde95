#include "file/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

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

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path) : target_(resolveTarget(path)) {
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path target(target_);
    // Unique per process and call; O_EXCL refuses a name that is already there.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::string name = "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) +
                                 "-" + std::to_string(serial.fetch_add(1));
        temp_ = (target.parent_path() / name).string();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_ = lastError();
        temp_.clear();
        return;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
}

ReplacingFile::~ReplacingFile() {
    if (!committed_) discard();
}

void ReplacingFile::discard() {
    if (fd_ >= 0) ::close(fd_);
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
        if (::fsync(fd_) != 0) error_ = lastError();
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && !error_) error_ = lastError();
        if (!error_ && ::rename(temp_.c_str(), target_.c_str()) != 0) error_ = lastError();
    }
    if (error_) {
        discard();
        return error_;
    }
    committed_ = true;
    return {};
}

std::error_code writeFileReplacing(const std::string& path, std::string_view bytes) {
    ReplacingFile file(path);
    file.write(bytes);
    return file.commit();
}

}  // namespace ww
