// The patch text reader: words, keywords and sections, module creation and placement,
// renumbering, the older product's texts, and every error with what it leaves behind.
#include <gtest/gtest.h>

#include "file_test_util.h"

namespace ww::test {
namespace {

using namespace std::string_literals;


// Slot of the first module of the type, 0 when none.
int slotOf(const ModuleTable& t, int type) {
    // Slot 0 is never searched, so a return of 0 can only mean that no module of that type exists.
    for (int s = 1; s < kNumSlots; ++s)
        if (t[s].type == type) return s;
    return 0;
}

// Each text fails on its first words. The keyword and its value must match in case, and blanks
// alone or a missing value are not enough. "WRP2" is not "WRP", and "FILETYPE,WRP" is one word
// because a comma does not split words here.
TEST(PatchReader, TextsThatAreNotPatchTextsChangeNothingAndSayNothing) {
    for (const char* text : {"", "   ", "filetype WRP", "FILETYPE wrp", "FILETYPE", "FILETYPE WRP2",
                             "WRP FILETYPE", "FILETYPE,WRP {{{PATCH {{{MODULE 1,OSC"}) {
        SCOPED_TRACE(text);
        auto p = makeProgram();
        // One module is placed before the read, so a count of 1 afterwards shows the failed read
        // neither cleared the table nor added to it.
        p->table.allocateModule(kTypeOsc);
        const ReadResult r = p->read(text);
        EXPECT_EQ(r.error, ReadError::NotPatchText);
        // An empty message lets the caller stay silent for a text that simply is not a patch.
        EXPECT_EQ(readErrorMessage(r), "");
        EXPECT_EQ(p->moduleCount(), 1);
        EXPECT_EQ(p->log.text().find("Success."), std::string::npos);
    }
}

TEST(PatchReader, LogLinesOfAReadFromABufferAndFromAFile) {
    auto p = makeProgram();
    EXPECT_TRUE(p->read("FILETYPE WRP").ok());
    // The heading is underlined with 43 '=' characters.
    const std::string rule(43, '=');
    EXPECT_EQ(p->log.text(), "\nWirewright .WRP format reader version 1.00:\n" + rule +
                                 "\nReading data stream from character buffer (clipboard).\nSuccess.\n\n");

    p->log.clear();
    // Calling readPatch directly with PatchSource::File changes only the source line of the log. A
    // failed read ends the log there, with no "Success." line.
    const ReadResult r = readPatch("FILETYPE WRP VERSION 9", PatchSource::File, {p->table, {}, nullptr, &p->log});
    EXPECT_EQ(r.error, ReadError::WrongVersion);
    EXPECT_EQ(p->log.text(),
              "\nWirewright .WRP format reader version 1.00:\n" + rule + "\nReading data stream from input file.\n");
}

// Each error stops the reading; the module read before it stays and the connection made
// by the text's earlier lines is resolved.
TEST(PatchReader, EveryErrorStopsTheReadingAndKeepsWhatWasBuilt) {
    // Each tail is inserted inside module 2, after its INPUT and POT lines. A PATCHCABLES line and
    // a module numbered 4 follow it, so the checks see what the error left behind and that nothing
    // later was read.
    struct Case {
        const char* tail;  // after a patch whose module 1 (OSC) feeds module 2 (VCA), in module 2
        ReadError error;
        const char* message;
    };
    // DRUM and BIN lines fail in a VCA, outside a module, or with a step count the module does not
    // take (64 on DRM8, 128 on DRM4), and BIN failures are reported as DRUM. CONTROLLERS fails
    // outside an older-product text, while POT, INPUT and CABLECOLOR fail outside a module.
    const Case cases[] = {
        {"VERSION 1.01", ReadError::WrongVersion, "Wrong file version."},
        {"VERSION 1.00,", ReadError::WrongVersion, "Wrong file version."},
        {"}}}MODULE }}}PATCH {{{PATCH {{{PATCH", ReadError::UnexpectedPatchStart, "Unexpected command '{{{PATCH'."},
        {"{{{PATCH", ReadError::UnexpectedPatchStart, "Unexpected command '{{{PATCH'."},
        {"}}}PATCH", ReadError::UnexpectedPatchEnd, "Unexpected command '}}}PATCH'."},
        {"}}}MODULE }}}PATCH }}}PATCH", ReadError::UnexpectedPatchEnd, "Unexpected command '}}}PATCH'."},
        {"{{{MODULE 3,OSC", ReadError::UnexpectedModuleStart, "Unexpected command '{{{MODULE'."},
        {"}}}MODULE }}}PATCH {{{MODULE 3,OSC", ReadError::UnexpectedModuleStart,
         "Unexpected command '{{{MODULE'."},
        {"}}}MODULE }}}MODULE", ReadError::UnexpectedModuleEnd, "Unexpected command '}}}MODULE'."},
        {"}}}MODULE }}}PATCH OFFSET 1,1", ReadError::UnexpectedOffset, "Unexpected command 'OFFSET'."},
        {"POT 16,1", ReadError::BadPot, "Unexpected command 'POT' or it has wrong arguments."},
        {"POT -1,1", ReadError::BadPot, "Unexpected command 'POT' or it has wrong arguments."},
        {"}}}MODULE POT 0,1", ReadError::BadPot, "Unexpected command 'POT' or it has wrong arguments."},
        {"INPUT 20,1,0", ReadError::BadInput, "Unexpected command 'INPUT' or it has wrong arguments."},
        {"INPUT 1,1,20", ReadError::BadInput, "Unexpected command 'INPUT' or it has wrong arguments."},
        {"INPUT 1,1,-1", ReadError::BadInput, "Unexpected command 'INPUT' or it has wrong arguments."},
        {"}}}MODULE INPUT 1,1,0", ReadError::BadInput, "Unexpected command 'INPUT' or it has wrong arguments."},
        {"CABLECOLOR 20,3", ReadError::BadCableColor,
         "Unexpected command 'CABLECOLOR' or it has wrong arguments."},
        {"}}}MODULE CABLECOLOR 0,3", ReadError::BadCableColor,
         "Unexpected command 'CABLECOLOR' or it has wrong arguments."},
        {"DRUM 64,1111", ReadError::BadDrum, "Unexpected command 'DRUM' or it has wrong arguments."},
        {"}}}MODULE {{{MODULE 3,DRM8 DRUM 64,1", ReadError::BadDrum,
         "Unexpected command 'DRUM' or it has wrong arguments."},
        {"}}}MODULE {{{MODULE 3,DRM4 BIN 128,1", ReadError::BadDrum,
         "Unexpected command 'DRUM' or it has wrong arguments."},
        {"}}}MODULE }}}PATCH DRUM 64,1", ReadError::BadDrum, "Unexpected command 'DRUM' or it has wrong arguments."},
        {"CONTROLLERS 1,2,3,4,5,6", ReadError::BadControllers,
         "Unexpected command 'CONTROLLERS' or it has wrong arguments."},
        {"}}}MODULE {{{MODULE 0,OSC", ReadError::BadModuleNumber,
         "Error reading module type information. Type requested is 'OSC'."},
        // Only the key: it is taken as the number, and the next word as the key.
        {"}}}MODULE {{{MODULE OSC\r\nOFFSET 0,0", ReadError::BadModuleNumber,
         "Error reading module type information. Type requested is 'OFFSET'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        auto p = makeProgram();
        const std::string text = std::string("FILETYPE WRP VERSION 1.00 {{{PATCH {{{MODULE 1,OSC }}}MODULE ") +
                                 "{{{MODULE 2,VCA INPUT 0,1,0 POT 0,1234 " + c.tail +
                                 " PATCHCABLES 5 {{{MODULE 4,MOS";
        const ReadResult r = p->read(text);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(readErrorMessage(r), c.message);
        // Both slots are looked up by type, so the checks hold whichever slots the read gave them.
        const int osc = slotOf(p->table, kTypeOsc);
        const int vca = slotOf(p->table, kTypeVca);
        ASSERT_NE(vca, 0);
        EXPECT_EQ(p->table[vca].srcModule[0], osc);
        // The INPUT line's source is turned into a pointer to the OSC's first output, although
        // reading stopped before any closing line.
        EXPECT_EQ(p->table[vca].inputs[0], &p->table[osc].outputs[0]);
        EXPECT_EQ(control(p->table[vca], 0), 1234);
        EXPECT_EQ(slotOf(p->table, 4), 0) << "nothing after the error is read";
        // The PATCHCABLES 5 after the tail would have set this value, so 0 shows that reading
        // stopped at the error.
        EXPECT_EQ(p->settings.values().cableMode, 0);
    }
}

// A text may end anywhere, even inside an open module, and a tab splits words. PATCH sections one
// after another are accepted, while a PATCH opened inside another is the UnexpectedPatchStart
// error above.
TEST(PatchReader, MinimalTextsAndMissingClosingLinesReadSuccessfully) {
    for (const char* text : {"FILETYPE WRP", "FILETYPE WRP {{{PATCH {{{MODULE 1,OSC",
                             "FILETYPE\tWRP\r\n{{{PATCH\r\n}}}PATCH\r\n{{{PATCH\r\n}}}PATCH"}) {
        SCOPED_TRACE(text);
        auto p = makeProgram();
        EXPECT_TRUE(p->read(text).ok());
    }
}

// Any byte of code 32 or below separates words; bytes above 127 belong to them.
TEST(PatchReader, WordsAreSplitByEveryControlCharacter) {
    auto p = makeProgram();
    const std::string text =
        "FILETYPE\x01WRP\x1f{{{PATCH\x0b{{{MODULE\t7,\xc3\xa9X\x7f\x00junk\rPOT\x02 2,99\n}}}MODULE"s;
    ASSERT_TRUE(p->read(text).ok());
    // A key holding bytes above 127 matches no catalogue key, so the module gets the placeholder
    // type yet still takes the POT line that follows.
    ASSERT_EQ(p->table[1].type, kTypeUnknown);
    EXPECT_EQ(control(p->table[1], 2), 99);
}

TEST(PatchReader, CommasSeparateOnlyTheArgumentsThatTakeThem) {
    auto p = makeProgram();
    // POT and OFFSET take comma-separated numbers, so blanks around the comma do not
    // matter; PROGRAM and VERSION take whole words, so a comma belongs to them.
    ASSERT_TRUE(p->read("FILETYPE WRP PROGRAM ZINTORAK,x {{{PATCH {{{MODULE 5 , OSC ,, OFFSET 3 ,4 POT ,,4, -7").ok());
    // PROGRAM compares the whole word "ZINTORAK,x", which is not the older product's name, so this
    // text is not taken as one.
    EXPECT_FALSE(p->read("FILETYPE WRP PROGRAM ZINTORAK,x").olderProduct);
    EXPECT_EQ(p->table[1].type, kTypeOsc);
    EXPECT_EQ(p->table[1].x, 3);
    EXPECT_EQ(p->table[1].y, 4);
    EXPECT_EQ(control(p->table[1], 4), -7);
    // The same rule makes "1.00," a different version word.
    EXPECT_EQ(p->read("FILETYPE WRP VERSION 1.00,").error, ReadError::WrongVersion);
}

TEST(PatchReader, NumbersAreDecimalPrefixesOfWordsOfAtMost31Characters) {
    struct Case {
        std::string word;
        std::int32_t value;
    };
    // Parsing stops at the first non-digit, so "1.9" gives 1, and "abc" or a lone sign gives 0.
    // Values saturate at the int32 limits instead of wrapping. In the last case, 30 zeros and "5"
    // are exactly 31 characters, so 5 survives while the trailing "777" is cut.
    const Case cases[] = {
        {"12", 12},
        {"-12abc", -12},
        {"+7", 7},
        {"abc", 0},
        {"-", 0},
        {"1.9", 1},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        // 35 characters: only the first 31 (all zeros) are kept.
        {std::string(31, '0') + "7777", 0},
        {std::string(30, '0') + "5" + "777", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        auto p = makeProgram();
        // Each word is read as the value of control 3 of a fresh OSC.
        ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,OSC POT 3," + c.word).ok());
        EXPECT_EQ(control(p->table[1], 3), c.value);
    }
}

TEST(PatchReader, ModuleKeysAreCutAt255Characters) {
    auto p = makeProgram();
    const std::string key(300, 'K');
    // Number 0 is refused, so the read reports the key it was asked for, cut to its first 255
    // characters.
    const ReadResult r = p->read("FILETYPE WRP {{{PATCH {{{MODULE 0," + key);
    EXPECT_EQ(r.requestedKey, std::string(255, 'K'));
}

TEST(PatchReader, KeysFindCatalogueTypesOrThePlaceholder) {
    struct Case {
        const char* key;
        int type;
    };
    const Case cases[] = {{"OSC", kTypeOsc},        {"VCF", kTypeObVcf}, {"OBVCF", kTypeObVcf},
                          {"osc", kTypeUnknown},    {"???", kTypeUnknown}, {"DEL", kTypeUnknown},
                          {"---", kTypeUnknown},    {"DRM8", kTypeDrm8},  {"NOSUCH", kTypeUnknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto p = makeProgram();
        ASSERT_TRUE(p->read(std::string("FILETYPE WRP {{{PATCH {{{MODULE 9,") + c.key + " }}}MODULE").ok());
        EXPECT_EQ(p->table[1].type, c.type);
        // Without a MODE line an OSC loads as kind kKindOscBase + 2, while every other type here
        // loads as a kind equal to its type number.
        EXPECT_EQ(loadKind(p->table[1]), c.type == kTypeOsc ? kKindOscBase + 2 : c.type);
    }
}

TEST(PatchReader, PlaceholderModulesKeepTheirNumberAndConnections) {
    auto p = makeProgram();
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 40,FUTURE }}}MODULE "
                        "{{{MODULE 41,???  INPUT 3,40,6 }}}MODULE")
                    .ok());
    // Module 40 went to slot 1 and 41 to slot 2, so input 3 of the placeholder points at slot 1's
    // output 6.
    EXPECT_EQ(p->table[2].srcModule[3], 1);
    EXPECT_EQ(p->table[2].srcOutput[3], 6);
}

