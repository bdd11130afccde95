// The patch editor's geometry as pure functions: where a module's parts lie, how tall a
// module is, which part a point hits, where a cable ends and how it sags. No window and
// no painter: tests call these directly.
//
// Module-relative coordinates are pixels from the module's top-left corner. Patch and
// window coordinates are carried in 64 bits: positions are signed 32-bit and a view may
// be scrolled anywhere, so their differences do not fit 32 bits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "patch/ModuleType.h"
#include "patch/OscWaveform.h"

namespace ww::editor {

// A point in 64 bits (patch or window coordinates).
struct Point64 {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Point64&) const = default;
};

// A box with exclusive right and bottom, as the drawing of a filled area counts it:
// {0, 28, 10, 38} covers pixels 0..9 and 28..37.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};

inline constexpr int kTitleBarHeight = 28;
inline constexpr int kConnectorTop = 28;
inline constexpr int kConnectorPitch = 14;
inline constexpr int kConnectorSize = 10;
inline constexpr int kKnobSize = 25;
inline constexpr int kKnobHitSize = 31;  // the hit square is larger than the drawn knob
inline constexpr int kWaveButtonSize = 20;
inline constexpr int kDrumSteps = 16;

// --- Which parts a type has (a present label, empty or not).
bool hasInput(const ModuleType& type, int i);
bool hasOutput(const ModuleType& type, int i);
bool hasControl(const ModuleType& type, int i);
// Rows of the drum grid: 4 (DRM4), 8 (DRM8), 0 for every other type.
int drumTracks(int typeNumber);

// --- Where the parts lie, relative to the module.
Box inputBox(int i);
Box outputBox(int width, int i);
// Baselines of the connector labels: left-aligned at the input's, right-aligned at the
// output's.
Point64 inputLabelAnchor(int i);
Point64 outputLabelAnchor(int width, int i);
// Top-left corner of control i's 25 x 25 knob box: columns of two, even controls above.
Point64 knobOrigin(int i);
// Top-left corner of the OSC button of a waveform (OscWaveform, as a number).
Point64 waveButtonOrigin(int waveform);
// The drawn cell of a drum grid (track t, step s): 10 x 12 pixels.
Box drumCellBox(int track, int step);
// The console, return and bus numbers: centred on x, bottom at y.
inline constexpr Point64 kNumberAnchor{40, 42};

// --- Hit areas, for a point relative to the module (bounds as the table gives them).
bool onTitleBar(std::int64_t rx, std::int64_t ry);
bool onInput(std::int64_t rx, std::int64_t ry, int i);
bool onOutput(std::int64_t rx, std::int64_t ry, int width, int i);
bool onControl(std::int64_t rx, std::int64_t ry, int i);
// The waveform whose button holds the point, if any (left and top inclusive, right and
// bottom exclusive).
std::optional<int> waveButtonAt(std::int64_t rx, std::int64_t ry);
struct DrumCell {
    int track = 0;
    int step = 0;
    bool operator==(const DrumCell&) const = default;
};
// The cell whose whole 16 x 28 pitch holds the point, for a grid of `tracks` rows.
std::optional<DrumCell> drumCellAt(std::int64_t rx, std::int64_t ry, int tracks);

// Everything a left press lands on, for a module of type `typeNumber` and its width: each
// part is tested on its own, so one point may hit several. In the order the press acts on
// them: input i then output i for every row, the controls, the OSC's waveform button, the
// drum cell, the title bar.
enum class Part { Input, Output, Control, WaveButton, DrumCell, TitleBar };
struct Hit {
    Part part = Part::TitleBar;
    int index = 0;   // the input, output or control number, or the waveform
    DrumCell cell;   // Part::DrumCell only
    bool operator==(const Hit&) const = default;
};
std::vector<Hit> hitsAt(int typeNumber, int width, std::int64_t rx, std::int64_t ry);

// --- Cables, in window coordinates (view = viewOffset).
struct CableEnds {
    Point64 input;   // P0, at the destination's input connector
    Point64 output;  // P3, at the source's output connector
    bool operator==(const CableEnds&) const = default;
};
CableEnds cableEnds(Point64 destination, int input, Point64 source, int sourceWidth, int output,
                    Point64 view);
// The one point on which both control points of the hanging cable's cubic curve lie:
// halfway across (truncated toward zero) and below the lower end by a sixteenth of the
// height difference plus an eighth of the horizontal distance.
Point64 sagPoint(Point64 p0, Point64 p3);
// The hanging cable's curve at t (0 at P0, 1 at P3): the cubic whose two control points
// coincide at the sag point C, B(t) = (1-t)^3 P0 + 3t(1-t) C + t^3 P3. It lies within
// the triangle of P0, C and P3.
struct PointD {
    double x = 0;
    double y = 0;
    bool operator==(const PointD&) const = default;
};
PointD hangingCablePoint(Point64 p0, Point64 sag, Point64 p3, double t);
// Chords of n equal steps of t stay within 3/4 M / n^2 of the curve, M the larger of
// |P0 - C| and |P3 - C|: n = ceil(sqrt(3/8 M)) keeps them within two pixels, which a
// 3-pixel cable does not show. 2 steps at the least, 64 at the most.
int hangingCableSteps(Point64 p0, Point64 sag, Point64 p3);

// --- Lines clipped to a rectangle, so that far-away ends never reach the painter.
struct Segment {
    double x0, y0, x1, y1;
};
// Cuts the segment to the rectangle [left, right] x [top, bottom]; nothing when it
// misses it.
std::optional<Segment> clipSegment(Segment s, double left, double top, double right, double bottom);

// Window rectangle of a module (patch position minus view), in 64 bits.
struct WindowRect {
    std::int64_t left, top, right, bottom;  // right and bottom exclusive
    bool intersects(const WindowRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// --- Zoom. The editor shows the patch at `zoom` percent: 100 patch pixels take `zoom`
// window pixels (the widget's device-independent pixels). Patch points, positions and
// viewOffset stay in patch pixels at every zoom; viewOffset is the patch point at the
// window's top-left corner.
inline constexpr int kZoomMin = 50;
inline constexpr int kZoomNormal = 100;
inline constexpr int kZoomMax = 200;
// The steps of zooming in and out.
inline constexpr std::array<int, 11> kZoomSteps{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200};
int clampZoom(int zoom);
// The next step above (direction > 0) or below (direction < 0) the zoom, from any zoom
// in range; the ends stay.
int zoomStep(int zoom, int direction);
// The patch point under a window point: the patch pixel that holds it.
Point64 windowToPatch(double wx, double wy, Point64 view, int zoom);
// Where a patch point's top-left corner lies in the window.
PointD patchToWindow(Point64 p, Point64 view, int zoom);
// The window pixels that cover a rectangle of unzoomed window coordinates (patch pixels
// relative to the view), and the unzoomed rectangle that a window rectangle shows; both
// rounded outward.
WindowRect zoomedRect(const WindowRect& unzoomed, int zoom);
WindowRect unzoomedRect(const WindowRect& window, int zoom);
// The view after a change of zoom that keeps the patch point under the window point
// (wx, wy) under it.
Point64 viewForZoom(Point64 view, int from, int to, double wx, double wy);
// The patch pixels a pointer movement of `screen` pixels makes at the zoom, truncated
// toward zero (a drag measures its whole movement so no part of a pixel is lost).
std::int64_t patchDistance(std::int64_t screen, int zoom);

}  // namespace ww::editor
