// The file commands of the File menu and the start-up prompt: New, Open, Insert file,
// opening a recovered file, Save and Save As, with the question before a patch with
// unsaved changes is replaced and the message of a save that failed. The main window
// owns one and calls it. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/RecentPatches.h"

class QWidget;

namespace ww {

class FileDialogs;
class MessageSink;
class PatchEditor;
class PatchSession;

// The message box of a save that failed.
inline constexpr std::string_view kSaveErrorCaption = "Wirewright Save error";
std::string saveErrorText(const std::string& path, std::error_code reason);
// The same for a recording whose file cannot be created.
inline constexpr std::string_view kRecordErrorCaption = "Wirewright Record error";
std::string recordErrorText(const std::string& path, const std::string& reason);

class FileCommands {
public:
    // The dialogs and message boxes open over `owner`.
    FileCommands(PatchSession& session, FileDialogs& dialogs, MessageSink& messages, QWidget& owner)
        : session_(session), dialogs_(dialogs), messages_(messages), owner_(owner) {}

    // The editor whose undo history a new or replaced patch clears, and through which an
    // inserted file becomes one undoable step; none before it exists and after it is gone.
    void setEditor(PatchEditor* editor) { editor_ = editor; }

    // New, Open (replace) and opening a recovered file first ask whether to save a patch
    // with unsaved changes; Cancel there, or a save that does not happen, leaves everything
    // as it was. Save and Save As tell whether the patch was written.
    void newPatch();
    void openPatch(bool replace);
    void openRecoveredFile(const std::string& path);
    // File > Examples: the example as a copy under its title (PatchSession::openCopy),
    // after the same question; it does not join the recent patches.
    void openExample(const std::string& path, const std::string& title);
    bool savePatch();
    bool savePatchAs();

    // File > "Recent patches": the patches opened (File > Open, a recent entry, the
    // command line's patch) or saved last, newest first. Opening entry `index` is File >
    // Open without the dialog, save prompt included; an entry whose file has gone is
    // taken off, with a message, and nothing else happens.
    void openRecentPatch(std::size_t index);
    const std::vector<std::string>& recentPatches() const { return recent_.entries(); }
    // The list kept from the last run.
    void setRecentPatches(const std::vector<std::string>& kept);
    // A patch read by other means (the command line's).
    void addRecentPatch(const std::string& path);
    // Told the new list after every change.
    void setRecentChanged(std::function<void(const std::vector<std::string>&)> changed) {
        recentChanged_ = std::move(changed);
    }

private:
    bool saveTo(const std::string& path);
    bool maySaveChanges();
    // Whether the file was read (the patch replaced, wholly or up to an error).
    bool replacePatch(const std::string& path);
    void recentChanged();

    PatchSession& session_;
    FileDialogs& dialogs_;
    MessageSink& messages_;
    QWidget& owner_;
    PatchEditor* editor_ = nullptr;
    RecentPatches recent_;
    std::function<void(const std::vector<std::string>&)> recentChanged_;
};

// The message when a recent entry's file has gone.
std::string recentPatchGoneText(const std::string& path);

}  // namespace ww
