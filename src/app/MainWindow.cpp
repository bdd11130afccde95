#include "app/MainWindow.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimerEvent>

#include "app/ClientArea.h"
#include "app/Dialogs.h"
#include "app/ExamplesMenu.h"
#include "app/FileCommands.h"
#include "app/HelpContents.h"
#include "app/Menus.h"
#include "app/Placement.h"
#include "app/Toolbar.h"
#include "app/WindowMemory.h"
#include "file/Log.h"
#include "file/PatchSession.h"
#include "gui/CommandTable.h"
#include "gui/Commands.h"
#include "gui/DrawingKit.h"
#include "windows/HelpWindow.h"
#include "windows/MasterPatchWindow.h"
#include "windows/MixerConsole.h"
#include "windows/ScopeWindow.h"

namespace ww {
namespace {

constexpr int kClientWidth = 700;
constexpr int kClientHeight = 500;

// The smallest size a placed tool window keeps, so a file cannot make one unusable.
constexpr QSize kMinimumToolSize(120, 60);

// The help window's first size: a page's lines at their full width, most pages without
// scrolling. The frame, unknown before the window is first shown, gets room of its own.
constexpr QSize kHelpSize(600, 560);
constexpr QSize kFrameAllowance(16, 40);

// Space without Ctrl or Alt (Shift is let through: it is easy to hold by accident).
bool isPlayKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Space && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

std::vector<QRect> availableScreens() {
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
    return screens;
}

}  // namespace

MainWindow::MainWindow(ShellServices services)
    : s_(services), files_(std::make_unique<FileCommands>(s_.session, s_.dialogs, s_.messages, *this)) {
    menus_ = std::make_unique<Menus>([this](int id) { command(id); });
    setWindowTitle(QString::fromLatin1(kVersionText.data(), static_cast<int>(kVersionText.size())));
    setMenuBar(menus_->menuBar());
    client_ = new ClientArea(*this);
    setCentralWidget(client_);

    // The other windows, in this order, each writing its "Activated" line.
    help_ = new HelpWindow(s_.log, this);
    master_ = new MasterPatchWindow(s_.log, client_);
    editor_ = new PatchEditor(EditorServices{s_.synth, s_.session, s_.audio, s_.log, s_.kit, *this}, client_);
    files_->setEditor(editor_);
    // File > "Recent patches" follows the list, and the program keeps it.
    files_->setRecentChanged([this](const std::vector<std::string>& paths) {
        menus_->setRecentPatches(paths);
        if (keepRecent_) keepRecent_(paths);
    });
    // File > "Examples": the factory library, each example opened as a copy.
    addExamplesMenus(*menus_, [this](const Example& e) { openExample(e); });
    transport_ = new TransportWindow(s_.kit, s_.audio, *this, s_.log, this);
    scope_ = new ScopeWindow(s_.kit, s_.audio, s_.log, this);
    mixer_ = new MixerConsole(s_.kit, s_.synth, s_.session, s_.log, this);
    // Space plays and stops from the tool windows too.
    for (QWidget* w : {static_cast<QWidget*>(help_), static_cast<QWidget*>(transport_),
                       static_cast<QWidget*>(scope_), static_cast<QWidget*>(mixer_)})
        w->installEventFilter(this);
    master_->hide();
    editor_->show();
    // F1 in a tool window, and a link in the help window, open a help topic.
    help_->setTopicHandler([this](const std::string& topic) { showHelpTopic(topic); });
    transport_->setHelpKey([this] { showHelpTopic(std::string(help::kTransportTopic)); });
    scope_->setHelpKey([this] { showHelpTopic(std::string(help::kScopeTopic)); });
    mixer_->setHelpKey([this] { showHelpTopic(std::string(help::kMixerTopic)); });
    // Undo and Redo are greyed while there is nothing to undo or redo.
    menus_->setUndoRedoEnabled(editor_->canUndo(), editor_->canRedo());
    connect(editor_, &PatchEditor::undoRedoChanged, this,
            [this](bool canUndo, bool canRedo) { menus_->setUndoRedoEnabled(canUndo, canRedo); });
    client_->resize(kClientWidth, kClientHeight);
    layoutPages();
}

MainWindow::~MainWindow() { destroyWindows(); }

void MainWindow::openExample(const Example& example) {
    const std::optional<std::string> folder = examplesFolder(QCoreApplication::applicationDirPath());
    if (!folder) {
        s_.messages.showMessage(MessageIcon::Error, kOpenErrorCaption,
                                "The examples are not installed: no folder share/wirewright/patches was found.");
        return;
    }
    files_->openExample(*folder + "/" + examplePath(example), example.title);
}

void MainWindow::showAndStart(std::optional<QRect> kept) {
    if (kept) {
        setGeometry(fitMainWindowRect(*kept, availableScreens()));
    } else {
        resize(kClientWidth, kClientHeight + (menuBarAttached() ? menuBar()->sizeHint().height() : 0));
    }
    show();
    if (kept) {
        // The frame's size is known once the window is shown: the frame must fit too.
        const QRect frame = frameGeometry(), inner = geometry();
        const QRect fitted = fitMainWindowRect(frame, availableScreens());
        setGeometry(fitted.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                    inner.right() - frame.right(), inner.bottom() - frame.bottom()));
    }
    // The playback control window starts visible; until a patch text places it, it stands
    // beside the main window rather than over its toolbar.
    // (Moved before the window manager has framed it, its client may land at the point and
    // its title bar above it; the tool window pulls its frame back onto the screen.)
    if (transport_ && transport_->isVisible()) {
        const QRect frame = frameGeometry();
        transport_->move(frame.right() + 8, frame.top());
    }
    client_->setFocus();
    timer_.start(100, this);
    s_.log.write("Activated: mainWindow\n");
}

