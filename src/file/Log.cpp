#include "file/Log.h"

namespace ww {

FileLog::FileLog(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

FileLog::~FileLog() { close(); }

void FileLog::write(std::string_view text) {
    if (file_ == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    // A diagnostic record: flush each piece so a crash keeps what came before it.
    std::fflush(file_);
}

void FileLog::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

}  // namespace ww
