// What the tool windows are made with in the tests: a fresh program state, a session, an
// in-memory log, the drawing kit and an owner window; and helpers to read painted pixels.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <initializer_list>
#include <vector>

#include "engine/Synth.h"
#include "file/Log.h"
#include "file/Messages.h"
#include "file/PatchSession.h"
#include "file/Settings.h"
#include "gui/DrawingKit.h"

namespace ww::test {

struct WindowWorld {
    Synth synth;
    KeptSettings settings;
    SilentMessages messages;
    MemoryLog log;
    PatchSession session{synth.modules(), settings, messages, log};
    DrawingKit kit;
    QWidget owner;

    // Creates modules of the given types in the first free slots; returns their slots.
    std::vector<int> add(std::initializer_list<int> types) {
        std::vector<int> made;
        for (const int type : types) made.push_back(synth.modules().allocateModule(type));
        return made;
    }
};

// A white-on-something image of the given logical size and ratio, filled with `fill`.
inline QImage blankImage(int width, int height, qreal dpr, QColor fill) {
    QImage image(static_cast<int>(width * dpr), static_cast<int>(height * dpr), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(fill);
    return image;
}

// The device pixel rows in column x holding `colour`.
inline std::vector<int> rowsWith(const QImage& image, int x, QColor colour) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == colour) rows.push_back(y);
    return rows;
}

}  // namespace ww::test
