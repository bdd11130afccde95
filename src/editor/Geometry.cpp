/*
 * Pure geometry for the patch editor. It places the parts of a module in module-relative pixels
 * and hit-tests a point against them, with hitsAt combining every test in press order. It places
 * cable ends and the hanging cable's cubic curve and cuts segments to a rectangle. It also maps
 * between patch and window pixels at a zoom percent. Rounding is chosen per function: floor for
 * points, outward for rectangles, truncation for drag distances.
 */
#include "editor/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ww::editor {

namespace {

std::size_t index(int i) { return static_cast<std::size_t>(i); }

// Both ends inclusive: onInput's range 0..kConnectorSize covers 11 columns, one more than the 10
// that inputBox draws.
bool within(std::int64_t v, std::int64_t low, std::int64_t high) { return v >= low && v <= high; }

}  // namespace

bool hasInput(const ModuleType& type, int i) {
    return i >= 0 && i < kNumInputs && type.inputLabels[index(i)] != nullptr;
}
bool hasOutput(const ModuleType& type, int i) {
    return i >= 0 && i < kNumOutputs && type.outputLabels[index(i)] != nullptr;
}
bool hasControl(const ModuleType& type, int i) {
    return i >= 0 && i < kNumControls && type.controlLabels[index(i)] != nullptr;
}

int drumTracks(int typeNumber) {
    if (typeNumber == kTypeDrm4) return 4;
    if (typeNumber == kTypeDrm8) return 8;
    return 0;
}

Box inputBox(int i) {
    // Worked: input 2 has top 28 + 14 * 2 = 56, so the box is {0, 56, 10, 66}.
    const int top = kConnectorTop + kConnectorPitch * i;
    return {0, top, kConnectorSize, top + kConnectorSize};
}

Box outputBox(int width, int i) {
    const int top = kConnectorTop + kConnectorPitch * i;
    return {width - kConnectorSize, top, width, top + kConnectorSize};
}

Point64 inputLabelAnchor(int i) { return {14, 38 + kConnectorPitch * i}; }
Point64 outputLabelAnchor(int width, int i) { return {width - 14, 38 + kConnectorPitch * i}; }

// Worked: control 3 is in column 1, lower row: {48 + 40, 28 + 56} = {88, 84}.
Point64 knobOrigin(int i) { return {48 + 40 * (i / 2), 28 + 56 * (i % 2)}; }

Point64 waveButtonOrigin(int waveform) {
    // Sine and noise below, triangle, saw and pulse above; off sits under the pulse.
    static constexpr std::array<Point64, kNumOscWaveforms> kOrigins{
        {{90, 104}, {90, 84}, {110, 84}, {130, 104}, {130, 84}, {110, 104}}};
    // The waveform must be 0..kNumOscWaveforms-1, since it indexes the table directly.
    return kOrigins[index(waveform)];
}

Box drumCellBox(int track, int step) {
    // Worked: track 1, step 3 gives {91, 56, 101, 68}.
    const int left = 43 + 16 * step;
    const int top = 28 + 28 * track;
    return {left, top, left + 10, top + 12};
}

bool onTitleBar(std::int64_t, std::int64_t ry) { return ry < kTitleBarHeight; }

bool onInput(std::int64_t rx, std::int64_t ry, int i) {
    const std::int64_t top = kConnectorTop + kConnectorPitch * i;
    return within(rx, 0, kConnectorSize) && within(ry, top, top + kConnectorSize);
}

bool onOutput(std::int64_t rx, std::int64_t ry, int width, int i) {
    const std::int64_t top = kConnectorTop + kConnectorPitch * i;
    return within(rx, width - kConnectorSize, width) && within(ry, top, top + kConnectorSize);
}

bool onControl(std::int64_t rx, std::int64_t ry, int i) {
    const Point64 o = knobOrigin(i);
    // The -1 makes the inclusive range exactly kKnobHitSize pixels wide, starting at the drawn
    // knob's corner.
    return within(rx, o.x, o.x + kKnobHitSize - 1) && within(ry, o.y, o.y + kKnobHitSize - 1);
}

