// Reading the bytes of a patch text with a bound, for the file loads. The reader itself
// needs the whole text in memory, so what may come in is limited here: a name that leads
// to a device (/dev/zero never ends) is refused before anything is read, a source whose
// first words show that it holds no patch text is not read on, and nothing is read past
// a size that no patch text needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ww {

// The largest patch text read. A whole patch of 255 modules with every line the writer
// can produce stays below 1 MB; the bound leaves room for texts padded with words that
// are not keywords, and keeps a read of everything below it to about a second.
inline constexpr std::size_t kMaxPatchTextBytes = std::size_t{256} << 20;

// What the first words of a text say, before all of it is there: a patch text starts
// with "FILETYPE" and "WRP" as whole words, anything else is no patch text. Undecided
// while the prefix ends before the second word has ended.
enum class PatchTextStart { PatchText, NotPatchText, Undecided };

// The same decision taken piece by piece as the text comes in, each byte looked at once
// (a source of endless blanks must not be scanned again from its start every time).
class PatchTextStartCheck {
public:
    // Takes the next piece; once decided, the answer stays and further pieces are ignored.
    PatchTextStart feed(std::string_view piece);

private:
    PatchTextStart state_ = PatchTextStart::Undecided;
    int word_ = 0;             // 0: "FILETYPE", 1: "WRP"
    std::size_t matched_ = 0;  // characters of the word matched so far
};

// The decision on a prefix that may be cut anywhere. At the end of the data the reader
// itself decides what is still undecided ("FILETYPE WRP" with nothing after it).
PatchTextStart patchTextStart(std::string_view prefix);

struct PatchInput {
    enum class Status {
        Ok,          // `bytes` are all there was, or the start that showed it is no patch text
        CannotOpen,  // `error` says why
        TooLarge,    // a patch text that goes on past the bound; `bytes` is empty
        NoData,      // a named pipe stayed silent longer than the caller would wait
    };
    Status status = Status::Ok;
    std::vector<char> bytes;
    std::error_code error;

    std::string_view text() const { return {bytes.data(), bytes.size()}; }
};

// Opens and reads a named file. Only regular files and named pipes are read; any other
// kind (a device, a folder, a socket) cannot be opened, with the error EINVAL.
// A named pipe is waited for as long as it takes, or with pipeWaitMs >= 0 no longer than
// that for its writer and for each piece after the first (NoData): a window must not
// hang on a pipe nobody writes into.
PatchInput readPatchInput(const std::string& path, std::size_t limit = kMaxPatchTextBytes, int pipeWaitMs = -1);
// Reads an open descriptor the caller keeps (standard input), whatever kind it is.
PatchInput readPatchInput(int descriptor, std::size_t limit = kMaxPatchTextBytes);

}  // namespace ww
