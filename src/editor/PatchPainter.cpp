#include "editor/PatchPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "editor/WaveButtons.h"
#include "engine/tables.h"
#include "gui/DrawingKit.h"
#include "gui/Knob.h"
#include "patch/ModuleTable.h"

namespace ww::editor {

namespace {

std::size_t index(int i) { return static_cast<std::size_t>(i); }

QPen cablePen(const QColor& colour, int width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The unit text a control shows under its value, if any.
ValueFormatter formatterFor(int type, int controlIndex) {
    static const int kTrig = findTypeByKey("TRIG");
    if (type == kTypeOsc && controlIndex == 0) return formatHertz;
    if (type == kTypeSinBank && controlIndex == 1) return formatHertz;
    if (type == kTrig) return formatSeconds;
    return nullptr;
}

// A filled box: `fill` over the box, or only the 1-pixel frame when there is none.
void drawConnector(QPainter& painter, int left, int top, const Box& b, const QColor* fill) {
    const QRect r(left + b.left, top + b.top, b.width(), b.height());
    if (fill) painter.fillRect(r, *fill);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}


// Margin around the exposed rectangle within which cable geometry is kept: wide enough
// for the 3-pixel pens' round ends.
constexpr double kCableMargin = 8.0;

}  // namespace

std::array<int, 256> consoleNumbers(const ModuleTable& modules) {
    std::array<int, 256> numbers{};
    int channel = 1;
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
            numbers[index(s)] = at == sends.end() ? 0 : static_cast<int>(at - sends.begin()) + 1;
        }
    }
    return numbers;
}

QString consoleNumberText(int number) {
    if (number == 0) return QStringLiteral("**");
    char text[16];
    std::snprintf(text, sizeof text, "%2d", number);
    return QString::fromLatin1(text);
}

PatchPainter::PatchPainter(const DrawingKit& kit, const EngineTables& tables)
    : kit_(kit), tables_(tables), blackPen_(cablePen(Qt::black, 2)) {
    for (int n = 0; n < kNumCableColors; ++n) {
        darkPens_[index(n)] = cablePen(kit.cableColors[index(n)].dark, 3);
        brightPens_[index(n)] = cablePen(kit.cableColors[index(n)].bright, 1);
    }
}

WindowRect PatchPainter::moduleRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    PatchPoint view) {
    const std::int64_t left = std::int64_t{x} - view.x;
    const std::int64_t top = std::int64_t{y} - view.y;
    return {left, top, left + width, top + height};
}

void PatchPainter::paint(QPainter& painter, ModuleTable& modules, const PaintView& view, const QRect& exposed) {
    painter.save();
    painter.setClipRect(exposed);
    painter.fillRect(exposed, kBackground);
    const WindowRect area{exposed.left(), exposed.top(), std::int64_t{exposed.right()} + 1,
                          std::int64_t{exposed.bottom()} + 1};

    const std::array<int, 256> numbers = consoleNumbers(modules);
    for (int s = 1; s < kNumSlots; ++s) {
        Module& m = modules[s];
        if (m.type == kTypeEmpty) continue;
        m.height = moduleHeight(moduleTypes[index(m.type)]);
        const WindowRect r = moduleRect(m.x, m.y, m.width, m.height, view.viewOffset);
        // One pixel more each way: the frame of a box ending at right is drawn at right - 1,
        // but text and knob values may reach a little beyond; modules never do by much.
        if (!r.intersects({area.left - 64, area.top - 16, area.right + 64, area.bottom + 16})) continue;
        paintModule(painter, modules, s, static_cast<int>(r.left), static_cast<int>(r.top), view, numbers[index(s)]);
    }
    if (!view.scrolling) paintCables(painter, modules, view, exposed);
    painter.restore();
}