// Words that are no keywords are skipped wherever they stand, and the settings keywords
// are honoured wherever they stand, inside a module too.
TEST(PatchReader, SettingsKeywordsWorkAnywhereAndUnknownWordsAreSkipped) {
    auto p = makeProgram();
    // TOOLBAR 0 and MAINMENU 0 turn their flags off, and PATCHCABLES is stored without a range
    // check. A WINDOWS section may open inside a module and is left without a closing line here.
    // Each window line gives visibility and position, and the mixer's line also gives its size.
    ASSERT_TRUE(p->read("FILETYPE WRP {{{SETTINGS TOOLBAR 0 }}}SETTINGS HELLO {{{PATCH {{{MODULE 1,OSC "
                        "MAINMENU 0 PATCHCABLES -3 BUFFERSIZE 512 {{{WINDOWS SCOPEWINDOW 1,10,-20 "
                        "TRANSPORTWINDOW 0,5,6 MIXERWINDOW 1,1,2,300,400 CURRENTFILE /p/a.wrp,a.wrp "
                        "}}}MODULE }}}PATCH")
                    .ok());
    const SettingsValues v = p->settings.values();
    EXPECT_FALSE(v.toolbarVisible);
    EXPECT_FALSE(v.menuBarAttached);
    EXPECT_EQ(v.cableMode, -3);
    EXPECT_EQ(v.bufferSize, 512);
    // Window lines without a size leave width and height at 0.
    EXPECT_EQ(v.window(ToolWindow::Scope), (WindowPlacement{true, 10, -20, 0, 0}));
    EXPECT_EQ(v.window(ToolWindow::Transport), (WindowPlacement{false, 5, 6, 0, 0}));
    EXPECT_EQ(v.window(ToolWindow::Mixer), (WindowPlacement{true, 1, 2, 300, 400}));
    EXPECT_EQ(v.currentFilePath, "/p/a.wrp");
    EXPECT_EQ(v.currentFileTitle, "a.wrp");
}

