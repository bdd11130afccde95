// Learned knobs in patch text: the MIDICC and PARAM lines read and written, what a reader
// that does not know them makes of a patch, and patches without them written as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_test_util.h"

namespace ww::test {
namespace {

// An OSC with Freq. learned to controller 74 on channel 1 and control 2 to controller 75
// over -5..21000, and a VCA with its gain learned to controller 7 on channel 16, wired
// together.
const std::string kLearned =
    "FILETYPE WRP\r\nPROGRAM Wirewright\r\nVERSION 1.00\r\nNAME test\r\n{{{PATCH\r\nOFFSET 0,0\r\n"
    "{{{MODULE 1,OSC\r\nOFFSET 10,20\r\nPOT 0,5000\r\nPOT 2,16384\r\nPOT 4,32767\r\nMIDICC 0,1,74\r\n"
    "MIDICC 2,1,75,-5,21000\r\nMODE "
    "0\r\n"
    "}}}MODULE\r\n"
    "{{{MODULE 2,VCA\r\nOFFSET 200,20\r\nPOT 0,0\r\nMIDICC 1,16,7\r\nINPUT 0,1,0\r\n}}}MODULE\r\n"
    "}}}PATCH\r\n";

std::string withoutLines(std::string text, std::string_view start) {
    for (std::size_t at; (at = text.find(start)) != std::string::npos;)
        text.erase(at, text.find("\r\n", at) + 2 - at);
    return text;
}

TEST(MidiLearnText, LearnedKnobsReadAndWriteBackByteForByte) {
    auto p = std::make_unique<Program>();
    ASSERT_TRUE(p->read(kLearned).ok());
    EXPECT_EQ(p->table[1].links[0], (ControllerLink{1, 74}));
    EXPECT_EQ(p->table[2].links[1], (ControllerLink{16, 7}));
    EXPECT_EQ(p->table[1].links[2], (ControllerLink{1, 75, -5, 21000}));
    EXPECT_FALSE(p->table[1].links[1].learned());
    EXPECT_EQ(p->write(), kLearned);
    // The clipboard carries a module's learned knobs with it.
    p->table[2].selected = true;
    auto pasted = std::make_unique<Program>();
    ASSERT_TRUE(pasted->read(p->write(false, true)).ok());
    EXPECT_EQ(pasted->table[1].links[1], (ControllerLink{16, 7}));
}

// A reader that does not know MIDICC skips it and the numbers after it as unknown words:
// our reader does the same with any word it does not know, so the patch it reads with a
// word in MIDICC's place is what such a reader reads.
TEST(MidiLearnText, AReaderThatDoesNotKnowTheKeywordLoadsTheRestUnharmed) {
    std::string unknown = kLearned;
    for (std::size_t at; (at = unknown.find("MIDICC ")) != std::string::npos;)
        unknown.replace(at, 6, "LATERWORD");
    auto p = std::make_unique<Program>();
    const ReadResult r = p->read(unknown);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(p->moduleCount(), 2);
    EXPECT_EQ(p->table[2].srcModule[0], 1);
    EXPECT_EQ(p->write(), withoutLines(kLearned, "MIDICC"));
}

TEST(MidiLearnText, LinesOutOfRangeOrOutsideAModuleChangeNothingAndReadingGoesOn) {
    // A range with one end missing leaves the next line whole.
    const char* lines[] = {"MIDICC 16,1,74",          "MIDICC -1,1,74",         "MIDICC 0,0,74",
                           "MIDICC 0,17,74",          "MIDICC 0,1,128",         "MIDICC 0,1,-1",
                           "MIDICC 0,1,74,0",         "MIDICC 0,1,74,0,32768",  "MIDICC 0,1,74,-32769,0",
                           "MIDICC 0,16,74,5,-32769"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::string text = "FILETYPE WRP\r\n" + std::string(line) +
                                 "\r\n{{{PATCH\r\n{{{MODULE 1,VCA\r\n" + line +
                                 "\r\nPOT 0,77\r\n}}}MODULE\r\n}}}PATCH\r\n";
        auto p = std::make_unique<Program>();
        ASSERT_TRUE(p->read(text).ok());
        EXPECT_EQ(control(p->table[1], 0), 77);
        for (const ControllerLink& link : p->table[1].links) EXPECT_FALSE(link.learned());
    }
    // The edges that are in range.
    auto p = std::make_unique<Program>();
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,VCA MIDICC 15,16,127 MIDICC 0,1,0 "
                        "MIDICC 1,2,3,-32768,32767 MIDICC 2,2,4,0,32767 MIDICC 3,2,5, POT 4,9")
                    .ok());
    EXPECT_EQ(p->table[1].links[15], (ControllerLink{16, 127}));
    EXPECT_EQ(p->table[1].links[0], (ControllerLink{1, 0}));
    EXPECT_EQ(p->table[1].links[1], (ControllerLink{2, 3, -32768, 32767}));
    EXPECT_EQ(p->table[1].links[3], (ControllerLink{2, 5})) << "a comma at the end adds nothing";
    EXPECT_EQ(control(p->table[1], 4), 9);
    // The whole range is no range of its own: written as a line without one.
    const std::string written = p->write();
    EXPECT_NE(written.find("MIDICC 1,2,3,-32768,32767\r\n"), std::string::npos);
    EXPECT_NE(written.find("MIDICC 2,2,4\r\n"), std::string::npos);
}

