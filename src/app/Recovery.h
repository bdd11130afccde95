// The recovery file: while the patch has unsaved changes, the whole state is written every
// 10 seconds to a file of this process in the user's state folder, so that a crash or a
// power loss loses at most those seconds. A clean exit removes it; the next start finds
// what a dead process left, moves it aside under a name of its own and tells the user
// where it is. A process holds a lock on "recovery-<pid>.lock" beside its file for as
// long as it runs, so a file is left over when nobody holds its lock, whatever process
// now has the same number. UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ww {

// $XDG_STATE_HOME/wirewright, or ~/.local/state/wirewright; when neither is known,
// temporaryRecoveryFolder().
std::string defaultRecoveryFolder();
// A folder of this user's own in the temporary folder ($TMPDIR or /tmp):
// "wirewright-<uid>", made with access for the user only. "" when it cannot be made or
// is not the user's own (someone else made it, or it is a link).
std::string temporaryRecoveryFolder();

class Recovery {
public:
    // folder "" writes nothing. A folder that cannot be made is replaced by
    // temporaryRecoveryFolder(); folder() says which one is used.
    explicit Recovery(std::string folder);
    ~Recovery();
    Recovery(const Recovery&) = delete;
    Recovery& operator=(const Recovery&) = delete;

    const std::string& folder() const { return folder_; }
    // The folder asked for could not be used: the copies go to the temporary one.
    bool fellBack() const { return fellBack_; }

    // The recovery files of processes that no longer run, each renamed to
    // "unsaved-YYYYMMDD-HHMMSS[-N].wrp" in the same folder; their new paths.
    std::vector<std::string> claimLeftOvers();

    // Writes the text (atomically) unless it is what the file holds already.
    void write(std::string_view text);
    // Removes this process's file, if written.
    void remove();
    // The file stays when this object goes (the session is kept in it): the next start
    // finds it unlocked and announces it.
    void keep() { kept_ = true; }

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    std::string lockPath_;
    std::string written_;
    int lockFd_ = -1;
    bool exists_ = false;
    bool kept_ = false;
    bool fellBack_ = false;
};

}  // namespace ww
