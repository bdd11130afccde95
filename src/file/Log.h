// The program's text log: start-up limits, window activations, patch loads, clipboard
// operations. UI thread only. Every writer goes through `Log`, which does nothing when
// there is no log file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ww {

class Log {
public:
    virtual ~Log() = default;
    // Appends the text as it is; each "\n" in it ends a line.
    virtual void write(std::string_view text) = 0;
};

// Writes nothing.
class NullLog final : public Log {
public:
    void write(std::string_view) override {}
};

// Keeps the text in memory (tests, and tools that show the log themselves).
class MemoryLog final : public Log {
public:
    void write(std::string_view text) override { text_.append(text); }
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// A log file, truncated when opened. When it cannot be opened the log stays closed and
// every write is dropped: the program runs on without a log. error() tells why the file
// could not be opened, or why the first write that failed did (a full disk).
class FileLog final : public Log {
public:
    explicit FileLog(const std::string& path);
    ~FileLog() override;
    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    void write(std::string_view text) override;
    void close();
    // 0 while every line went out.
    int error() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    int error_ = 0;
};

}  // namespace ww
