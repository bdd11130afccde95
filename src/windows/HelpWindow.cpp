/*
 * Implements the help window. It keeps the page's source text, a scroll position in pixels and a
 * selection as two source offsets, and draws from a HelpLayout that layoutHelp builds from them.
 * Each change of text or size goes through scrollBy, which lays the text out, clamps the position
 * and then sets the scroll bar with its signals blocked. A drag on the bar comes back through
 * valueChanged and only lays out again. Painting, hit tests and link lookups all read the stored
 * layout, so it must be rebuilt before they run after any such change. Link clicks and the help
 * key go through openTopic.
 */
#include "windows/HelpWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "file/Log.h"
#include "help/HelpTexts.h"
#include "windows/HelpRenderer.h"

namespace ww {
namespace {

constexpr int kLineStep = 16;  // Up/Down keys and the scroll bar's arrows
constexpr int kWidth = 500;
constexpr int kHeight = 350;
const char* const kDefaultTitle = "Wirewright Help";

}  // namespace

// State behind the window. layout is rebuilt whenever the text, the client width or scroll
// changes, and the event handlers read it rather than laying the text out themselves.
struct HelpWindow::Impl {
    Log& log;
    QWidget* owner;
    HelpFonts fonts;
    QScrollBar* bar = nullptr;
    std::string text{kNoHelpText};
    int scroll = 0;
    HelpLayout layout;
    std::size_t anchor = 0;  // selection: where the drag started and where it is now
    std::size_t cursor = 0;
    std::function<void(const std::string&)> topicHandler;
};

HelpWindow::HelpWindow(Log& log, QWidget* owner)
    : HidingToolWindow(owner, {}),
      impl_(std::make_unique<Impl>(Impl{log, owner, {}, nullptr, {}, 0, {}, 0, 0, {}})) {
    setObjectName(QStringLiteral("WirewrightOnlineHelp"));
    setWindowTitle(QString::fromLatin1(kDefaultTitle));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(192, 192, 192));  // light grey
    setPalette(background);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setMouseTracking(true);  // the pointing hand over links
    setHelpKey([this] { openTopic(std::string(help::kHelpWindowTopic)); });

    impl_->bar = new QScrollBar(Qt::Vertical, this);
    impl_->bar->setSingleStep(kLineStep);
    impl_->bar->setCursor(Qt::ArrowCursor);
    // Only moves made on the bar itself reach this, since scrollBy blocks the bar's signals when
    // it sets the value. The equality check skips a layout when the value did not move.
    connect(impl_->bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == impl_->scroll) return;
        impl_->scroll = value;
        // Uses the same client width as scrollBy, the bar's size hint rather than its current
        // width, so both paths lay the text out alike.
        impl_->layout =
            layoutHelp(impl_->text, width() - impl_->bar->sizeHint().width(), value, impl_->fonts);
        update();
    });
    resize(kWidth, kHeight);
    log.write("Activated: onlineHelpWindow\n");
}

HelpWindow::~HelpWindow() { impl_->log.write("Deactivated: onlineHelpWindow\n"); }

void HelpWindow::showHelp(const std::string& title, const std::string& text) {
    impl_->text = text.empty() ? std::string(kNoHelpText) : text;
    // Offsets into the previous text would point at arbitrary places in the new one, so the
    // selection collapses to the start.
    impl_->anchor = impl_->cursor = 0;
    setWindowTitle(title.empty() ? QString::fromLatin1(kDefaultTitle) : QString::fromStdString(title));
    show();
    raise();
    // Reset before scrollBy(0), so the clamp starts from the top and the new text's range is
    // measured there.
    impl_->scroll = 0;
    scrollBy(0);  // lays out the new text and sets the scroll bar
}

void HelpWindow::openTopic(const std::string& topic) {
    // With a handler set, the built-in topic table is not consulted, even for topics it knows.
    if (impl_->topicHandler) {
        impl_->topicHandler(topic);
    } else if (const std::optional<help::Topic> found = help::findTopic(topic)) {
        showHelp(found->title, std::string(found->text));
    }
}

void HelpWindow::setTopicHandler(std::function<void(const std::string&)> handler) {
    impl_->topicHandler = std::move(handler);
}

const std::string& HelpWindow::text() const { return impl_->text; }
int HelpWindow::scrollPosition() const { return impl_->scroll; }
int HelpWindow::maxScroll() const { return impl_->bar->maximum(); }
const HelpLayout& HelpWindow::layout() const { return impl_->layout; }
QScrollBar* HelpWindow::scrollBar() const { return impl_->bar; }

