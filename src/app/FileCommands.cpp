#include "app/FileCommands.h"

#include <filesystem>
#include <optional>

#include "app/Dialogs.h"
#include "editor/PatchEditor.h"
#include "file/Messages.h"
#include "file/PatchSession.h"

namespace ww {
namespace {

// The file name part of a path.
std::string fileTitle(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::string saveErrorText(const std::string& path, std::error_code reason) {
    return "The patch could not be saved to\n" + path +
           (reason ? "\n(" + reason.message() + ")" : std::string()) + ".\nThe file on disk is unchanged.";
}

std::string recordErrorText(const std::string& path, const std::string& reason) {
    return "The recording could not be started in\n" + path +
           (reason.empty() ? std::string() : "\n(" + reason + ")") + ".\nNothing is recorded.";
}

bool FileCommands::maySaveChanges() {
    if (!session_.patchModified()) return true;
    switch (dialogs_.saveChanges(&owner_, session_.patchName())) {
        case SaveAnswer::Save: return savePatch();
        case SaveAnswer::Discard: return true;
        case SaveAnswer::Cancel: return false;
    }
    return false;
}

void FileCommands::newPatch() {
    if (!maySaveChanges()) return;
    session_.newPatch();
    if (editor_) editor_->clearHistory();
}

void FileCommands::openPatch(bool replace) {
    if (replace && !maySaveChanges()) return;
    const std::optional<std::string> path = dialogs_.openPatch(&owner_, session_.currentFilePath());
    if (!path) return;
    if (replace) {
        replacePatch(*path);
    } else if (editor_) {
        editor_->runUndoable([&] { session_.openPatchFile(*path, false); });
    } else {
        session_.openPatchFile(*path, false);
    }
}

void FileCommands::openRecoveredFile(const std::string& path) {
    if (maySaveChanges()) replacePatch(path);
}

void FileCommands::replacePatch(const std::string& path) {
    const LoadResult result = session_.openPatchFile(path, true);
    // A file that was not read left the patch, and so its history, as it was.
    const bool read = result.ok() || result.status == LoadResult::Status::Failed;
    if (editor_ && read) editor_->clearHistory();
}

bool FileCommands::savePatch() {
    if (session_.currentFileTitle().empty()) return savePatchAs();
    return saveTo(session_.currentFilePath());
}

bool FileCommands::savePatchAs() {
    const std::optional<std::string> path = dialogs_.savePatch(&owner_, session_.currentFilePath());
    if (!path) return false;
    session_.setCurrentFile(*path, fileTitle(*path));
    const bool saved = saveTo(*path);
    session_.updateWindowTitle();
    return saved;
}

bool FileCommands::saveTo(const std::string& path) {
    // A save that fails leaves the old file as it was; the user is told, so no edit is
    // lost unnoticed.
    const std::error_code ec = session_.savePatchFile(path, false, false);
    if (ec) messages_.showMessage(MessageIcon::Error, kSaveErrorCaption, saveErrorText(path, ec));
    return !ec;
}

}  // namespace ww
