// A patch editor on the offscreen platform with everything it talks to: a fresh engine
// state, the file session, the audio stream (never opened), a host that records what
// the editor asks of the main window, and a table listener that passes the table's
// requests on as the main window does.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QCoreApplication>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <vector>

#include "audio/core/AudioStream.h"
#include "editor/PatchEditor.h"
#include "editor/PatchPainter.h"
#include "engine/Synth.h"
#include "file/Log.h"
#include "file/Messages.h"
#include "file/PatchSession.h"
#include "file/Settings.h"
#include "gui/DrawingKit.h"

namespace ww::editortest {

struct FakeHost final : EditorHost {
    int cableChecks = 0;
    int bufferChecks = 0;
    std::vector<std::pair<std::string, std::string>> help;
    std::vector<QPoint> popups;
    std::string clipboard;

    void updateCableChecks() override { ++cableChecks; }
    void updateBufferSizeChecks() override { ++bufferChecks; }
    void showHelp(const std::string& title, const std::string& text) override { help.emplace_back(title, text); }
    void popupModuleMenu(const QPoint& globalPos) override { popups.push_back(globalPos); }
    void setClipboardText(const std::string& text) override { clipboard = text; }
    std::string clipboardText() override { return clipboard; }
};

struct ForwardingListener final : PatchListener {
    PatchEditor* editor = nullptr;
    PatchSession* session = nullptr;
    void patchModified() override { session->markPatchModified(); }
    void redrawRequested(bool erase) override { editor->requestRedraw(erase); }
    void moduleDeleted(int slot) override { editor->moduleDeleted(slot); }
};

struct EditorRig {
    Synth synth;
    KeptSettings settings;
    SilentMessages messages;
    MemoryLog log;
    PatchSession session{synth.modules(), settings, messages, log};
    AudioStream audio{synth};
    DrawingKit kit;
    FakeHost host;
    ForwardingListener listener;
    std::unique_ptr<PatchEditor> editor;

    EditorRig() {
        editor = std::make_unique<PatchEditor>(EditorServices{synth, session, audio, log, kit, host}, nullptr);
        editor->resize(1000, 700);
        listener.editor = editor.get();
        listener.session = &session;
        synth.modules().setListener(&listener);
    }
    ~EditorRig() { synth.modules().setListener(nullptr); }

    ModuleTable& table() { return synth.modules(); }
    Module& at(int slot) { return synth.modules()[slot]; }

    // Creates a module of the type (by key) at the patch point; returns its slot.
    int add(const char* key, int x, int y) {
        const int slot = table().allocateModule(findTypeByKey(key));
        at(slot).x = x;
        at(slot).y = y;
        return slot;
    }

    // Paints the whole window into an image (and so stores the modules' heights).
    QImage paint(qreal ratio = 1.0) {
        QImage image(editor->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        editor->render(&image);
        return image;
    }

    // Window point to the global point the offscreen cursor uses.
    QPoint global(QPoint window) const { return editor->mapToGlobal(window); }
    // Moves the cursor to a window point.
    void cursorTo(QPoint window) { QCursor::setPos(global(window)); }

    // Mouse messages as the window system sends them: a press, a release, or the
    // double-click message that stands in for the second press. `held` is the set of
    // buttons down after the event.
    void mouse(QEvent::Type type, QPoint window, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = {}) {
        QMouseEvent e(type, QPointF(window), QPointF(global(window)), button, held, mods);
        QCoreApplication::sendEvent(editor.get(), &e);
    }
    void press(QPoint window, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
        cursorTo(window);
        mouse(QEvent::MouseButtonPress, window, button, button, mods);
    }
    void release(QPoint window, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
        mouse(QEvent::MouseButtonRelease, window, button, Qt::NoButton, mods);
    }
    void click(QPoint window, Qt::KeyboardModifiers mods = {}) {
        press(window, Qt::LeftButton, mods);
        release(window, Qt::LeftButton, mods);
    }
    // The window point of a patch point.
    QPoint window(int px, int py) const {
        return {px - session.viewOffset.x, py - session.viewOffset.y};
    }
    // A key press (and release) forwarded as the main window does.
    void key(int key, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        editor->forwardKeyPress(&press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        editor->forwardKeyRelease(&release);
    }
    void type(char c) { key(0, QString(QChar::fromLatin1(c))); }
};

inline QColor pixelAt(const QImage& image, int x, int y) {
    const qreal r = image.devicePixelRatio();
    return QColor(image.pixel(static_cast<int>(x * r), static_cast<int>(y * r)));
}

}  // namespace ww::editortest
