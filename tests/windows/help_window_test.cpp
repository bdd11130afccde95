// The help window: showing texts, scrolling, hiding, the fixed message, selecting and
// copying, and the real pages drawn with the real fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <string>

#include "file/Log.h"
#include "help/HelpTexts.h"
#include "patch/ModuleType.h"
#include "windows/HelpRenderer.h"
#include "windows/HelpWindow.h"

namespace ww {
namespace {

// Scans moduleTypes for the entry whose key matches exactly. An unknown key throws instead of
// returning some fallback type, so a misspelt key fails the test at once.
const ModuleType& typeByKey(std::string_view key) {
    for (const ModuleType& type : moduleTypes)
        if (key == type.key) return type;
    throw std::runtime_error("no type " + std::string(key));
}

// What a module's help request hands the window: its page, or nothing.
std::string pageOf(std::string_view key) { return std::string(help::modulePage(typeByKey(key).helpPage)); }

// Joins the text of every Text piece on the same row as the layout's first piece, so a heading
// split into several pieces (by font changes or wrapping) still compares as one string. With no
// pieces the loop never runs and front() is never read, so the result is "".
std::string firstLine(const HelpLayout& layout) {
    std::string line;
    for (const HelpPiece& piece : layout.pieces)
        if (piece.kind == HelpPiece::Kind::Text && piece.y == layout.pieces.front().y) line += piece.text;
    return line;
}

// Twenty paragraphs: 20 * (14 + 16) = 600 pixels, more than the window shows.
std::string longText() {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "<p>line " + std::to_string(i) + "</p>";
    return text;
}

// owner is the parent given to each window, and log collects their Activated and Deactivated
// lines. Each window is a local of a test body, so it is destroyed before these members.
class HelpWindowTest : public ::testing::Test {
protected:
    QWidget owner;
    MemoryLog log;
};

// The constructor writes the Activated line and the destructor writes the Deactivated line. The
// inner block ends the window's life before the final check, so both lines can be seen.
TEST_F(HelpWindowTest, LogsItsLifeAndStartsHidden) {
    {
        HelpWindow window(log, &owner);
        // The whole log is compared, so constructing the window must write nothing else.
        EXPECT_EQ(log.text(), "Activated: onlineHelpWindow\n");
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), "Wirewright Help");
        EXPECT_EQ(window.size(), QSize(500, 350));
        EXPECT_TRUE(window.windowFlags() & Qt::Tool);
    }
    EXPECT_EQ(log.text(), "Activated: onlineHelpWindow\nDeactivated: onlineHelpWindow\n");
}

TEST_F(HelpWindowTest, ShowsTheTextUnderItsTitle) {
    HelpWindow window(log, &owner);
    window.showHelp("About", std::string(help::aboutText()));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "About");
    EXPECT_EQ(firstLine(window.layout()), "Wirewright");

    window.showHelp("", pageOf("OSC"));
    EXPECT_EQ(window.windowTitle(), "Wirewright Help");
    EXPECT_EQ(firstLine(window.layout()), "OSC - Multifunction oscillator");
}

TEST_F(HelpWindowTest, TypesWithoutAPage) {
    HelpWindow window(log, &owner);
    for (const char* key : {"DEL", "???"}) {
        SCOPED_TRACE(key);
        // Whatever pageOf gives for these keys, the window stores kNoHelpText as its text and lays
        // that out instead.
        window.showHelp("", pageOf(key));
        EXPECT_EQ(window.text(), kNoHelpText);
        ASSERT_FALSE(window.layout().pieces.empty());
        EXPECT_TRUE(
            window.layout().pieces.front().text.starts_with("No help text available for current subject."));
    }
}

