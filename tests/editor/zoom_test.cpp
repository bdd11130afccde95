// The editor zoomed: Ctrl+wheel and the zoom keys, and clicks, drags, knobs, the popup and
// the saved file in patch pixels at every zoom and device pixel ratio.
#include <gtest/gtest.h>

#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/PatchPainter.h"
#include "editor_rig.h"
#include "gui/Commands.h"

namespace ww::editor {
namespace {

using ww::editortest::EditorRig;

// The window point in the middle of a patch pixel at the editor's zoom (at 50 % a window
// pixel holds two patch pixels: the even one).
QPoint at(EditorRig& rig, int px, int py) {
    const double z = rig.editor->zoom() / 100.0;
    const PatchPoint v = rig.session.viewOffset;
    return {static_cast<int>(std::floor((px - v.x + 0.5) * z)),
            static_cast<int>(std::floor((py - v.y + 0.5) * z))};
}

PatchPoint under(EditorRig& rig, QPoint window) {
    const Point64 p = windowToPatch(window.x(), window.y(),
                                    {rig.session.viewOffset.x, rig.session.viewOffset.y}, rig.editor->zoom());
    return {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
}

void wheel(EditorRig& rig, QPoint window, int angle, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    QWheelEvent e(QPointF(window), QPointF(rig.global(window)), QPoint(), QPoint(0, angle), Qt::NoButton,
                  mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(rig.editor.get(), &e);
}

// Device pixels that differ between two pictures of one size, whatever their ratios.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Zoomed, CtrlWheelZoomsAroundThePointerAStepANotch) {
    EditorRig rig;
    const int osc = rig.add("OSC", 100, 100);
    rig.paint();
    const QPoint title{150, 110};
    wheel(rig, title, 3 * 120);  // 110, 125, 150
    EXPECT_EQ(rig.editor->zoom(), 150);
    EXPECT_EQ(rig.session.viewOffset, (PatchPoint{50, 37}));  // 150 - 100, 110 - trunc(73.3)
    EXPECT_EQ(under(rig, title), (PatchPoint{150, 110}));
    rig.click(title);  // the module is still there
    EXPECT_TRUE(rig.at(osc).selected);
    wheel(rig, title, -3 * 120);
    EXPECT_EQ(rig.editor->zoom(), 100);
    EXPECT_EQ(rig.session.viewOffset, (PatchPoint{0, 0}));
    // A touchpad's small steps add up to a notch; with Ctrl held a knob does not turn.
    const std::int32_t value = control(rig.at(osc), 0);
    const QPoint knob{160, 140};
    for (int k = 0; k < 3; ++k) wheel(rig, knob, 40);
    EXPECT_EQ(rig.editor->zoom(), 110);
    EXPECT_EQ(control(rig.at(osc), 0), value);
    EXPECT_FALSE(rig.editor->canUndo());  // zooming is no edit
    wheel(rig, knob, 20 * 120);
    EXPECT_EQ(rig.editor->zoom(), 200);
    wheel(rig, knob, -20 * 120);
    EXPECT_EQ(rig.editor->zoom(), 50);
    EXPECT_EQ(under(rig, knob), (PatchPoint{160, 140}));
    // Without Ctrl the wheel turns the knob under it, as before.
    wheel(rig, at(rig, 160, 140), 120, Qt::NoModifier);
    EXPECT_EQ(control(rig.at(osc), 0), value + 256);
}

TEST(Zoomed, KeysStepAroundThePointerAndCtrlZeroGoesBack) {
    EditorRig rig;
    const int ad = rig.add("AD2", 200, 100);
    rig.at(ad).selected = true;
    rig.session.viewOffset = {-30, 10};
    const QPoint pointer{300, 200};
    rig.cursorTo(pointer);
    const PatchPoint point = under(rig, pointer);
    struct Step {
        int key;
        const char* text;
        Qt::KeyboardModifiers mods;
        int zoom;
    };
    const Step steps[] = {
        {Qt::Key_Equal, "=", Qt::ControlModifier, 110},
        {Qt::Key_Plus, "+", Qt::ControlModifier | Qt::ShiftModifier, 125},  // Shift+= on most keyboards
        {Qt::Key_Plus, "+", Qt::ControlModifier | Qt::KeypadModifier, 150},
        {Qt::Key_Minus, "-", Qt::ControlModifier, 125},
        {Qt::Key_0, "0", Qt::ControlModifier, 100},
        {Qt::Key_Minus, "-", Qt::ControlModifier, 90},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        rig.key(s.key, QString::fromLatin1(s.text), s.mods);
        EXPECT_EQ(rig.editor->zoom(), s.zoom);
        EXPECT_EQ(under(rig, pointer), point);
    }
    // With Ctrl, + and - are no '+' and '-' keys: the adder keeps its inputs.
    EXPECT_EQ(rig.at(ad).type, findTypeByKey("AD2"));
    EXPECT_FALSE(rig.editor->canUndo());
    // A module key and Enter place at the patch point under the pointer.
    rig.type('o');
    EXPECT_EQ(rig.at(ad + 1).type, findTypeByKey("OSC"));
    EXPECT_EQ((PatchPoint{rig.at(ad + 1).x, rig.at(ad + 1).y}), point);
    rig.key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(rig.editor->state().insertPosition, point);
    rig.editor->command(cmd::kUndo);
    // The menu's items zoom around the middle of the window.
    const QPoint middle{500, 350};
    const PatchPoint centre = under(rig, middle);
    rig.editor->command(cmd::kZoomIn);
    EXPECT_EQ(rig.editor->zoom(), 100);
    EXPECT_EQ(under(rig, middle), centre);
    rig.editor->command(cmd::kZoomReset);
    EXPECT_EQ(rig.editor->zoom(), 100);
    rig.editor->command(cmd::kZoomOut);
    EXPECT_EQ(rig.editor->zoom(), 90);
    // The kept zoom at start: clamped, the view left as the patch put it.
    rig.session.viewOffset = {7, 9};
    rig.editor->setZoom(400);
    EXPECT_EQ(rig.editor->zoom(), 200);
    EXPECT_EQ(rig.session.viewOffset, (PatchPoint{7, 9}));
}

// Clicks, wiring, a knob drag, a module drag, a view drag and the popup at each zoom and
// ratio: the patch sees the same patch pixels, and a knob the same turn per screen pixel.
TEST(Zoomed, EditsWorkInPatchPixelsAtEveryZoomAndRatio) {
    for (int zoom : {50, 100, 200}) {
        for (qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + ", ratio " +
                         std::to_string(static_cast<int>(ratio)));
            EditorRig rig;
            const int osc = rig.add("OSC", 100, 100);
            const int vca = rig.add("VCA", 400, 100);
            rig.editor->setZoom(zoom);
            rig.paint(ratio);
            // The OSC's right edge, patch x 276, is its last pixel.
            rig.click(at(rig, 276, 110));
            EXPECT_TRUE(rig.at(osc).selected);
            rig.click(at(rig, 278, 110));
            EXPECT_FALSE(rig.at(osc).selected);
            // Its output to the VCA's input 1.
            rig.click(at(rig, 270, 132));
            rig.click(at(rig, 404, 146));
            EXPECT_EQ(rig.at(vca).srcModule[1], osc);
            // Knob 0: 10 screen pixels up turn it 160 at any zoom.
            const std::int32_t start = control(rig.at(osc), 0);
            const QPoint knob = at(rig, 160, 140);
            rig.press(knob);
            rig.cursorTo(knob + QPoint(0, -10));
            rig.editor->timerTick();
            rig.release(knob);
            EXPECT_EQ(control(rig.at(osc), 0), start + 160);
            // The VCA's title: 20 screen pixels right, one at a time, move it 20 / zoom.
            const QPoint title = at(rig, 420, 110);
            rig.press(title);
            for (int k = 1; k <= 20; ++k) {
                rig.cursorTo(title + QPoint(k, 0));
                rig.editor->timerTick();
            }
            rig.release(title + QPoint(20, 0));
            EXPECT_EQ(rig.at(vca).x, 400 + 20 * 100 / zoom);
            EXPECT_EQ(rig.at(vca).y, 100);
            // The background: the view follows the pointer by the patch pixels under it.
            rig.press({900, 600});
            rig.cursorTo({930, 590});
            rig.editor->timerTick();
            rig.release({930, 590});
            EXPECT_EQ(rig.session.viewOffset, (PatchPoint{-30 * 100 / zoom, 10 * 100 / zoom}));
            // The popup places the new module at the patch point under the pointer.
            const QPoint popup = at(rig, 600, 300);
            rig.press(popup, Qt::RightButton);
            rig.release(popup, Qt::RightButton);
            EXPECT_EQ(rig.editor->state().insertPosition, (PatchPoint{600, 300}));
        }
    }
}

// The same edits made through the pointer at 200 % and at 50 % save the file they save at
// 100 %: positions and the view are patch pixels, and no zoom goes into the file.
TEST(Zoomed, APatchSavedAtAnyZoomIsTheSameFile) {
    const auto build = [](int zoom) {
        EditorRig rig;
        rig.add("OSC", 100, 100);
        rig.add("VCA", 400, 100);
        rig.editor->setZoom(zoom);
        rig.paint();
        const auto screen = [zoom](int patchPixels) { return patchPixels * zoom / 100; };
        rig.click(at(rig, 270, 132));  // OSC out to VCA in 0
        rig.click(at(rig, 404, 132));
        const QPoint knob = at(rig, 160, 140);
        rig.press(knob);
        rig.cursorTo(knob + QPoint(0, -7));
        rig.editor->timerTick();
        rig.release(knob);
        const QPoint title = at(rig, 420, 110);  // the VCA 40 right, 20 down
        rig.press(title);
        rig.cursorTo(title + QPoint(screen(40), screen(20)));
        rig.editor->timerTick();
        rig.release(title);
        rig.press({900, 600});  // the view 60 left
        rig.cursorTo({900 + screen(60), 600});
        rig.editor->timerTick();
        rig.release({900, 600});
        // Each in a folder of its own, under one name: the file names itself.
        const std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / ("zoom-" + std::to_string(zoom));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "patch.wrp").string();
        EXPECT_FALSE(rig.session.savePatchFile(path, false, false));
        std::string text = fileText(path);
        const std::size_t name = text.find(folder.string());
        if (name != std::string::npos) text.erase(name, folder.string().size());
        return text;
    };
    const std::string normal = build(100);
    // The view 60 left, the VCA 40 right and 20 down, the knob 7 x 16 up.
    EXPECT_NE(normal.find("{{{PATCH\r\nOFFSET -60,0\r\n"), std::string::npos) << normal;
    EXPECT_NE(normal.find("OFFSET 440,120\r\n"), std::string::npos) << normal;
    EXPECT_NE(normal.find("POT 0,22112\r\n"), std::string::npos) << normal;
    EXPECT_EQ(build(200), normal);
    EXPECT_EQ(build(50), normal);
}

// Zooming renders at the device scale: 200 % at ratio 1 is, pixel for pixel, the picture
// of 100 % at ratio 2 (and 50 % at ratio 2 that of 100 % at ratio 1), text, knobs, the
// kept faces and every cable mode included. A face scaled up from its 100 % image would
// show blurred or blocky text here.
TEST(Zoomed, APictureAtTwiceTheZoomIsThePictureAtTwiceTheRatio) {
    EditorRig rig;
    const int osc = rig.add("OSC", 30, 20);
    const int vca = rig.add("VCA", 250, 60);
    const int drums = rig.add("DRM4", 40, 170);
    rig.add("TRIG", 330, 180);  // unit texts under its values
    rig.at(osc).selected = true;
    rig.table().toggleConnection(vca, 0, osc, 0, 2);
    rig.table().toggleConnection(vca, 1, drums, 0, 4);
    setBufferByte(rig.at(drums), 5, 1);
    const auto picture = [&](int zoom, qreal ratio, QSize window, int cableMode) {
        QImage image(window * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter p(&image);
        PatchPainter painter(rig.kit, rig.synth.tables());
        PaintView view{{-10, -10}, cableMode, osc, 0, false, zoom};
        painter.paint(p, rig.table(), view, QRect(QPoint(0, 0), window));
        return image;
    };
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(differingPixels(picture(200, 1.0, {800, 600}, mode), picture(100, 2.0, {400, 300}, mode)),
                  0);
        EXPECT_EQ(differingPixels(picture(50, 2.0, {400, 300}, mode), picture(100, 1.0, {800, 600}, mode)),
                  0);
    }
}

// Zoomed out below one device pixel per patch pixel, the kept faces are drawn smaller too:
// the OSC's box (176 x 136 at (100, 100)) takes window pixels 50..137 and 50..117.
TEST(Zoomed, FacesShrinkBelowOneDevicePixelAPatchPixel) {
    EditorRig rig;
    rig.add("OSC", 100, 100);
    QImage image(QSize(300, 200), QImage::Format_RGB32);
    {
        QPainter p(&image);
        PatchPainter painter(rig.kit, rig.synth.tables());
        painter.paint(p, rig.table(), PaintView{{}, 0, 0, 0, false, 50}, image.rect());
    }
    // The 1-pixel frame is half a device pixel wide: a dark grey.
    EXPECT_LT(QColor(image.pixel(94, 117)).lightness(), 100);  // the bottom edge
    EXPECT_LT(QColor(image.pixel(137, 84)).lightness(), 100);  // the right edge
    EXPECT_EQ(QColor(image.pixel(120, 112)), kModuleBody);     // inside, low and right
    EXPECT_EQ(QColor(image.pixel(139, 84)), kBackground);      // outside
}

}  // namespace
}  // namespace ww::editor