std::optional<int> waveButtonAt(std::int64_t rx, std::int64_t ry) {
    for (int w = 0; w < kNumOscWaveforms; ++w) {
        const Point64 o = waveButtonOrigin(w);
        if (rx >= o.x && rx < o.x + kWaveButtonSize && ry >= o.y && ry < o.y + kWaveButtonSize) return w;
    }
    return std::nullopt;
}

std::optional<DrumCell> drumCellAt(std::int64_t rx, std::int64_t ry, int tracks) {
    // Rejected before dividing because division truncates toward zero: rx 40 would give (40 - 43)
    // / 16 = 0 and land in step 0.
    if (rx < 43 || ry < 28) return std::nullopt;
    // Worked: rx 100 and ry 70 give step 57 / 16 = 3 and track 42 / 28 = 1. The gaps between the
    // drawn cells count too.
    const std::int64_t step = (rx - 43) / 16;
    const std::int64_t track = (ry - 28) / 28;
    if (step >= kDrumSteps || track >= tracks) return std::nullopt;
    return DrumCell{static_cast<int>(track), static_cast<int>(step)};
}

std::vector<Hit> hitsAt(int typeNumber, int width, std::int64_t rx, std::int64_t ry) {
    // typeNumber indexes moduleTypes directly, so it must be a valid type number.
    const ModuleType& type = moduleTypes[static_cast<std::size_t>(typeNumber)];
    std::vector<Hit> hits;
    for (int i = 0; i < kNumInputs; ++i) {
        // Input i goes before output i in each row, giving the order that the press acts on.
        if (hasInput(type, i) && onInput(rx, ry, i)) hits.push_back({Part::Input, i, {}});
        if (hasOutput(type, i) && onOutput(rx, ry, width, i)) hits.push_back({Part::Output, i, {}});
    }
    for (int k = 0; k < kNumControls; ++k)
        if (hasControl(type, k) && onControl(rx, ry, k)) hits.push_back({Part::Control, k, {}});
    if (typeNumber == kTypeOsc)
        if (const std::optional<int> w = waveButtonAt(rx, ry)) hits.push_back({Part::WaveButton, *w, {}});
    if (const int tracks = drumTracks(typeNumber); tracks > 0)
        if (const std::optional<DrumCell> cell = drumCellAt(rx, ry, tracks)) hits.push_back({Part::DrumCell, 0, *cell});
    if (onTitleBar(rx, ry)) hits.push_back({Part::TitleBar, 0, {}});
    return hits;
}

CableEnds cableEnds(Point64 destination, int input, Point64 source, int sourceWidth, int output,
                    Point64 view) {
    // 33 is kConnectorTop plus half a connector, the connector's vertical centre. The ends sit 4
    // pixels inside the module's edges.
    return {{destination.x - view.x + 4, destination.y - view.y + 33 + kConnectorPitch * input},
            {source.x + sourceWidth - view.x - 4, source.y - view.y + 33 + kConnectorPitch * output}};
}

Point64 sagPoint(Point64 p0, Point64 p3) {
    // Integer division truncates toward zero, as the halfway point must.
    const std::int64_t xm = (p0.x + p3.x) / 2;
    // Worked: p0 (0, 100) and p3 (80, 20) give xm 40 and ys 100 + 80 / 16 + 80 / 8 = 115.
    const std::int64_t ys = std::max(p0.y, p3.y) + std::llabs(p0.y - p3.y) / 16 + std::llabs(p0.x - p3.x) / 8;
    return {xm, ys};
}

PointD hangingCablePoint(Point64 p0, Point64 sag, Point64 p3, double t) {
    const double u = 1.0 - t;
    // With both control points at the sag, the two middle terms 3u²t and 3ut² add up to 3ut.
    const double a = u * u * u, b = 3.0 * u * t, t3 = t * t * t;
    const auto d = [](std::int64_t v) { return static_cast<double>(v); };
    return {a * d(p0.x) + b * d(sag.x) + t3 * d(p3.x), a * d(p0.y) + b * d(sag.y) + t3 * d(p3.y)};
}

