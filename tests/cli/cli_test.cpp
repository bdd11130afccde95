// wirewright-cli as a user runs it: exit codes (0 done, 1 the patch could not be read or
// written, 2 wrong usage), messages on stderr, and the files it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Synth.h"
#include "file/Log.h"
#include "file/PatchReader.h"
#include "file/PatchWriter.h"
#include "file/Settings.h"
#include "support/temp_folder.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A path that cannot be opened leaves the stream failed, so the
// two iterators compare equal and the result is an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream truncates or creates the file and writes the text unchanged. It is flushed
// and closed at the end of the statement, so a following slurp or run sees the whole text.
void spit(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// WW_TEST_DATA_DIR is a macro the build defines. Fixtures are read from there and never written.
std::string fixturePath(const std::string& name) { return std::string(WW_TEST_DATA_DIR) + "/file/fixtures/" + name; }

// Wraps the argument in single quotes for the shell that std::system starts. Each embedded quote
// closes the quoting, adds an escaped quote and reopens it, so it's becomes 'it'\''s'. Spaces,
// empty arguments and odd paths therefore reach the command unchanged.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The result of one command: exitCode stays -1 unless the process exited normally.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Each test has its own scratch folder. file() names a path inside it, and every run of the
// command writes its captures there.
class CliTest : public testing::Test {
protected:
    std::string file(const std::string& name) const { return folder_.file(name); }
    const fs::path& dir() const { return folder_.path(); }

    // Runs the command through the shell with stdout and stderr sent to the hidden files .stdout
    // and .stderr in the folder. Stdin comes from /dev/null, so the command can never wait for
    // input. Each run overwrites the captures of the one before, so read the result before the
    // next run.
    CliRun run(const std::vector<std::string>& args) const {
        std::string command = quote(WW_CLI_PATH);
        for (const auto& a : args) command += " " + quote(a);
        command += " >" + quote(file(".stdout")) + " 2>" + quote(file(".stderr")) + " </dev/null";
        const int status = std::system(command.c_str());
        CliRun r;
        // A process ended by a signal gives -1 here. The forked runs further down use waitForExit
        // to see the signal instead.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(file(".stdout"));
        r.err = slurp(file(".stderr"));
        return r;
    }

private:
    TempFolder folder_{"cli"};
};

// The WAV data a fresh program state renders for the text, as 16-bit little-endian bytes.
std::string renderInProcess(const std::string& text, int frames) {
    auto synth = std::make_unique<Synth>();
    KeptSettings settings;
    // The reader's result is not checked. For a damaged or cut-short text, the modules read before
    // the problem are what gets rendered, which is what the --keep-going and cut-short tests
    // compare against.
    readPatch(text, PatchSource::File, {synth->modules(), {0, 0}, &settings, nullptr});
    // Interleaved stereo takes two samples per frame, so 3000 frames are 6000 samples and 12000
    // bytes.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(2 * frames));
    {
        // The module table's mutex is held for the whole block render, the same lock the engine's
        // modules are guarded by.
        std::scoped_lock lock(synth->modules().mutex());
        synth->renderBlock(samples.data(), 2 * frames);
    }
    std::string bytes;
    // Low byte first: the sample -2 is 0xFFFE as unsigned and becomes the bytes FE then FF.
    for (std::int16_t s : samples) {
        bytes += static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF);
        bytes += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
    }
    return bytes;
}

// The 44-byte header of a 16-bit stereo file with `frames` frames, spelled out.
std::string expectedHeader(std::uint32_t frames, std::uint32_t rate = 44100) {
    // Spells a 32-bit value as four little-endian bytes, the byte order of every number in a WAV
    // header.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    // Each frame takes four bytes. For 3000 frames the data size is 12000 and the RIFF size is
    // 12036, the file's length minus its first 8 bytes.
    const std::uint32_t data = frames * 4;
    return "RIFF" + le32(data + 36) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x02\x00", 4) +
           le32(rate) + le32(rate * 4) + std::string("\x04\x00\x10\x00", 4) + "data" + le32(data);
}

