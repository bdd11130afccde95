// The help window's renderer of its small HTML subset: paragraphs, line breaks, rules,
// bullet items, bold, italic, underline, four sizes, the entities &lt; and &gt;, and
// links to other help topics ("<a href=TOPIC>text</a>", drawn underlined in blue).
//
// Rendering is split in two. `layoutHelp` is a pure pass over the text that places every
// piece (text runs, rules) from a client width, a scroll position and a source of font
// metrics; tests run it with fixed metrics and check positions. `paintHelp` draws a layout
// with the 32 Qt fonts of `HelpFonts`. UI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <array>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace ww {

// Font numbers 0..31: bit 0 underline, bit 1 bold, bit 2 italic, bits 3 and 4 the size
// step 0..3 (text heights 12, 14, 18 and 28 pixels). Text starts in font 8: 14 pixels,
// regular.
inline constexpr int kHelpFontCount = 32;
inline constexpr int kHelpStartFont = 8;
inline constexpr int kHelpFontUnderline = 1;
inline constexpr int kHelpFontBold = 2;
inline constexpr int kHelpFontItalic = 4;
inline constexpr int kHelpSizeShift = 3;
inline constexpr std::array<int, 4> kHelpTextHeights = {12, 14, 18, 28};

// The left margin of every line, the extra space a paragraph end adds, and what a rule
// adds below itself.
inline constexpr int kHelpMargin = 4;
inline constexpr int kHelpParagraphGap = 16;
inline constexpr int kHelpRuleGap = 4;

// Shown when the window has no text to show (before the first request, or for a module
// type without a help page). Its line feeds are not line breaks: the text wraps as a
// whole.
inline constexpr std::string_view kNoHelpText =
    "No help text available for current subject.\n"
    "Select a window or module and press F1 to display the help\n";

// Widths and heights of text in the 32 help fonts.
class HelpMetrics {
public:
    virtual ~HelpMetrics() = default;
    // Width in pixels of the text (bytes of UTF-8) drawn in the font.
    virtual int textWidth(int font, std::string_view text) const = 0;
    // Height of a line of text in the font: the cell height of its size step.
    virtual int textHeight(int font) const = 0;
};

// One piece of the laid-out text.
struct HelpPiece {
    enum class Kind { Text, Rule };
    Kind kind = Kind::Text;
    int font = kHelpStartFont;
    int x = 0;         // left edge (Text) or start of the line (Rule)
    int y = 0;         // top of the text cell, or the rule's vertical position
    int width = 0;     // of the text, or the rule's length
    int height = 0;    // text height of the font; 0 for a rule
    std::string text;  // what is drawn: a run, a "<" or ">" of an entity, or the "* " of a bullet
    // Where the piece comes from in the source text, for selection: `text` is
    // source[sourceBegin, sourceBegin + text.size()) for a run; an entity covers its whole
    // "&lt;" spelling; a bullet and a rule cover nothing (sourceEnd == sourceBegin).
    std::size_t sourceBegin = 0;
    std::size_t sourceEnd = 0;
    std::string link;  // the topic a click on the piece opens; empty outside links
    bool isRun() const { return kind == Kind::Text && sourceEnd - sourceBegin == text.size(); }
};

inline const QColor kHelpLinkColour{0, 0, 160};

struct HelpLayout {
    std::vector<HelpPiece> pieces;  // in source order
    // Pen position after the last piece, in unscrolled coordinates: the height of the
    // rendered text that the scroll range covers. The last line counts only once a line or
    // paragraph end has closed it.
    int contentHeight = 0;
};

// Lays out the text for a client area `clientWidth` pixels wide, scrolled down by `scroll`
// pixels (every y is then `scroll` smaller). Unknown tags are ignored; an unclosed tag or
// entity swallows the rest of the text.
HelpLayout layoutHelp(std::string_view text, int clientWidth, int scroll, const HelpMetrics& metrics);

// The plain text of source[begin, end): tags removed, "&lt;" and "&gt;" as "<" and ">",
// other entities dropped; a line break, a rule or a bullet starts a new line and a paragraph
// end leaves an empty line. A tag or entity cut by the range counts as whole when the
// range covers its opening character.
std::string helpPlainText(std::string_view source, std::size_t begin, std::size_t end);

// The source offset nearest to a point of the layout, for selecting with the mouse: the
// character boundary closest to x on the line at y; above the first line the
// first line, below the last line the end of the text.
std::size_t helpOffsetAt(const HelpLayout& layout, int x, int y, const HelpMetrics& metrics,
                         std::size_t textSize);

// The link under a point of the layout, or empty.
std::string helpLinkAt(const HelpLayout& layout, int x, int y);

// The 32 fonts: face "Arial", pixel sizes that fill the cell heights the way the drawing
// kit's fonts do, bold 700 or regular, italic and underline by the font number's bits.
class HelpFonts final : public HelpMetrics {
public:
    HelpFonts();
    const QFont& font(int number) const { return fonts_[static_cast<std::size_t>(number)]; }
    int textWidth(int font, std::string_view text) const override;
    int textHeight(int font) const override;

private:
    std::array<QFont, kHelpFontCount> fonts_;
};

// Draws the layout into the painter, whose origin is the client area's top-left corner.
// Characters of the source range [selBegin, selEnd) are drawn highlighted.
void paintHelp(QPainter& painter, const HelpLayout& layout, const HelpFonts& fonts, std::size_t selBegin = 0,
               std::size_t selEnd = 0);

}  // namespace ww
