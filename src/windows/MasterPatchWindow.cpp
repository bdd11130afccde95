/*
 * Draws and hosts the master patch page: a plain grey widget that paints a fixed column of
 * bevelled rows and keeps a vertical scroll bar pinned to its right edge. The constructor leaves
 * the page hidden at zero size with an empty, disabled scroll bar. Only resizeEvent moves the bar,
 * and painting ignores both the bar and the widget's size.
 */
#include "windows/MasterPatchWindow.h"

#include <QPainter>
#include <QScrollBar>

#include "file/Log.h"
#include "gui/DrawingKit.h"
#include "gui/Bevel.h"

namespace ww {

void paintMasterPatch(QPainter& painter, const QFont& font) {
    // Saved and restored so the caller's font and pen come back unchanged.
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < 8; ++i) {
        // Rows are 48 apart and 32 high, so row 7 starts at 352 and ends at 383.
        const int top = 16 + 48 * i;
        drawBevelBox(painter, QRect(QPoint(16, top), QPoint(79, top + 31)), true, kButtonFace);
        const QRect numberBox(QPoint(112, top), QPoint(143, top + 31));
        drawBevelBox(painter, numberBox, true, kButtonFace);
        painter.drawText(numberBox, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         QString::asprintf("%02d", i + 1));
    }
    painter.restore();
}

MasterPatchWindow::MasterPatchWindow(Log& log, QWidget* parent)
    : QWidget(parent), log_(log), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kStockGrey);
    setPalette(grey);
    setAutoFillBackground(true);
    scrollBar_->setRange(0, 0);
    scrollBar_->setEnabled(false);
    setGeometry(0, 0, 0, 0);
    hide();
    log_.write("Activated: masterPatchWindow\n");
}

MasterPatchWindow::~MasterPatchWindow() { log_.write("Deactivated: masterPatchWindow\n"); }

void MasterPatchWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMasterPatch(painter, font());
}

void MasterPatchWindow::resizeEvent(QResizeEvent*) {
    const int w = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - w, 0, w, height());
}

}  // namespace ww
