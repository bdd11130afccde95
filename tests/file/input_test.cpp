// Reading patch files with a bound, and saves to targets that are not plain files or
// whose names leave no room: what comes in, what is refused, what is left on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "file/PatchInput.h"
#include "file/ReplacingFile.h"
#include "file_test_util.h"
#include "support/temp_folder.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const std::string& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// The early decision on the first words must be the reader's own: whatever it settles on
// a prefix, the reader says the same of that prefix, and feeding the prefix byte by byte
// gives the same answer as feeding it whole.
TEST(PatchInput, TheFirstWordsDecideAsTheReaderDoes) {
    using S = PatchTextStart;
    const struct {
        std::string prefix;
        S start;
    } cases[] = {
        {"", S::Undecided},
        {"\0\0\r\n  "s, S::Undecided},  // NUL is a separator in a file
        {"FILE", S::Undecided},
        {"FILETYPE", S::Undecided},
        {"FILETYPE\t\x01", S::Undecided},
        {"FILETYPE WR", S::Undecided},
        {"FILETYPE WRP", S::Undecided},  // "WRP" might go on
        {"FILETYPE WRP\r\n", S::PatchText},
        {"\x7f", S::NotPatchText},
        {"\xc3\xa9 FILETYPE WRP ", S::NotPatchText},  // bytes above 127 belong to words
        {"FILETYPES WRP ", S::NotPatchText},
        {"FILETYPE,WRP ", S::NotPatchText},  // the comma belongs to the first word
        {"filetype WRP ", S::NotPatchText},
        {"FILETYPE WRPX ", S::NotPatchText},
        {"FILETYPE TXT", S::NotPatchText},
        {"FILETYPE\0WRP\0"s, S::PatchText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.prefix));
        EXPECT_EQ(patchTextStart(c.prefix), c.start);
        PatchTextStartCheck bytewise;
        S last = S::Undecided;
        for (char ch : c.prefix) last = bytewise.feed(std::string_view(&ch, 1));
        EXPECT_EQ(last, c.start);
        if (c.start == S::Undecided) continue;
        auto p = makeProgram();
        const bool notPatchText =
            readPatch(c.prefix, PatchSource::File, {p->table, {}, nullptr, nullptr}).error ==
            ReadError::NotPatchText;
        EXPECT_EQ(notPatchText, c.start == S::NotPatchText);
    }
}

TEST(PatchInput, ReadsUpToTheBoundAndNoFurther) {
    TempFolder dir{"input"};
    const std::string text = "FILETYPE WRP {{{PATCH }}}PATCH";  // 30 bytes
    spit(dir.file("p.wrp"), text);
    PatchInput in = readPatchInput(dir.file("p.wrp"), 30);
    EXPECT_EQ(in.status, PatchInput::Status::Ok);
    EXPECT_EQ(in.text(), text);
    in = readPatchInput(dir.file("p.wrp"), 29);
    EXPECT_EQ(in.status, PatchInput::Status::TooLarge);
    EXPECT_TRUE(in.bytes.empty());

    // A start that is no patch text is not read on: the reader fails on it alike.
    spit(dir.file("big.txt"), "hello " + std::string(200000, 'x'));
    in = readPatchInput(dir.file("big.txt"), 100);
    EXPECT_EQ(in.status, PatchInput::Status::Ok);
    EXPECT_LT(in.bytes.size(), 200000u);
    EXPECT_EQ(in.text().substr(0, 6), "hello ");

    // Endless blanks on a descriptor: the bound ends them.
    const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    EXPECT_EQ(readPatchInput(zero, 1 << 20).status, PatchInput::Status::TooLarge);
    ::close(zero);
}

TEST(PatchInput, OnlyRegularFilesAndPipesAreOpened) {
    TempFolder dir{"input"};
    for (const std::string& path : {"/dev/zero"s, dir.file(""), dir.file("missing.wrp")}) {
        SCOPED_TRACE(path);
        const PatchInput in = readPatchInput(path);
        EXPECT_EQ(in.status, PatchInput::Status::CannotOpen);
        EXPECT_TRUE(in.error);
    }
    EXPECT_EQ(readPatchInput("/dev/zero").error, std::errc::invalid_argument);

    // A named pipe that never ends: its first words stop the reading.
    const std::string fifo = dir.file("endless");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string junk(4096, 'j');
        while (!stop && ::write(fd, junk.data(), junk.size()) > 0) {
        }
        ::close(fd);
    });
    ::signal(SIGPIPE, SIG_IGN);  // the writer finds the reader gone
    const PatchInput in = readPatchInput(fifo);
    stop = true;
    writer.join();
    EXPECT_EQ(in.status, PatchInput::Status::Ok);
    EXPECT_EQ(in.text().substr(0, 4), "jjjj");
}

