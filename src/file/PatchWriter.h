// The patch text writer: turns the module table into patch text.
//
// UI thread; reads only what that thread alone changes (types, positions, controls,
// connections, pattern cells, the selection, the settings) and takes no lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "file/PatchText.h"

namespace ww {

class ModuleTable;
class SettingsSink;

struct WriteSource {
    const ModuleTable& modules;
    PatchPoint viewOffset;                   // written as the PATCH section's OFFSET
    const SettingsSink* settings = nullptr;  // read only with withSettings
};

struct WriteOptions {
    std::string_view name;       // the NAME line: a file's full path, "autoload.wrp", "CLIPBOARD"
    bool selectionOnly = false;  // only selected modules, and only cables among them
    bool withSettings = false;   // the FILEPATHS, SETTINGS and WINDOWS sections
};

// Where the text goes: every piece is counted, and appended to the buffer when there is
// one (kept NUL-terminated; a piece that does not fit is cut, the count goes on).
class TextOut {
public:
    TextOut() = default;  // counts only
    TextOut(char* buffer, std::size_t capacity);

    void write(std::string_view piece);
    std::size_t count() const { return count_; }

private:
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

// Writes the text; returns the number of characters plus 1 (room for the NUL). A
// counting pass and a writing pass with nothing changed in between give the same count.
std::size_t writePatch(const WriteSource& source, const WriteOptions& options, TextOut& out);

// The whole text as a string: a counting pass sizes the buffer, a writing pass fills it.
std::string patchText(const WriteSource& source, const WriteOptions& options);

}  // namespace ww
