/*
 * Carries out the File menu's commands on a PatchSession. Each command that replaces the patch
 * first passes maySaveChanges, which asks through the dialogs and may save. It then reads the file
 * through the session and clears the editor's undo history only when the file was actually read.
 * Saves go through saveTo, which reports a failed write and adds a successful one to the recent
 * list. Every change to that list is passed on to the recentChanged_ callback.
 */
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

// The reason is added in parentheses only when the error code is set; a default-constructed code
// gives just the path and the closing sentence.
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
    // Save answers with savePatch's result, so a Save As dialog that is dismissed, or a failed
    // write, stops the command just as Cancel does.
    switch (dialogs_.saveChanges(&owner_, session_.patchName())) {
        case SaveAnswer::Save: return savePatch();
        case SaveAnswer::Discard: return true;
        case SaveAnswer::Cancel: return false;
    }
    // Reached only for a value outside the three answers, which is treated as Cancel.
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
        // Only a replacing open joins the recent list, and only when the file was read.
        if (replacePatch(*path)) addRecentPatch(*path);
    } else if (editor_) {
        // Inserting merges the file into the current patch inside runUndoable, so one Undo takes
        // it out again; nothing is replaced, so there is no save prompt.
        editor_->runUndoable([&] { session_.openPatchFile(*path, false); });
    } else {
        session_.openPatchFile(*path, false);
    }
}

void FileCommands::openRecoveredFile(const std::string& path) {
    if (maySaveChanges()) replacePatch(path);
}

void FileCommands::openExample(const std::string& path, const std::string& title) {
    if (!maySaveChanges()) return;
    const LoadResult result = session_.openCopy(path, title);
    // This uses the same "was read" test as replacePatch, but the example is not added to the
    // recent list.
    if (editor_ && (result.ok() || result.status == LoadResult::Status::Failed)) editor_->clearHistory();
}

bool FileCommands::replacePatch(const std::string& path) {
    const LoadResult result = session_.openPatchFile(path, true);
    // A file that was not read left the patch, and so its history, as it was.
    const bool read = result.ok() || result.status == LoadResult::Status::Failed;
    if (editor_ && read) editor_->clearHistory();
    return read;
}

void FileCommands::openRecentPatch(std::size_t index) {
    if (index >= recent_.entries().size()) return;
    // This is a copy, not a reference, so the path stays valid while remove or add changes the
    // list.
    const std::string path = recent_.entries()[index];
    std::error_code ec;
    // Gone before anything is asked: there is nothing to open, so nothing to save first.
    if (!std::filesystem::exists(path, ec) && !ec) {
        recent_.remove(path);
        recentChanged();
        messages_.showMessage(MessageIcon::Warning, kOpenErrorCaption, recentPatchGoneText(path));
        return;
    }
    if (!maySaveChanges()) return;
    if (replacePatch(path)) addRecentPatch(path);
}

void FileCommands::setRecentPatches(const std::vector<std::string>& kept) {
    recent_ = RecentPatches(kept);
    recentChanged();
}

void FileCommands::addRecentPatch(const std::string& path) {
    recent_.add(path);
    recentChanged();
}

void FileCommands::recentChanged() {
    if (recentChanged_) recentChanged_(recent_.entries());
}

std::string recentPatchGoneText(const std::string& path) {
    return "The patch\n" + path + "\nis no longer there. It is taken off the recent patches.";
}

bool FileCommands::savePatch() {
    // An empty title means the patch has no file yet, so it goes through Save As.
    if (session_.currentFileTitle().empty()) return savePatchAs();
    return saveTo(session_.currentFilePath());
}

bool FileCommands::savePatchAs() {
    const std::optional<std::string> path = dialogs_.savePatch(&owner_, session_.currentFilePath());
    if (!path) return false;
    // The patch takes the chosen name before writing, so a failed save still leaves it named after
    // the new path; the window title is refreshed either way.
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
    if (!ec) addRecentPatch(path);
    return !ec;
}

}  // namespace ww