TEST(PatchReader, OnlyTheSevenBufferSizesAreTaken) {
    for (std::int32_t n : {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 300, 0, -512, 128}) {
        SCOPED_TRACE(n);
        auto p = makeProgram();
        // The size is preset to 2048 so that a rejected size shows as no change.
        p->settings.setBufferSize(2048);
        ASSERT_TRUE(p->read("FILETYPE WRP BUFFERSIZE " + std::to_string(n)).ok());
        EXPECT_EQ(p->settings.values().bufferSize, isValidBufferSize(n) ? n : 2048);
    }
}

TEST(PatchReader, CurrentFileValuesAreCutAtTheirLengths) {
    auto p = makeProgram();
    // The path keeps its first 1023 characters and the title its first 511, and the rest of each
    // word is dropped without an error.
    ASSERT_TRUE(p->read("FILETYPE WRP CURRENTFILE " + std::string(1100, 'p') + "," + std::string(600, 't')).ok());
    EXPECT_EQ(p->settings.values().currentFilePath, std::string(1023, 'p'));
    EXPECT_EQ(p->settings.values().currentFileTitle, std::string(511, 't'));
}

// A plain CURRENTFILE line reads its words as they are, '%' and all; only the coded
// line, which the writer uses for names with blanks or commas, is decoded.
TEST(PatchReader, CodedCurrentFileLinesCarryBlanksAndCommas) {
    auto p = makeProgram();
    ASSERT_TRUE(p->read("FILETYPE WRP CURRENTFILE /a%20b/x%2C.wrp,x%2C.wrp").ok());
    EXPECT_EQ(p->settings.values().currentFilePath, "/a%20b/x%2C.wrp");
    EXPECT_EQ(p->settings.values().currentFileTitle, "x%2C.wrp");
    // In the coded line %20, %2C and %25 become a blank, a comma and a percent sign, while "%zz",
    // which is not two hex digits, stays as written.
    ASSERT_TRUE(p->read("FILETYPE WRP CURRENTFILECODED /my%20patches/a%2Cb%25.wrp,a%2Cb%25.wrp%zz").ok());
    EXPECT_EQ(p->settings.values().currentFilePath, "/my patches/a,b%.wrp");
    EXPECT_EQ(p->settings.values().currentFileTitle, "a,b%.wrp%zz");
}