void PatchPainter::paintModule(QPainter& painter, const ModuleTable& modules, int slot, int left, int top,
                               const PaintView& view, int number) {
    const Module& m = modules[slot];
    const ModuleType& type = moduleTypes[index(m.type)];

    painter.setPen(Qt::black);
    painter.setBrush(kModuleBody);
    painter.drawRoundedRect(QRect(left, top, m.width - 1, m.height - 1), 6, 6);

    const QString title = QString::fromLatin1(type.title ? type.title : "");
    painter.setFont(kit_.monoFont);
    if (m.selected) {
        const QFontMetrics fm(kit_.monoFont);
        painter.fillRect(QRect(left + 8, top + 4, fm.horizontalAdvance(title), fm.height()), Qt::white);
    }
    painter.drawText(QRect(left + 8, top + 4, m.width, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     title);

    painter.setFont(kit_.smallFont);
    const QFontMetrics small(kit_.smallFont);
    const bool coloured = view.cableMode == 1 || view.cableMode == 2;
    for (int i = 0; i < kNumInputs; ++i) {
        if (!hasInput(type, i)) continue;
        const QColor* fill = nullptr;
        if (coloured && m.srcModule[index(i)] != 0 && m.cableColor[index(i)] != 0)
            fill = &kit_.cableColor(m.cableColor[index(i)]).bright;
        drawConnector(painter, left, top, inputBox(i), fill);
        const Point64 a = inputLabelAnchor(i);
        painter.drawText(QPoint(left + static_cast<int>(a.x), top + static_cast<int>(a.y)),
                         QString::fromLatin1(type.inputLabels[index(i)]));
    }
    static const QColor kBlack(Qt::black);
    const bool picked = view.cableSourceModule == slot;
    for (int i = 0; i < kNumOutputs; ++i) {
        if (!hasOutput(type, i)) continue;
        drawConnector(painter, left, top, outputBox(m.width, i),
                      picked && view.cableSourceOutput == i ? &kBlack : nullptr);
        const QString label = QString::fromLatin1(type.outputLabels[index(i)]);
        const Point64 a = outputLabelAnchor(m.width, i);
        painter.drawText(QPoint(left + static_cast<int>(a.x) - small.horizontalAdvance(label),
                                top + static_cast<int>(a.y)),
                         label);
    }

    for (int k = 0; k < kNumControls; ++k) {
        if (!hasControl(type, k)) continue;
        const Point64 o = knobOrigin(k);
        const char* label = type.controlLabels[index(k)];
        drawKnob(painter, kit_, tables_, left + static_cast<int>(o.x), top + static_cast<int>(o.y),
                 label[0] != '\0' ? label : nullptr, control(m, k), formatterFor(m.type, k));
    }

    switch (m.type) {
        case kTypeOsc: {
            const int current = loadKind(m) - kKindOscBase;
            for (int w = 0; w < kNumWaveforms; ++w) {
                const Point64 o = waveButtonOrigin(w);
                drawWaveButton(painter, left + static_cast<int>(o.x), top + static_cast<int>(o.y), w,
                               w == current);
            }
            break;
        }
        case kTypeConM2:
        case kTypeCons:
        case kTypeRet:
        case kTypeAux: {
            const QString text = consoleNumberText(number);
            painter.setFont(kit_.monoFont);
            painter.setPen(Qt::black);
            const int cx = left + static_cast<int>(kNumberAnchor.x);
            const int bottom = top + static_cast<int>(kNumberAnchor.y);
            painter.drawText(QRect(cx - 50, bottom - 40, 100, 40), Qt::AlignHCenter | Qt::AlignBottom, text);
            break;
        }
        default:
            break;
    }

    const int tracks = drumTracks(m.type);
    if (tracks > 0 && !view.scrolling) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        for (int t = 0; t < tracks; ++t) {
            for (int s = 0; s < kDrumSteps; ++s) {
                const Box b = drumCellBox(t, s);
                const QRect r(left + b.left, top + b.top, b.width(), b.height());
                const std::size_t cell = index(16 * t + s);
                if (cell < m.buffer.size() && loadBufferByte(m, cell) != 0)
                    painter.fillRect(r, Qt::black);
                else
                    painter.drawRect(r.adjusted(0, 0, -1, -1));
            }
        }
    }
}

void PatchPainter::paintCables(QPainter& painter, const ModuleTable& modules, const PaintView& view,
                               const QRect& exposed) {
    const double left = exposed.left() - kCableMargin;
    const double top = exposed.top() - kCableMargin;
    const double right = exposed.right() + 1 + kCableMargin;
    const double bottom = exposed.bottom() + 1 + kCableMargin;
    const Point64 v{view.viewOffset.x, view.viewOffset.y};
    const int mode = view.cableMode == 1 || view.cableMode == 2 ? view.cableMode : 0;
    painter.setBrush(Qt::NoBrush);

    std::vector<QPointF> points;
    const auto drawSegment = [&](const QPen& pen, const Segment& s) {
        painter.setPen(pen);
        painter.drawLine(QPointF(s.x0, s.y0), QPointF(s.x1, s.y1));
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
            const Segment straight{static_cast<double>(e.input.x), static_cast<double>(e.input.y),
                                   static_cast<double>(e.output.x), static_cast<double>(e.output.y)};
            if (mode != 2) {
                const auto clipped = clipSegment(straight, left, top, right, bottom);
                if (!clipped) continue;
                if (mode == 0) {
                    drawSegment(blackPen_, *clipped);
                } else {
                    const int n = cableColorOrZero(dest.cableColor[index(i)]);
                    drawSegment(darkPens_[index(n)], *clipped);
                    drawSegment(brightPens_[index(n)], *clipped);
                }
                continue;
            }

            // The hanging cable: a cubic curve whose two control points coincide at the sag
            // point. It lies within the triangle of its ends and that point.
            const Point64 c = sagPoint(e.input, e.output);
            const double minX = static_cast<double>(std::min({e.input.x, e.output.x, c.x}));
            const double maxX = static_cast<double>(std::max({e.input.x, e.output.x, c.x}));
            const double minY = static_cast<double>(std::min({e.input.y, e.output.y, c.y}));
            const double maxY = static_cast<double>(std::max({e.input.y, e.output.y, c.y}));
            if (maxX < left || minX > right || maxY < top || minY > bottom) continue;

            const double x0 = straight.x0, y0 = straight.y0, x3 = straight.x1, y3 = straight.y1;
            const double cx = static_cast<double>(c.x), cy = static_cast<double>(c.y);
            const double length = std::hypot(cx - x0, cy - y0) + std::hypot(x3 - cx, y3 - cy);
            const int steps = static_cast<int>(std::clamp(length / 12.0, 2.0, 48.0));
            points.clear();
            for (int k = 0; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                const double u = 1.0 - t;
                const double a = u * u * u, b = 3.0 * u * t, d3 = t * t * t;  // b: both middle terms
                points.emplace_back(a * x0 + b * cx + d3 * x3, a * y0 + b * cy + d3 * y3);
            }
            const int n = cableColorOrZero(dest.cableColor[index(i)]);
            const bool near = minX > -1e6 && maxX < 1e6 && minY > -1e6 && maxY < 1e6;
            for (const QPen* pen : {&darkPens_[index(n)], &brightPens_[index(n)]}) {
                if (near) {
                    painter.setPen(*pen);
                    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
                    continue;
                }
                for (std::size_t k = 1; k < points.size(); ++k) {
                    const auto piece = clipSegment({points[k - 1].x(), points[k - 1].y(), points[k].x(),
                                                    points[k].y()},
                                                   left, top, right, bottom);
                    if (piece) drawSegment(*pen, *piece);
                }
            }
        }
    }
}

}  // namespace ww::editor
