// Laid-out texts kept for reuse: the windows draw the same few hundred strings (labels,
// control values, unit texts) over and over, and laying a text out costs far more than
// drawing it. One cache per font. UI thread only.
//
// The texts are laid out unscaled; a painter that scales (a device pixel ratio, the patch
// editor's zoom) renders their glyphs at its own scale, so they stay sharp at any scale.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QString>

namespace ww {

class TextCache {
public:
    explicit TextCache(const QFont& font) : font_(font), metrics_(font) {}

    const QFont& font() const { return font_; }
    int ascent() const { return metrics_.ascent(); }
    int height() const { return metrics_.height(); }

    // The laid-out text; at most kLimit are kept, then the cache starts afresh.
    const QStaticText& get(const QString& text) {
        auto it = texts_.find(text);
        if (it != texts_.end()) return *it;
        if (texts_.size() >= kLimit) texts_.clear();
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font_);
        return *texts_.insert(text, laid);
    }
    int width(const QString& text) { return static_cast<int>(get(text).size().width() + 0.5); }

    // Draws with the top-left corner of the text's line at (x, top); the painter's font
    // must be this cache's.
    void drawAt(QPainter& painter, int x, int top, const QString& text) {
        painter.drawStaticText(QPoint(x, top), get(text));
    }
    // Centred on x, line top at `top`.
    void drawCentred(QPainter& painter, int x, int top, const QString& text) {
        const QStaticText& laid = get(text);
        painter.drawStaticText(QPointF(x - laid.size().width() / 2.0, top), laid);
    }

private:
    static constexpr qsizetype kLimit = 4096;
    QFont font_;
    QFontMetrics metrics_;
    QHash<QString, QStaticText> texts_;
};

}  // namespace ww
