/*
 * Paints the toolbar across the main window's client area and turns left clicks and tooltip
 * requests on it into commands, asking toolbarCommandAt which button lies under a point. Keys and
 * resizes go straight to the MainWindow. Each toolbar handler first checks that the toolbar is
 * shown and whether the patch editor is visible, because the editor's visibility changes the
 * buttons that painting and hit-testing use.
 */
#include "app/ClientArea.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "app/MainWindow.h"
#include "app/Toolbar.h"
#include "gui/Commands.h"
#include "gui/DrawingKit.h"

namespace ww {

ClientArea::ClientArea(MainWindow& window) : QWidget(&window), window_(window) {
    setFocusPolicy(Qt::StrongFocus);
    // Auto-fill paints the stock grey window colour before each paintEvent, so the area is still
    // filled when paintEvent returns early with the toolbar hidden.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kStockGrey);
    setPalette(p);
}

void ClientArea::paintEvent(QPaintEvent*) {
    if (!window_.toolbarVisible()) return;
    QPainter painter(this);
    const PatchEditor* editor = window_.editor();
    const bool editorVisible = editor && editor->isVisible();
    // The editor's cable colour index is passed only while the editor is visible; otherwise 0.
    paintToolbar(painter, window_.services().kit, width(), window_.services().audio.playState(),
                 editorVisible, editorVisible ? editor->cableColorIndex() : 0);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !window_.toolbarVisible()) return;
    const PatchEditor* editor = window_.editor();
    const QPoint p = event->position().toPoint();
    if (const std::optional<int> id = toolbarCommandAt(p.x(), p.y(), editor && editor->isVisible())) {
        // Record goes to transportRecord; every other button id goes through command().
        if (*id == cmd::kRecord)
            window_.transportRecord(&window_);
        else
            window_.command(*id);
    }
}

bool ClientArea::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const PatchEditor* editor = window_.editor();
    const std::optional<int> id =
        window_.toolbarVisible()
            ? toolbarCommandAt(help->pos().x(), help->pos().y(), editor && editor->isVisible())
            : std::nullopt;
    if (id)
        QToolTip::showText(help->globalPos(), QString::fromUtf8(toolbarTooltip(*id)), this);
    else
        QToolTip::hideText();
    // Returning true for every tooltip event, hit or miss, keeps QWidget's own tooltip handling
    // from running.
    return true;
}

void ClientArea::keyPressEvent(QKeyEvent* event) { window_.handleKeyPress(event); }
void ClientArea::keyReleaseEvent(QKeyEvent* event) { window_.handleKeyRelease(event); }
// A resize only relays the new size to the page layout.
void ClientArea::resizeEvent(QResizeEvent*) { window_.layoutPages(); }

}  // namespace ww
