#include "gui/DrawingKit.h"

namespace ww {
namespace {

// A font asked for by its cell height in pixels (ascent plus descent, as the old font
// mapper counted it). Arial's and Courier New's cells are about 1.15 em, so the em size is
// the cell height less a seventh. `width` > 0 stretches the characters to that average
// width; `fixedPitch` asks for a monospaced face.
QFont cellFont(const char* family, int cellHeight, int width, bool fixedPitch) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(cellHeight - cellHeight / 7);
    font.setWeight(QFont::Light);
    font.setFixedPitch(fixedPitch);
    font.setStyleHint(fixedPitch ? QFont::TypeWriter : QFont::SansSerif, QFont::PreferQuality);
    font.setKerning(false);
    if (width > 0) {
        // The face's natural average width at this size: about 0.45 em for Arial's
        // lower case, 0.6 em for Courier New.
        const double natural = font.pixelSize() * (fixedPitch ? 0.6 : 0.45);
        font.setStretch(static_cast<int>(100.0 * width / natural + 0.5));
    }
    return font;
}

}  // namespace

DrawingKit::DrawingKit()
    : labelFont(cellFont("Arial", 14, 0, false)),
      smallFont(cellFont("Arial", 12, 6, false)),
      monoFont(cellFont("Courier New", 16, 12, true)),
      knobOutlinePen(QColor(0, 128, 0), 1),
      knobBodyBrush(QColor(32, 96, 16)),
      knobPointerPen(QColor(224, 224, 224), 3),
      sendOutlinePen(QColor(0, 0, 160), 1),
      sendBodyBrush(QColor(48, 32, 128)),
      cableColors{{
          {QColor(0, 0, 0), QColor(255, 0, 0)},
          {QColor(128, 0, 0), QColor(255, 0, 0)},
          {QColor(0, 128, 0), QColor(0, 255, 0)},
          {QColor(0, 0, 128), QColor(0, 0, 255)},
          {QColor(160, 160, 0), QColor(255, 255, 0)},
      }} {}

}  // namespace ww
