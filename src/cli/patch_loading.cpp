#include "cli/patch_loading.h"

#include <iostream>

namespace ww::cli {

void StderrMessages::showMessage(MessageIcon icon, std::string_view, std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::cerr << "wirewright-cli: " << context_ << ": " << (icon == MessageIcon::Warning ? "warning: " : "")
              << line << '\n';
}

LoadedPatch::LoadedPatch(const std::string& path)
    : messages(path), session(synth->modules(), settings, messages, log) {
    result = session.loadPatchFile(path, true, true);
}

void printError(const std::string& text) { std::cerr << "wirewright-cli: " << text << '\n'; }

}  // namespace ww::cli