TEST(PatchReader, ModulesArePlacedRelativeToTheViewAndThePatchOrigin) {
    auto p = makeProgram();
    // Copied while the view stood at (100, 0), pasted while it stands at (400, 0).
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,MOS OFFSET 150,20 }}}MODULE "
                        "OFFSET 0,-50 {{{MODULE 2,MOS OFFSET 150,20 }}}MODULE",
                        {400, 0})
                    .ok());
    // The first module came before the PATCH OFFSET line: patchOrigin was still (0, 0).
    EXPECT_EQ(p->table[1].x, 550);
    // Module 1 lands at 150 + 400 - 0 = 550 and 20 + 0 - 0 = 20. After the PATCH OFFSET 0,-50
    // line, module 2 lands at 150 + 400 - 0 = 550 and 20 + 0 - (-50) = 70: the place is the
    // module's offset plus the view minus the patch origin.
    EXPECT_EQ(p->table[1].y, 20);
    EXPECT_EQ(p->table[2].x, 550);
    EXPECT_EQ(p->table[2].y, 70);

    auto q = makeProgram();
    ASSERT_TRUE(q->read("FILETYPE WRP {{{PATCH OFFSET 100,0 {{{MODULE 1,MOS OFFSET 150,20", {400, 0}).ok());
    // 150 + 400 - 100 = 450.
    EXPECT_EQ(q->table[1].x, 450);
    // Without an OFFSET line a module keeps the place allocateModule gave it.
    ASSERT_TRUE(q->read("FILETYPE WRP {{{PATCH {{{MODULE 1,MOS", {400, 7}).ok());
    // The view (400, 7) is not added either; it applies only through a module OFFSET line.
    EXPECT_EQ(q->table[2].x, 0);
    EXPECT_EQ(q->table[2].y, 0);
}