void MainWindow::destroyWindows() {
    // Shutdown order: mixer console, scope, playback control, patch editor, master patch
    // page, online help.
    timer_.stop();
    delete mixer_;
    mixer_ = nullptr;
    delete scope_;
    scope_ = nullptr;
    delete transport_;
    transport_ = nullptr;
    files_->setEditor(nullptr);
    delete editor_;
    editor_ = nullptr;
    delete master_;
    master_ = nullptr;
    delete help_;
    help_ = nullptr;
}

void MainWindow::command(int id) {
    const CommandRow* row = findCommand(id);
    if (!row || row->target == CommandTarget::Editor) {
        if (editor_) editor_->command(id);
        return;
    }
    // One case per row of the command table; a range's item is id - row->id.
    const int index = id - row->id;
    switch (row->id) {
        case cmd::kNew: files_->newPatch(); return;
        case cmd::kOpen: files_->openPatch(true); return;
        case cmd::kInsertFile: files_->openPatch(false); return;
        case cmd::kSave: files_->savePatch(); return;
        case cmd::kSaveAs: files_->savePatchAs(); return;
        case cmd::kRecentPatchFirst: files_->openRecentPatch(static_cast<std::size_t>(index)); return;
        case cmd::kExit:
            if (quit_) quit_();
            return;
        case cmd::kStop: transportStop(); return;
        case cmd::kPause: transportPause(); return;
        case cmd::kRecord: transportRecord(this); return;
        case cmd::kPlay: transportPlay(); return;
        case cmd::kShowScope: scope_->show(); return;
        case cmd::kShowTransport: transport_->show(); return;
        case cmd::kShowMixer: mixer_->show(); return;
        case cmd::kToggleToolbar: setToolbarVisible(!toolbarVisible_); return;
        case cmd::kToggleMenuBar: setMenuBarAttached(!menuBarAttached()); return;
        case cmd::kSoundDeviceFirst:
            if (soundDevice_) soundDevice_(id);
            return;
        case cmd::kRecordAtDeviceRate:
            if (recordRate_) recordRate_();
            return;
        case cmd::kMidiInputFirst:
            if (midiInput_) midiInput_(id);
            return;
        case cmd::kHelpContents: showHelpTopic(std::string(help::kContentsTopic)); return;
        case cmd::kAbout: showHelpTopic(std::string(help::kAboutTopic)); return;
        default: return;
    }
}

