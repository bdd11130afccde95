#include "file/PatchInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <vector>

#include "file/PatchText.h"

namespace ww {

namespace {

// The reader keeps at most 31 and 255 characters of the first two words, but both words
// it expects are shorter, so a longer word never equals them: each must be whole.
constexpr std::array<std::string_view, 2> kFirstWords = {"FILETYPE", "WRP"};

std::error_code lastError() { return {errno, std::generic_category()}; }

// Reads up to `limit` bytes, then one more to learn whether the source goes on. `size`
// is what fstat says a regular file holds (0 for other kinds). A descriptor opened
// without blocking is waited for at most `waitMs` at a time; a longer silence ends the
// read with NoData.
PatchInput readBounded(int fd, std::size_t limit, std::size_t size, int waitMs = -1) {
    PatchInput in;
    std::vector<char>& text = in.bytes;
    if (size <= limit) text.reserve(size);
    PatchTextStartCheck start;
    bool started = false;  // the first words were those of a patch text
    char chunk[65536];
    for (;;) {
        const std::size_t room = limit + 1 - text.size();
        if (waitMs >= 0) {
            // A pipe without a writer reads as its end: wait until it has data, or a
            // writer has come and gone (poll does not wake for a pipe nobody opened).
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, waitMs);
            if (polled < 0) {
                if (errno == EINTR) continue;
                return {PatchInput::Status::CannotOpen, {}, lastError()};
            }
            if (polled == 0) return {PatchInput::Status::NoData, {}, {}};
        }
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, room));
        if (n < 0) {
            if (errno == EINTR || (errno == EAGAIN && waitMs >= 0)) continue;
            return {PatchInput::Status::CannotOpen, {}, lastError()};
        }
        if (n == 0) break;
        const std::string_view piece(chunk, static_cast<std::size_t>(n));
        const PatchTextStart verdict = started ? PatchTextStart::PatchText : start.feed(piece);
        if (verdict == PatchTextStart::NotPatchText) {
            text.insert(text.end(), piece.begin(), piece.end());  // the reader says no on this
            return in;                                            // start, as on all of it
        }
        started = verdict == PatchTextStart::PatchText;
        const std::size_t needed = text.size() + piece.size();
        if (needed > limit || (started && size > limit)) return {PatchInput::Status::TooLarge, {}, {}};
        // Grow through powers of two, never past the bound: a pipe that runs up to the bound
        // of 2^28 bytes then holds at most 1.5 times the bound while the last step copies.
        // (A vector's reserve takes what it is asked for, where a string's may double it.)
        if (needed > text.capacity()) text.reserve(std::min(limit, std::bit_ceil(needed)));
        text.insert(text.end(), piece.begin(), piece.end());
    }
    return in;
}

}  // namespace

PatchTextStart PatchTextStartCheck::feed(std::string_view piece) {
    for (std::size_t i = 0; i < piece.size() && state_ == PatchTextStart::Undecided; ++i) {
        const char c = piece[i];
        const std::string_view word = kFirstWords[static_cast<std::size_t>(word_)];
        if (matched_ == word.size()) {
            // The word is complete: it must end here.
            if (!isWordSeparator(c, false)) {
                state_ = PatchTextStart::NotPatchText;
            } else if (++word_ == static_cast<int>(kFirstWords.size())) {
                state_ = PatchTextStart::PatchText;
            } else {
                matched_ = 0;
            }
        } else if (matched_ == 0 && isWordSeparator(c, false)) {
            // separators before the word
        } else if (c == word[matched_]) {
            ++matched_;
        } else {
            state_ = PatchTextStart::NotPatchText;
        }
    }
    return state_;
}

PatchTextStart patchTextStart(std::string_view prefix) { return PatchTextStartCheck().feed(prefix); }

PatchInput readPatchInput(const std::string& path, std::size_t limit, int pipeWaitMs) {
    // The kind is checked before opening: opening some devices has effects of its own
    // (a tape rewinds, a serial line waits for its carrier).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {PatchInput::Status::CannotOpen, {}, lastError()};
    const auto readable = [](const struct stat& s) { return S_ISREG(s.st_mode) || S_ISFIFO(s.st_mode); };
    const std::error_code wrongKind = std::make_error_code(std::errc::invalid_argument);
    if (!readable(st)) return {PatchInput::Status::CannotOpen, {}, wrongKind};
    // A named pipe blocks here until something writes into it, as it does for any reader,
    // unless the caller gives it a time to wait: then the pipe is opened without blocking
    // and read as its writer delivers.
    const bool waitBounded = pipeWaitMs >= 0 && S_ISFIFO(st.st_mode);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (waitBounded ? O_NONBLOCK : 0));
    if (fd < 0) return {PatchInput::Status::CannotOpen, {}, lastError()};
    // The name may have been pointed elsewhere between the two looks: trust what is open.
    PatchInput in;
    if (::fstat(fd, &st) != 0) {
        in = {PatchInput::Status::CannotOpen, {}, lastError()};
    } else if (!readable(st)) {
        in = {PatchInput::Status::CannotOpen, {}, wrongKind};
    } else {
        const bool regular = S_ISREG(st.st_mode);
        in = readBounded(fd, limit, regular ? static_cast<std::size_t>(st.st_size) : 0, regular ? -1 : pipeWaitMs);
    }
    ::close(fd);
    return in;
}

PatchInput readPatchInput(int descriptor, std::size_t limit) {
    // A regular file is read from where the descriptor stands, not from its start.
    struct stat st {};
    std::size_t size = 0;
    if (::fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t at = ::lseek(descriptor, 0, SEEK_CUR);
        if (at >= 0 && at <= st.st_size) size = static_cast<std::size_t>(st.st_size - at);
    }
    return readBounded(descriptor, limit, size);
}

}  // namespace ww