// Every case must exit with 2, say something on stderr and leave no a.wav behind. The cases
// include no arguments, missing operands, both --frames and --seconds together, values that are
// not numbers, a negative count, an over-long length, an unknown option and rejected rates. They
// also include options that play does not take with a null device.
TEST_F(CliTest, WrongUsageExitsWithTwo) {
    const std::string patch = fixturePath("foreign.wrp");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"render"},
        {"render", patch},
        {"render", patch, file("a.wav"), "--frames", "10", "--seconds", "1"},
        {"render", patch, file("a.wav"), "--frames", "ten"},
        {"render", patch, file("a.wav"), "--frames", "-1"},
        {"render", patch, file("a.wav"), "--seconds", "100000"},
        {"render", patch, file("a.wav"), "--loud"},
        {"render", patch, file("a.wav"), "--rate", "0"},
        {"render", patch, file("a.wav"), "--rate", "1000"},
        {"render", patch, file("a.wav"), "--rate", "1000000"},
        {"render", patch, file("a.wav"), "--rate", "48k"},
        {"render", patch, file("a.wav"), "--rate", ""},
        {"play", patch, "--device", "null", "--seconds", "0", "--name", ""},
        {"play", patch, "--device", "null", "--seconds", "0", "--rate", "48000"},
        {"convert", patch},
        {"transmogrify"},
    };
    // The trace line is the arguments joined, so a failing case is named in the report.
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(r.err.empty());
        // The check runs after every case, so no rejected case may create the output, not even an
        // empty file.
        EXPECT_FALSE(fs::exists(file("a.wav")));
    }
}

// Help and version go to stdout with exit 0. The version line must match the build's
// WW_VERSION_TEXT exactly, with one newline.
TEST_F(CliTest, HelpAndVersionSucceedOnStdout) {
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("render"), std::string::npos);
    EXPECT_NE(help.out.find("convert"), std::string::npos);
    const CliRun renderHelp = run({"render", "--help"});
    EXPECT_EQ(renderHelp.exitCode, 0);
    EXPECT_NE(renderHelp.out.find("--keep-going"), std::string::npos);
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("wirewright-cli ") + WW_VERSION_TEXT + "\n");
}

// The samples are those the engine computes for the patch in a fresh program state.
TEST_F(CliTest, RenderWritesTheCaptureFormatWithTheEnginesSamples) {
    // 3000 frames give a file of 44 + 3000 * 4 bytes.
    const CliRun r = run({"render", fixturePath("autoload-full.wrp"), file("out.wav"), "--frames", "3000"});
    EXPECT_EQ(r.exitCode, 0);
    // Stderr is a file here, not a terminal, so a render without --quiet must still print nothing.
    EXPECT_EQ(r.err, "") << "quiet when stderr is no terminal";
    const std::string wav = slurp(file("out.wav"));
    ASSERT_EQ(wav.size(), 44u + 12000u);
    EXPECT_EQ(wav.substr(0, 44), expectedHeader(3000));
    EXPECT_EQ(wav.substr(44), renderInProcess(slurp(fixturePath("autoload-full.wrp")), 3000));
    // This guards against a false pass: two silent renders would match each other trivially.
    EXPECT_NE(wav.substr(44), std::string(12000, '\0'));
}

