// The patch text reader: turns a patch text into modules of the module table.
//
// UI thread. The reader adds modules to whatever the table holds (callers that replace
// the patch clear it first). It stops at its first error and keeps what it has built:
// the modules created so far stay, the connections among them are made, and settings
// already met stay in force. Structural changes go through the table's operations,
// which take the engine mutex; controls, positions and pattern cells of a new module are
// written directly, like the editor's knob changes.
#pragma once

#include <string>
#include <string_view>

#include "file/PatchText.h"

namespace ww {

class ModuleTable;
class SettingsSink;
class Log;

enum class ReadError {
    None,
    NotPatchText,  // the first words are not "FILETYPE WRP": nothing changed
    WrongVersion,
    UnexpectedPatchStart,   // "{{{PATCH" not outside
    UnexpectedPatchEnd,     // "}}}PATCH" not in the patch
    UnexpectedModuleStart,  // "{{{MODULE" not in the patch
    UnexpectedModuleEnd,    // "}}}MODULE" not in a module
    UnexpectedOffset,       // "OFFSET" outside the patch
    BadPot,
    BadInput,
    BadCableColor,
    BadDrum,
    BadControllers,
    BadModuleNumber,  // "{{{MODULE" with number 0
    TooManyModules,
};

struct ReadResult {
    ReadError error = ReadError::None;
    std::string requestedKey;   // the key of a BadModuleNumber line
    bool olderProduct = false;  // the text named the older product: the user gets a warning
    int modulesCreated = 0;
    // "}}}PATCH" was met. The reader does not need it, but every text the writer makes
    // ends its patch so, and one that does not was cut short.
    bool patchEnded = false;

    bool ok() const { return error == ReadError::None; }
    // Read without an error, yet the text ends before its patch does: a file that was
    // cut off, or no patch after its first words. The reader keeps it; the callers say so.
    bool cutShort() const { return ok() && !patchEnded; }
};

// Where the text comes from; only the log line differs.
enum class PatchSource { File, Buffer };

struct ReadTarget {
    ModuleTable& modules;
    PatchPoint viewOffset;             // merged modules are placed relative to it
    SettingsSink* settings = nullptr;  // null: settings keywords are read and dropped
    Log* log = nullptr;                // null: no log lines
};

// Reads the whole text (a buffer's text ends at its first NUL: cut it before calling).
ReadResult readPatch(std::string_view text, PatchSource source, const ReadTarget& target);

// The message the user gets for an error; empty for None and NotPatchText, which the
// reader does not report itself.
std::string readErrorMessage(const ReadResult& result);

// What the user is told of a text that was cut short, with what was read of it:
// "The patch text is cut short: it ends before its patch does. 10 modules were read."
std::string cutShortMessage(const ReadResult& result);

// The warning for a text of the older product.
inline constexpr std::string_view kOlderProductWarning =
    "This is an old Zintorak file.\n"
    "Wirewright will try to convert it, but result can sound different as in Zintorak.";

}  // namespace ww