void MainWindow::layoutPages() {
    const int top = toolbarVisible_ ? kToolbarHeight : 0;
    const QRect client = client_->rect();
    const QRect page(0, top, client.width(), std::max(0, client.height() - top));
    if (master_) master_->setGeometry(page);
    if (editor_) editor_->setGeometry(page);
    client_->update();
}

void MainWindow::showPage(QWidget* page) {
    for (QWidget* p : {static_cast<QWidget*>(editor_), static_cast<QWidget*>(master_)})
        if (p) p->setVisible(p == page);
    if (toolbarVisible_) client_->update();
}

void MainWindow::setToolbarVisible(bool visible) {
    toolbarVisible_ = visible;
    layoutPages();
}

bool MainWindow::menuBarAttached() const { return !menus_->menuBar()->isHidden(); }

void MainWindow::setMenuBarAttached(bool attached) {
    if (attached == menuBarAttached()) return;
    // The bar stays the window's, hidden while it is off: a hidden bar takes no room and
    // no keys. (Taking it away with setMenuWidget would make the window delete it.)
    const QSize client = client_->size();
    menus_->menuBar()->setVisible(attached);
    // The client area keeps its size; the frame grows or shrinks by the bar.
    if (isVisible()) resize(client.width(), client.height() + (attached ? menuBar()->sizeHint().height() : 0));
}

QWidget* MainWindow::toolWindow(ToolWindow which) const {
    switch (which) {
        case ToolWindow::Scope: return scope_;
        case ToolWindow::Transport: return transport_;
        case ToolWindow::Mixer: return mixer_;
    }
    return nullptr;
}

void MainWindow::placeToolWindow(ToolWindow which, const WindowPlacement& place) {
    QWidget* window = toolWindow(which);
    if (!window) return;
    // Places are the windows' client rectangles in screen coordinates, as they are written
    // below, so that a place read back is the place written. The frame around them must
    // fit on a screen too; the window system tells its size only once the window is shown,
    // so a shown window is fitted again.
    const bool sized = which == ToolWindow::Mixer;
    // In 64 bits throughout: a text's 32-bit place less the frame's border reaches past
    // the 32-bit range.
    const auto fit = [&](std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        const std::int64_t left = client.left() - frame.left(), top = client.top() - frame.top();
        const std::int64_t extraWidth = frame.width() - client.width(), extraHeight = frame.height() - client.height();
        const QSize minimumFrame(kMinimumToolSize.width() + static_cast<int>(extraWidth),
                                 kMinimumToolSize.height() + static_cast<int>(extraHeight));
        const QRect fitted = fitOnScreens(x - left, y - top, width + extraWidth, height + extraHeight,
                                          minimumFrame, availableScreens());
        window->setGeometry(static_cast<int>(fitted.x() + left), static_cast<int>(fitted.y() + top),
                            static_cast<int>(fitted.width() - extraWidth),
                            static_cast<int>(fitted.height() - extraHeight));
    };
    fit(place.x, place.y, sized ? place.width : window->width(), sized ? place.height : window->height());
    window->setVisible(place.visible);
    if (place.visible) {
        const QRect client = window->geometry();
        fit(client.x(), client.y(), client.width(), client.height());
    }
}

WindowPlacement MainWindow::toolWindowPlacement(ToolWindow which) const {
    const QWidget* window = toolWindow(which);
    WindowPlacement place;
    if (!window) return place;
    // The restored rectangle: where the window goes back to from maximised or minimised.
    const QRect rect = window->isMaximized() || window->isMinimized() ? window->normalGeometry() : window->geometry();
    place.visible = window->isVisible();
    place.x = rect.x();
    place.y = rect.y();
    place.width = rect.width();
    place.height = rect.height();
    return place;
}

