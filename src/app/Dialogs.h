// The questions the shell asks the user: the patch and capture file dialogs and the
// message boxes. The Qt forms are used by the program; tests put answers of their own in.
// UI thread only.
#pragma once

#include <optional>
#include <string>

#include "file/Messages.h"

class QWidget;

namespace ww {

// The answer to "Save changes to NAME?".
enum class SaveAnswer { Save, Discard, Cancel };

// The question asked before New, Open and opening a recovered file throw away a patch
// with unsaved changes.
std::string saveChangesText(const std::string& name);

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Each proposes `proposed` and returns the chosen full path, or nothing when cancelled.
    virtual std::optional<std::string> openPatch(QWidget* owner, const std::string& proposed) = 0;
    virtual std::optional<std::string> savePatch(QWidget* owner, const std::string& proposed) = 0;
    virtual std::optional<std::string> captureFile(QWidget* owner, const std::string& proposed) = 0;
    // Asks saveChangesText(name) with Save, Discard and Cancel; closing the box cancels.
    virtual SaveAnswer saveChanges(QWidget* owner, const std::string& name) = 0;
};

// The toolkit's own dialogs: one filter each ("Wirewright Files (*.WRP)", "Wavefile
// (*.WAV)"), a default extension, a question before overwriting in the save dialogs.
// They never change the process's current folder, so the relative names of the autoload
// file and the log stay in the folder the program was started in.
class QtFileDialogs final : public FileDialogs {
public:
    // Once the program is ending, every dialog counts as cancelled without being shown.
    void cancelAll() { cancelled_ = true; }
    std::optional<std::string> openPatch(QWidget* owner, const std::string& proposed) override;
    std::optional<std::string> savePatch(QWidget* owner, const std::string& proposed) override;
    std::optional<std::string> captureFile(QWidget* owner, const std::string& proposed) override;
    SaveAnswer saveChanges(QWidget* owner, const std::string& name) override;

private:
    bool cancelled_ = false;
};

// Modal message boxes over the owner window, with an OK button.
class QtMessages final : public MessageSink {
public:
    explicit QtMessages(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    // Once the program is ending, no box waits for a click: messages are dropped (the
    // caller logs what matters).
    void silence() { silent_ = true; }
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override;

private:
    QWidget* owner_;
    bool silent_ = false;
};

// The caption of message boxes that have none of their own.
inline constexpr std::string_view kDefaultCaption = "Wirewright";

// Closes every modal box and dialog that is up, as if cancelled, so that the code that
// opened them goes on and the message loops under them can end.
void closeModalWindows();

}  // namespace ww