// With a wait, a pipe nobody writes into gives NoData; a writer that comes late, or
// writes in pieces with pauses shorter than the wait, is read to its end; one that
// stalls longer is given up on.
TEST(PatchInput, APipeIsWaitedForNoLongerThanAsked) {
    TempFolder dir{"input"};
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readPatchInput(fifo, kMaxPatchTextBytes, 100).status, PatchInput::Status::NoData);

    // The stalling writer must not wait for a reader that has given up.
    const auto writeInPieces = [&](int pauseMs, int flags) {
        return std::thread([&fifo, pauseMs, flags] {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC | flags);
            for (const char* piece : {"FILETYPE WRP\r\n", "NAME x\r\n"}) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                [[maybe_unused]] const ssize_t n = ::write(fd, piece, std::strlen(piece));
            }
            ::close(fd);
        });
    };
    std::thread late = writeInPieces(50, 0);
    const PatchInput whole = readPatchInput(fifo, kMaxPatchTextBytes, 2000);
    late.join();
    EXPECT_EQ(whole.status, PatchInput::Status::Ok);
    EXPECT_EQ(whole.text(), "FILETYPE WRP\r\nNAME x\r\n");

    ::signal(SIGPIPE, SIG_IGN);
    std::thread stalling = writeInPieces(400, O_NONBLOCK);
    EXPECT_EQ(readPatchInput(fifo, kMaxPatchTextBytes, 100).status, PatchInput::Status::NoData);
    stalling.join();
}

// A text past the bound is refused with its own message before the patch is cleared;
// a device is a file that cannot be opened. Neither changes the patch.
TEST(PatchInput, TheSessionRefusesDevicesAndOverlongTextsWithoutClearing) {
    TempFolder dir{"input"};
    const std::string huge = dir.file("huge.wrp");
    spit(huge, "FILETYPE WRP {{{PATCH ");
    fs::resize_file(huge, kMaxPatchTextBytes + 1);  // sparse: costs no disk
    const struct {
        std::string path;
        LoadResult::Status status;
        std::string message;
    } cases[] = {
        {"/dev/zero", LoadResult::Status::CannotOpen, "Error opening file."},
        {huge, LoadResult::Status::TooLarge,
         "File is too large for a patch (more than 256 MB); it was not read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto p = makeProgram();
        p->table.allocateModule(kTypeOsc);
        const LoadResult r = p->session.loadPatchFile(c.path, true, true);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(p->messages.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(p->log.text(), c.message + "\n");
        EXPECT_EQ(p->moduleCount(), 1);
    }
}

TEST(ReplacingFile, TheTemporaryNameFitsWheneverTheTargetDoes) {
    TempFolder dir{"input"};
    const std::string name(244, 'n');
    ASSERT_FALSE(writeFileReplacing(dir.file(name), "text"));
    EXPECT_EQ(slurp(dir.file(name)), "text");
    EXPECT_EQ(dir.names(), std::vector<std::string>{name});

    // Cut short at a character boundary: of 125 two-byte characters, 241 bytes would fit
    // beside ".tmp419430-12", which is 120 characters and a half.
    std::string wide;
    for (int i = 0; i < 125; ++i) wide += "\xc3\xa9";
    EXPECT_EQ(temporaryFileName(wide, 419430, 12, 255), "." + wide.substr(0, 240) + ".tmp419430-12");
    EXPECT_EQ(temporaryFileName("a.wav", 7, 0, 255), ".a.wav.tmp7-0");
}

TEST(ReplacingFile, RemovesTheTemporaryFilesOfProcessesThatAreGone) {
    TempFolder dir{"input"};
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string long244(244, 'l');
    const std::vector<std::string> stale = {temporaryFileName("out.wav", gone, 0, 255),
                                            temporaryFileName("out.wav", gone, 3, 255),
                                            temporaryFileName(long244, gone, 0, 255)};
    const std::vector<std::string> kept = {
        temporaryFileName("out.wav", ::getppid(), 0, 255),  // its process still runs
        temporaryFileName("other.wav", gone, 0, 255),       // another target's
        temporaryFileName("out.wav", gone, 0, 255) + "x",   // only looks alike
    };
    for (const auto& n : stale) spit(dir.file(n), "half");
    for (const auto& n : kept) spit(dir.file(n), "half");
    ASSERT_FALSE(writeFileReplacing(dir.file("out.wav"), "new"));
    ASSERT_FALSE(writeFileReplacing(dir.file(long244), "new"));
    std::vector<std::string> expected = kept;
    expected.push_back("out.wav");
    expected.push_back(long244);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
}

// A named pipe is written into, not replaced by a plain file.
TEST(ReplacingFile, WritesIntoANamedPipe) {
    TempFolder dir{"input"};
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = slurp(fifo); });
    {
        ReplacingFile file(fifo);
        ASSERT_FALSE(file.error());
        EXPECT_EQ(file.temporaryPath(), "");
        file.write("through ");
        file.write("the pipe");
        EXPECT_FALSE(file.commit());
    }
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"pipe"});

    // With a wait: a reader that comes in time gets it all; none gives up with ENXIO.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        received = slurp(fifo);
    });
    EXPECT_FALSE(writeFileReplacing(fifo, "late reader", 2000));
    late.join();
    EXPECT_EQ(received, "late reader");
    EXPECT_EQ(writeFileReplacing(fifo, "nobody", 100), std::errc::no_such_device_or_address);
}

}  // namespace
}  // namespace ww::test
