#include "windows/HelpRenderer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cctype>

namespace ww {
namespace {

// Tag and entity names longer than this are cut to it before they are compared.
constexpr std::size_t kMaxNameLength = 31;
// "<a href=TARGET>": the text up to "</a>" is a link to the help topic TARGET.
constexpr std::string_view kLinkOpen = "A HREF=";

std::string upperCase(std::string_view text) {
    std::string result(text.substr(0, kMaxNameLength));
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Qt text of a piece. A line feed is not a line break in help texts; it shows as a space
// rather than as nothing, so that the words around it stay apart.
QString toQString(std::string_view text) {
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

int sizeStep(int font) { return (font >> kHelpSizeShift) & 3; }
int withSizeStep(int font, int step) { return (font & ~(3 << kHelpSizeShift)) | (step << kHelpSizeShift); }

// The pen of one layout pass.
struct Pen {
    int font = kHelpStartFont;
    int x = kHelpMargin;
    int y = 0;
    int lineHeight = 0;  // tallest text on the present line

    void newLine() {
        y += lineHeight;
        lineHeight = 0;
        x = kHelpMargin;
    }
    void endParagraph() {
        y += lineHeight + kHelpParagraphGap;
        lineHeight = 0;
        x = kHelpMargin;
    }
};

class Layouter {
public:
    Layouter(std::string_view text, int clientWidth, int scroll, const HelpMetrics& metrics)
        : text_(text), right_(clientWidth), metrics_(metrics) {
        pen_.y = -scroll;
    }

    HelpLayout run(int scroll) {
        std::size_t pos = 0;
        while (pos < text_.size()) {
            pos = textRun(pos);
            if (pos >= text_.size()) break;
            if (text_[pos] == '<')
                pos = tag(pos);
            else
                pos = entity(pos);
        }
        layout_.contentHeight = pen_.y + scroll;
        return std::move(layout_);
    }

private:
    void place(std::string_view piece, std::size_t begin, std::size_t end, int width) {
        const int height = metrics_.textHeight(pen_.font);
        // A link is underlined; the underline does not change the width.
        const int font = link_.empty() ? pen_.font : pen_.font | kHelpFontUnderline;
        layout_.pieces.push_back(HelpPiece{HelpPiece::Kind::Text, font, pen_.x, pen_.y, width, height,
                                           std::string(piece), begin, end, link_});
        pen_.x += width;
        pen_.lineHeight = std::max(pen_.lineHeight, height);
    }

    // The characters up to the next "<" or "&": placed in pieces that fit the width where
    // a space allows; a piece cut at a space leaves that space at the start of the rest,
    // so a wrapped line begins with it.
    std::size_t textRun(std::size_t pos) {
        std::size_t stop = text_.find_first_of("<&", pos);
        if (stop == std::string_view::npos) stop = text_.size();
        while (pos < stop) {
            const std::string_view run = text_.substr(pos, stop - pos);
            std::size_t n = run.size();
            int width = metrics_.textWidth(pen_.font, run.substr(0, n));
            while (pen_.x + width > right_) {
                const std::size_t space = run.substr(1, n - 1).rfind(' ');
                if (space != std::string_view::npos && n > 1) {
                    n = space + 1;
                    width = metrics_.textWidth(pen_.font, run.substr(0, n));
                } else {
                    // Nothing left to cut: a word wider than the line is drawn whole on a
                    // line of its own and runs past the right edge.
                    if (pen_.x > kHelpMargin) pen_.newLine();
                    break;
                }
            }
            place(run.substr(0, n), pos, pos + n, width);
            pos += n;
        }
        return stop;
    }

    // "<...>": the name runs to ">" or the end of the text; only its first 31 characters
    // are compared, without regard to case.
    std::size_t tag(std::size_t pos) {
        std::size_t close = text_.find('>', pos + 1);
        const std::size_t nameEnd = close == std::string_view::npos ? text_.size() : close;
        const std::string_view name = text_.substr(pos + 1, nameEnd - pos - 1);
        const std::string upper = upperCase(name);
        // A link's target keeps its spelling, and may be longer than the names compared.
        if (upper.starts_with(kLinkOpen))
            link_ = std::string(name.substr(kLinkOpen.size()));
        else if (upper == "/A")
            link_.clear();
        else
            apply(upper, pos);
        return close == std::string_view::npos ? text_.size() : close + 1;
    }

    void apply(const std::string& name, std::size_t pos) {
        if (name == "FONT SIZE=-1") {
            pen_.font = withSizeStep(pen_.font, 0);
        } else if (name == "FONT SIZE=+1") {
            pen_.font = withSizeStep(pen_.font, 2);
        } else if (name == "FONT SIZE=+2") {
            pen_.font = withSizeStep(pen_.font, 3);
        } else if (name == "/FONT") {
            pen_.font = withSizeStep(pen_.font, 1);
        } else if (name == "BR") {
            pen_.newLine();
        } else if (name == "/P" || name == "/UL") {
            pen_.endParagraph();
        } else if (name == "HR") {
            if (pen_.x > kHelpMargin) pen_.newLine();
            layout_.pieces.push_back(HelpPiece{HelpPiece::Kind::Rule,
                                               pen_.font,
                                               kHelpMargin,
                                               pen_.y,
                                               right_ - 2 * kHelpMargin,
                                               0,
                                               {},
                                               pos,
                                               pos,
                                               {}});
            pen_.y += kHelpRuleGap;
        } else if (name == "LI") {
            if (pen_.x > kHelpMargin) pen_.endParagraph();
            place("* ", pos, pos, metrics_.textWidth(pen_.font, "* "));
        } else if (name == "B") {
            pen_.font |= kHelpFontBold;
        } else if (name == "/B") {
            pen_.font &= ~kHelpFontBold;
        } else if (name == "U") {
            pen_.font |= kHelpFontUnderline;
        } else if (name == "/U") {
            pen_.font &= ~kHelpFontUnderline;
        } else if (name == "I") {
            pen_.font |= kHelpFontItalic;
        } else if (name == "/I") {
            pen_.font &= ~kHelpFontItalic;
        }
        // Every other tag ("P", "UL", "/LI", ...) does nothing: a paragraph's start does
        // not move the pen, only its end does.
    }

    // "&name;": "lt" and "gt" draw their character, every other name draws nothing.
    std::size_t entity(std::size_t pos) {
        std::size_t semicolon = text_.find(';', pos + 1);
        const std::size_t nameEnd = semicolon == std::string_view::npos ? text_.size() : semicolon;
        const std::size_t next = semicolon == std::string_view::npos ? text_.size() : semicolon + 1;
        // Entity names are compared as written: "&LT;" draws nothing.
        const std::string_view name = text_.substr(pos + 1, std::min(nameEnd - pos - 1, kMaxNameLength));
        const char* character = name == "lt" ? "<" : name == "gt" ? ">" : nullptr;
        if (character == nullptr) return next;
        const int width = metrics_.textWidth(pen_.font, character);
        if (pen_.x + width > right_) pen_.newLine();
        place(character, pos, next, width);
        return next;
    }

    std::string_view text_;
    int right_;
    const HelpMetrics& metrics_;
    Pen pen_;
    std::string link_;  // the target of the link the pen is in, or empty
    HelpLayout layout_;
};

bool isLineTag(const std::string& name) { return name == "BR" || name == "HR" || name == "LI"; }
bool isParagraphEnd(const std::string& name) { return name == "/P" || name == "/UL"; }

}  // namespace

HelpLayout layoutHelp(std::string_view text, int clientWidth, int scroll, const HelpMetrics& metrics) {
    return Layouter(text, clientWidth, scroll, metrics).run(scroll);
}

std::string helpPlainText(std::string_view source, std::size_t begin, std::size_t end) {
    end = std::min(end, source.size());
    std::string result;
    auto newLines = [&result](std::size_t count) {
        if (result.empty()) return;  // no empty lines before the first character
        std::size_t have = 0;
        while (have < result.size() && result[result.size() - 1 - have] == '\n') ++have;
        while (have < count) {
            result.push_back('\n');
            ++have;
        }
    };
    std::size_t pos = begin;
    while (pos < end) {
        const char c = source[pos];
        if (c == '<') {
            std::size_t close = source.find('>', pos + 1);
            if (close == std::string_view::npos) close = source.size();
            const std::string name = upperCase(source.substr(pos + 1, close - pos - 1));
            if (isParagraphEnd(name)) newLines(2);
            if (isLineTag(name)) newLines(1);
            if (name == "LI") result += "* ";
            pos = close + 1;
        } else if (c == '&') {
            std::size_t semicolon = source.find(';', pos + 1);
            if (semicolon == std::string_view::npos) semicolon = source.size();
            const std::string_view name = source.substr(pos + 1, semicolon - pos - 1);
            if (name == "lt") result += '<';
            if (name == "gt") result += '>';
            pos = semicolon + 1;
        } else {
            result += c;
            ++pos;
        }
    }
    while (!result.empty() && result.back() == '\n') result.pop_back();
    return result;
}

std::size_t helpOffsetAt(const HelpLayout& layout, int x, int y, const HelpMetrics& metrics,
                         std::size_t textSize) {
    // The line at y: the pieces that share the top of the first piece whose line reaches
    // below y.
    const HelpPiece* lineStart = nullptr;
    int lineTop = 0;
    {
        int top = 0, bottom = 0;
        bool open = false;
        for (const HelpPiece& piece : layout.pieces) {
            if (piece.kind != HelpPiece::Kind::Text) continue;
            if (!open || piece.y != top) {
                if (open && y < bottom) break;
                open = true;
                top = piece.y;
                bottom = piece.y + piece.height;
                lineStart = &piece;
                lineTop = top;
            }
            bottom = std::max(bottom, piece.y + piece.height);
        }
        if (lineStart == nullptr) return 0;
        if (y >= bottom) return textSize;  // below the last line
    }

    std::size_t best = lineStart->sourceBegin;
    for (const HelpPiece* piece = lineStart; piece != layout.pieces.data() + layout.pieces.size(); ++piece) {
        if (piece->kind != HelpPiece::Kind::Text) continue;
        if (piece->y != lineTop) break;
        if (x < piece->x) return best;
        if (x >= piece->x + piece->width) {
            best = piece->sourceEnd;
            continue;
        }
        if (!piece->isRun()) {  // an entity or bullet is chosen whole
            return x - piece->x < piece->width / 2 ? piece->sourceBegin : piece->sourceEnd;
        }
        // The boundary between characters nearest to x.
        int before = 0;
        for (std::size_t k = 1; k <= piece->text.size(); ++k) {
            const int after = metrics.textWidth(piece->font, std::string_view(piece->text).substr(0, k));
            if (piece->x + after > x) {
                return piece->sourceBegin + (x - piece->x - before < after - (x - piece->x) ? k - 1 : k);
            }
            before = after;
        }
        return piece->sourceEnd;
    }
    return best;
}

std::string helpLinkAt(const HelpLayout& layout, int x, int y) {
    for (const HelpPiece& piece : layout.pieces) {
        if (!piece.link.empty() && x >= piece.x && x < piece.x + piece.width && y >= piece.y &&
            y < piece.y + piece.height)
            return piece.link;
    }
    return {};
}

HelpFonts::HelpFonts() {
    for (int i = 0; i < kHelpFontCount; ++i) {
        const int cell = kHelpTextHeights[static_cast<std::size_t>(sizeStep(i))];
        QFont font(QStringLiteral("Arial"));
        // The same cell-to-pixel-size rule as the drawing kit's fonts: the glyphs fill the
        // cell without their internal leading.
        font.setPixelSize(cell - cell / 7);
        font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
        font.setWeight((i & kHelpFontBold) != 0 ? QFont::Bold : QFont::Normal);
        font.setItalic((i & kHelpFontItalic) != 0);
        font.setUnderline((i & kHelpFontUnderline) != 0);
        font.setKerning(false);
        // Unhinted advances are the same at every device pixel ratio, so a layout measured
        // for the screen fits when it is drawn at twice the resolution.
        font.setHintingPreference(QFont::PreferNoHinting);
        fonts_[static_cast<std::size_t>(i)] = font;
    }
}

int HelpFonts::textWidth(int font, std::string_view text) const {
    const QFontMetrics metrics(fonts_[static_cast<std::size_t>(font)]);
    return metrics.horizontalAdvance(toQString(text));
}

int HelpFonts::textHeight(int font) const {
    return kHelpTextHeights[static_cast<std::size_t>(sizeStep(font))];
}

void paintHelp(QPainter& painter, const HelpLayout& layout, const HelpFonts& fonts, std::size_t selBegin,
               std::size_t selEnd) {
    const QPalette palette;
    const QColor text(Qt::black);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = palette.color(QPalette::Active, QPalette::HighlightedText);
    for (const HelpPiece& piece : layout.pieces) {
        if (piece.kind == HelpPiece::Kind::Rule) {
            painter.setPen(QPen(text, 1));
            painter.drawLine(piece.x, piece.y, piece.x + piece.width, piece.y);
            continue;
        }
        const QFont& font = fonts.font(piece.font);
        painter.setFont(font);
        const int baseline = piece.y + QFontMetrics(font).ascent();  // the piece's y is its cell top
        const QString all = toQString(piece.text);

        // The selected part of the piece, in characters of `text`.
        std::size_t from = 0, to = 0;
        if (selBegin < selEnd && piece.sourceBegin < selEnd && piece.sourceEnd > selBegin) {
            if (piece.isRun()) {
                from = std::max(selBegin, piece.sourceBegin) - piece.sourceBegin;
                to = std::min(selEnd, piece.sourceEnd) - piece.sourceBegin;
            } else if (piece.sourceEnd > piece.sourceBegin) {
                from = 0;
                to = piece.text.size();
            }
        }
        painter.setPen(piece.link.empty() ? text : kHelpLinkColour);
        if (from >= to) {
            painter.drawText(piece.x, baseline, all);
            continue;
        }
        const std::string_view bytes(piece.text);
        const int left = piece.x + fonts.textWidth(piece.font, bytes.substr(0, from));
        const int right = piece.x + fonts.textWidth(piece.font, bytes.substr(0, to));
        painter.drawText(piece.x, baseline, all);
        painter.fillRect(QRect(left, piece.y, right - left, piece.height), highlight);
        painter.save();
        painter.setClipRect(QRect(left, piece.y, right - left, piece.height), Qt::IntersectClip);
        painter.setPen(highlightedText);
        painter.drawText(piece.x, baseline, all);
        painter.restore();
    }
}

}  // namespace ww
