// wirewright-cli as a user runs it: exit codes (0 done, 1 the patch could not be read or
// written, 2 wrong usage), messages on stderr, and the files it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "engine/Synth.h"
#include "file/Log.h"
#include "file/PatchReader.h"
#include "file/PatchWriter.h"
#include "file/Settings.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fixturePath(const std::string& name) { return std::string(WW_TEST_DATA_DIR) + "/file/fixtures/" + name; }

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliTest : public testing::Test {
protected:
    CliTest() {
        std::string pattern = (fs::temp_directory_path() / "ww-cli-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    ~CliTest() override { fs::remove_all(dir_); }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    CliRun run(const std::vector<std::string>& args) const {
        std::string command = quote(WW_CLI_PATH);
        for (const auto& a : args) command += " " + quote(a);
        command += " >" + quote(file(".stdout")) + " 2>" + quote(file(".stderr")) + " </dev/null";
        const int status = std::system(command.c_str());
        CliRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(file(".stdout"));
        r.err = slurp(file(".stderr"));
        return r;
    }

private:
    fs::path dir_;
};

// The WAV data a fresh program state renders for the text, as 16-bit little-endian bytes.
std::string renderInProcess(const std::string& text, int frames) {
    auto synth = std::make_unique<Synth>();
    KeptSettings settings;
    readPatch(text, PatchSource::File, {synth->modules(), {0, 0}, &settings, nullptr});
    std::vector<std::int16_t> samples(static_cast<std::size_t>(2 * frames));
    {
        std::scoped_lock lock(synth->modules().mutex());
        synth->renderBlock(samples.data(), 2 * frames);
    }
    std::string bytes;
    for (std::int16_t s : samples) {
        bytes += static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF);
        bytes += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
    }
    return bytes;
}

// The 44-byte header of a 16-bit stereo 44100 Hz file with `frames` frames, spelled out.
std::string expectedHeader(std::uint32_t frames) {
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const std::uint32_t data = frames * 4;
    return "RIFF" + le32(data + 36) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x02\x00", 4) + le32(44100) +
           le32(176400) + std::string("\x04\x00\x10\x00", 4) + "data" + le32(data);
}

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
        {"convert", patch},
        {"transmogrify"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(fs::exists(file("a.wav")));
    }
}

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
    const CliRun r = run({"render", fixturePath("autoload-full.wrp"), file("out.wav"), "--frames", "3000"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "") << "quiet when stderr is no terminal";
    const std::string wav = slurp(file("out.wav"));
    ASSERT_EQ(wav.size(), 44u + 12000u);
    EXPECT_EQ(wav.substr(0, 44), expectedHeader(3000));
    EXPECT_EQ(wav.substr(44), renderInProcess(slurp(fixturePath("autoload-full.wrp")), 3000));
    EXPECT_NE(wav.substr(44), std::string(12000, '\0'));
}

TEST_F(CliTest, RenderLengths) {
    struct Case {
        std::vector<std::string> options;
        std::uint32_t frames;
    };
    const Case cases[] = {{{}, 441000}, {{"--seconds", "0.5"}, 22050}, {{"--frames", "0"}, 0},
                          {{"--frames", "1"}, 1}, {{"--seconds", "0.00001"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        std::vector<std::string> args = {"render", fixturePath("foreign.wrp"), file("len.wav"), "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(run(args).exitCode, 0);
        const std::string wav = slurp(file("len.wav"));
        EXPECT_EQ(wav.size(), 44u + 4u * c.frames);
        EXPECT_EQ(wav.substr(0, 44), expectedHeader(c.frames));
    }
}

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
    EXPECT_EQ(wav.substr(44), renderInProcess(slurp(damaged), 500));
    EXPECT_NE(wav.substr(44), std::string(2000, '\0'));
}

TEST_F(CliTest, UnreadablePatchesAndUnwritableOutputsExitWithOne) {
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
        EXPECT_FALSE(fs::exists(file("x.wav")));
        EXPECT_FALSE(fs::exists(file("x.wrp")));
    }
}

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
    EXPECT_EQ(slurp(out).find("{{{FILEPATHS"), std::string::npos);

    // Converting our own text again changes nothing but the NAME line.
    const CliRun again = run({"convert", out, out});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(slurp(out), patchText({*table, {0, 0}, nullptr}, {out, false, false}));
}

}  // namespace
}  // namespace ww::test