int hangingCableSteps(Point64 p0, Point64 sag, Point64 p3) {
    const auto d = [](std::int64_t v) { return static_cast<double>(v); };
    const double bend = std::max(std::hypot(d(sag.x) - d(p0.x), d(sag.y) - d(p0.y)),
                                 std::hypot(d(p3.x) - d(sag.x), d(p3.y) - d(sag.y)));
    // Worked: a bend of 100 gives sqrt(37.5) ≈ 6.12, so 7 steps.
    return static_cast<int>(std::clamp(std::ceil(std::sqrt(0.375 * bend)), 2.0, 64.0));
}

std::optional<Segment> clipSegment(Segment s, double left, double top, double right, double bottom) {
    // Liang-Barsky: the part of the segment's parameter range [0, 1] inside all four edges.
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    // p[k] is the segment's direction against edge k and q[k] is the start's distance inside it. A
    // negative p enters the edge and raises t0, a positive one leaves it and lowers t1.
    const double q[4] = {s.x0 - left, right - s.x0, s.y0 - top, bottom - s.y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return std::nullopt;  // parallel to the edge and outside it
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return std::nullopt;
    }
    // Ends already inside keep t0 0 or t1 1 and stay as they were.
    return Segment{s.x0 + t0 * dx, s.y0 + t0 * dy, s.x0 + t1 * dx, s.y0 + t1 * dy};
}

int clampZoom(int zoom) { return std::clamp(zoom, kZoomMin, kZoomMax); }

int zoomStep(int zoom, int direction) {
    // Clamping first makes an out-of-range zoom step from the nearest end. Worked: 85 steps in to
    // 90 and out to 80.
    zoom = clampZoom(zoom);
    if (direction > 0) {
        for (int step : kZoomSteps)
            if (step > zoom) return step;
        return kZoomMax;
    }
    if (direction < 0) {
        for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
            if (*it < zoom) return *it;
        return kZoomMin;
    }
    return zoom;
}

namespace {

// Window pixels to patch pixels, rounded down: the pixel that holds the point.
std::int64_t unzoomFloor(double w, int zoom) {
    // Floor rather than truncation, so points left of or above the window map correctly: -1 at
    // 200% gives -0.5, which floors to -1.
    return static_cast<std::int64_t>(std::floor(w * 100.0 / zoom));
}

}  // namespace

Point64 windowToPatch(double wx, double wy, Point64 view, int zoom) {
    return {view.x + unzoomFloor(wx, zoom), view.y + unzoomFloor(wy, zoom)};
}

PointD patchToWindow(Point64 p, Point64 view, int zoom) {
    return {static_cast<double>(p.x - view.x) * zoom / 100.0,
            static_cast<double>(p.y - view.y) * zoom / 100.0};
}

WindowRect zoomedRect(const WindowRect& r, int zoom) {
    const auto down = [zoom](std::int64_t v) {
        // Left and top round down and right and bottom round up, so a partly covered pixel is
        // included. Worked: 3..5 at 150% becomes 4..8.
        return static_cast<std::int64_t>(std::floor(v * (zoom / 100.0)));
    };
    const auto up = [zoom](std::int64_t v) {
        return static_cast<std::int64_t>(std::ceil(v * (zoom / 100.0)));
    };
    return {down(r.left), down(r.top), up(r.right), up(r.bottom)};
}

WindowRect unzoomedRect(const WindowRect& r, int zoom) {
    const auto up = [zoom](std::int64_t v) { return static_cast<std::int64_t>(std::ceil(v * 100.0 / zoom)); };
    return {unzoomFloor(static_cast<double>(r.left), zoom), unzoomFloor(static_cast<double>(r.top), zoom),
            up(r.right), up(r.bottom)};
}

Point64 viewForZoom(Point64 view, int from, int to, double wx, double wy) {
    const Point64 p = windowToPatch(wx, wy, view, from);
    // Worked: view (0, 0) at 100 with the point (100, 100) under it. At 200 the view becomes (100
    // - 50, 100 - 50) = (50, 50), and 50 + 100 * 100 / 200 = 100 keeps the same patch point under
    // it.
    return {p.x - unzoomFloor(wx, to), p.y - unzoomFloor(wy, to)};
}

// Truncates toward zero: -3 screen pixels at 200% give -300 / 200 = -1.
std::int64_t patchDistance(std::int64_t screen, int zoom) { return screen * 100 / zoom; }

}  // namespace ww::editor
