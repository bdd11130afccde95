/*
 * Paints the patch: each module's cached face image, then the live parts on top of it, and then
 * the cables. `paint` sets the clip, the zoom transform and the cache scale (device pixel ratio
 * times zoom), drops every cached image when that scale changes, and calls `paintModule` for each
 * module near the exposed area. It then calls `paintCables` unless the view is scrolling.
 * `paintModule` draws over the face the selection title, input colour fills, the pending cable
 * source, knob values with their step and learn marks, oscillator wave buttons, console numbers
 * and drum cells. The free functions give console numbering and the boxes of step marks, which
 * other code can use to repaint just those parts.
 */
#include "editor/PatchPainter.h"

#include <QPainter>
#include <QPointF>
#include <algorithm>
#include <cstdio>

#include "editor/WaveButtons.h"
#include "engine/midi.h"
#include "engine/oscillators.h"
#include "engine/sequencer.h"
#include "engine/tables.h"
#include "gui/DrawingKit.h"
#include "gui/Knob.h"
#include "patch/ModuleTable.h"

namespace ww::editor {

namespace {

// Converts a slot, input, control or step number to an array index; callers pass only non-negative
// numbers.
std::size_t index(int i) { return static_cast<std::size_t>(i); }

template <int K>
std::string midiText(const EngineTables&, std::int32_t value) {
    // One instance per MIDI control number K, because ValueFormatter has no parameter for the
    // control.
    return midiControlText(K, value);
}
// Five entries, indexed by control number in formatterFor, so its test against midi::kDiv holds
// only while kDiv is at most 4.
constexpr ValueFormatter kMidiFormatters[] = {midiText<0>, midiText<1>, midiText<2>, midiText<3>, midiText<4>};

// The unit text a control shows under its value, if any.
ValueFormatter formatterFor(int type, int controlIndex) {
    // Other MIDI controls, and every control of the other types except the listed frequency knobs
    // and every TRIG control, get no formatter (nullptr).
    if (type == kTypeMidi && controlIndex <= midi::kDiv) return kMidiFormatters[controlIndex];
    if (type == kTypeOsc && controlIndex == osc::kFreq) return formatHertz;
    if (type == kTypeSinBank && controlIndex == sinbank::kFreq) return formatHertz;
    if (type == kTypeTrig) return formatSeconds;
    return nullptr;
}

// Moves a box given relative to a module's top-left corner to the module's position at left, top.
QRect boxRect(int left, int top, const Box& b) { return {left + b.left, top + b.top, b.width(), b.height()}; }

// A connector's 1-pixel frame; a fill goes inside it (the frame is black either way).
void frameBox(QPainter& painter, const QRect& r) { painter.drawRect(r.adjusted(0, 0, -1, -1)); }

// Margin around the exposed rectangle within which cable geometry is kept: wide enough
// for the 3-pixel pens' square ends.
constexpr double kCableMargin = 8.0;

}  // namespace

std::array<int, 256> consoleNumbers(const ModuleTable& modules) {
    // Slots that are not consoles, returns or aux sends keep 0.
    std::array<int, 256> numbers{};
    int channel = 1;
    // Returns are numbered after the consoles, so this first pass counts the consoles: with three
    // CONM2/CONS modules the channels are 1 to 3 and the first RET gets 4.
    int ret = 1;
    for (int s = 1; s < kNumSlots; ++s)
        if (modules[s].type == kTypeConM2 || modules[s].type == kTypeCons) ++ret;
    const auto& sends = modules.auxSends();
    for (int s = 1; s < kNumSlots; ++s) {
        const Module& m = modules[s];
        if (m.type == kTypeConM2 || m.type == kTypeCons) {
            numbers[index(s)] = channel++;
        } else if (m.type == kTypeRet) {
            numbers[index(s)] = ret++;
        } else if (m.type == kTypeAux) {
            const auto at = std::find(sends.begin(), sends.end(), &m.state[0]);
            // An AUX is numbered by the position of its first state word among the table's aux
            // sends, starting at 1; one not in that list gets 0, which shows as "**".
            numbers[index(s)] = at == sends.end() ? 0 : static_cast<int>(at - sends.begin()) + 1;
        }
    }
    return numbers;
}

QString consoleNumberText(int number) {
    if (number == 0) return QStringLiteral("**");
    char text[16];
    // Pads to two characters, so single digits line up with two-digit numbers.
    std::snprintf(text, sizeof text, "%2d", number);
    return QString::fromLatin1(text);
}

StepMark stepMark(int type, int step) {
    // A negative step (nothing playing, as noShownSteps fills) marks nothing.
    if (step < 0) return {};
    switch (type) {
        case kTypeSeq:
            // SEQ lights a knob for steps 0 to 15 and SQ8/BINSEQ one for steps 0 to 7, found
            // through stepControl; drum types instead mark a column (column -1 means none and
            // control -1 means none).
            if (step < 16) return {stepControl[index(step)], -1};
            return {};
        case kTypeSq8:
        case kTypeBinSeq:
            if (step < 8) return {stepControl[index(step)], -1};
            return {};
        default:
            if (drumTracks(type) > 0 && step < kDrumSteps) return {-1, step};
            return {};
    }
}

Box stepColumnBox(int tracks, int step) {
    // The column spans the step's cells from the first track to the last, widened by 3 pixels on
    // each side.
    const Box first = drumCellBox(0, step);
    const Box last = drumCellBox(tracks - 1, step);
    return {first.left - 3, first.top - 3, first.right + 3, last.bottom + 3};
}

Box stepMarkBox(int type, int step) {
    const StepMark mark = stepMark(type, step);
    if (mark.column >= 0) return stepColumnBox(drumTracks(type), mark.column);
    // An empty box when the step marks nothing.
    if (mark.control < 0) return {};
    // The ring lies 2 pixels outside the knob's 24-pixel circle, its pen 2 wide.
    const Point64 o = knobOrigin(mark.control);
    const int left = static_cast<int>(o.x), top = static_cast<int>(o.y);
    // 3 pixels outside the knob on each side: from -3 to 24 + 3 + 1 = 28, covering the lit ring
    // drawn from -2 with a 2-wide pen.
    return {left - 3, top - 3, left + 28, top + 28};
}

PatchPainter::PatchPainter(const DrawingKit& kit, const EngineTables& tables) : kit_(kit), tables_(tables) {}

void PatchPainter::clearCaches() {
    // Also resets cacheScale_ to 0, so the next paint never matches it and rebuilds at its own
    // scale.
    faces_.clear();
    waveIcons_ = {};
    cacheScale_ = 0;
}

WindowRect PatchPainter::moduleRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    PatchPoint view) {
    // 64-bit so that a module at one end of the int32 range seen from a view at the other cannot
    // overflow; paint then tests the result against its area before narrowing it to int.
    const std::int64_t left = std::int64_t{x} - view.x;
    const std::int64_t top = std::int64_t{y} - view.y;
    return {left, top, left + width, top + height};
}