// Each case renders foreign.wrp at the given options and checks only the length and the header.
TEST_F(CliTest, RenderLengths) {
    struct Case {
        std::vector<std::string> options;
        std::uint32_t frames;
        std::uint32_t rate = 44100;
    };
    // --rate scales the engine's frames to the file's rate.
    const Case cases[] = {{{}, 441000},
                          {{"--seconds", "0.5"}, 22050},
                          {{"--frames", "0"}, 0},
                          {{"--frames", "1"}, 1},
                          {{"--seconds", "0.00001"}, 0},
                          {{"--seconds", "0.5", "--rate", "48000"}, 24000, 48000},
                          {{"--frames", "44100", "--rate", "96000"}, 96000, 96000},
                          {{"--frames", "3", "--rate", "22050"}, 2, 22050},
                          {{"--seconds", "1", "--rate", "192000"}, 192000, 192000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate);
        // --quiet keeps stderr free, so only the exit code matters here.
        std::vector<std::string> args = {"render", fixturePath("foreign.wrp"), file("len.wav"), "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(run(args).exitCode, 0);
        const std::string wav = slurp(file("len.wav"));
        // The data length is four bytes per frame at the file's own rate.
        EXPECT_EQ(wav.size(), 44u + 4u * c.frames);
        EXPECT_EQ(wav.substr(0, 44), expectedHeader(c.frames, c.rate));
    }
}

// --rate 44100 is the engine's own rate: the same bytes as without it, nothing converted.
TEST_F(CliTest, RenderAtTheEnginesOwnRateIsBitExact) {
    // Renders the same patch three times: plain, at --rate 44100 and at --rate 48000.
    const std::string patch = fixturePath("autoload-full.wrp");
    ASSERT_EQ(run({"render", patch, file("plain.wav"), "--frames", "5000"}).exitCode, 0);
    ASSERT_EQ(run({"render", patch, file("same.wav"), "--frames", "5000", "--rate", "44100"}).exitCode, 0);
    // A byte-for-byte match shows that no conversion step ran at the engine's own rate.
    EXPECT_EQ(slurp(file("same.wav")), slurp(file("plain.wav")));
    ASSERT_EQ(run({"render", patch, file("fast.wav"), "--frames", "5000", "--rate", "48000"}).exitCode, 0);
    // 5000 engine frames at 48000 make 5000 * 48000 / 44100 = 5442.2, so 5442 frames. The
    // converted data must not be all zeros.
    EXPECT_NE(slurp(file("fast.wav")).substr(44), std::string(4 * 5442, '\0'));
}

// The JACK client's options are taken with any device; the first line names the
// backend, its rate and whether conversion runs.
TEST_F(CliTest, PlayTakesTheClientOptionsAndNamesItsDevice) {
    // The null device with --seconds 0 lets play open, report and stop at once, with no sound
    // hardware needed.
    const CliRun r = run({"play", fixturePath("foreign.wrp"), "--device", "null", "--seconds", "0", "--name",
                          "synth-two", "--no-connect"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The line that names the backend is searched for anywhere in stderr.
    EXPECT_NE(r.err.find("on null at 44100 Hz, no conversion"), std::string::npos) << r.err;
}

// Without --keep-going a reader error gives exit 1, both messages and no file. With it, the same
// text renders what was read and exits 0.
TEST_F(CliTest, AReaderErrorFailsWithoutOutputUnlessKeepGoing) {
    const std::string damaged = fixturePath("damaged.wrp");
    const CliRun r = run({"render", damaged, file("d.wav"), "--frames", "500"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Unexpected command 'INPUT' or it has wrong arguments."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File has an unsupported format or is damaged."), std::string::npos);
    EXPECT_FALSE(fs::exists(file("d.wav")));

    const CliRun k = run({"render", damaged, file("d.wav"), "--frames", "500", "--keep-going"});
    EXPECT_EQ(k.exitCode, 0);
    EXPECT_NE(k.err.find("Unexpected command 'INPUT'"), std::string::npos);
    // What was read before the error: the OSC and the OUT fed by it.
    const std::string wav = slurp(file("d.wav"));
    // renderInProcess ignores the reader's result, so it renders the same partial patch the
    // command kept.
    EXPECT_EQ(wav.substr(44), renderInProcess(slurp(damaged), 500));
    EXPECT_NE(wav.substr(44), std::string(2000, '\0'));
}

// A text that ends before its patch does is rendered, played and converted as read,
// with a warning that says how much was read; the exit stays 0.
TEST_F(CliTest, ATextCutShortIsUsedWithAWarning) {
    const std::string whole = slurp(fixturePath("autoload-full.wrp"));
    // The second "{{{MODULE" is found by searching from one character past the first.
    const std::size_t second = whole.find("{{{MODULE", whole.find("{{{MODULE") + 1);
    ASSERT_NE(second, std::string::npos);
    // Keeps only the first 12 characters of the second module's opening line, so the text ends
    // inside that module.
    spit(file("cut.wrp"), whole.substr(0, second + 12));
    // A FILETYPE line followed by bytes that are no patch text. The explicit length of 23 keeps
    // the embedded NUL and everything after it.
    spit(file("noise.wrp"), std::string("FILETYPE WRP\r\n\x01\xfe\x88 ZZ\xff\x00q", 23));
    const struct {
        std::vector<std::string> args;
        const char* read;
    } rows[] = {
        {{"render", file("cut.wrp"), file("a.wav"), "--frames", "100"}, "2 modules were read."},
        {{"render", file("noise.wrp"), file("b.wav"), "--frames", "100"}, "No module was read."},
        {{"convert", file("cut.wrp"), file("c.wrp")}, "2 modules were read."},
        {{"play", file("cut.wrp"), "--device", "null", "--seconds", "0"}, "2 modules were read."},
    };
    // Render, convert and play must each accept the short text with exit 0. The warning must be
    // prefixed with the patch's path and end with the count of modules read.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[0] + " " + row.args[1]);
        const CliRun r = run(row.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(
            r.err.find(row.args[1] +
                       ": warning: The patch text is cut short: it ends before its patch does. " + row.read),
            std::string::npos)
            << r.err;
    }
    // Only the first render is compared sample by sample. The noise text reads no module, so there
    // is nothing to compare it with.
    EXPECT_EQ(slurp(file("a.wav")).substr(44), renderInProcess(slurp(file("cut.wrp")), 100));
}

// Each case must exit with 1, print its message and leave neither x.wav nor x.wrp behind.
TEST_F(CliTest, UnreadablePatchesAndUnwritableOutputsExitWithOne) {
    // A file whose FILETYPE is not a patch. Even with --keep-going it fails, because the reader
    // refuses it before any module.
    std::ofstream(file("notes.txt")) << "FILETYPE TXT";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"render", file("missing.wrp"), file("x.wav")}, "Error opening file."},
        {{"render", file("notes.txt"), file("x.wav"), "--keep-going"}, "File has an unsupported format or is damaged."},
        {{"render", fixturePath("foreign.wrp"), file("no/dir/x.wav"), "--frames", "10"}, "cannot write"},
        {{"convert", file("missing.wrp"), file("x.wrp")}, "Error opening file."},
        {{"convert", fixturePath("damaged.wrp"), file("x.wrp")}, "Unexpected command 'INPUT'"},
        {{"convert", fixturePath("foreign.wrp"), file("no/dir/x.wrp")}, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Both outputs are checked after every case, so a failed write must not leave a partial
        // file under the final name.
        EXPECT_FALSE(fs::exists(file("x.wav")));
        EXPECT_FALSE(fs::exists(file("x.wrp")));
    }
}

// Converting an older text warns and writes exactly what patchText produces for the table the
// in-process reader builds from the same file.
TEST_F(CliTest, ConvertWritesOlderTextsWithOurWriter) {
    const std::string out = file("converted.wrp");
    const CliRun r = run({"convert", fixturePath("older-product.wrp"), out});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("warning: This is an old Zintorak file."), std::string::npos) << r.err;

    auto table = std::make_unique<ModuleTable>();
    KeptSettings settings;
    ASSERT_TRUE(readPatch(slurp(fixturePath("older-product.wrp")), PatchSource::File,
                          {*table, {0, 0}, &settings, nullptr})
                    .ok());
    EXPECT_EQ(slurp(out), patchText({*table, {0, 0}, nullptr}, {out, false, false}));
    // The converted text carries no FILEPATHS section.
    EXPECT_EQ(slurp(out).find("{{{FILEPATHS"), std::string::npos);

    // Converting our own text again changes nothing but the NAME line.
    const CliRun again = run({"convert", out, out});
    EXPECT_EQ(again.exitCode, 0);
    // No warning this time, since the text is already in the writer's own form.
    EXPECT_EQ(again.err, "");
    // The text still equals the same patchText, which is built with out as its name.
    EXPECT_EQ(slurp(out), patchText({*table, {0, 0}, nullptr}, {out, false, false}));
}


