// The file side of the patch: loading and saving patch files, the clipboard text, the
// view offset, the modified flag, the current file and the window title.
//
// UI thread only. Loading changes the module table through its operations, which take
// the engine mutex; nothing here holds it across a whole load.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "file/PatchInput.h"
#include "file/PatchReader.h"
#include "file/PatchText.h"

namespace ww {

class ModuleTable;
class SettingsSink;
class MessageSink;
class Log;

// What the session tells the main window.
class SessionView {
public:
    virtual ~SessionView() = default;
    virtual void setWindowTitle(const std::string& title) = 0;
};

struct LoadResult {
    // TooLarge: the text goes on past kMaxPatchTextBytes; nothing was read or changed.
    // NoData: a named pipe stayed silent past the session's pipe wait; nothing changed.
    enum class Status { Ok, CannotOpen, Failed, TooLarge, NoData };
    Status status = Status::Ok;
    ReadResult read;            // what the reader said (not set when the file could not be opened)
    std::error_code openError;  // why the file could not be opened (CannotOpen)

    bool ok() const { return status == Status::Ok; }
    // Read, but the text ends before its patch does (see ReadResult::cutShort).
    bool cutShort() const { return ok() && read.cutShort(); }
};

// The general messages of the loads, after the reader's own.
inline constexpr std::string_view kCannotOpenMessage = "Error opening file.";
inline constexpr std::string_view kFileDamagedMessage = "File has an unsupported format or is damaged.";
inline constexpr std::string_view kTooLargeMessage =
    "File is too large for a patch (more than 256 MB); it was not read.";
inline constexpr std::string_view kBufferDamagedMessage = "Buffer has an unsupported format.";
inline constexpr std::string_view kNoPipeDataMessage = "no data on the pipe";
// The main window's text before the current file's title.
inline constexpr std::string_view kVersionText = "Wirewright " WW_VERSION " - ";
inline constexpr std::string_view kNewPatchTitle = "<< new patch >>";

class PatchSession {
public:
    PatchSession(ModuleTable& modules, SettingsSink& settings, MessageSink& messages, Log& log,
                 SessionView* view = nullptr);

    // The patch editor's scroll position in patch coordinates. Saved texts store it;
    // merged modules are placed relative to it.
    PatchPoint viewOffset;

    // Reads a patch file. With replace the view goes to (0, 0) and the patch is cleared
    // first, and a successful read clears the modified flag, unless the text was cut
    // short. The reader's own messages are always shown; showMessages governs the general
    // ones ("Error opening file.", "File has an unsupported format or is damaged.", and the
    // warning of a text cut short). The log gets every step.
    // Only regular files and named pipes are opened (a device such as /dev/zero is
    // refused as a file that cannot be opened), and no more than kMaxPatchTextBytes is
    // read: a longer patch text is refused with its own message and changes nothing.
    LoadResult loadPatchFile(const std::string& path, bool showMessages, bool replace);
    // The same from an open descriptor the caller keeps (standard input), whatever it is.
    LoadResult loadPatchFile(int descriptor, bool showMessages, bool replace);
    // Merges patch text from a buffer (the clipboard); the text ends at its first NUL.
    LoadResult loadPatchBuffer(std::string_view text, bool showMessages);

    // File > Open (replace) and Insert file: loadPatchFile with messages, and the current
    // file follows what was read. A file that was not read (it could not be opened, was
    // too large, or a pipe gave nothing) leaves the current file as it was; a read that
    // stopped part-way, or a text cut short, shows what it built under no file name, so
    // that Save asks for one instead of writing the part over the whole. Refreshes the title.
    LoadResult openPatchFile(const std::string& path, bool replace);

    // Opens a patch as a copy (the examples): read as Open reads it, then shown under
    // `name` with no file behind it, so that Save asks where to save and the file read is
    // never written. A file that was not read leaves everything as it was.
    LoadResult openCopy(const std::string& path, const std::string& name);

    // How long loads from a named pipe wait for its writer, and for each piece after the
    // first, and saves into one for its reader; -1 (the default) waits as long as it takes.
    void setPipeWait(int milliseconds) { pipeWaitMs_ = milliseconds; }

    // Writes the patch (or the selection) to the file through a temporary file that
    // replaces it only when complete. On success clears the modified flag and refreshes
    // the title; on failure leaves the old file, the flag and the title as they were and
    // returns why.
    [[nodiscard]] std::error_code savePatchFile(const std::string& path, bool selectionOnly,
                                                bool withSettings);

    // The clipboard text of the selected modules (name "CLIPBOARD", no settings).
    std::string selectionText() const;
    // The log line of a copy: the buffer's length (text plus NUL) and the handle of the
    // memory block given to the clipboard (0 when it could not be allocated).
    void logClipboardCopy(std::size_t bufferLength, long long handle);
    // Merges clipboard text (Paste); writes the log line first.
    LoadResult pasteText(std::string_view text);

    // File > New: view to (0, 0), patch cleared, no current file, not modified.
    void newPatch();

    bool patchModified() const { return patchModified_; }
    // Sets the flag; refreshes the title when it was clear.
    void markPatchModified();

    std::string currentFilePath() const;
    std::string currentFileTitle() const;
    // The dialogs' choice (path and its file name part).
    void setCurrentFile(const std::string& path, const std::string& title);

    // The current file's title; without one the name of the copy opened last, or
    // "<< new patch >>".
    std::string patchName() const;
    // The version text, "*" while the patch has unsaved changes, then patchName().
    std::string windowTitle() const;
    void updateWindowTitle();

private:
    LoadResult load(PatchInput input, bool showMessages, bool replace);
    LoadResult read(std::string_view text, PatchSource source);
    void report(std::string_view message, bool show, std::string_view logLine);

    ModuleTable& modules_;
    SettingsSink& settings_;
    MessageSink& messages_;
    Log& log_;
    SessionView* view_;
    int pipeWaitMs_ = -1;
    bool patchModified_ = false;
    std::string copyName_;  // shown while there is no current file
};

}  // namespace ww