TEST(PatchReader, ModuleNumbersResolveThroughTheNumberMap) {
    auto p = makeProgram();
    const int existing = p->table.allocateModule(kTypeOsc);  // slot 1, never wired by a merge
    // Text numbers map only to modules this read creates: 900 is slot 2, -4 is slot 3, and the two
    // modules numbered 1 are slots 4 and 5. The OSC already in slot 1 is left out of the map.
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH "
                        "{{{MODULE 900,VCA INPUT 0,1,0 INPUT 1,-4,0 INPUT 2,77,0 INPUT 3,900,0 }}}MODULE "
                        "{{{MODULE -4,MOS }}}MODULE "
                        "{{{MODULE 1,OSC }}}MODULE "
                        "{{{MODULE 1,OSC }}}MODULE")
                    .ok());
    const Module& vca = p->table[2];
    EXPECT_EQ(vca.srcModule[0], 4) << "number 1 is the OSC in the lower of slots 4 and 5, not slot 1";
    EXPECT_EQ(vca.srcModule[1], 3) << "a forward reference to a negative number";
    EXPECT_EQ(vca.srcModule[2], 0) << "a number the text does not contain";
    // A source the text never defines leaves the input pointing at the table's zero signal.
    EXPECT_EQ(vca.inputs[2], p->table.zeroSignal());
    EXPECT_EQ(vca.srcModule[3], 2) << "a module fed by itself";
    // The text's own number 1 never resolves to the pre-existing slot 1, on any input of any slot.
    for (int s = 1; s < kNumSlots; ++s)
        for (int i = 0; i < kNumInputs; ++i) EXPECT_NE(p->table[s].srcModule[i], existing) << s << " " << i;
}