const QImage& PatchPainter::face(int typeNumber, int width, qreal scale) {
    // Type in the high 32 bits and width in the low 32, so two modules of one type but different
    // widths get separate faces. The cache holds a single scale, since the caller clears it
    // whenever the scale changes.
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(typeNumber)} << 32) |
                              static_cast<std::uint32_t>(width);
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second;

    const ModuleType& type = moduleTypes[index(typeNumber)];
    const int height = moduleHeight(type);
    // Sized in device pixels; setDevicePixelRatio at the end makes it draw at its patch-pixel
    // size.
    QImage image(QSize(width, height) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Scaled by hand: a painter does not scale by an image's ratio below 1 (zoomed out).
    QPainter p(&image);
    p.scale(scale, scale);
    p.setPen(Qt::black);
    p.setBrush(kModuleBody);
    // Width - 1 and height - 1, so the 1-pixel outline stays inside the image.
    p.drawRoundedRect(QRect(0, 0, width - 1, height - 1), 6, 6);
    p.setFont(kit_.monoFont);
    kit_.monoTexts.drawAt(p, 8, 4, QString::fromLatin1(type.title ? type.title : ""));

    p.setFont(kit_.smallFont);
    p.setBrush(Qt::NoBrush);
    TextCache& small = kit_.smallTexts;
    for (int i = 0; i < kNumInputs; ++i) {
        if (!hasInput(type, i)) continue;
        frameBox(p, boxRect(0, 0, inputBox(i)));
        const Point64 a = inputLabelAnchor(i);
        // Label anchors are baselines, so the ascent is subtracted to get the top that drawAt
        // takes.
        small.drawAt(p, static_cast<int>(a.x), static_cast<int>(a.y) - small.ascent(),
                     QString::fromLatin1(type.inputLabels[index(i)]));
    }
    for (int i = 0; i < kNumOutputs; ++i) {
        if (!hasOutput(type, i)) continue;
        frameBox(p, boxRect(0, 0, outputBox(width, i)));
        const QString label = QString::fromLatin1(type.outputLabels[index(i)]);
        const Point64 a = outputLabelAnchor(width, i);
        // Output labels end at their anchor, so they are shifted left by their own width.
        small.drawAt(p, static_cast<int>(a.x) - small.width(label), static_cast<int>(a.y) - small.ascent(), label);
    }
    for (int k = 0; k < kNumControls; ++k) {
        if (!hasControl(type, k)) continue;
        const Point64 o = knobOrigin(k);
        const char* label = type.controlLabels[index(k)];
        // An empty control label is passed as nullptr, so the body is drawn without a label.
        drawKnobBody(p, kit_, static_cast<int>(o.x), static_cast<int>(o.y), label[0] != '\0' ? label : nullptr);
    }
    p.end();
    image.setDevicePixelRatio(scale);
    return faces_.emplace(key, std::move(image)).first->second;
}