// demo.wrp and the examples in the group folders are the writer's own text, so they come
// back whole; the others were written by hand (without the default controls), so they
// come back as the writer's fixed point.
TEST(MidiLearnText, TheRepositorysPatchesAreWrittenAsBefore) {
    const std::filesystem::path patches = std::string(WW_SOURCE_DIR) + "/patches";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(patches)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        const std::string text = read.str();
        const std::size_t name = text.find("NAME ") + 5;
        const std::string nameValue = text.substr(name, text.find("\r\n", name) - name);
        auto p = std::make_unique<Program>();
        ASSERT_TRUE(p->read(text).ok());
        const std::string written = p->write(false, false, nameValue);
        EXPECT_EQ(written.find("MIDICC"), std::string::npos);
        EXPECT_EQ(written.find("PARAM"), std::string::npos);
        if (entry.path().filename() == "demo.wrp" || entry.path().parent_path() != patches) {
            EXPECT_EQ(written, text);
        }
        auto again = std::make_unique<Program>();
        ASSERT_TRUE(again->read(written).ok());
        EXPECT_EQ(again->write(false, false, nameValue), written);
    }
}

TEST(MidiLearnText, ADeletedModuleTakesItsLearnedKnobsAlong) {
    auto p = std::make_unique<Program>();
    ASSERT_TRUE(p->read(kLearned).ok());
    p->table.deleteModule(2);
    EXPECT_EQ(p->table.allocateModule(kTypeVca), 2);
    for (const ControllerLink& link : p->table[2].links) EXPECT_FALSE(link.learned());
    EXPECT_EQ(p->write().find("MIDICC 1,16,7"), std::string::npos);
}

// Knobs linked to the plugin's host parameters: "PARAM control,parameter" after the
// MIDICC lines; one knob may have both, and one parameter may turn several knobs.
const std::string kLinked =
    "FILETYPE WRP\r\nPROGRAM Wirewright\r\nVERSION 1.00\r\nNAME test\r\n{{{PATCH\r\nOFFSET 0,0\r\n"
    "{{{MODULE 1,OSC\r\nOFFSET 10,20\r\nPOT 0,5000\r\nPOT 2,16384\r\nPOT 4,32767\r\nMIDICC 0,1,74\r\n"
    "PARAM 0,1\r\nPARAM 4,16\r\nMODE 0\r\n}}}MODULE\r\n"
    "{{{MODULE 2,VCA\r\nOFFSET 200,20\r\nPOT 0,0\r\nPARAM 0,1\r\nINPUT 0,1,0\r\n}}}MODULE\r\n"
    "}}}PATCH\r\n";

TEST(HostParameterText, LinksReadAndWriteBackByteForByteAndTravelWithTheirModules) {
    auto p = std::make_unique<Program>();
    ASSERT_TRUE(p->read(kLinked).ok());
    EXPECT_EQ(p->table[1].parameters[0], 1);
    EXPECT_EQ(p->table[1].parameters[4], 16);
    EXPECT_EQ(p->table[1].links[0], (ControllerLink{1, 74}));
    EXPECT_EQ(p->table[2].parameters[0], 1);
    EXPECT_EQ(p->table[1].parameters[2], 0);
    EXPECT_EQ(p->write(), kLinked);
    // Through the clipboard, and gone with a deleted module.
    p->table[1].selected = true;
    auto pasted = std::make_unique<Program>();
    ASSERT_TRUE(pasted->read(p->write(false, true)).ok());
    EXPECT_EQ(pasted->table[1].parameters[4], 16);
    p->table.deleteModule(1);
    EXPECT_EQ(p->table.allocateModule(kTypeOsc), 1);
    EXPECT_EQ(p->table[1].parameters, (std::array<std::uint8_t, kNumControls>{}));
    // Without the PARAM lines (a reader that does not know them) the rest is the same.
    std::string unknown = kLinked;
    for (std::size_t at; (at = unknown.find("PARAM ")) != std::string::npos;) unknown.replace(at, 5, "LATER");
    auto older = std::make_unique<Program>();
    ASSERT_TRUE(older->read(unknown).ok());
    EXPECT_EQ(older->write(), withoutLines(kLinked, "PARAM"));
}

TEST(HostParameterText, LinesOutOfRangeOrOutsideAModuleChangeNothingAndReadingGoesOn) {
    for (const char* line : {"PARAM 16,1", "PARAM -1,1", "PARAM 0,0", "PARAM 0,17", "PARAM 0,-1"}) {
        SCOPED_TRACE(line);
        const std::string text = "FILETYPE WRP\r\n" + std::string(line) +
                                 "\r\n{{{PATCH\r\n{{{MODULE 1,VCA\r\n" + line +
                                 "\r\nPOT 0,77\r\n}}}MODULE\r\n}}}PATCH\r\n";
        auto p = std::make_unique<Program>();
        ASSERT_TRUE(p->read(text).ok());
        EXPECT_EQ(control(p->table[1], 0), 77);
        EXPECT_EQ(p->table[1].parameters, (std::array<std::uint8_t, kNumControls>{}));
    }
    auto p = std::make_unique<Program>();
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,VCA PARAM 15,16 PARAM 0,1").ok());
    EXPECT_EQ(p->table[1].parameters[15], 16);
    EXPECT_EQ(p->table[1].parameters[0], 1);
}

}  // namespace
}  // namespace ww::test
