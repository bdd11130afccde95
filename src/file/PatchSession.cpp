#include "file/PatchSession.h"

#include <filesystem>

#include "file/Log.h"
#include "file/Messages.h"
#include "file/PatchWriter.h"
#include "file/ReplacingFile.h"
#include "file/Settings.h"
#include "patch/ModuleTable.h"

namespace ww {

PatchSession::PatchSession(ModuleTable& modules, SettingsSink& settings, MessageSink& messages, Log& log,
                           SessionView* view)
    : modules_(modules), settings_(settings), messages_(messages), log_(log), view_(view) {}

LoadResult PatchSession::read(std::string_view text, PatchSource source) {
    LoadResult result;
    result.read = readPatch(text, source, {modules_, viewOffset, &settings_, &log_});
    // The reader's own boxes come whatever the caller asked: the older product's warning
    // first (it was met before any error), then the error.
    if (result.read.olderProduct)
        messages_.showMessage(MessageIcon::Warning, kOpenWarningCaption, kOlderProductWarning);
    const std::string message = readErrorMessage(result.read);
    // A paste into a full patch opens nothing: its limit is the paste's.
    const bool pasteLimit = source == PatchSource::Buffer && result.read.error == ReadError::TooManyModules;
    if (!message.empty())
        messages_.showMessage(MessageIcon::Error, pasteLimit ? kPasteErrorCaption : kOpenErrorCaption, message);
    if (!result.read.ok()) result.status = LoadResult::Status::Failed;
    return result;
}

void PatchSession::report(std::string_view message, bool show, std::string_view logLine) {
    log_.write(logLine);
    if (show) messages_.showMessage(MessageIcon::Error, kOpenErrorCaption, message);
}

LoadResult PatchSession::loadPatchFile(const std::string& path, bool showMessages, bool replace) {
    return load(readPatchInput(path, kMaxPatchTextBytes, pipeWaitMs_), showMessages, replace);
}

LoadResult PatchSession::loadPatchFile(int descriptor, bool showMessages, bool replace) {
    return load(readPatchInput(descriptor), showMessages, replace);
}

LoadResult PatchSession::load(PatchInput input, bool showMessages, bool replace) {
    switch (input.status) {
        case PatchInput::Status::CannotOpen:
            report(kCannotOpenMessage, showMessages, "Error opening file.\n");
            return {LoadResult::Status::CannotOpen, {}, input.error};
        case PatchInput::Status::TooLarge:
            // Refused before the patch is cleared: a text this long is no patch anyone saved.
            report(kTooLargeMessage, showMessages, std::string(kTooLargeMessage) + "\n");
            return {LoadResult::Status::TooLarge, {}, {}};
        case PatchInput::Status::NoData:
            report(kNoPipeDataMessage, showMessages, std::string(kNoPipeDataMessage) + "\n");
            return {LoadResult::Status::NoData, {}, {}};
        case PatchInput::Status::Ok: break;
    }
    const std::string_view text = input.text();
    if (replace) {
        viewOffset = {0, 0};
        modules_.clearPatch();
    }
    LoadResult result = read(text, PatchSource::File);
    if (!result.ok()) {
        report(kFileDamagedMessage, showMessages, "File has an unsupported format or is damaged.\n");
    } else {
        if (result.cutShort()) {
            const std::string message = cutShortMessage(result.read);
            log_.write(message + "\n");
            if (showMessages) messages_.showMessage(MessageIcon::Warning, kOpenWarningCaption, message);
        }
        if (replace) {
            patchModified_ = false;
            updateWindowTitle();
        }
    }
    return result;
}

LoadResult PatchSession::loadPatchBuffer(std::string_view text, bool showMessages) {
    text = text.substr(0, text.find('\0'));
    LoadResult result = read(text, PatchSource::Buffer);
    // A full patch is no fault of the text: its own box is all the user needs.
    if (!result.ok() && result.read.error != ReadError::TooManyModules)
        report(kBufferDamagedMessage, showMessages, "Buffer has an unsupported format.\n");
    return result;
}

LoadResult PatchSession::openPatchFile(const std::string& path, bool replace) {
    const std::string oldPath = currentFilePath(), oldTitle = currentFileTitle();
    // The choice becomes the current file before the read, so that a CURRENTFILE line in
    // the text still has the last word.
    setCurrentFile(path, std::filesystem::path(path).filename().string());
    LoadResult result = loadPatchFile(path, true, replace);
    switch (result.status) {
        case LoadResult::Status::Ok:
            if (!result.cutShort()) break;
            // What was read is no saved patch: unsaved work under no name, as after a
            // reader error.
            markPatchModified();
            [[fallthrough]];
        case LoadResult::Status::Failed:
            if (replace || result.read.modulesCreated > 0) {
                setCurrentFile(oldPath, "");
                break;
            }
            [[fallthrough]];  // nothing was merged
        case LoadResult::Status::CannotOpen:
        case LoadResult::Status::TooLarge:
        case LoadResult::Status::NoData: setCurrentFile(oldPath, oldTitle); break;
    }
    updateWindowTitle();
    return result;
}

LoadResult PatchSession::openCopy(const std::string& path, const std::string& name) {
    const std::string oldPath = currentFilePath();
    LoadResult result = loadPatchFile(path, true, true);
    if (result.ok() || result.status == LoadResult::Status::Failed) {
        // No title, so Save asks; the dialog offers the copy's file name in the folder
        // the user saved or opened in last, never the folder it came from. A CURRENTFILE
        // line in the text does not make the copy its file either.
        const std::filesystem::path folder = std::filesystem::path(oldPath).parent_path();
        setCurrentFile((folder / std::filesystem::path(path).filename()).string(), "");
        copyName_ = name;
    }
    updateWindowTitle();
    return result;
}

std::error_code PatchSession::savePatchFile(const std::string& path, bool selectionOnly, bool withSettings) {
    const std::string text =
        patchText({modules_, viewOffset, &settings_}, {path, selectionOnly, withSettings});
    if (std::error_code ec = writeFileReplacing(path, text, pipeWaitMs_)) return ec;
    patchModified_ = false;
    updateWindowTitle();
    return {};
}

std::string PatchSession::selectionText() const {
    return patchText({modules_, viewOffset, &settings_}, {"CLIPBOARD", true, false});
}

void PatchSession::logClipboardCopy(std::size_t bufferLength, long long handle) {
    log_.write("copySelectedToClipboard: buflen=" + std::to_string(bufferLength) +
               " xhandle=" + std::to_string(handle) + "\n");
}

LoadResult PatchSession::pasteText(std::string_view text) {
    log_.write("loadDataFromClipboard\n");
    return loadPatchBuffer(text, true);
}

void PatchSession::newPatch() {
    viewOffset = {0, 0};
    modules_.clearPatch();
    settings_.setCurrentFile(currentFilePath(), "");
    copyName_.clear();
    patchModified_ = false;
    updateWindowTitle();
}

void PatchSession::markPatchModified() {
    if (patchModified_) return;
    patchModified_ = true;
    updateWindowTitle();
}

std::string PatchSession::currentFilePath() const { return settings_.values().currentFilePath; }
std::string PatchSession::currentFileTitle() const { return settings_.values().currentFileTitle; }

void PatchSession::setCurrentFile(const std::string& path, const std::string& title) {
    settings_.setCurrentFile(path, title);
    copyName_.clear();
}

std::string PatchSession::patchName() const {
    const std::string title = currentFileTitle();
    if (!title.empty()) return title;
    return copyName_.empty() ? std::string(kNewPatchTitle) : copyName_;
}

std::string PatchSession::windowTitle() const {
    return std::string(kVersionText) + (patchModified_ ? "*" : "") + patchName();
}

void PatchSession::updateWindowTitle() {
    if (view_ != nullptr) view_->setWindowTitle(windowTitle());
}

}  // namespace ww
