/*
 * Holds the Qt forms of the file dialogs and message boxes, plus closeModalWindows for ending the
 * program. The three file choosers share runFileDialog and differ only in title, filter, default
 * suffix and save mode. Each chooser returns nothing at once after cancelAll. The save-changes box
 * maps its three buttons to SaveAnswer. QtMessages shows an OK box unless it has been silenced.
 */
#include "app/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ww {
namespace {

std::optional<std::string> runFileDialog(QWidget* owner, bool save, const QString& title,
                                         const QString& filter, const QString& suffix,
                                         const std::string& proposed) {
    // The toolkit's own dialog (not the desktop's portal): it behaves the same on every
    // desktop and leaves the current folder alone.
    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    // Set to !save, so open dialogs switch the overwrite question off and save dialogs keep it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
    // An empty proposal leaves the dialog's own starting selection alone.
    if (!proposed.empty()) dialog.selectFile(QString::fromStdString(proposed));
    // Acceptance with no selected file counts as cancelled too; otherwise the first selected file
    // is the answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::openPatch(QWidget* owner, const std::string& proposed) {
    if (cancelled_) return std::nullopt;
    return runFileDialog(owner, false, QString(), "Wirewright Files (*.WRP *.wrp)", "wrp", proposed);
}

std::optional<std::string> QtFileDialogs::savePatch(QWidget* owner, const std::string& proposed) {
    if (cancelled_) return std::nullopt;
    return runFileDialog(owner, true, QString(), "Wirewright Files (*.WRP *.wrp)", "wrp", proposed);
}

std::optional<std::string> QtFileDialogs::captureFile(QWidget* owner, const std::string& proposed) {
    if (cancelled_) return std::nullopt;
    return runFileDialog(owner, true, "Capture to wave file", "Wavefile (*.WAV *.wav)", "wav", proposed);
}

std::string saveChangesText(const std::string& name) { return "Save changes to " + name + "?"; }

SaveAnswer QtFileDialogs::saveChanges(QWidget* owner, const std::string& name) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kDefaultCaption),
                    QString::fromStdString(saveChangesText(name)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: return SaveAnswer::Save;
        case QMessageBox::Discard: return SaveAnswer::Discard;
        // Cancel and any other close, such as Escape (the escape button is Cancel) or the title
        // bar, give Cancel.
        default: return SaveAnswer::Cancel;
    }
}

void QtMessages::showMessage(MessageIcon icon, std::string_view caption, std::string_view text) {
    if (silent_) return;
    // The Error icon shows as Critical and every other icon as Warning; an empty caption falls
    // back to kDefaultCaption.
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning,
                    QString::fromUtf8(caption.empty() ? kDefaultCaption : caption),
                    QString::fromUtf8(text), QMessageBox::Ok, owner_);
    box.exec();
}

void closeModalWindows() {
    // Hiding a modal window takes it off the stack of modal windows; the next one, if
    // any, comes up. The bound guards against a window that refuses to hide.
    for (int i = 0; i < 64; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        // reject() makes the dialog's exec() return as cancelled; a modal widget that is not a
        // QDialog is closed instead.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // A window still shown after reject or close is hidden as well, so that activeModalWidget
        // moves on to the next one on the next pass.
        if (modal->isVisible()) modal->hide();
    }
}

}  // namespace ww
