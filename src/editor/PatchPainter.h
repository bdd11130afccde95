// Paints the patch area: the modules in slot order (a higher slot covers a lower one) and
// then the cables over them. paint() only reads the table.
//
// Coordinates are patch pixels relative to the view; one scale at the top of the paint
// maps them to window pixels at the zoom, and QPainter maps those to device pixels, so
// the picture and every position stay the same at any device pixel ratio. The kept
// faces are drawn at the device scale (ratio times zoom), so their text stays sharp.
#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <unordered_map>
#include <vector>
#include <QRect>
#include <QString>
#include <array>

#include "editor/Geometry.h"
#include "file/PatchText.h"

class QPainter;

namespace ww {
class ModuleTable;
struct DrawingKit;
struct EngineTables;
}  // namespace ww

namespace ww::editor {

// The grey of the patch area.
inline const QColor kBackground{128, 128, 128};
inline const QColor kModuleBody{192, 192, 192};
// The playing step, in one bright green: a sequencer's lit knob (ringed in white) and
// the band behind a drum module's current column.
inline const QColor kLitKnobBody{128, 255, 64};
inline const QColor kLitKnobRing{255, 255, 255};
inline const QColor kStepColumn{128, 255, 64};

// What a module shows of the playing step: none, the knob of a sequencer's step, or a
// drum module's column.
struct StepMark {
    int control = -1;
    int column = -1;
};
// The mark of a module of `type` standing on `step` (0-based; below 0 nothing).
StepMark stepMark(int type, int step);
// The band behind the column of a drum grid with `tracks` tracks, relative to the module.
Box stepColumnBox(int tracks, int step);
// What a mark covers, relative to the module: the lit knob with its ring, or the column's
// band; an empty box for no mark.
Box stepMarkBox(int type, int step);

// The numbers the mixer-console modules show: channel strips (CONM2, CONS) from 1 in slot
// order, returns (RET) after all channel strips, an AUX its bus entry + 1. 0 for an AUX
// without an entry ("**") and for every other slot.
std::array<int, 256> consoleNumbers(const ModuleTable& modules);
// "%2d" of the number, or "**".
QString consoleNumberText(int number);

struct PaintView {
    PatchPoint viewOffset;
    int cableMode = 0;  // 0 black wires, 1 colour wires, 2 hanging cables; others draw as 0
    int cableSourceModule = 0;
    int cableSourceOutput = 0;
    bool scrolling = false;  // scrollSettleTicks above 0: no cables, no drum grids
    int zoom = kZoomNormal;  // percent, kZoomMin..kZoomMax
    int learnModule = 0;     // the knob waiting for a MIDI controller to learn (0: none)
    int learnControl = 0;
    // The step each slot stands on while the patch plays (StepMailbox::kNone: none); no
    // marks without it.
    const std::array<std::int8_t, 256>* steps = nullptr;
};

// The marks of MIDI learn, drawn over a knob's 25 x 25 box at (left, top): a learned knob
// gets a small blue dot in the box's top-right corner, outside the knob's body; a knob
// linked to a plugin parameter a magenta one in the top-left corner; a knob waiting to
// learn gets an orange ring around its body.
inline const QColor kLearnedMark{0, 64, 224};
inline const QColor kParameterMark{208, 0, 160};
inline const QColor kLearningRing{255, 128, 0};
void drawLearnMarks(QPainter& painter, int left, int top, bool learned, bool learning, bool linked = false);

class PatchPainter {
public:
    PatchPainter(const DrawingKit& kit, const EngineTables& tables);

    // Paints the window rectangle `exposed` (window pixels): the background, every module
    // that reaches into it and, unless scrolling, every cable that crosses it.
    void paint(QPainter& painter, const ModuleTable& modules, const PaintView& view, const QRect& exposed);

    // The rectangle of a module relative to the view, in patch pixels (64 bits: far-away
    // modules stay far); zoomedRect gives its window pixels.
    static WindowRect moduleRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                 PatchPoint view);

    // Drops the kept module faces and icons (after a change of the kit's fonts).
    void clearCaches();

private:
    // What never changes for a type at a width: body, title, connector frames and labels,
    // knob bodies and labels, painted once per device scale and then copied.
    const QImage& face(int type, int width, qreal scale);
    const QImage& waveIcon(int waveform, bool on, qreal scale);
    void paintModule(QPainter& painter, const ModuleTable& modules, int slot, int left, int top,
                     const PaintView& view, int number);
    void paintCables(QPainter& painter, const ModuleTable& modules, const PaintView& view,
                     const QRect& exposed);
    void paintLitKnob(QPainter& painter, int left, int top);

    const DrawingKit& kit_;
    const EngineTables& tables_;
    qreal deviceRatio_ = 1;  // device pixels per window pixel
    qreal cacheScale_ = 0;   // device pixels per patch pixel: the ratio times the zoom
    std::unordered_map<std::uint64_t, QImage> faces_;  // by type and width
    std::array<QImage, 12> waveIcons_;                 // off and on of each waveform
    std::vector<QLineF> lines_;                        // cable pieces of one pass
};

}  // namespace ww::editor