const QImage& PatchPainter::waveIcon(int waveform, bool on, qreal scale) {
    // Two icons per waveform, off at 2w and on at 2w + 1, kept until clearCaches.
    QImage& icon = waveIcons_[index(2 * waveform + (on ? 1 : 0))];
    if (icon.isNull()) {
        icon = QImage(QSize(kWaveButtonSize, kWaveButtonSize) * scale, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.scale(scale, scale);
        drawWaveButton(p, 0, 0, waveform, on);
        p.end();
        icon.setDevicePixelRatio(scale);
    }
    return icon;
}

void PatchPainter::paint(QPainter& painter, const ModuleTable& modules, const PaintView& view, const QRect& exposed) {
    // A painter without a device paints at ratio 1.
    deviceRatio_ = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // For example, ratio 2 at zoom 50 gives 1.0, the scale at which paintCables keeps the
    // painter's transform.
    const qreal scale = deviceRatio_ * view.zoom / 100.0;
    if (scale != cacheScale_) {
        clearCaches();
        cacheScale_ = scale;
    }
    painter.save();
    painter.setClipRect(exposed);
    painter.fillRect(exposed, kBackground);
    // From here on everything is drawn in patch pixels relative to the view.
    painter.scale(view.zoom / 100.0, view.zoom / 100.0);
    // Converts the exposed window rectangle (right and bottom exclusive) to patch pixels at the
    // zoom, for culling and for clipping the cables.
    const WindowRect seen = unzoomedRect({exposed.left(), exposed.top(), std::int64_t{exposed.right()} + 1,
                                          std::int64_t{exposed.bottom()} + 1},
                                         view.zoom);
    const QRect shown(static_cast<int>(seen.left), static_cast<int>(seen.top),
                      static_cast<int>(seen.right - seen.left), static_cast<int>(seen.bottom - seen.top));
    // Text and knob values may reach a little beyond a module's box.
    const WindowRect area{seen.left - 64, seen.top - 16, seen.right + 64, seen.bottom + 16};

    // Numbered over the whole table every paint, so the numbers do not depend on which modules are
    // visible.
    const std::array<int, 256> numbers = consoleNumbers(modules);
    for (int s = 1; s < kNumSlots; ++s) {
        const Module& m = modules[s];
        if (m.type == kTypeEmpty) continue;
        const WindowRect r = moduleRect(m.x, m.y, m.width, m.height, view.viewOffset);
        if (!r.intersects(area)) continue;  // also every module far away: no overflow below
        paintModule(painter, modules, s, static_cast<int>(r.left), static_cast<int>(r.top), view, numbers[index(s)]);
    }
    // Cables are left out while scrolling, and so are the drum cells in paintModule.
    if (!view.scrolling) paintCables(painter, modules, view, shown);
    painter.restore();
}

void drawLearnMarks(QPainter& painter, int left, int top, bool learned, bool learning, bool linked) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The learning ring sits 1.5 pixels outside the 24-pixel knob; the learned dot sits at the top
    // right and the parameter-link dot at the top left.
    if (learning) {
        painter.setPen(QPen(kLearningRing, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(left - 1.5, top - 1.5, 27, 27));
    }
    if (learned) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kLearnedMark);
        painter.drawEllipse(QRectF(left + 20, top - 1, 6, 6));
    }
    if (linked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kParameterMark);
        painter.drawEllipse(QRectF(left - 1, top - 1, 6, 6));
    }
    painter.restore();
}

