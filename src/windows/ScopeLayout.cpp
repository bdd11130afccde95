#include "windows/ScopeLayout.h"

#include <cmath>

namespace ww {

double scopePointX(int i, int width, double dpr) {
    const auto deviceWidth = static_cast<std::int64_t>(std::lround(width * dpr));
    // Truncated toward zero, like the division it stands for at ratio 1.
    return static_cast<double>(i * deviceWidth / 1024) / dpr;
}

double scopePointY(std::int16_t sample, int centre, double dpr) {
    const double deviceCentre = std::round(centre * dpr);
    // floor, not truncation: at ratio 1 this is the arithmetic shift sample >> 9.
    return (deviceCentre - std::floor(sample * dpr / 512.0)) / dpr;
}

}  // namespace ww