void MainWindow::updateCableChecks() {
    if (!editor_) return;
    if (editor_->cableMode() == 0) editor_->setCableColorIndex(0);
    menus_->updateCableChecks(editor_->cableMode(), editor_->cableColorIndex());
    if (toolbarVisible_) client_->update();
}

void MainWindow::updateBufferSizeChecks() { menus_->updateBufferSizeChecks(s_.audio.bufferSize()); }

void MainWindow::updateTransportChecks(PlayState state) {
    menus_->updateTransportChecks(state);
    if (toolbarVisible_) client_->update(QRect(kTransportButtonsLeft, 0, 128, kToolbarHeight));
    if (transport_) transport_->transportChanged();
    if (editor_) editor_->transportChanged(state);
}

void MainWindow::showHelp(const std::string& title, const std::string& text) {
    if (!help_) return;
    // The first time, the help window opens beside the main window, not over it, tall
    // enough for most of a page and no wider or taller than the screen.
    if (!helpPlaced_) {
        const QRect frame = frameGeometry();
        const QSize outer = kHelpSize + kFrameAllowance;
        const QRect fitted = fitOnScreens(frame.right() + 8, frame.top(), outer.width(), outer.height(),
                                          kMinimumToolSize, availableScreens());
        help_->resize(fitted.size() - kFrameAllowance);
        help_->move(fitted.topLeft());
        helpPlaced_ = true;
    }
    help_->showHelp(title, text);
}

void MainWindow::showHelpTopic(const std::string& topic) {
    if (const auto found = helpTopic(topic)) showHelp(found->first, found->second);
}

void MainWindow::popupModuleMenu(const QPoint& globalPos) { menus_->popup()->popup(globalPos); }

void MainWindow::setClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
}

std::string MainWindow::clipboardText() {
    const QString text = QGuiApplication::clipboard()->text();
    return text.toLatin1().toStdString();
}

void MainWindow::transportStop() { s_.audio.transportStop(); }
void MainWindow::transportPause() { s_.audio.transportPause(); }
void MainWindow::transportPlay() { s_.audio.transportPlay(); }

void MainWindow::togglePlay() {
    const PlayState state = s_.audio.playState();
    if (state == PlayState::kPlaying || state == PlayState::kRecording)
        transportStop();
    else
        transportPlay();
}

void MainWindow::transportRecord(QWidget* dialogOwner) {
    std::optional<std::string> chosen;
    s_.audio.transportRecord([&]() -> std::optional<std::string> {
        chosen = s_.dialogs.captureFile(dialogOwner, s_.audio.captureFileName());
        return chosen;
    });
    // A file that cannot be created is told as a failed save is: nothing records unseen.
    if (const std::optional<std::string> why = s_.audio.captureCreateError(); chosen && why)
        s_.messages.showMessage(MessageIcon::Error, kRecordErrorCaption, recordErrorText(*chosen, *why));
}

void MainWindow::handleKeyPress(QKeyEvent* event) {
    if (isPlayKey(event)) {
        if (!event->isAutoRepeat()) togglePlay();
    } else if (event->key() == Qt::Key_F4) {
        showPage(editor_);
    } else if (event->key() == Qt::Key_F1 && master_ && master_->isVisible()) {
        showHelpTopic(std::string(help::kMasterTopic));
    } else if (const std::optional<int> id =
                   commandForKey(event->key(), event->modifiers(), CommandTarget::MainWindow)) {
        command(*id);
    } else if (editor_ && editor_->isVisible()) {
        editor_->forwardKeyPress(event);
    }
}

void MainWindow::handleKeyRelease(QKeyEvent* event) {
    if (editor_ && editor_->isVisible()) editor_->forwardKeyRelease(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isPlayKey(static_cast<QKeyEvent*>(event))) {
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) togglePlay();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window stays; the message loop ends and the shutdown sequence follows.
    event->ignore();
    if (quit_) quit_();
}

void MainWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return QMainWindow::timerEvent(event);
    s_.audio.flushCapture();
}

}  // namespace ww