void PatchPainter::paintModule(QPainter& painter, const ModuleTable& modules, int slot, int left, int top,
                               const PaintView& view, int number) {
    const Module& m = modules[slot];
    const ModuleType& type = moduleTypes[index(m.type)];
    // Modules of one type and width share a face, drawn at the current cache scale.
    painter.drawImage(QPoint(left, top), face(m.type, m.width, cacheScale_));

    // The face's title is redrawn on white so that a selected module stands out.
    if (m.selected) {
        // The title on an opaque white box.
        const QString title = QString::fromLatin1(type.title ? type.title : "");
        TextCache& mono = kit_.monoTexts;
        painter.fillRect(QRect(left + 8, top + 4, mono.width(title), mono.height()), Qt::white);
        painter.setFont(kit_.monoFont);
        painter.setPen(Qt::black);
        mono.drawAt(painter, left + 8, top + 4, title);
    }

    // Cable modes 1 and 2 are the coloured ones; in any other mode the inputs stay as the face
    // drew them.
    if (view.cableMode == 1 || view.cableMode == 2) {
        for (int i = 0; i < kNumInputs; ++i) {
            // Colour 0 (and anything below) stays unfilled; above 4 takes colour 0's fill.
            if (m.srcModule[index(i)] == 0 || m.cableColor[index(i)] < 1 || !hasInput(type, i)) continue;
            // Filled inside the connector's frame, leaving the black frame.
            painter.fillRect(boxRect(left, top, inputBox(i)).adjusted(1, 1, -1, -1),
                             kit_.cableColor(m.cableColor[index(i)]).bright);
        }
    }
    // Marks the output a cable being drawn starts from, whose slot and output the view carries.
    if (view.cableSourceModule == slot && hasOutput(type, view.cableSourceOutput))
        painter.fillRect(boxRect(left, top, outputBox(m.width, view.cableSourceOutput)), Qt::black);

    // Without a steps array no step is shown; otherwise the slot's entry is the step it plays.
    const StepMark mark = stepMark(m.type, view.steps ? (*view.steps)[index(slot)] : -1);
    for (int k = 0; k < kNumControls; ++k) {
        if (!hasControl(type, k)) continue;
        const Point64 o = knobOrigin(k);
        if (k == mark.control)
            paintLitKnob(painter, left + static_cast<int>(o.x), top + static_cast<int>(o.y));
        drawKnobValue(painter, kit_, tables_, left + static_cast<int>(o.x), top + static_cast<int>(o.y),
                      type.controlLabels[index(k)][0] != '\0', control(m, k), formatterFor(m.type, k),
                      m.type == kTypeMidi ? KnobText::UnitOnly : KnobText::ValueAndUnit);
        const bool learning = view.learnModule == slot && view.learnControl == k;
        const bool linked = m.parameters[index(k)] != 0;
        // Marks are drawn only for a knob that has one, to skip the save and restore for the rest.
        if (learning || linked || m.links[index(k)].learned())
            drawLearnMarks(painter, left + static_cast<int>(o.x), top + static_cast<int>(o.y),
                           m.links[index(k)].learned(), learning, linked);
    }

    switch (m.type) {
        case kTypeOsc: {
            // The kind holds the waveform offset by kKindOscBase, so the button whose number
            // matches is drawn on.
            const int current = loadKind(m) - kKindOscBase;
            for (int w = 0; w < kNumOscWaveforms; ++w) {
                const Point64 o = waveButtonOrigin(w);
                painter.drawImage(QPoint(left + static_cast<int>(o.x), top + static_cast<int>(o.y)),
                                  waveIcon(w, w == current, cacheScale_));
            }
            break;
        }
        case kTypeConM2:
        case kTypeCons:
        case kTypeRet:
        case kTypeAux: {
            TextCache& mono = kit_.monoTexts;
            painter.setFont(kit_.monoFont);
            painter.setPen(Qt::black);
            // The number is centred on kNumberAnchor with its bottom there, hence the height
            // subtracted.
            mono.drawCentred(painter, left + static_cast<int>(kNumberAnchor.x),
                             top + static_cast<int>(kNumberAnchor.y) - mono.height(), consoleNumberText(number));
            break;
        }
        default:
            break;
    }

    const int tracks = drumTracks(m.type);
    if (tracks > 0 && !view.scrolling) {
        if (mark.column >= 0)
            painter.fillRect(boxRect(left, top, stepColumnBox(tracks, mark.column)), kStepColumn);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        for (int t = 0; t < tracks; ++t) {
            for (int s = 0; s < kDrumSteps; ++s) {
                const QRect r = boxRect(left, top, drumCellBox(t, s));
                // The pattern holds 16 bytes per track, one per step, so track 1, step 3 is byte
                // 19; cells beyond the buffer draw as unset.
                const std::size_t cell = index(16 * t + s);
                if (cell < m.buffer.size() && loadBufferByte(m, cell) != 0)
                    painter.fillRect(r, Qt::black);
                else
                    frameBox(painter, r);
            }
        }
    }
}

