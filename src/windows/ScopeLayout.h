// Where the output scope puts its points, without a window. The traces are computed in
// device pixels, so a high-density screen shows the finer detail it can: at a device pixel
// ratio of 1 a point lies at x = i * W / 1024 and y = centre - (sample >> 9).
#pragma once

#include <cstdint>

namespace ww {

inline constexpr int kScopeClientWidth = 512;
inline constexpr int kScopeClientHeight = 270;
inline constexpr int kLeftCentre = 64;
inline constexpr int kRightCentre = 200;

// Point i (0..1023) across a client `width` logical pixels wide, in logical pixels,
// falling on a device pixel column.
double scopePointX(int i, int width, double dpr);
// A sample around the centre line at logical y `centre`: 64 logical pixels above the
// line for full scale up, 64 below for full scale down, positive values upward; the
// result falls on a device pixel row.
double scopePointY(std::int16_t sample, int centre, double dpr);

}  // namespace ww