TEST_F(HelpWindowTest, ScrollsByKeysWheelAndBarWithinTheRange) {
    HelpWindow window(log, &owner);
    window.showHelp("", longText());
    // page is the height one screen shows. It sets the bar's page step, and maxScroll is the
    // content height less it: 600 - page.
    const int page = window.height() - 16;
    EXPECT_EQ(window.maxScroll(), 600 - page);
    EXPECT_TRUE(window.scrollBar()->isEnabled());
    EXPECT_EQ(window.scrollBar()->pageStep(), page);

    // One Down press scrolls 16 pixels. The layout is rebuilt with the scroll, so every piece
    // moves up by it: the first piece goes from y 0 to -16.
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(window.scrollPosition(), 16);
    EXPECT_EQ(window.layout().pieces.front().y, -16);
    QTest::keyClick(&window, Qt::Key_Up);
    // Two Up presses from 16 would reach -16, but the position is clamped at 0.
    QTest::keyClick(&window, Qt::Key_Up);
    EXPECT_EQ(window.scrollPosition(), 0) << "stops at the top";

    // sendEvent delivers the wheel event synchronously, so scrollPosition can be read straight
    // after. The angle delta is (0, delta) at window point (50, 50).
    auto wheel = [&window](int delta) {
        QWheelEvent event(QPointF(50, 50), window.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &event);
    };
    // Here a delta of -120 moves the position down by 120 pixels. The much larger -12000 is
    // clamped to maxScroll.
    wheel(-120);  // one notch toward the user
    EXPECT_EQ(window.scrollPosition(), 120);
    wheel(-12000);
    EXPECT_EQ(window.scrollPosition(), window.maxScroll()) << "stops at the end";

    // Moving the bar drives the window's position and layout, so the bar and the window stay in
    // step in both directions.
    window.scrollBar()->setValue(40);  // the thumb
    EXPECT_EQ(window.scrollPosition(), 40);
    EXPECT_EQ(window.layout().pieces.front().y, -40);

    // Closing and asking again shows the new text from the top.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    window.showHelp("", longText());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.scrollPosition(), 0);
}

// "<p>short</p>" is 30 pixels tall, which fits on one screen. maxScroll is therefore 0, the bar is
// disabled, and Down has nothing to move.
TEST_F(HelpWindowTest, AShortTextLeavesTheBarDisabled) {
    HelpWindow window(log, &owner);
    window.showHelp("", "<p>short</p>");
    EXPECT_FALSE(window.scrollBar()->isEnabled());
    EXPECT_EQ(window.maxScroll(), 0);
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(window.scrollPosition(), 0);
}

// close() only hides the window: no Deactivated line is logged and the text is kept for the next
// show.
TEST_F(HelpWindowTest, ClosingHidesAndKeepsTheText) {
    HelpWindow window(log, &owner);
    window.showHelp("", pageOf("VCA"));
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.text(), pageOf("VCA"));
    EXPECT_EQ(log.text(), "Activated: onlineHelpWindow\n");
}

// The press at x 1 lies left of the first piece, so it maps to the start of that piece. The move
// and release lie 20 pixels past the last piece, beyond the end of the line, so the whole line is
// selected. The copied text is the plain form: tags are dropped and &lt; becomes "<".
TEST_F(HelpWindowTest, DraggingSelectsAndCtrlCCopiesThePlainText) {
    HelpWindow window(log, &owner);
    window.showHelp("", "<p><b>In</b> - x &lt; y</p>");
    const HelpLayout& layout = window.layout();
    ASSERT_GE(layout.pieces.size(), 3u);
    const HelpPiece& last = layout.pieces.back();
    // A y a few pixels below the first row's top, so every event falls inside that row.
    const int lineMiddle = layout.pieces.front().y + 7;

    auto send = [&window](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // Press and release carry LeftButton as the button that changed. A move carries NoButton
        // there, and the held buttons go in buttons.
        QMouseEvent event(type, QPointF(at), window.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(1, lineMiddle), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(last.x + last.width + 20, lineMiddle), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(last.x + last.width + 20, lineMiddle), Qt::NoButton);
    EXPECT_EQ(window.selectedText(), "In - x < y");

    // The clipboard is cleared first so that old contents cannot satisfy the check.
    QApplication::clipboard()->clear();
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "In - x < y");
}

