// The help renderer's layout, with fixed metrics: every character is 10 pixels wide (12 in
// bold) and a line is as tall as the font's size step says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows/HelpRenderer.h"

namespace ww {
namespace {

class FixedMetrics final : public HelpMetrics {
public:
    int textWidth(int font, std::string_view text) const override {
        return static_cast<int>(text.size()) * ((font & kHelpFontBold) != 0 ? 12 : 10);
    }
    int textHeight(int font) const override {
        return kHelpTextHeights[static_cast<std::size_t>(font >> 3 & 3)];
    }
};

const FixedMetrics kMetrics;

struct Drawn {
    std::string text;
    int x, y, font;
    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    return out << "{\"" << d.text << "\", " << d.x << ", " << d.y << ", font " << d.font << "}";
}

std::vector<Drawn> texts(const HelpLayout& layout) {
    std::vector<Drawn> result;
    for (const HelpPiece& p : layout.pieces)
        if (p.kind == HelpPiece::Kind::Text) result.push_back({p.text, p.x, p.y, p.font});
    return result;
}

HelpLayout lay(std::string_view text, int width = 200, int scroll = 0) {
    return layoutHelp(text, width, scroll, kMetrics);
}

TEST(HelpLayout, WrapsAtTheLastSpaceThatFitsAndTheNextLineStartsWithIt) {
    // 200 pixels: x starts at 4, so 19 characters fit (4 + 190 = 194).
    const HelpLayout layout = lay("aaaa bbbb cccc dddd eeee ffff");
    // " eeee ffff" is cut to " eeee", which has no space left to cut at: it starts the
    // new line, and the rest follows it as a piece of its own.
    EXPECT_EQ(
        texts(layout),
        (std::vector<Drawn>{{"aaaa bbbb cccc dddd", 4, 0, 8}, {" eeee", 4, 14, 8}, {" ffff", 54, 14, 8}}));
    EXPECT_EQ(layout.contentHeight, 14);  // the open last line is not counted
}

TEST(HelpLayout, AWordWiderThanTheWindowGetsALineOfItsOwnAndRunsPastTheEdge) {
    const HelpLayout layout = lay("ab <b>x</b>abcdefghijklmnopqrstuvwxyz cd");
    EXPECT_EQ(texts(layout), (std::vector<Drawn>{{"ab ", 4, 0, 8},
                                                 {"x", 34, 0, 10},
                                                 {"abcdefghijklmnopqrstuvwxyz", 4, 14, 8},
                                                 {" cd", 4, 28, 8}}));
    const HelpLayout alone = lay("abcdefghijklmnopqrstuvwxyz cd");
    EXPECT_EQ(texts(alone), (std::vector<Drawn>{{"abcdefghijklmnopqrstuvwxyz", 4, 0, 8}, {" cd", 4, 14, 8}}));
}

TEST(HelpLayout, LineBreaksAndParagraphEnds) {
    struct Case {
        const char* text;
        int lastY;  // y of the piece "z"
        int height;
    };
    const Case cases[] = {
        {"a<br>z", 14, 14},
        {"a<br><br>z", 14, 14},  // a second BR adds nothing: the line height is 0 by then
        {"a</p>z", 30, 30},
        {"a</p></p>z", 46, 46},  // every paragraph end adds 16
        {"a</ul>z", 30, 30},
        {"<p>a<p>z", 0, 0},                       // a paragraph's start does not move the pen
        {"<font size=+2>a</font><br>z", 28, 28},  // the tallest text of the line counts
        {"a<hr>z", 18, 18},                       // new line, then the rule adds 4
        {"a</p><hr>z", 34, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const HelpLayout layout = lay(c.text);
        ASSERT_FALSE(layout.pieces.empty());
        EXPECT_EQ(layout.pieces.back().text, "z");
        EXPECT_EQ(layout.pieces.back().y, c.lastY);
        EXPECT_EQ(layout.contentHeight, c.height);
    }
}

TEST(HelpLayout, RuleSpansTheClientAreaLessTheMargins) {
    const HelpLayout layout = lay("<hr>", 300);
    ASSERT_EQ(layout.pieces.size(), 1u);
    EXPECT_EQ(layout.pieces[0].kind, HelpPiece::Kind::Rule);
    EXPECT_EQ(layout.pieces[0].x, 4);
    EXPECT_EQ(layout.pieces[0].width, 292);
    EXPECT_EQ(layout.pieces[0].y, 0);
}

TEST(HelpLayout, BulletItemsStartAParagraphOnlyWhenTheLineHasText) {
    const HelpLayout layout = lay("<ul><li>one<li>two</ul>z");
    EXPECT_EQ(
        texts(layout),
        (std::vector<Drawn>{
            {"* ", 4, 0, 8}, {"one", 24, 0, 8}, {"* ", 4, 30, 8}, {"two", 24, 30, 8}, {"z", 4, 60, 8}}));
}

TEST(HelpLayout, TagsSetTheFontBitsWithoutRegardToCase) {
    struct Case {
        const char* text;
        int font;
    };
    const Case cases[] = {
        {"<b>z", 8 | 2},         {"<B>z", 8 | 2},
        {"<u>z", 8 | 1},         {"<I>z", 8 | 4},
        {"<b><u><i>z", 15},      {"<b><u></b>z", 9},
        {"<font size=-1>z", 0},  {"<font size=+1>z", 16},
        {"<FONT SIZE=+2>z", 24}, {"<Font Size=+1><b><u></font>z", 8 | 3},  // "/FONT" keeps bold and underline
        {"<font size=+3>z", 8},                                            // unknown size: no effect
        {"<li/>z", 8},           {"<blink>z", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const HelpLayout layout = lay(c.text);
        ASSERT_FALSE(layout.pieces.empty());
        EXPECT_EQ(layout.pieces.back().font, c.font);
    }
}

TEST(HelpLayout, EntitiesDrawOnlyLessAndGreaterThan) {
    const HelpLayout layout = lay("a&lt;b&gt;c&amp;d&nbsp;e&LT;f");
    EXPECT_EQ(texts(layout), (std::vector<Drawn>{{"a", 4, 0, 8},
                                                 {"<", 14, 0, 8},
                                                 {"b", 24, 0, 8},
                                                 {">", 34, 0, 8},
                                                 {"c", 44, 0, 8},
                                                 {"d", 54, 0, 8},
                                                 {"e", 64, 0, 8},
                                                 {"f", 74, 0, 8}}));
}

TEST(HelpLayout, AnEntityThatDoesNotFitStartsANewLine) {
    // 19 characters fill 4..194 of 200; the "<" needs 10 more.
    const HelpLayout layout = lay("aaaaaaaaaaaaaaaaaaa&lt;");
    EXPECT_EQ(texts(layout), (std::vector<Drawn>{{"aaaaaaaaaaaaaaaaaaa", 4, 0, 8}, {"<", 4, 14, 8}}));
}

TEST(HelpLayout, UnclosedOrBrokenMarkupEndsTheTextWithoutHarm) {
    const char* cases[] = {"a<b",
                           "a&lt",
                           "a<",
                           "a&",
                           "<",
                           "&",
                           "</p",
                           "a<br><hr><li>",
                           "a<0123456789012345678901234567890123456789>b"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const HelpLayout layout = lay(text);
        for (const HelpPiece& piece : layout.pieces) EXPECT_LE(piece.sourceEnd, std::strlen(text));
        EXPECT_GE(layout.contentHeight, 0);
    }
    EXPECT_EQ(texts(lay("a<b c")), (std::vector<Drawn>{{"a", 4, 0, 8}}));
    // A tag name longer than 31 characters is cut before it is compared; the text after
    // its ">" goes on.
    EXPECT_EQ(texts(lay("<br                              x>b")), (std::vector<Drawn>{{"b", 4, 0, 8}}));
}

// A link keeps its target's spelling, underlines its text (bold stays bold), wraps like
// other text and ends at "</a>"; a click finds it by position.
TEST(HelpLayout, LinksCarryTheirTargetAndAreUnderlined) {
    const HelpLayout layout = lay("go <A HREF=module:S/H><b>S/H</b> - sample and hold</a> now", 150);
    std::vector<std::string> links;
    for (const HelpPiece& p : layout.pieces) links.push_back(p.link);
    EXPECT_EQ(texts(layout), (std::vector<Drawn>{{"go ", 4, 0, 8},
                                                 {"S/H", 34, 0, 8 | kHelpFontBold | kHelpFontUnderline},
                                                 {" -", 70, 0, 8 | kHelpFontUnderline},
                                                 {" sample", 4, 14, 8 | kHelpFontUnderline},
                                                 {" and", 74, 14, 8 | kHelpFontUnderline},
                                                 {" hold", 4, 28, 8 | kHelpFontUnderline},
                                                 {" now", 54, 28, 8}}));
    const std::string sh = "module:S/H";
    EXPECT_EQ(links, (std::vector<std::string>{"", sh, sh, sh, sh, sh, ""}));
    EXPECT_EQ(helpLinkAt(layout, 40, 5), sh);
    EXPECT_EQ(helpLinkAt(layout, 10, 20), sh);
    EXPECT_EQ(helpLinkAt(layout, 10, 5), "");    // "go "
    EXPECT_EQ(helpLinkAt(layout, 60, 30), "");   // " now"
    EXPECT_EQ(helpLinkAt(layout, 140, 20), "");  // beyond the line's end
}

TEST(HelpLayout, ScrollingMovesEveryPieceUpAndKeepsTheHeight) {
    const HelpLayout top = lay("a</p>b</p>");
    const HelpLayout scrolled = lay("a</p>b</p>", 200, 20);
    ASSERT_EQ(top.pieces.size(), scrolled.pieces.size());
    for (std::size_t i = 0; i < top.pieces.size(); ++i) EXPECT_EQ(scrolled.pieces[i].y, top.pieces[i].y - 20);
    EXPECT_EQ(top.contentHeight, 60);
    EXPECT_EQ(scrolled.contentHeight, 60);
}

TEST(HelpLayout, PiecesKnowTheirSource) {
    const std::string text = "<b>ab</b>&lt;cd";
    const HelpLayout layout = lay(text);
    ASSERT_EQ(layout.pieces.size(), 3u);
    EXPECT_EQ(text.substr(layout.pieces[0].sourceBegin, 2), "ab");
    EXPECT_EQ(layout.pieces[1].sourceBegin, 9u);
    EXPECT_EQ(layout.pieces[1].sourceEnd, 13u);
    EXPECT_EQ(text.substr(layout.pieces[2].sourceBegin), "cd");
}

TEST(HelpPlainText, StripsTagsAndTurnsTheTwoEntitiesIntoCharacters) {
    const std::string text =
        "<p><b>Inputs:</b><br><b>In</b> - x &lt; y &amp; z &gt; 0</p><p>next<li>item</p>";
    EXPECT_EQ(helpPlainText(text, 0, text.size()), "Inputs:\nIn - x < y  z > 0\n\nnext\n* item");
    // A range that starts inside a word.
    const std::size_t at = text.find("put");
    EXPECT_EQ(helpPlainText(text, at, text.find("<br>")), "puts:");
}

TEST(HelpOffsetAt, FindsTheNearestCharacterBoundaryOnTheLine) {
    const std::string text = "<b>ab</b>cd<br>ef";
    const HelpLayout layout = lay(text);
    struct Case {
        int x, y;
        std::size_t offset;
    };
    const Case cases[] = {
        {0, 5, 3},                                           // left of the first piece: its start
        {9, 5, 3},   {11, 5, 4},                             // "a" is 12 wide in bold: past its middle
        {27, 5, 5},                                          // nearer the end of "ab" than its "b"
        {33, 5, 10}, {100, 5, 11},                           // right of the line: its end
        {5, 20, 15}, {15, 20, 16}, {100, 100, text.size()},  // below the text
        {5, -5, 3},                                          // above the first line: the first line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(helpOffsetAt(layout, c.x, c.y, kMetrics, text.size()), c.offset);
    }
}

}  // namespace
}  // namespace ww
