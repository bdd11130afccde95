// The recovery file: while the patch has unsaved changes, the whole state is written every
// 10 seconds to a file of this process in the user's state folder, so that a crash or a
// power loss loses at most those seconds. A clean exit removes it; the next start finds
// what a dead process left, moves it aside under a name of its own and tells the user
// where it is. UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ww {

// $XDG_STATE_HOME/wirewright, or ~/.local/state/wirewright; "" when neither is known.
std::string defaultRecoveryFolder();

class Recovery {
public:
    // folder "" writes nothing.
    explicit Recovery(std::string folder);

    // The recovery files of processes that no longer run, each renamed to
    // "unsaved-YYYYMMDD-HHMMSS[-N].wrp" in the same folder; their new paths.
    std::vector<std::string> claimLeftOvers();

    // Writes the text (atomically) unless it is what the file holds already.
    void write(std::string_view text);
    // Removes this process's file, if written.
    void remove();

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    std::string written_;
    bool exists_ = false;
};

}  // namespace ww