void HelpWindow::scrollBy(int delta) {
    Impl& d = *impl_;
    const int barWidth = d.bar->sizeHint().width();
    const int clientWidth = width() - barWidth;
    // The range comes from the text's height, which a layout measures; it does not depend
    // on the scroll position, so one pass at the old position finds it.
    d.layout = layoutHelp(d.text, clientWidth, d.scroll, d.fonts);
    // One line step of the window's height stays in view across a page. For example, height 350
    // gives a page of 334, and a content height of 1000 gives a maximum of 666.
    const int page = std::max(0, height() - kLineStep);
    const int maximum = std::max(0, d.layout.contentHeight - page);
    // Summed in 64 bits so a large delta cannot overflow. Continuing the example, scroll 660 plus
    // 16 is 676, which clamps to 666.
    const long long wanted = static_cast<long long>(d.scroll) + delta;
    d.scroll = static_cast<int>(std::clamp<long long>(wanted, 0, maximum));
    d.layout = layoutHelp(d.text, clientWidth, d.scroll, d.fonts);

    // Keeps setRange and setValue from re-entering the valueChanged handler and laying out a third
    // time.
    const QSignalBlocker quiet(d.bar);
    d.bar->setGeometry(clientWidth, 0, barWidth, height());
    d.bar->setPageStep(std::max(1, page));
    d.bar->setRange(0, maximum);
    d.bar->setValue(d.scroll);
    d.bar->setEnabled(maximum > 0);  // shown, but disabled when the text fits
    update();
}

void HelpWindow::select(std::size_t begin, std::size_t end) {
    // Out-of-range offsets are pulled to the end. For example, select(0, 999) on a 200-byte text
    // keeps 0..200.
    impl_->anchor = std::min(begin, impl_->text.size());
    impl_->cursor = std::min(end, impl_->text.size());
    update();
}

std::string HelpWindow::selectedText() const {
    // A drag that moves backwards leaves cursor before anchor, so the pair is ordered first.
    const auto [begin, end] = std::minmax(impl_->anchor, impl_->cursor);
    return helpPlainText(impl_->text, begin, end);
}

void HelpWindow::copySelection() const {
    const std::string plain = selectedText();
    if (plain.empty()) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(plain));
}

void HelpWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Clipped at the bar's actual width, so text never paints underneath it.
    painter.setClipRect(0, 0, width() - impl_->bar->width(), height());
    const auto [begin, end] = std::minmax(impl_->anchor, impl_->cursor);
    paintHelp(painter, impl_->layout, impl_->fonts, begin, end);
}

void HelpWindow::resizeEvent(QResizeEvent*) { scrollBy(0); }

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    // Window-level keys handled by windowKey take precedence over Copy and scrolling.
    if (windowKey(event)) return;
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up: scrollBy(-kLineStep); break;
        case Qt::Key_Down: scrollBy(kLineStep); break;
        default: QWidget::keyPressEvent(event); break;
    }
}

void HelpWindow::wheelEvent(QWheelEvent* event) {
    // 120 units a notch, one pixel each.
    scrollBy(-event->angleDelta().y());
    // Accepted so the wheel does not also scroll a parent.
    event->accept();
}

void HelpWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    // A Shift-click extends the selection and never follows a link.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        if (const std::string link = helpLinkAt(impl_->layout, p.x(), p.y()); !link.empty()) {
            openTopic(link);
            return;
        }
    }
    const std::size_t at = helpOffsetAt(impl_->layout, p.x(), p.y(), impl_->fonts, impl_->text.size());
    // A plain press moves both ends, collapsing the selection to the press point.
    if (!(event->modifiers() & Qt::ShiftModifier)) impl_->anchor = at;
    impl_->cursor = at;
    update();
}

void HelpWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Mouse tracking delivers moves with no button held; these only switch the cursor shape over
    // links.
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(helpLinkAt(impl_->layout, p.x(), p.y()).empty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
        return;
    }
    // While the left button is held, only the moving end follows the pointer, and the anchor stays
    // where the press set it.
    impl_->cursor = helpOffsetAt(impl_->layout, p.x(), p.y(), impl_->fonts, impl_->text.size());
    update();
}

void HelpWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"));
    copy->setShortcut(QKeySequence::Copy);
    // Also disabled when the selected span holds only tags, since its plain text is then empty.
    copy->setEnabled(!selectedText().empty());
    QAction* all = menu.addAction(QStringLiteral("Select &All"));
    // exec returns null when the menu is dismissed, which matches neither action.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy) copySelection();
    if (chosen == all) select(0, impl_->text.size());
}

}  // namespace ww
