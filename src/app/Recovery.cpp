/*
 * Keeps a file "recovery-<pid>.wrp" for this process in a state folder, and on start takes over
 * those of processes that have gone. The constructor picks the folder, falling back to the private
 * temporary one, and takes a non-blocking exclusive flock on "recovery-<pid>.lock" through
 * lockFd_, which stays open until the destructor. claimLeftOvers counts a recovery file as left
 * over when its lock file cannot be opened or can be locked, renames it to an "unsaved-" name and
 * deletes the lock file. The destructor removes the file and its lock file unless keep() was
 * called.
 */
#include "app/Recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "file/ReplacingFile.h"

namespace ww {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPrefix = "recovery-";
constexpr std::string_view kSuffix = ".wrp";
constexpr std::string_view kLockSuffix = ".lock";

// The pid in "recovery-<pid>.wrp"; 0 when the name is not of that form.
long pidOf(const std::string& name) {
    // The name needs at least one character between prefix and suffix, so "recovery-.wrp" is
    // refused.
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return 0;
    const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // At most nine digits keeps the number below one billion, so strtol cannot overflow a long;
    // "recovery-0042.wrp" gives 42.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return 0;
    return std::strtol(digits.c_str(), nullptr, 10);
}

std::string lockPathFor(const std::string& folder, long pid) {
    return folder + "/" + std::string(kPrefix) + std::to_string(pid) + std::string(kLockSuffix);
}

// Whether the owner of a recovery file still runs: it holds the lock on its lock file.
// A file without a lock file has no live owner either (the lock comes before the file).
// On a nonzero return the lock is ours, and the descriptor with it.
int lockOfDeadOwner(const std::string& lockPath, bool& ownerRuns) {
    ownerRuns = false;
    // O_NOFOLLOW makes a lock path that is a link fail to open; any failed open returns -1 with
    // ownerRuns false, so the file counts as left over.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    // LOCK_NB fails at once while another process holds the lock instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ownerRuns = true;
        ::close(fd);
        return -1;
    }
    // The caller owns the returned descriptor and must close it.
    return fd;
}

bool isOwnPrivateFolder(const std::string& folder) {
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails S_ISDIR; group and other
    // permission bits must all be clear.
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

std::string temporaryRecoveryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is used.
    const std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    const std::string folder = base + "/wirewright-" + std::to_string(::getuid());
    // An existing folder is accepted here and then checked for owner and mode.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return isOwnPrivateFolder(folder) ? folder : std::string();
}

std::string defaultRecoveryFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/wirewright";
    if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/.local/state/wirewright";
    return temporaryRecoveryFolder();
}

Recovery::Recovery(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // The error from create_directories is not looked at; is_directory alone decides.
    if (!fs::is_directory(folder_, ec)) {
        // A state folder that is a file, or one that cannot be made: a copy somewhere is
        // better than none.
        folder_ = temporaryRecoveryFolder();
        fellBack_ = true;
        if (folder_.empty()) return;
    }
    // Asking for the temporary folder itself counts as falling back as well.
    fellBack_ = fellBack_ || folder_ == temporaryRecoveryFolder();
    const long pid = static_cast<long>(::getpid());
    path_ = folder_ + "/" + std::string(kPrefix) + std::to_string(pid) + std::string(kSuffix);
    lockPath_ = lockPathFor(folder_, pid);
    lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX | LOCK_NB);
}

Recovery::~Recovery() {
    if (!kept_) remove();
    if (lockFd_ >= 0) {
        if (!kept_ && !exists_) ::unlink(lockPath_.c_str());
        ::close(lockFd_);
    }
}

std::vector<std::string> Recovery::claimLeftOvers() {
    std::vector<std::string> claimed;
    std::error_code ec;
    if (folder_.empty() || !fs::is_directory(folder_, ec)) return claimed;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Stamp is year, month, day, then hour, minute, second, fifteen characters in a 32-byte
    // buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        const long pid = pidOf(name);
        // Skips this process's own file, other names and anything not a regular file.
        if (pid == 0 || pid == ::getpid() || !entry.is_regular_file(ec)) continue;
        const std::string lockPath = lockPathFor(folder_, pid);
        bool ownerRuns = false;
        const int lock = lockOfDeadOwner(lockPath, ownerRuns);
        if (ownerRuns) continue;
        // n = 0 gives "unsaved-<stamp>.wrp", then "-1" to "-99" for several files claimed in the
        // same second; a failed rename stops trying and the file stays.
        for (int n = 0; n < 100; ++n) {
            const std::string target = folder_ + "/unsaved-" + stamp + (n ? "-" + std::to_string(n) : "") + ".wrp";
            if (fs::exists(target, ec)) continue;
            fs::rename(entry.path(), target, ec);
            if (!ec) claimed.push_back(target);
            break;
        }
        // The lock file is deleted only when its lock was ours; without a lock file there is
        // nothing to close.
        if (lock >= 0) {
            ::unlink(lockPath.c_str());
            ::close(lock);
        }
    }
    return claimed;
}

void Recovery::write(std::string_view text) {
    // Unchanged text is skipped only while the file is known to exist.
    if (path_.empty() || (exists_ && text == written_)) return;
    // A true result leaves written_ and exists_ as they were, so the next call writes again.
    if (writeFileReplacing(path_, text)) return;
    written_ = text;
    exists_ = true;
}

void Recovery::remove() {
    if (!exists_) return;
    std::error_code ec;
    fs::remove(path_, ec);
    exists_ = false;
    written_.clear();
}

}  // namespace ww