TEST(PatchReader, CableColoursFollowTheirInputLines) {
    auto p = makeProgram();
    // Each INPUT line sets its colour back to 0. A CABLECOLOR of 0 or less is ignored and a
    // positive one sets its input's colour, so a colour line before its INPUT line is lost.
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,OSC }}}MODULE {{{MODULE 2,AD4 "
                        "INPUT 0,1,0 CABLECOLOR 0,5 "
                        "INPUT 1,1,0 CABLECOLOR 1,5 CABLECOLOR 1,-2 CABLECOLOR 1,0 "
                        "CABLECOLOR 2,6 INPUT 2,1,0 "
                        "CABLECOLOR 3,9 }}}MODULE")
                    .ok());
    const Module& add = p->table[2];
    EXPECT_EQ(add.cableColor[0], 5);
    EXPECT_EQ(add.cableColor[1], 5) << "0 or less leaves the colour";
    EXPECT_EQ(add.cableColor[2], 0) << "an INPUT line resets the colour";
    // A CABLECOLOR line alone makes no connection.
    EXPECT_EQ(add.srcModule[3], 0);
}

TEST(PatchReader, PotLinesSetAnyOfTheSixteenControls) {
    auto p = makeProgram();
    // POT lines may come in any order, and negative values are kept.
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,OUT POT 15,-5 POT 0,7").ok());
    EXPECT_EQ(control(p->table[1], 15), -5);
    EXPECT_EQ(control(p->table[1], 0), 7);
}

TEST(PatchReader, ModeSelectsTheOscWaveformOnlyInOscModules) {
    struct Case {
        const char* key;
        const char* mode;
        std::int32_t kind;
    };
    // Modes 0, 3, 4 and 5 give kinds 84, 87, 88 and 89, and the values 9, -1 and 260 all give 86.
    // Of "3,9" only the first number counts, and a VCA ignores MODE.
    const Case cases[] = {{"OSC", "4", 88},   {"OSC", "0", 84},   {"OSC", "5", 89}, {"OSC", "9", 86},
                          {"OSC", "-1", 86},  {"OSC", "260", 86}, {"OSC", "3,9", 87}, {"VCA", "4", kTypeVca}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.mode);
        auto p = makeProgram();
        ASSERT_TRUE(p->read(std::string("FILETYPE WRP {{{PATCH {{{MODULE 1,") + c.key + " MODE " + c.mode).ok());
        EXPECT_EQ(loadKind(p->table[1]), c.kind);
    }
    auto p = makeProgram();
    // Unlike POT, a MODE line outside a module is no error.
    EXPECT_TRUE(p->read("FILETYPE WRP MODE 4 {{{PATCH MODE 4 }}}PATCH").ok());
}

std::string cells(const Module& m) {
    std::string s;
    // Each pattern byte is shown as one digit: '0' for a rest and '1' for a hit.
    for (std::size_t i = 0; i < m.buffer.size(); ++i) s += static_cast<char>('0' + loadBufferByte(m, i));
    return s;
}

