// A patch's learned knobs follow the MIDI file of render --midi at the events' frames.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;

// BIT with nothing at its inputs puts out minus its Bits control: 0 while the control is
// 0, something else otherwise. Its Bits knob is learned to controller 74 on channel 1.
constexpr std::string_view kPatch =
    "FILETYPE WRP\r\nPROGRAM Wirewright\r\nVERSION 1.00\r\nNAME learned\r\n{{{PATCH\r\nOFFSET 0,0\r\n"
    "{{{MODULE 1,BIT\r\nOFFSET 10,10\r\nPOT 0,0\r\nMIDICC 0,1,74\r\n}}}MODULE\r\n"
    "{{{MODULE 2,OUT\r\nOFFSET 200,10\r\nINPUT 0,1,0\r\n}}}MODULE\r\n}}}PATCH\r\n";

// 96 ticks a quarter note at 120 beats a minute: a tick is 229.6875 frames. Controller 74
// goes to 127 at tick 1 (frame 230) and back to 0 at tick 3 (frame 689).
std::string midiFile() {
    const std::string track{"\x01\xB0\x4A\x7F\x02\xB0\x4A\x00\x00\xFF\x2F\x00", 12};
    return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + std::string("MTrk\0\0\0", 7) +
           static_cast<char>(track.size()) + track;
}

TEST(MidiLearnCli, RenderMovesALearnedKnobAtTheEventsFrame) {
    const TempFolder folder("learn");
    const fs::path& dir = folder.path();
    std::ofstream(dir / "p.wrp", std::ios::binary) << kPatch;
    std::ofstream(dir / "a.mid", std::ios::binary) << midiFile();
    const std::string command = std::string(WW_CLI_PATH) + " render " + (dir / "p.wrp").string() + " " +
                                (dir / "a.wav").string() + " --midi " + (dir / "a.mid").string() +
                                " --frames 1000 --quiet";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(dir / "a.wav", std::ios::binary);
    const std::string wav{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(wav.size(), 44u + 4 * 1000);
    auto left = [&wav](std::size_t frame) {
        const std::size_t at = 44 + 4 * frame;
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) |
                                         (static_cast<std::uint8_t>(wav[at + 1]) << 8));
    };
    for (std::size_t f = 0; f < 1000; ++f) EXPECT_EQ(left(f) != 0, f >= 230 && f < 689) << "frame " << f;
}

}  // namespace
}  // namespace ww::test
