#include "app/Recovery.h"

#include <signal.h>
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

bool processRuns(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The pid in "recovery-<pid>.wrp"; 0 when the name is not of that form.
long pidOf(const std::string& name) {
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return 0;
    const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return 0;
    return std::strtol(digits.c_str(), nullptr, 10);
}

}  // namespace

std::string defaultRecoveryFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/wirewright";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/state/wirewright";
    return {};
}

Recovery::Recovery(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty()) path_ = folder_ + "/" + std::string(kPrefix) + std::to_string(::getpid()) + std::string(kSuffix);
}

std::vector<std::string> Recovery::claimLeftOvers() {
    std::vector<std::string> claimed;
    std::error_code ec;
    if (folder_.empty() || !fs::is_directory(folder_, ec)) return claimed;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        const long pid = pidOf(name);
        if (pid == 0 || pid == ::getpid() || processRuns(pid) || !entry.is_regular_file(ec)) continue;
        for (int n = 0; n < 100; ++n) {
            const std::string target = folder_ + "/unsaved-" + stamp + (n ? "-" + std::to_string(n) : "") + ".wrp";
            if (fs::exists(target, ec)) continue;
            fs::rename(entry.path(), target, ec);
            if (!ec) claimed.push_back(target);
            break;
        }
    }
    return claimed;
}

void Recovery::write(std::string_view text) {
    if (path_.empty() || (exists_ && text == written_)) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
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