TEST(PatchReader, DrumLinesFillThePattern) {
    // In the third group every 'x' becomes a rest.
    const std::string hits = "1000100010001000" "0000100000001000" "1x1x1x1x1x1x1x1x" "0000000000000001";
    struct Case {
        std::string line;
        std::string expected;
    };
    // BIN takes the step count and the data as separate words, with the same result as DRUM.
    const Case cases[] = {
        {"DRUM 64," + hits, "1000100010001000" "0000100000001000" "1010101010101010" "0000000000000001"},
        {"BIN 64 " + hits, "1000100010001000" "0000100000001000" "1010101010101010" "0000000000000001"},
        // A blank after the comma is the first step.
        {"DRUM 64, " + hits.substr(0, 63),
         "0100010001000100" "0000010000000100" "0101010101010101" "0000000000000000"},
        // Short data: the missing steps are rests, nothing past the end is read.
        {"DRUM 64,11", "11" + std::string(62, '0')},
        {"DRUM 64,", std::string(64, '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto p = makeProgram();
        // DRM4 takes 64-step lines, as the error cases above show for 128.
        ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,DRM4 " + c.line).ok());
        EXPECT_EQ(cells(p->table[1]), c.expected);
    }
    // The cells are raw characters: keywords among them are not read as keywords, and a
    // second line overwrites the first, rests included.
    auto p = makeProgram();
    // 120 zeros and the 8 characters of "}}}PATCH" make exactly the 128 cells of a DRM8. The
    // keyword's characters end up as rests, not as the end of the patch.
    const std::string eight = std::string(120, '0') + "}}}PATCH";
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,DRM8 DRUM 128," + std::string(128, '1') +
                        " DRUM 128," + eight + " }}}MODULE")
                    .ok());
    EXPECT_EQ(cells(p->table[1]), std::string(128, '0'));
}

TEST(PatchReader, SinBankControlsAreRearrangedUnlessATextSetsControlOne) {
    const std::string pots = "POT 0,100 POT 2,102 POT 3,103 POT 4,104 POT 5,105 POT 6,106 POT 7,107 "
                             "POT 8,108 POT 9,109 POT 10,110 POT 15,115";
    auto p = makeProgram();
    ASSERT_TRUE(p->read("FILETYPE WRP {{{PATCH {{{MODULE 1,SINBNK " + pots + " }}}MODULE {{{MODULE 2,SINBNK " +
                        pots + " }}}MODULE {{{MODULE 3,OSC POT 1,5 }}}MODULE")
                    .ok());
    // The OSC's POT 1 in module 3 does not count, so both SinBanks are rearranged: POT 0's value
    // moves to control 1, POT 2's to control 0 and POT 3's to control 5, while controls 10 and 15
    // stay where they were.
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        const Module& m = p->table[slot];
        const std::int32_t expected[16] = {102, 100, 104, 106, 108, 103, 105, 107, 109, 0, 110, 0, 0, 0, 0, 115};
        for (int k = 0; k < 16; ++k) EXPECT_EQ(control(m, k), expected[k]) << "control " << k;
    }

    auto q = makeProgram();
    ASSERT_TRUE(q->read("FILETYPE WRP {{{PATCH {{{MODULE 1,SINBNK " + pots + " }}}MODULE {{{MODULE 2,SINBNK " +
                        pots + " POT 1,101 }}}MODULE")
                    .ok());
    // A POT 1 line in the second SinBank also keeps the first one, read before that line, in its
    // original layout.
    for (int k : {0, 2, 3, 9}) EXPECT_EQ(control(q->table[1], k), 100 + k);
}

