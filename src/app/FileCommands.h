// The file commands of the File menu and the start-up prompt: New, Open, Insert file,
// opening a recovered file, Save and Save As, with the question before a patch with
// unsaved changes is replaced and the message of a save that failed. The main window
// owns one and calls it. UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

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
    bool savePatch();
    bool savePatchAs();

private:
    bool saveTo(const std::string& path);
    bool maySaveChanges();
    void replacePatch(const std::string& path);

    PatchSession& session_;
    FileDialogs& dialogs_;
    MessageSink& messages_;
    QWidget& owner_;
    PatchEditor* editor_ = nullptr;
};

}  // namespace ww
