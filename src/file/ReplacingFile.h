// Writing a file so that a write that dies half-way never destroys the file it replaces:
// the bytes go to a temporary file in the same folder, which is renamed over the target
// only when everything was written and flushed to the disk.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace ww {

class ReplacingFile {
public:
    // Creates the temporary file next to `path` (next to the file a symbolic link names,
    // so the link stays). On failure error() tells why and nothing is written.
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();  // removes the temporary file unless commit() succeeded
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Appends bytes; the first failure is kept and later writes do nothing.
    void write(std::string_view bytes);
    // Flushes, closes and renames the temporary file over the target. The target keeps
    // its permissions; a new one gets the usual ones for new files.
    std::error_code commit();
    std::error_code error() const { return error_; }

private:
    void discard();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    std::error_code error_;
    bool committed_ = false;
};

// The whole file in one go.
std::error_code writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace ww