// Over the knob's body in the kept face: a white ring around a bright body, under the
// pointer and the value the knob draws next.
void PatchPainter::paintLitKnob(QPainter& painter, int left, int top) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kLitKnobRing, 2));
    painter.setBrush(Qt::NoBrush);
    // The ring's outer edge reaches 3 pixels beyond the knob, the extent stepMarkBox repaints.
    painter.drawEllipse(QRectF(left - 2, top - 2, 28, 28));
    painter.setPen(kit_.knobOutlinePen);
    painter.setBrush(kLitKnobBody);
    painter.drawEllipse(QRect(left, top, 24, 24));
    painter.restore();
}

void PatchPainter::paintCables(QPainter& painter, const ModuleTable& modules, const PaintView& view,
                               const QRect& exposed) {
    // Culling and clipping bounds in patch pixels, with the right and bottom made exclusive and
    // widened by kCableMargin.
    const double left = exposed.left() - kCableMargin;
    const double top = exposed.top() - kCableMargin;
    const double right = exposed.right() + 1 + kCableMargin;
    const double bottom = exposed.bottom() + 1 + kCableMargin;
    const Point64 v{view.viewOffset.x, view.viewOffset.y};
    // Any mode other than 1 or 2 draws plain black lines.
    const int mode = view.cableMode == 1 || view.cableMode == 2 ? view.cableMode : 0;

    // Wide lines are drawn fastest untransformed: at a ratio or zoom other than 1 the
    // cables are drawn in device pixels, their coordinates and pen widths scaled by hand.
    painter.save();
    const qreal r = cacheScale_;
    // The replaced world transform takes coordinates in device pixels, which `add` produces by
    // multiplying patch pixels by r; at r = 1 the painter's transform already maps patch pixels to
    // device pixels one to one.
    if (r != 1.0) painter.setWorldTransform(QTransform::fromScale(1.0 / deviceRatio_, 1.0 / deviceRatio_));
    const auto pen = [r](const QColor& colour, int width) {
        // Square ends: the raster engine draws such wide lines directly, round ends go
        // through its general stroker at many times the cost. The ends sit under the
        // connectors.
        return QPen(colour, width * r, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    };
    const QPen black = pen(Qt::black, 2);
    // Five pens each, one per cable colour, the dark one 3 wide under the bright one 1 wide.
    std::array<QPen, 5> dark, bright;
    for (std::size_t n = 0; n < dark.size(); ++n) {
        dark[n] = pen(kit_.cableColors[n].dark, 3);
        bright[n] = pen(kit_.cableColors[n].bright, 1);
    }
    // One cable's pieces, drawn with the dark pen and then at once with the bright one.
    const auto flush = [&](const QPen* under, const QPen& over) {
        // A cable whose every piece was clipped away draws nothing.
        if (lines_.empty()) return;
        if (under) {
            painter.setPen(*under);
            painter.drawLines(lines_.data(), static_cast<int>(lines_.size()));
        }
        painter.setPen(over);
        painter.drawLines(lines_.data(), static_cast<int>(lines_.size()));
        lines_.clear();
    };
    const auto add = [&](double x0, double y0, double x1, double y1) {
        // Pieces wholly outside the bounds are dropped and the rest cut to them before scaling, so
        // that zoomed-out geometry far off screen never reaches the painter.
        if (const auto s = clipSegment({x0, y0, x1, y1}, left, top, right, bottom))
            lines_.emplace_back(s->x0 * r, s->y0 * r, s->x1 * r, s->y1 * r);
    };

    for (int d = 1; d < kNumSlots; ++d) {
        const Module& dest = modules[d];
        if (dest.type == kTypeEmpty) continue;
        for (int i = 0; i < kNumInputs; ++i) {
            const int s = dest.srcModule[index(i)];
            if (s == 0) continue;
            const Module& src = modules[s];
            const CableEnds e = cableEnds({dest.x, dest.y}, i, {src.x, src.y}, src.width,
                                          dest.srcOutput[index(i)], v);
            const double x0 = static_cast<double>(e.input.x), y0 = static_cast<double>(e.input.y);
            const double x3 = static_cast<double>(e.output.x), y3 = static_cast<double>(e.output.y);
            // Maps the stored colour to a pen index, so an index into dark and bright that is out
            // of range is never used.
            const int n = cableColorOrZero(dest.cableColor[index(i)]);
            if (mode == 0) {
                add(x0, y0, x3, y3);
                flush(nullptr, black);
                continue;
            }
            if (mode == 1) {
                add(x0, y0, x3, y3);
                flush(&dark[index(n)], bright[index(n)]);
                continue;
            }
            // The hanging cable lies within the triangle of its ends and its sag point, so
            // a triangle outside the window is skipped whole.
            const Point64 c = sagPoint(e.input, e.output);
            const double cx = static_cast<double>(c.x), cy = static_cast<double>(c.y);
            if (std::max({x0, x3, cx}) < left || std::min({x0, x3, cx}) > right ||
                std::max({y0, y3, cy}) < top || std::min({y0, y3, cy}) > bottom)
                continue;
            // The curve is drawn as this many straight pieces, starting from the input end and
            // ending at t = 1, the output end.
            const int steps = hangingCableSteps(e.input, c, e.output);
            PointD from{x0, y0};
            for (int k = 1; k <= steps; ++k) {
                const PointD to = hangingCablePoint(e.input, c, e.output, static_cast<double>(k) / steps);
                add(from.x, from.y, to.x, to.y);
                from = to;
            }
            // All of one cable's pieces are drawn together in two calls, dark and then bright, so
            // the bright core stays continuous over its own dark edge.
            flush(&dark[index(n)], bright[index(n)]);
        }
    }
    painter.restore();
}

}  // namespace ww::editor