// The real pages with the real fonts: every page fits the window's width (none has a
// word wider than the window), and headings come out in their fonts.
TEST_F(HelpWindowTest, RealPagesFitTheWindow) {
    HelpWindow window(log, &owner);
    std::vector<std::pair<std::string, std::string>> pages = {{"about", std::string(help::aboutText())},
                                                              {"editor", std::string(help::editorText())}};
    // Only types whose helpPage is not None get a page here, built by moduleHelp.
    for (int type = 0; type < kNumModuleTypes; ++type)
        if (moduleTypes[type].helpPage != HelpPage::None) pages.emplace_back(moduleTypes[type].key, help::moduleHelp(type));
    for (std::string_view topic : {help::kMixerTopic, help::kTransportTopic, help::kScopeTopic,
                                   help::kMasterTopic, help::kHelpWindowTopic, help::kExamplesTopic})
        pages.emplace_back(topic, help::findTopic(topic)->text);
    pages.emplace_back("contents", help::contentsText({}));
    for (const auto& [name, text] : pages) {
        SCOPED_TRACE(name);
        window.showHelp("", text);
        // The client width excludes the scroll bar, and every piece must end within it.
        const int clientWidth = window.width() - window.scrollBar()->width();
        ASSERT_GT(clientWidth, 450);
        for (const HelpPiece& piece : window.layout().pieces) {
            // Text may run to the client edge, but a rule must stop 4 short of it. This matches
            // the renderer, where a rule starts at x 4 and spans the client width less 8.
            EXPECT_LE(piece.x + piece.width, clientWidth - (piece.kind == HelpPiece::Kind::Rule ? 4 : 0))
                << piece.text;
        }
    }
    window.showHelp("", pageOf("OSC"));
    // 16 is the size step one above the base 8 (bits 3 and 4), plus the underline bit, as "<font
    // size=+1>" gives in the renderer tests.
    EXPECT_EQ(window.layout().pieces.front().font, 16 | kHelpFontUnderline);  // one step larger
    window.showHelp("", std::string(help::aboutText()));
    EXPECT_EQ(window.layout().pieces.front().font, 24 | kHelpFontUnderline);  // two steps larger
}

// Renders a few pages at device pixel ratios 1 and 2 and checks that text was drawn.
// With WW_HELP_SHOTS set to a folder, also saves them there as PNG files to look at.
TEST_F(HelpWindowTest, RendersPagesAtBothPixelRatios) {
    HelpWindow window(log, &owner);
    // From here on, pixels are counted in the first 14 logical rows and 200 logical columns.
    window.resize(600, 560);  // as the program first opens it
    const char* folder = std::getenv("WW_HELP_SHOTS");
    const std::pair<const char*, std::string> pages[] = {
        {"osc", pageOf("OSC")},
        {"editor", std::string(help::editorText())},
        {"about", std::string(help::aboutText())},
        {"none", std::string()},
        {"selected", pageOf("OSC")},
        {"env", pageOf("ENV")},
        {"seq", pageOf("SEQ")},
        {"mx3", pageOf("MX3")},
        {"console", std::string(help::findTopic(help::kMixerTopic)->text)}};
    for (const auto& [name, text] : pages) {
        for (int ratio : {1, 2}) {
            SCOPED_TRACE(std::string(name) + " x" + std::to_string(ratio));
            window.showHelp("", text);
            if (std::string_view(name) == "selected") {
                const std::size_t from = text.find("one oscillator");
                window.select(from, text.find("Switching"));
            }
            // The image is sized in device pixels and given the ratio, so render() paints in
            // logical coordinates at the denser resolution.
            QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            window.render(&image);
            // Dark pixels in the first text line.
            int dark = 0;
            // The scan covers 14 × 200 logical pixels, which is ratio² times as many device
            // pixels. The threshold of dark pixels (gray below 64) grows by ratio² to match.
            for (int y = 0; y < 14 * ratio; ++y)
                for (int x = 0; x < 200 * ratio; ++x) dark += qGray(image.pixel(x, y)) < 64;
            EXPECT_GT(dark, 20 * ratio * ratio);
            if (folder != nullptr) image.save(QString("%1/help-%2-x%3.png").arg(folder).arg(name).arg(ratio));
        }
    }
}

}  // namespace
}  // namespace ww