TEST(PatchReader, OlderProductTextsNameModulesByColumnAndRow) {
    auto p = makeProgram();
    // PROGRAM ZINTORAK marks an older-product text. Its modules are placed by column and row at 35
    // units per step (column 2, row 3 gives 70, 105), ignoring both the patch OFFSET and the view.
    // A module's number is (column + 1) × 100 + row.
    const ReadResult r = p->read(
        "FILETYPE WRP PROGRAM ZINTORAK VERSION 0.7 {{{PATCH OFFSET 999,999 "
        "{{{MODULE 2,3,OSC CONTROLLERS 11,12,13,14,15,16 MODE 260 }}}MODULE "
        "{{{MODULE 0,0,VCA INPUT 0,2,3,0 CONTROLLERS 1,2,3,4,5,6 }}}MODULE "
        "{{{MODULE 1,0,SEQ CONTROLLERS 1,2,3,4,5,6 }}}MODULE "
        "{{{MODULE 2,0,OSC MODE 7 }}}MODULE {{{MODULE 3,0,OSC MODE 1 }}}MODULE",
        {500, 500});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.olderProduct);
    const Module& osc = p->table[1];
    EXPECT_EQ(osc.x, 70);
    EXPECT_EQ(osc.y, 105);
    // The OSC's six CONTROLLERS values land out of order: the first in control 0, the fifth in
    // control 1 and the fourth in control 2.
    EXPECT_EQ(control(osc, 0), 11);
    EXPECT_EQ(control(osc, 1), 15);
    EXPECT_EQ(control(osc, 2), 14);
    EXPECT_EQ(control(osc, 4), 32767);
    // MODE 260 gives the same kind as mode 4 here, while 7 falls back to the default kind and 1
    // selects kKindOscBase + 1.
    EXPECT_EQ(loadKind(osc), kKindOscBase + 4);
    const Module& vca = p->table[2];
    EXPECT_EQ(vca.srcModule[0], 1) << "column 2, row 3 is module 303";
    for (int k = 0; k < 6; ++k) EXPECT_EQ(control(vca, k), k + 1);
    // CONTROLLERS leaves a SEQ at its catalogue default.
    EXPECT_EQ(control(p->table[3], 0), moduleTypes[kTypeSeq].controlDefaults[0]);
    EXPECT_EQ(loadKind(p->table[4]), kKindOscBase + 2);
    EXPECT_EQ(loadKind(p->table[5]), kKindOscBase + 1);
    EXPECT_EQ(p->table[3].x, 35);
}

TEST(PatchReader, OlderProductModuleNumberZeroIsStillAnError) {
    auto p = makeProgram();
    // Column -1, row 0 gives number 0.
    const ReadResult r = p->read("FILETYPE WRP PROGRAM ZINTORAK {{{PATCH {{{MODULE -1,0,ENV");
    // The error still marks the text as an older product's and reports the key, and no ENV is
    // created.
    EXPECT_EQ(r.error, ReadError::BadModuleNumber);
    EXPECT_EQ(r.requestedKey, "ENV");
    EXPECT_TRUE(r.olderProduct);
    EXPECT_EQ(slotOf(p->table, kTypeEnv), 0);
}

TEST(PatchReader, AFullTableStopsTheReadingWithTheNewModulesWiredAmongThemselves) {
    auto p = makeProgram();
    // These modules fill slots 1 to 250, leaving only slots 251 to 254 for the text.
    for (int i = 0; i < 250; ++i) ASSERT_NE(p->table.allocateModule(kTypeVca), 0);
    std::string text = "FILETYPE WRP {{{PATCH";
    // Module 1 takes its input from module 4 and every later one from the module before it, so the
    // four modules that fit include a forward reference.
    for (int n = 1; n <= 10; ++n)
        text += " {{{MODULE " + std::to_string(n) + ",MOS INPUT 0," + std::to_string(n == 1 ? 4 : n - 1) +
                ",1 }}}MODULE";
    const ReadResult r = p->read(text);
    EXPECT_EQ(r.error, ReadError::TooManyModules);
    EXPECT_EQ(readErrorMessage(r), "Maximum number of objects reached.");
    // Only the first four of the ten modules fit, and the fifth stops the reading.
    EXPECT_EQ(r.modulesCreated, 4);
    // Module 1, in slot 251, resolves its forward reference to module 4 in slot 254 although
    // reading stopped.
    EXPECT_EQ(p->table[251].srcModule[0], 254);
    EXPECT_EQ(p->table[252].srcModule[0], 251);
    EXPECT_EQ(p->table[254].srcModule[0], 253);
    EXPECT_EQ(p->table[254].srcOutput[0], 1);
    // The last slot keeps its end kind and is never given to a module.
    EXPECT_EQ(loadKind(p->table[255]), kKindEnd);
}

}  // namespace
}  // namespace ww::test