// --- Hostile paths, signals and the standard streams ---------------------------------

// Starts the command with its standard streams on the given files.
pid_t spawnCli(const std::vector<std::string>& args, const std::string& in, const std::string& out,
               const std::string& err) {
    // The argument pointers point into all, which lives until this function returns. The child
    // uses them before execv replaces it, so they stay valid.
    std::vector<std::string> all = {WW_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // In the parent, pid is the child's id, or -1 if fork failed. The caller asserts that it is
    // positive.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The signals as a shell leaves them for a command in the foreground.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
        const int i = ::open(in.c_str(), O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit leaves the child without running the parent's exit handlers or flushing copied
        // stdio buffers. 127 marks a child that could not set up its streams or exec the command.
        if (i < 0 || o < 0 || e < 0) ::_exit(127);
        ::dup2(i, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// The exit code, or 128 + the signal that ended the process (as a shell shows it).
int waitForExit(pid_t pid) {
    // A process killed by SIGKILL, signal 9, reports 137, and one stopped by SIGINT, signal 2,
    // reports 130.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Polls every 10 ms up to 3000 times, about 30 s. It returns false if the condition never held.
bool waitUntil(const std::function<bool()>& ready) {
    for (int i = 0; i < 3000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Dot files are skipped so the .stdout and .stderr captures stay out of the list. A name
// containing ".tmp" is kept even if hidden, so leftover temporary files show. Sorting makes the
// list comparable with a row's expected names.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name[0] != '.' || name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// True if any entry's name contains ".tmp", hidden or not.
bool hasTemporaryFile(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

// The loop runs i from 3 down to 0 and shifts in each byte, so the byte at at+3 ends up most
// significant. The bytes 10 00 00 00 give 16.
std::uint32_t le32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Every row runs in the same folder, one after the other, so a row sees what the rows
// before it left: the temporary file of a render killed with SIGKILL is removed by the
// next render to that name. An argument "@NAME" is NAME in the folder.
TEST_F(CliTest, HostilePathsSignalsAndStandardStreams) {
    // A whole text: one cut short (foreign.wrp is) gets a warning on stderr.
    const std::string patch = fixturePath("autoload-full.wrp");
    // 240 letters plus ".wav" make 244 characters.
    const std::string longName = std::string(240, 'w') + ".wav";  // 244 characters
    // The SIGINT row checks afterwards that this content is still intact.
    spit(file("old.wav"), "the old render");
    ::mkfifo(file("fifo.wav").c_str(), 0644);
    std::string fromFifo;
    std::thread fifoReader;

    // in is the file on the command's stdin. signal 0 means no signal is sent. exit is the
    // expected code. left is the folder's expected listing, and check receives the captured
    // stdout.
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::string in = "/dev/null";
        std::function<bool()> signalWhen;  // the signal goes once this holds
        int signal = 0;
        int exit = 0;
        std::string message;            // in stderr; empty: stderr is empty
        std::vector<std::string> left;  // the folder afterwards (temporary files shown)
        std::function<void(const std::string& out)> check = {};
    };
    // Used as signalWhen, so the signal arrives mid-render, once the command has created its
    // temporary file.
    const auto temporaryExists = [this] { return hasTemporaryFile(dir()); };
    // Files present from the start. plus adds a row's extra names and sorts the result.
    const std::vector<std::string> base = {"fifo.wav", "old.wav"};
    const auto plus = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), base.begin(), base.end());
        std::sort(extra.begin(), extra.end());
        return extra;
    };
    std::vector<Row> rows = {
        {"a device as PATCH is refused before anything is read",
         {"render", "/dev/zero", "@x.wav"}, "/dev/null", {}, 0, 1,
         "/dev/zero: Error opening file.\nwirewright-cli: /dev/zero: not a regular file or a pipe", base},
        {"a folder as PATCH", {"render", "/", "@x.wav"}, "/dev/null", {}, 0, 1,
         "not a regular file or a pipe", base},
        {"endless noise on standard input: its first bytes are no patch text",
         {"render", "-", "@x.wav"}, "/dev/urandom", {}, 0, 1,
         "standard input: File has an unsupported format or is damaged.", base},
        {"endless blanks on standard input stop at the bound",
         {"render", "-", "@x.wav"}, "/dev/zero", {}, 0, 1,
         "standard input: File is too large for a patch (more than 256 MB); it was not read.", base},
        {"an empty value is wrong usage", {"render", patch, "@x.wav", "--frames", ""}, "/dev/null", {}, 0, 2,
         "--frames: '' is not a whole number", base},
        {"an empty length in seconds", {"render", patch, "@x.wav", "--seconds", ""}, "/dev/null", {}, 0, 2,
         "--seconds: '' is not a number", base},
        {"a number with a blank", {"render", patch, "@x.wav", "--frames", " 5"}, "/dev/null", {}, 0, 2,
         "is not a whole number", base},
        {"an empty buffer size", {"play", patch, "--buffer-size", "", "--device", "null"}, "/dev/null", {}, 0,
         2, "--buffer-size: '' is not a whole number", base},
        {"an empty recording name", {"play", patch, "--record", "", "--device", "null"}, "/dev/null", {}, 0,
         2, "--record: an empty value is not allowed", base},
        {"SIGINT during a render leaves the old file and no temporary file",
         {"render", patch, "@old.wav", "--seconds", "20000", "--quiet"}, "/dev/null", temporaryExists, SIGINT,
         128 + SIGINT, "interrupted; " + file("old.wav") + " was not written", base,
         [this](const std::string&) { EXPECT_EQ(slurp(file("old.wav")), "the old render"); }},
        {"SIGTERM alike", {"render", patch, "@x.wav", "--seconds", "20000"}, "/dev/null", temporaryExists,
         SIGTERM, 128 + SIGTERM, "was not written", base},
        {"SIGKILL leaves the temporary file", {"render", patch, "@x.wav", "--seconds", "20000"}, "/dev/null",
         temporaryExists, SIGKILL, 128 + SIGKILL, "", {}},
        {"the next render to that name removes it", {"render", patch, "@x.wav", "--frames", "10"},
         "/dev/null", {}, 0, 0, "", plus({"x.wav"})},
        {"a 244-character name", {"render", patch, "@" + longName, "--frames", "10"}, "/dev/null", {}, 0, 0,
         "", plus({"x.wav", longName}),
         [&](const std::string&) { EXPECT_EQ(slurp(file(longName)).size(), 44u + 40u); }},
        {"a FIFO as OUT is written into and stays a FIFO",
         {"render", patch, "@fifo.wav", "--frames", "1000"}, "/dev/null", {}, 0, 0, "",
         plus({"x.wav", longName}),
         [&](const std::string&) {
             // Should the command never have opened the FIFO, its reader still waits for a
             // writer: be that writer, so that the reader ends.
             const int release = ::open(file("fifo.wav").c_str(), O_WRONLY | O_NONBLOCK);
             // The non-blocking open succeeds only while the reader still waits. Closing it then
             // gives the reader end of file, so the join below cannot hang.
             if (release >= 0) ::close(release);
             // Joined before fromFifo is read, since the thread writes that string.
             fifoReader.join();
             EXPECT_TRUE(fs::is_fifo(file("fifo.wav")));
             // What came through the FIFO is a whole WAV file, header included.
             EXPECT_EQ(fromFifo.substr(0, 44), expectedHeader(1000));
             EXPECT_EQ(fromFifo.substr(44), renderInProcess(slurp(patch), 1000));
         }},
        {"- and - render standard input to standard output", {"render", "-", "-", "--frames", "700"}, patch,
         {}, 0, 0, "", plus({"x.wav", longName}),
         [&](const std::string& out) {
             // With "-" as OUT, the WAV file, header included, is written to stdout.
             EXPECT_EQ(out.substr(0, 44), expectedHeader(700));
             EXPECT_EQ(out.substr(44), renderInProcess(slurp(patch), 700));
         }},
        {"- and - convert standard input to standard output", {"convert", "-", "-"},
         fixturePath("older-product.wrp"), {}, 0, 0, "standard input: warning: This is an old Zintorak file.",
         plus({"x.wav", longName}),
         [&](const std::string& out) {
             // Builds the expected text from the same fixture in-process.
             auto table = std::make_unique<ModuleTable>();
             KeptSettings settings;
             readPatch(slurp(fixturePath("older-product.wrp")), PatchSource::File,
                       {*table, {0, 0}, &settings, nullptr});
             // The name "-" is passed to patchText, because that is the output name the command
             // was given.
             EXPECT_EQ(out, patchText({*table, {0, 0}, nullptr}, {"-", false, false}));
         }},
#ifdef WW_CLI_CAN_PLAY
        {"a MIDI port no one has: exit 1 with the message, after the device opened and closed",
         {"play", patch, "--device", "null", "--midi-in", "no-such-port"}, "/dev/null", {}, 0, 1,
         "--midi-in: no MIDI input port matches", plus({"x.wav", longName})},
        {"SIGHUP during play --record finishes the recording",
         {"play", patch, "--record", "@rec.wav", "--device", "null"}, "/dev/null",
         [this] { return fs::exists(file("rec.wav")) && fs::file_size(file("rec.wav")) > 44; }, SIGHUP, 0,
         "played", plus({"x.wav", longName, "rec.wav"}),
         [this](const std::string&) {
             // After SIGHUP the recording must be closed properly.
             const std::string wav = slurp(file("rec.wav"));
             ASSERT_GT(wav.size(), 44u);
             // The data size at byte 40 must equal the bytes after the header, and the RIFF size
             // at byte 4 must equal the file's length minus 8.
             EXPECT_EQ(le32At(wav, 40), wav.size() - 44);
             EXPECT_EQ(le32At(wav, 4), wav.size() - 8);
         }},
#endif
    };
    // Rows run in order in one folder, so each row's expected listing includes what earlier rows
    // left.
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The reader thread is started before the command, so the command's open of the FIFO finds
        // a reader. It captures by reference and is joined in that row's check.
        if (row.args[2] == "@fifo.wav") fifoReader = std::thread([&] { fromFifo = slurp(file("fifo.wav")); });
        std::vector<std::string> args;
        // "@NAME" becomes a path in the folder. An empty argument is passed on as is, since a[0]
        // is read only when the string is not empty.
        for (const auto& a : row.args) args.push_back(!a.empty() && a[0] == '@' ? file(a.substr(1)) : a);
        const pid_t pid = spawnCli(args, row.in, file(".stdout"), file(".stderr"));
        ASSERT_GT(pid, 0);
        // If the condition never holds, the expectation fails but the signal is still sent, so the
        // wait below cannot hang on a render meant to run 20000 s.
        if (row.signal != 0) {
            EXPECT_TRUE(waitUntil(row.signalWhen));
            ::kill(pid, row.signal);
        }
        // A signalled process is compared as 128 plus the signal, as waitForExit reports it.
        EXPECT_EQ(waitForExit(pid), row.exit);
        const std::string err = slurp(file(".stderr"));
        // Play rows always write their device line, so an empty message demands an empty stderr
        // only for other commands. An empty message for play passes trivially, because find("") is
        // 0.
        if (row.message.empty() && row.args[0] != "play")
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(row.message), std::string::npos) << err;
        // The temporary file's name is not known, so after SIGKILL only its presence is checked.
        // The next row expects it gone.
        if (row.signal == SIGKILL) {
            EXPECT_TRUE(hasTemporaryFile(dir()));
        } else {
            EXPECT_EQ(namesIn(dir()), row.left);
        }
        // check runs last, after the exit and the listing have been checked, with the stdout
        // captured for this row.
        if (row.check) row.check(slurp(file(".stdout")));
    }
}

// A MIDI module plays an OSC sine at Freq. 0 (left) and its Gate goes to the right.
constexpr std::string_view kMidiPatch =
    "FILETYPE WRP\nPROGRAM Wirewright\nVERSION 1.00\nNAME midi\n{{{PATCH\nOFFSET 0,0\n"
    "{{{MODULE 1,MIDI\nOFFSET 10,10\n}}}MODULE\n"
    "{{{MODULE 2,OSC\nOFFSET 250,10\nPOT 0,0\nINPUT 0,1,1\nMODE 0\n}}}MODULE\n"
    "{{{MODULE 3,OUT\nOFFSET 450,10\nINPUT 0,2,0\nINPUT 6,1,0\n}}}MODULE\n}}}PATCH\n";

// A format 0 file at 96 ticks a quarter note and 120 beats a minute: note 69 for one
// quarter note (22050 frames), then `tail` more bytes of track.
std::string midiFile(int division = 96) {
    // Twelve bytes given with an explicit length, so the NUL bytes inside are kept.
    const std::string track{"\x00\x90\x45\x64\x60\x80\x45\x00\x00\xFF\x2F\x00", 12};
    // The division is written high byte first. The track length is three zero bytes and one byte
    // of size, so a track built here must stay under 256 bytes.
    return std::string("MThd\0\0\0\x06\0\0\0\x01", 12) + static_cast<char>(division >> 8) +
           static_cast<char>(division & 0xFF) + std::string("MTrk\0\0\0", 7) + static_cast<char>(track.size()) + track;
}

// The expected length is 22050 frames of note plus 88200 frames for 2 s, 110250 in all.
TEST_F(CliTest, RenderPlaysAMidiFileIntoTheMidiModules) {
    spit(file("midi.wrp"), kMidiPatch);
    spit(file("a.mid"), midiFile());
    // Without a length the render ends 2 s after the last event.
    const CliRun r = run({"render", file("midi.wrp"), file("a.wav"), "--midi", file("a.mid"), "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string wav = slurp(file("a.wav"));
    constexpr std::uint32_t kFrames = 22050 + 2 * 44100;
    ASSERT_EQ(wav.size(), 44 + 4 * std::size_t{kFrames});
    EXPECT_EQ(wav.substr(0, 44), expectedHeader(kFrames));
    // Frame f, channel c sits at 44 + 4f + 2c and is read low byte first as a signed 16-bit value.
    auto sample = [&wav](std::size_t frame, int channel) {
        const std::size_t at = 44 + 4 * frame + 2 * static_cast<std::size_t>(channel);
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) | (static_cast<std::uint8_t>(wav[at + 1]) << 8));
    };
    // The right channel carries the Gate. It is 16383 at the note's first and last frames and 0
    // from frame 22050 to the end.
    for (std::size_t f : {std::size_t{0}, std::size_t{22049}}) EXPECT_EQ(sample(f, 1), 16383) << f;
    for (std::size_t f : {std::size_t{22050}, std::size_t{kFrames - 1}}) EXPECT_EQ(sample(f, 1), 0) << f;
    // Rising zero crossings of the left channel over the note: 440 Hz.
    std::vector<double> crossings;
    // Each rising crossing is placed by linear interpolation between f-1 and f. For a = -100 and b
    // = 300 it lies at f-1 + 0.25.
    for (std::size_t f = 1; f < 22050; ++f) {
        const double a = sample(f - 1, 0), b = sample(f, 0);
        if (a < 0 && b >= 0) crossings.push_back(static_cast<double>(f - 1) + (-a) / (b - a));
    }
    ASSERT_GT(crossings.size(), 200u);
    // n crossings span n-1 periods, so the frequency is 44100 * (n-1) divided by the frames from
    // the first crossing to the last. It must be within 0.22 Hz of 440.
    EXPECT_NEAR(44100.0 * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front()), 440.0, 0.22);
    // The same patch and file give the same samples; --seconds sets the length.
    ASSERT_EQ(run({"render", file("midi.wrp"), file("b.wav"), "--midi", file("a.mid"), "--quiet"}).exitCode, 0);
    EXPECT_EQ(slurp(file("b.wav")), wav);
    ASSERT_EQ(run({"render", file("midi.wrp"), file("c.wav"), "--midi", file("a.mid"), "--seconds", "1"}).exitCode, 0);
    // --seconds overrides the length taken from the MIDI file: 1 s is 44100 frames.
    EXPECT_EQ(slurp(file("c.wav")).size(), 44u + 4 * 44100);

    // A file the reader refuses: a clear message and exit 1, nothing written.
    spit(file("smpte.mid"), midiFile(0xE728));
    const CliRun bad = run({"render", file("midi.wrp"), file("d.wav"), "--midi", file("smpte.mid")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("smpte.mid: SMPTE time division is not supported"), std::string::npos) << bad.err;
    // The header takes 14 bytes and the track's header 8, so keeping 25 bytes leaves 3 of the 12
    // track bytes the length field announces.
    spit(file("cut.mid"), midiFile().substr(0, 25));
    const CliRun cut = run({"render", file("midi.wrp"), file("d.wav"), "--midi", file("cut.mid")});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.err.find("track 1 is truncated"), std::string::npos) << cut.err;
    // A MIDI file that does not exist also gives exit 1.
    EXPECT_EQ(run({"render", file("midi.wrp"), file("d.wav"), "--midi", file("none.mid")}).exitCode, 1);
    // A file lasting 7.5 hours (one tick, a quarter note of 16.8 s, before its note): too
    // long for a WAV file unless a length is given.
    spit(file("long.mid"), std::string("MThd\0\0\0\x06\0\0\0\x01\0\x01MTrk\0\0\0\x10"
                                       "\x00\xFF\x51\x03\xFF\xFF\xFF\x8C\x40\x90\x3C\x01\x00\xFF\x2F\x00",
                                       38));
    // Without a length, the file's own duration is refused, with exit 1.
    const CliRun tooLong = run({"render", file("midi.wrp"), file("d.wav"), "--midi", file("long.mid")});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_NE(tooLong.err.find("long.mid: the MIDI file lasts longer than a WAV file holds"), std::string::npos)
        << tooLong.err;
    // With --seconds 0.5 the same file renders its first 22050 frames.
    const CliRun start =
        run({"render", file("midi.wrp"), file("e.wav"), "--midi", file("long.mid"), "--seconds", "0.5", "--quiet"});
    ASSERT_EQ(start.exitCode, 0) << start.err;
    EXPECT_EQ(slurp(file("e.wav")).size(), 44u + 4 * 22050);
    fs::remove(file("e.wav"));
    // A source that never ends is refused by its first bytes, not read until memory runs out.
    const CliRun endless = run({"render", file("midi.wrp"), file("d.wav"), "--midi", "/dev/zero"});
    EXPECT_EQ(endless.exitCode, 1);
    EXPECT_NE(endless.err.find("/dev/zero: not a Standard MIDI File"), std::string::npos) << endless.err;
    // None of the refused MIDI runs may have created d.wav.
    EXPECT_FALSE(fs::exists(file("d.wav")));
}

// A MIDI file as sequencers read it: the render lasts to 2 s after the later of its End
// of Track and its last message; what is skipped is said once, and so are messages that
// come after an End of Track (they are played).
TEST_F(CliTest, RenderSaysWhatOfAMidiFileItSkipsAndEndsAfterTheEndOfTrack) {
    spit(file("midi.wrp"), kMidiPatch);
    // Wraps a track in a format 0 header whose division is 0x60, which is 96 ticks, as in
    // midiFile. The track length is again one byte.
    const auto smf = [](const std::string& track) {
        return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0", 21) + static_cast<char>(track.size()) +
               track;
    };
    struct Case {
        const char* what;
        std::string track;
        std::uint32_t frames;
        std::vector<std::string> said;  // each once on stderr
        std::string gateHighAt;         // frames (as text) where the Gate is high, "" for none to check
    };
    // The first case's note ends at 22050. Four quarter notes of 22050 frames later, the End of
    // Track is at 110250, and 2 s add 88200.
    const Case cases[] = {
        {"an End of Track four quarter notes after the note's end",
         std::string("\x00\x90\x45\x64\x60\x80\x45\x00\x83\x00\xFF\x2F\x00", 13),
         110250 + 88200,
         {},
         ""},
        {"a note after the End of Track is played",
         std::string("\x00\xFF\x2F\x00\x00\x90\x45\x64\x60\x80\x45\x00", 12),
         22050 + 88200,
         {"a.mid: warning: 2 messages come after their track's End of Track; played all the same"},
         "0"},
        {"SysEx, aftertouch and program changes skipped",
         std::string("\x00\xF0\x01\xF7\x00\xC0\x05\x00\xD0\x10\x00\xA0\x45\x10\x00\x90\x45\x64\x60\x80\x45"
                     "\x00\x00\xFF\x2F\x00",
                     26),
         22050 + 88200,
         {"a.mid: skipped 1 SysEx, 2 aftertouch and 1 program-change messages"},
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spit(file("a.mid"), smf(c.track));
        const CliRun r = run({"render", file("midi.wrp"), file("a.wav"), "--midi", file("a.mid"), "--quiet"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(slurp(file("a.wav")).size(), 44 + 4 * std::size_t{c.frames});
        // Stderr must have exactly as many lines as expected messages. With --quiet, any other
        // output or any repeat fails this count.
        std::size_t lines = 0;
        for (char ch : r.err) lines += ch == '\n';
        EXPECT_EQ(lines, c.said.size()) << r.err;
        for (const std::string& line : c.said) {
            const std::size_t at = r.err.find(line);
            EXPECT_NE(at, std::string::npos) << r.err;
            // Searching again from one past the first match proves each message appears only once.
            EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "said once";
        }
        if (!c.gateHighAt.empty()) {
            const std::string wav = slurp(file("a.wav"));
            // Offset of the right-channel sample, the Gate, at the given frame: 44 + 4 * frame +
            // 2.
            const std::size_t at = 44 + 4 * std::stoul(c.gateHighAt) + 2;
            EXPECT_EQ(static_cast<std::uint8_t>(wav[at]) | (static_cast<std::uint8_t>(wav[at + 1]) << 8),
                      16383);
        }
    }
}

}  // namespace
}  // namespace ww::test
