/*
 * Turns a patch path, or "-" for standard input, into a loaded session whose messages go to
 * stderr, and names the two streams in error lines. LoadedPatch's members are initialized in
 * declaration order, so synth, settings, log and messages exist before session is built from them.
 * readMidiInput fails only when the file cannot be read; skipped message kinds and messages past
 * an End of Track are reported, and it still returns true.
 */
#include "cli/patch_loading.h"

#include <unistd.h>

#include <iostream>

namespace ww::cli {

void StderrMessages::showMessage(MessageIcon icon, std::string_view, std::string_view text) {
    std::string line(text);
    // Newlines become spaces so that each message stays on one prefixed stderr line.
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::cerr << "wirewright-cli: " << context_ << ": " << (icon == MessageIcon::Warning ? "warning: " : "")
              << line << '\n';
}

std::string inputName(const std::string& path) { return path == kStandardStream ? "standard input" : path; }
std::string outputName(const std::string& path) { return path == kStandardStream ? "standard output" : path; }

LoadedPatch::LoadedPatch(const std::string& path)
    : messages(inputName(path)), session(synth->modules(), settings, messages, log) {
    result = path == kStandardStream ? session.loadPatchFile(STDIN_FILENO, true, true)
                                     : session.loadPatchFile(path, true, true);
    // The message says that it could not be opened; say why as well.
    if (result.status == LoadResult::Status::CannotOpen && result.openError) {
        // Only invalid_argument gets its own wording; any other open error uses the system's
        // message.
        const std::string why = result.openError == std::errc::invalid_argument
                                    ? "not a regular file or a pipe"
                                    : result.openError.message();
        printError(inputName(path) + ": " + why);
    }
}

void printError(const std::string& text) { std::cerr << "wirewright-cli: " << text << '\n'; }

bool readMidiInput(const std::string& path, MidiFile& file) {
    std::string error;
    if (!readMidiFile(path, file, error)) {
        printError(path + ": " + error);
        return false;
    }
    // With 2 SysEx messages and none of the others the sum is 2, so one line lists all three
    // counts, zeros included.
    if (file.sysEx + file.aftertouch + file.programChanges > 0)
        printError(path + ": skipped " + std::to_string(file.sysEx) + " SysEx, " +
                   std::to_string(file.aftertouch) + " aftertouch and " +
                   std::to_string(file.programChanges) + " program-change messages");
    if (file.afterEnd > 0)
        printError(
            path + ": warning: " + std::to_string(file.afterEnd) +
            (file.afterEnd == 1 ? " message comes after its track's" : " messages come after their track's") +
            " End of Track; played all the same");
    return true;
}

}  // namespace ww::cli
