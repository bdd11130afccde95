#include "file/Log.h"

#include <cerrno>

namespace ww {

FileLog::FileLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (file_ == nullptr) error_ = errno != 0 ? errno : EIO;
}

FileLog::~FileLog() { close(); }

void FileLog::write(std::string_view text) {
    if (file_ == nullptr) return;
    errno = 0;
    // A diagnostic record: flush each piece so a crash keeps what came before it.
    const bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void FileLog::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace ww
