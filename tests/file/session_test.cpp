// Loading and saving patch files, the clipboard text, the modified flag and the title.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "file/ReplacingFile.h"
#include "file_test_util.h"
#include "support/temp_folder.h"

namespace ww::test {
namespace {

namespace fs = std::filesystem;


// Keeps every title the session sets, in order, so tests can check the last one and how many were
// set.
class TitleRecorder final : public SessionView {
public:
    void setWindowTitle(const std::string& title) override { titles.push_back(title); }
    std::vector<std::string> titles;
};

std::string slurp(const std::string& path) {
    // Binary mode keeps CR LF as written; a file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const std::string& path, std::string_view text) {
    // Binary mode writes the text exactly as given, replacing any earlier contents of the file.
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets a new program, a session wired to that program's table, settings, messages and
// log, and its own temporary folder.
struct SessionTest : testing::Test {
    std::unique_ptr<Program> p = makeProgram();
    TitleRecorder view;
    PatchSession session{p->table, p->settings, p->messages, p->log, &view};
    TempFolder dir{"file"};
};

TEST_F(SessionTest, AFileThatCannotBeOpenedIsReportedOnlyWhenAsked) {
    // One module in the table shows whether a failed load cleared anything.
    p->table.allocateModule(kTypeOsc);
    for (bool show : {false, true}) {
        p->messages.shown.clear();
        p->log.clear();
        // The second argument says whether to show the error to the user; the third asks for a
        // replacing load rather than a merge.
        const LoadResult r = session.loadPatchFile(dir.file("missing.wrp"), show, true);
        EXPECT_EQ(r.status, LoadResult::Status::CannotOpen);
        // The log gets the message in both runs; only the shown messages depend on the flag.
        EXPECT_EQ(p->log.text(), "Error opening file.\n");
        EXPECT_EQ(p->messages.texts(), show ? std::vector<std::string>{"Error opening file."}
                                            : std::vector<std::string>{});
        EXPECT_EQ(p->moduleCount(), 1) << "nothing is cleared before the file is open";
    }
    // A folder path cannot be opened as a patch file either.
    EXPECT_EQ(session.loadPatchFile(dir.path().string(), false, true).status, LoadResult::Status::CannotOpen);
}

// The reader's own messages come whatever the caller asked; the general one only when
// asked, and after the specific one. What was read before the error stays.
TEST_F(SessionTest, AFailedOpenKeepsWhatWasReadAndReportsSpecificThenGeneral) {
    const std::string path = dir.file("bad.wrp");
    // The PROGRAM line names another program, which gives the older-product warning; the POT line
    // after the module has closed is the bad command.
    spit(path, "FILETYPE WRP\r\nPROGRAM ZINTORAK\r\n{{{PATCH\r\n{{{MODULE 0,0,OSC\r\n}}}MODULE\r\nPOT 1,1\r\n");
    // The VCA is cleared by the replacing load, and the OSC read before the error is kept, so one
    // OSC module remains.
    p->table.allocateModule(kTypeVca);
    // The file has no OFFSET line, so the reset view offset stays at 0,0 after the load.
    session.viewOffset = {50, 60};
    for (bool show : {false, true}) {
        SCOPED_TRACE(show);
        p->messages.shown.clear();
        const LoadResult r = session.loadPatchFile(path, show, true);
        EXPECT_EQ(r.status, LoadResult::Status::Failed);
        EXPECT_EQ(r.read.error, ReadError::BadPot);
        // Order matters: the warning, then the reader's specific error, then the general one only
        // when shown.
        std::vector<ShownMessage> expected = {
            {MessageIcon::Warning, "Wirewright Open warning", std::string(kOlderProductWarning)},
            {MessageIcon::Error, "Wirewright Open error", "Unexpected command 'POT' or it has wrong arguments."}};
        if (show)
            expected.push_back({MessageIcon::Error, "Wirewright Open error",
                                "File has an unsupported format or is damaged."});
        EXPECT_EQ(p->messages.shown, expected);
        EXPECT_EQ(p->moduleCount(), 1);
        EXPECT_EQ(p->table[1].type, kTypeOsc);
        EXPECT_EQ(session.viewOffset, (PatchPoint{0, 0}));
    }
    // The log is not cleared between the two runs, so this shows the general message was logged in
    // at least one of them.
    EXPECT_NE(p->log.text().find("File has an unsupported format or is damaged.\n"), std::string::npos);
    EXPECT_EQ(p->log.text().find("Success."), std::string::npos);
}

TEST_F(SessionTest, OpeningAFileThatIsNoPatchTextLeavesAnEmptyPatch) {
    const std::string path = dir.file("notes.txt");
    // Text without the FILETYPE header: the load clears the table and reads nothing.
    spit(path, "hello world");
    p->table.allocateModule(kTypeVca);
    const LoadResult r = session.loadPatchFile(path, true, true);
    EXPECT_EQ(r.read.error, ReadError::NotPatchText);
    EXPECT_EQ(p->messages.texts(), std::vector<std::string>{"File has an unsupported format or is damaged."});
    EXPECT_EQ(p->moduleCount(), 0);
}

TEST_F(SessionTest, ASuccessfulReplacingLoadClearsTheFlagAndShowsTheFileInTheTitle) {
    const std::string path = dir.file("a.wrp");
    // Blanks separate the words just as line ends do; the CURRENTFILE line supplies the path the
    // session reports.
    spit(path, "FILETYPE WRP CURRENTFILE /p/a.wrp,a.wrp {{{PATCH {{{MODULE 1,OSC");
    session.markPatchModified();
    EXPECT_TRUE(session.patchModified());
    ASSERT_TRUE(session.loadPatchFile(path, true, true).ok());
    EXPECT_FALSE(session.patchModified());
    EXPECT_EQ(view.titles.back(), "Wirewright " WW_VERSION " - a.wrp");
    // The path comes from the CURRENTFILE line, not from the path that was opened.
    EXPECT_EQ(session.currentFilePath(), "/p/a.wrp");

    // A merge keeps the flag and the title as they are.
    session.markPatchModified();
    const std::size_t titles = view.titles.size();
    // A merge (third argument false) adds the file's OSC beside the one already there.
    ASSERT_TRUE(session.loadPatchFile(path, true, false).ok());
    EXPECT_TRUE(session.patchModified());
    EXPECT_EQ(view.titles.size(), titles);
    EXPECT_EQ(p->moduleCount(), 2);

    session.newPatch();
    // New shows no file name in the title but keeps the path.
    EXPECT_EQ(view.titles.back(), "Wirewright " WW_VERSION " - << new patch >>");
    EXPECT_EQ(session.currentFilePath(), "/p/a.wrp") << "New keeps the path for the next dialog";
    EXPECT_EQ(p->moduleCount(), 0);
    EXPECT_FALSE(session.patchModified());
}

// A text that ends before its patch does reads without an error, but an Open says what
// was read and shows it as unsaved work under no name, so that Save cannot put the part
// over the whole. The start-up load (no messages) reads it as before.
TEST_F(SessionTest, AnOpenOfATextCutShortWarnsAndShowsItUnderNoName) {
    const std::string whole = dir.file("whole.wrp");
    // A complete empty patch, opened before each row so that every row starts from a named,
    // unmodified file.
    spit(whole, "FILETYPE WRP\r\n{{{PATCH\r\n}}}PATCH\r\n");
    // Each row gives the cut text, the modules expected to be read and the sentence naming them;
    // the third text has an explicit length of 23 so that its embedded NUL and high bytes are
    // kept.
    const struct {
        const char* name;
        std::string text;
        int modules;
        const char* read;
    } rows[] = {
        {"cut inside a module",
         "FILETYPE WRP\r\nVERSION 1.00\r\n{{{PATCH\r\nOFFSET 0,0\r\n{{{MODULE 1,OSC\r\n}}}MODULE\r\n"
         "{{{MODULE 2,VCA\r\nOFFSET 10,",
         2, "2 modules were read."},
        {"one module", "FILETYPE WRP {{{PATCH {{{MODULE 1,OSC", 1, "1 module was read."},
        {"the first words, then bytes", std::string("FILETYPE WRP\r\n\x01\xfe\x88 ZZ\xff\x00q", 23), 0,
         "No module was read."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string cut = dir.file("cut.wrp");
        spit(cut, row.text);
        ASSERT_TRUE(session.openPatchFile(whole, true).ok());
        p->messages.shown.clear();
        const LoadResult r = session.openPatchFile(cut, true);
        EXPECT_TRUE(r.ok());
        // The load succeeds but also reports that the text ended early.
        EXPECT_TRUE(r.cutShort());
        EXPECT_EQ(p->moduleCount(), row.modules);
        const std::string message =
            std::string("The patch text is cut short: it ends before its patch does. ") + row.read;
        EXPECT_EQ(p->messages.shown,
                  (std::vector<ShownMessage>{{MessageIcon::Warning, "Wirewright Open warning", message}}));
        EXPECT_NE(p->log.text().find(message + "\n"), std::string::npos);
        // The asterisk marks unsaved work, and the name is that of a new patch rather than
        // cut.wrp.
        EXPECT_EQ(view.titles.back(), "Wirewright " WW_VERSION " - *<< new patch >>");
        EXPECT_EQ(session.currentFilePath(), whole) << "the next dialog proposes the last good path";

        p->messages.shown.clear();
        // With messages off, the same cut text is still recognised as cut short but shows nothing
        // and leaves the flag clear.
        EXPECT_TRUE(session.loadPatchFile(cut, false, true).cutShort());
        EXPECT_TRUE(p->messages.shown.empty());
        EXPECT_FALSE(session.patchModified());
    }
}

// An example opens as a copy: the patch is read, the title shows the name it was given,
// and there is no current file, so a save must be told where to go; the path offered is
// the copy's file name in the folder of the file the user had, never the example's own.
// A file that cannot be read changes nothing; the next Open or New ends the copy's name.
TEST_F(SessionTest, ACopyIsShownUnderItsNameWithoutACurrentFile) {
    // Opening mine.wrp makes the temporary folder the folder of the user's current file.
    spit(dir.file("mine.wrp"), "FILETYPE WRP\r\n{{{PATCH\r\n}}}PATCH\r\n");
    ASSERT_TRUE(session.openPatchFile(dir.file("mine.wrp"), true).ok());
    fs::create_directory(dir.file("library"));
    spit(dir.file("library/bass.wrp"), "FILETYPE WRP\r\n{{{PATCH\r\n{{{MODULE 1,OSC\r\n}}}MODULE\r\n}}}PATCH\r\n");

    ASSERT_TRUE(session.openCopy(dir.file("library/bass.wrp"), "Acid bass").ok());
    EXPECT_EQ(p->table[1].type, kTypeOsc);
    // The title is the version text followed by the name given to openCopy, not the file name.
    EXPECT_EQ(view.titles.back(), std::string(kVersionText) + "Acid bass");
    EXPECT_EQ(session.currentFileTitle(), "");
    // The copy's file name in mine.wrp's folder, not in library.
    EXPECT_EQ(session.currentFilePath(), dir.file("bass.wrp"));
    EXPECT_FALSE(session.patchModified());

    // A copy that cannot be opened leaves the name and the patch as they were.
    EXPECT_EQ(session.openCopy(dir.file("library/none.wrp"), "Other").status, LoadResult::Status::CannotOpen);
    EXPECT_EQ(session.patchName(), "Acid bass");
    EXPECT_EQ(p->table[1].type, kTypeOsc);

    session.newPatch();
    EXPECT_EQ(session.patchName(), std::string(kNewPatchTitle));
}

TEST_F(SessionTest, MarkPatchModifiedRefreshesTheTitleOnlyWhenTheFlagWasClear) {
    session.markPatchModified();
    session.markPatchModified();
    // The first call sets the flag and the title; the second finds it set and adds no title.
    EXPECT_EQ(view.titles.size(), 1u);
}

TEST_F(SessionTest, CopyThenPasteAfterScrollingPlacesTheCopiesByTheScroll) {
    ModuleTable& t = p->table;
    t.allocateModule(kTypeOsc);
    t.allocateModule(kTypeVca);
    t.allocateModule(kTypeMos);
    t[1].x = 130;
    t[1].y = 40;
    t[2].x = 300;
    // Arguments are target module, target input, source module, source output and cable colour:
    // input 0 of module 2 from output 0 of module 1 in colour 2.
    t.toggleConnection(2, 0, 1, 0, 2);
    t.toggleConnection(2, 1, 3, 0, 0);  // from a module outside the selection
    t[1].selected = t[2].selected = true;
    session.viewOffset = {100, 0};
    // Copied with the view scrolled to x 100.
    const std::string clip = session.selectionText();

    // Pasting at an offset 300 further right and 10 higher moves each copy by that difference:
    // module 1 at 130,40 lands at 430,30 and module 2 at 300 lands at 600.
    session.viewOffset = {400, -10};
    p->log.clear();
    ASSERT_TRUE(session.pasteText(clip).ok());
    // The first 22 characters are the log line with its newline.
    EXPECT_EQ(p->log.text().substr(0, 22), "loadDataFromClipboard\n");
    // The pasted copies take the next free slots, 4 and 5, after the three existing modules.
    ASSERT_EQ(t[4].type, kTypeOsc);
    EXPECT_EQ(t[4].x, 430);
    EXPECT_EQ(t[4].y, 30);
    EXPECT_EQ(t[5].x, 600);
    // The cable inside the copy now points at the copy of module 1, with its colour kept.
    EXPECT_EQ(t[5].srcModule[0], 4);
    EXPECT_EQ(t[5].cableColor[0], 2);
    EXPECT_EQ(t[5].srcModule[1], 0) << "cables from outside the copy were not copied";
    EXPECT_EQ(t[2].srcModule[0], 1) << "the copied modules keep their cables";
}

TEST_F(SessionTest, CutAndPasteRestoresTheModulesWithTheirCablesAmongThemselves) {
    ModuleTable& t = p->table;
    t.allocateModule(kTypeMos);
    t.allocateModule(kTypeVca);
    t.allocateModule(kTypeOsc);
    // VCA input 0 from MOS output 1; OSC input 0 from VCA output 0.
    t.toggleConnection(2, 0, 1, 1, 0);
    t.toggleConnection(3, 0, 2, 0, 0);
    t[1].selected = t[2].selected = true;
    const std::string clip = session.selectionText();
    t.deleteModule(1);
    t.deleteModule(2);
    // Deleting the VCA also dropped the cable it fed into the OSC.
    EXPECT_EQ(t[3].srcModule[0], 0);
    ASSERT_TRUE(session.pasteText(clip).ok());
    // The paste reuses the freed slots 1 and 2, so the modules come back at their old numbers.
    EXPECT_EQ(t[1].type, kTypeMos);
    EXPECT_EQ(t[2].srcModule[0], 1);
    EXPECT_EQ(t[2].srcOutput[0], 1);
    // The OSC was not in the copy, so its cable from the VCA is not restored.
    EXPECT_EQ(t[3].srcModule[0], 0);
}

TEST_F(SessionTest, ACopyOfNothingPastesNothing) {
    p->table.allocateModule(kTypeOsc);
    const std::string clip = session.selectionText();
    // With nothing selected the text still holds an empty patch block.
    EXPECT_NE(clip.find("{{{PATCH\r\nOFFSET 0,0\r\n}}}PATCH\r\n"), std::string::npos);
    ASSERT_TRUE(session.pasteText(clip).ok());
    EXPECT_EQ(p->moduleCount(), 1);
}

TEST_F(SessionTest, BufferTextEndsAtItsNulAndBadBuffersAreReported) {
    // 21 characters, a NUL and 15 more: 37 bytes in all, and the module after the NUL is not read.
    const std::string withNul("FILETYPE WRP {{{PATCH\0{{{MODULE 1,OSC", 37);
    ASSERT_TRUE(session.loadPatchBuffer(withNul, true).ok());
    EXPECT_EQ(p->moduleCount(), 0);

    // Pasted text that is not a patch fails with the buffer wording rather than the file wording.
    EXPECT_FALSE(session.pasteText("just words").ok());
    EXPECT_EQ(p->messages.shown, (std::vector<ShownMessage>{
                                     {MessageIcon::Error, "Wirewright Open error", "Buffer has an unsupported format."}}));
    EXPECT_NE(p->log.text().find("Buffer has an unsupported format.\n"), std::string::npos);
    session.logClipboardCopy(120, 0);
    EXPECT_NE(p->log.text().find("copySelectedToClipboard: buflen=120 xhandle=0\n"), std::string::npos);
}

TEST_F(SessionTest, SaveWritesTheTextAndClearsTheFlag) {
    p->table.allocateModule(kTypeOsc);
    session.setCurrentFile("/p/b.wrp", "b.wrp");
    session.markPatchModified();
    const std::string path = dir.file("b.wrp");
    // savePatchFile returns false when it succeeds.
    ASSERT_FALSE(session.savePatchFile(path, false, false));
    // The file holds exactly the writer's text with the saved path as its name.
    EXPECT_EQ(slurp(path), p->write(false, false, path));
    EXPECT_FALSE(session.patchModified());
    EXPECT_EQ(view.titles.back(), "Wirewright " WW_VERSION " - b.wrp");
    // Only b.wrp is left in the folder after the save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no temporary file stays behind";
}

// A save that fails says why and changes nothing: not the old file, not the flag.
TEST_F(SessionTest, AFailedSaveKeepsTheOldFileAndTheFlag) {
    p->table.allocateModule(kTypeOsc);
    session.markPatchModified();
    const std::size_t titles = view.titles.size();

    // A folder that does not exist makes the save return true, meaning it failed.
    EXPECT_TRUE(session.savePatchFile(dir.file("no/such/folder/x.wrp"), false, false));
    // A folder in the file's place: the rename over it fails after the text was written.
    fs::create_directory(dir.file("taken.wrp"));
    spit(dir.file("taken.wrp/keep"), "old");
    EXPECT_TRUE(session.savePatchFile(dir.file("taken.wrp"), false, false));
    EXPECT_EQ(slurp(dir.file("taken.wrp/keep")), "old");
    EXPECT_TRUE(session.patchModified());
    EXPECT_EQ(view.titles.size(), titles);
    // Only the taken.wrp folder remains: neither failed save left a file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplacingFile, AnAbandonedWriteLeavesTheOldFileWhole) {
    TempFolder dir{"file"};
    const std::string path = dir.file("autoload.wrp");
    spit(path, "the previous patch");
    {
        // The new text goes to the file only on commit; until then the old file stays as it was.
        ReplacingFile file(path);
        ASSERT_FALSE(file.error());
        file.write("FILETYPE WRP\r\nhalf");
    }  // dies before commit
    // Without a commit, the destructor leaves the old contents and removes whatever it wrote.
    EXPECT_EQ(slurp(path), "the previous patch");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplacingFile, ReplacesThroughASymbolicLinkAndKeepsThePermissions) {
    TempFolder dir{"file"};
    const std::string target = dir.file("real.wrp");
    const std::string link = dir.file("link.wrp");
    spit(target, "old");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, link);
    // Written through the link: the link remains a link and the file it points to gets the new
    // text.
    ASSERT_FALSE(writeFileReplacing(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The target keeps its 0640 permission bits after being replaced.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace ww::test
