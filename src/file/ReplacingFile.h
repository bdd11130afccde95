// Writing a file so that a write that dies half-way never destroys the file it replaces:
// the bytes go to a temporary file in the same folder, which is renamed over the target
// only when everything was written and flushed to the disk.
//
// Only regular files (and names not yet taken) are replaced that way. A target that
// exists and is something else (a named pipe, a device such as /dev/null) is written
// into directly, which is how a render is piped into another program; a folder cannot be
// written.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace ww {

class ReplacingFile {
public:
    // Creates the temporary file next to `path` (next to the file a symbolic link names,
    // so the link stays), or opens a target that is no regular file. On failure error()
    // tells why and nothing is written. Temporary files that earlier saves to the same
    // name left behind, by processes that no longer run (killed, crashed), are removed
    // first. A named pipe waits for its reader as long as it takes, or with
    // pipeWaitMs >= 0 no longer than that (then the error is ENXIO).
    explicit ReplacingFile(const std::string& path, int pipeWaitMs = -1);
    // Writes into a descriptor the caller keeps open (standard output): commit() neither
    // syncs nor closes it.
    explicit ReplacingFile(int descriptor);
    ~ReplacingFile();  // removes the temporary file unless commit() succeeded
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Appends bytes; the first failure is kept and later writes do nothing.
    void write(std::string_view bytes);
    // Flushes, closes and renames the temporary file over the target. The target keeps
    // its permissions; a new one gets the usual ones for new files.
    std::error_code commit();
    std::error_code error() const { return error_; }
    // The temporary file's path; empty when the target is written directly.
    const std::string& temporaryPath() const { return temp_; }

private:
    enum class Mode { Replace, Direct, Borrowed };
    void discard();

    Mode mode_ = Mode::Replace;
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    std::error_code error_;
    bool committed_ = false;
};

// The whole file in one go.
std::error_code writeFileReplacing(const std::string& path, std::string_view bytes, int pipeWaitMs = -1);

// The temporary file's name (without folder) for a target file name, a process and a
// serial number: "." + name + ".tmp" + pid + "-" + serial, with the name cut short when
// the whole would not fit in `nameMax` bytes, so that every name that fits can be saved.
std::string temporaryFileName(const std::string& name, long pid, unsigned serial, std::size_t nameMax);

}  // namespace ww
