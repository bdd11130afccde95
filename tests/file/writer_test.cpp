// The patch text writer: golden bytes of every line kind, the settings sections, the
// selection, and the counting pass that sizes the clipboard buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "file_test_util.h"

namespace ww::test {
namespace {


// Lines joined with CR LF, the last one included.
std::string crlf(std::initializer_list<std::string_view> lines) {
    std::string s;
    // Every line, the last one included, ends in CR LF.
    for (auto l : lines) (s += l) += "\r\n";
    return s;
}

// OSC running the pulse, three AUX modules of which the middle one is deleted (aux sends
// 1 and 3 in use), a CONS strip in the freed slot, an OUT fed by two cables and a drum
// pattern with hits at bytes 0 and 17.
void buildGoldenPatch(Program& p) {
    ModuleTable& t = p.table;
    // Slot numbers are asserted, because the golden text names modules by number.
    ASSERT_EQ(t.allocateModule(kTypeOsc), 1);
    t[1].x = 10;
    t[1].y = 20;
    // Written as the MODE 4 line.
    setKind(t[1], kKindOscBase + 4);
    ASSERT_EQ(t.allocateModule(kTypeAux), 2);
    ASSERT_EQ(t.allocateModule(kTypeAux), 3);
    ASSERT_EQ(t.allocateModule(kTypeAux), 4);
    t.deleteModule(3);
    // The CONS takes slot 3, freed by the delete, so the slots stay in order 1 to 6 in the text.
    ASSERT_EQ(t.allocateModule(kTypeCons), 3);
    // Only controls 0, 1, 2 and 4 appear as POT lines in the golden text, so the other values here
    // never reach it.
    const std::int32_t cons[16] = {100, -200, 300, 400, 500, 600, 700, 800, 900, 1000, 7, 7, 7, 7, 7, 7};
    for (int k = 0; k < 16; ++k) setControl(t[3], k, cons[k]);
    ASSERT_EQ(t.allocateModule(kTypeOut), 5);
    t[5].x = -5;
    t[5].y = 7;
    // Input 2 of OUT from OSC output 0 in colour 3 gives INPUT 2,1,0 and CABLECOLOR 2,3; the
    // second cable has colour 0 and no CABLECOLOR line.
    t.toggleConnection(5, 2, 1, 0, 3);
    t.toggleConnection(5, 6, 4, 0, 0);
    ASSERT_EQ(t.allocateModule(kTypeDrm4), 6);
    // Bytes 0 and 17 become the 1s at positions 0 and 17 of the 64-character DRUM line.
    setBufferByte(t[6], 0, 1);
    setBufferByte(t[6], 17, 1);
    // Written as the patch's own OFFSET -30,40 line.
    p.session.viewOffset = {-30, 40};
}

TEST(PatchWriter, GoldenBytesOfAWholePatch) {
    auto p = makeProgram();
    buildGoldenPatch(*p);
    const std::string expected = crlf({
        "FILETYPE WRP", "PROGRAM Wirewright", "VERSION 1.00", "NAME /tmp/x.wrp",
        "{{{PATCH", "OFFSET -30,40",
        "{{{MODULE 1,OSC", "OFFSET 10,20", "POT 0,22000", "POT 2,0", "POT 4,32767", "MODE 4", "}}}MODULE",
        "{{{MODULE 2,AUX", "OFFSET 0,0", "}}}MODULE",
        "{{{MODULE 3,CONS", "OFFSET 0,0", "POT 0,100", "POT 1,-200", "POT 2,300", "POT 4,500", "}}}MODULE",
        "{{{MODULE 4,AUX", "OFFSET 0,0", "}}}MODULE",
        "{{{MODULE 5,OUT", "OFFSET -5,7", "INPUT 2,1,0", "CABLECOLOR 2,3", "INPUT 6,4,0", "}}}MODULE",
        "{{{MODULE 6,DRM4", "OFFSET 0,0",
        "DRUM 64,1" + std::string(16, '0') + "1" + std::string(46, '0'), "}}}MODULE",
        "}}}PATCH",
    });
    // Arguments are with settings, selection only and the NAME text.
    EXPECT_EQ(p->write(false, false, "/tmp/x.wrp"), expected);
}

TEST(PatchWriter, EmptyPatchWithAndWithoutSettings) {
    auto p = makeProgram();
    EXPECT_EQ(p->write(false, false, "CLIPBOARD"),
              crlf({"FILETYPE WRP", "PROGRAM Wirewright", "VERSION 1.00", "NAME CLIPBOARD", "{{{PATCH",
                    "OFFSET 0,0", "}}}PATCH"}));

    SettingsValues v;
    v.toolbarVisible = true;
    v.menuBarAttached = false;
    v.cableMode = 2;
    v.bufferSize = 4096;
    // A path without a title writes no CURRENTFILE line, leaving FILEPATHS empty.
    v.currentFilePath = "/home/u/old.wrp";  // no title: no current file, no line
    // The scope and transport lines carry only visibility and position, so the 99,99 size is not
    // written; the mixer line carries the size as well.
    v.window(ToolWindow::Scope) = {true, 10, 20, 99, 99};
    v.window(ToolWindow::Transport) = {false, -5, 6, 0, 0};
    v.window(ToolWindow::Mixer) = {true, 7, 8, 640, 480};
    p->settings = KeptSettings(v);
    EXPECT_EQ(p->write(true, false, "autoload.wrp"),
              crlf({"FILETYPE WRP", "PROGRAM Wirewright", "VERSION 1.00", "NAME autoload.wrp",
                    "{{{FILEPATHS", "}}}FILEPATHS",
                    "{{{SETTINGS", "TOOLBAR 1", "MAINMENU 0", "PATCHCABLES 2", "BUFFERSIZE 4096", "}}}SETTINGS",
                    "{{{WINDOWS", "SCOPEWINDOW 1,10,20", "TRANSPORTWINDOW 0,-5,6", "MIXERWINDOW 1,7,8,640,480",
                    "}}}WINDOWS",
                    "{{{PATCH", "OFFSET 0,0", "}}}PATCH"}));
}

// A path without blanks or commas goes in verbatim; one with them is coded so that it
// comes back whole. The NAME line is coded the same way, so that the pieces of a name
// with blanks are never read as keywords.
TEST(PatchWriter, FileNamesWithBlanksAndCommasComeBackWhole) {
    struct Case {
        std::string path;
        std::string title;
        std::string line;
    };
    // The first path is verbatim because % alone needs no coding; blank, comma and % become %20,
    // %2C and %25 under the CODED keyword; a tab becomes %09.
    const Case cases[] = {
        {"/home/u/p%20.wrp", "p%20.wrp", "CURRENTFILE /home/u/p%20.wrp,p%20.wrp"},
        {"/home/u/my p,1%.wrp", "my p,1%.wrp", "CURRENTFILECODED /home/u/my%20p%2C1%25.wrp,my%20p%2C1%25.wrp"},
        {"/home/u/tab\there.wrp", "x", "CURRENTFILECODED /home/u/tab%09here.wrp,x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto p = makeProgram();
        p->settings.setCurrentFile(c.path, c.title);
        const std::string text = p->write(true, false, c.path);
        // The whole line must lie between two CR LF pairs.
        EXPECT_NE(text.find("\r\n" + c.line + "\r\n"), std::string::npos) << text;
        auto q = makeProgram();
        ASSERT_TRUE(q->read(text).ok());
        EXPECT_EQ(q->settings.values().currentFilePath, c.path);
        EXPECT_EQ(q->settings.values().currentFileTitle, c.title);
    }
    auto p = makeProgram();
    // The blank in the name is coded, so VERSION inside it cannot be read as a keyword.
    EXPECT_NE(p->write(false, false, "/x/VERSION 2/a.wrp").find("NAME /x/VERSION%202/a.wrp\r\n"), std::string::npos);
}

TEST(PatchWriter, SelectionOnlyLeavesOutCablesFromUnselectedModules) {
    auto p = makeProgram();
    ModuleTable& t = p->table;
    t.allocateModule(kTypeOsc);  // 1, not selected
    t.allocateModule(kTypeVca);  // 2
    t.allocateModule(kTypeMos);  // 3
    t.toggleConnection(2, 0, 1, 0, 4);
    t.toggleConnection(2, 1, 3, 2, 0);
    t.toggleConnection(3, 0, 1, 0, 0);
    t[2].selected = t[3].selected = true;
    EXPECT_EQ(p->write(false, true, "CLIPBOARD"),
              crlf({"FILETYPE WRP", "PROGRAM Wirewright", "VERSION 1.00", "NAME CLIPBOARD", "{{{PATCH",
                    "OFFSET 0,0", "{{{MODULE 2,VCA", "OFFSET 0,0", "POT 0,0", "INPUT 1,3,2", "}}}MODULE",
                    "{{{MODULE 3,MOS", "OFFSET 0,0", "POT 0,0", "}}}MODULE", "}}}PATCH"}));
}

TEST(PatchWriter, PlaceholderAndDrm8ModulesReadBackAsTheyWere) {
    auto p = makeProgram();
    p->table.allocateModule(kTypeUnknown);
    p->table.allocateModule(kTypeDrm8);
    // Every third byte of 128 set gives a DRUM line that starts 1001001.
    for (std::size_t i = 0; i < 128; i += 3) setBufferByte(p->table[2], i, 1);
    p->table.toggleConnection(2, 4, 1, 7, 0);
    const std::string text = p->write();
    EXPECT_NE(text.find("{{{MODULE 1,???\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nDRUM 128,1001001"), std::string::npos);
    auto q = makeProgram();
    ASSERT_TRUE(q->read(text).ok());
    EXPECT_EQ(q->table[1].type, kTypeUnknown);
    EXPECT_EQ(q->table[2].buffer, p->table[2].buffer);
    EXPECT_EQ(q->table[2].srcOutput[4], 7);
}

TEST(PatchWriter, CountingPassEqualsWritingPass) {
    auto p = makeProgram();
    buildGoldenPatch(*p);
    // Selects the OSC and the OUT, so selection-only output leaves out the OUT's cable from module
    // 4.
    p->table[1].selected = p->table[5].selected = true;
    for (bool selectionOnly : {false, true}) {
        SCOPED_TRACE(selectionOnly);
        const WriteSource source{p->table, p->session.viewOffset, &p->settings};
        const WriteOptions options{"CLIPBOARD", selectionOnly, false};
        // A TextOut with no buffer only counts, and the count includes the closing NUL.
        TextOut counter;
        const std::size_t size = writePatch(source, options, counter);
        // Eight spare bytes of x show whether anything is written past size.
        std::vector<char> buffer(size + 8, 'x');
        TextOut out(buffer.data(), size);
        EXPECT_EQ(writePatch(source, options, out), size);
        // size counts the NUL, so the text itself is one character shorter.
        EXPECT_EQ(std::strlen(buffer.data()), size - 1) << "the text and its NUL fill the buffer exactly";
        EXPECT_EQ(std::string(buffer.data()), patchText(source, options));
        EXPECT_EQ(buffer[size], 'x');
    }
}

TEST(PatchWriter, ATooSmallBufferIsNeverOverrun) {
    auto p = makeProgram();
    buildGoldenPatch(*p);
    std::vector<char> buffer(40, 'x');
    // Room for 20 bytes: 19 characters (FILETYPE WRP, CR LF and PROGR) and the NUL, with byte 20
    // untouched.
    TextOut out(buffer.data(), 20);
    const std::size_t size = writePatch({p->table, {}, nullptr}, {"n", false, false}, out);
    // The result is still the full size, larger than the buffer.
    EXPECT_GT(size, 20u);
    EXPECT_EQ(std::string(buffer.data()), std::string("FILETYPE WRP\r\nPROGR"));
    EXPECT_EQ(buffer[20], 'x');
}

}  // namespace
}  // namespace ww::test
