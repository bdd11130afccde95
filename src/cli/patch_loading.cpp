#include "cli/patch_loading.h"

#include <unistd.h>

#include <iostream>

namespace ww::cli {

void StderrMessages::showMessage(MessageIcon icon, std::string_view, std::string_view text) {
    std::string line(text);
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
        const std::string why = result.openError == std::errc::invalid_argument
                                    ? "not a regular file or a pipe"
                                    : result.openError.message();
        printError(inputName(path) + ": " + why);
    }
}

void printError(const std::string& text) { std::cerr << "wirewright-cli: " << text << '\n'; }

}  // namespace ww::cli
