// Fixed-point helpers of the engine. Every sum and product of Signals wraps in 32 bits;
// signed overflow is undefined in C++, so module code wraps through these helpers and
// never through a bare cast or a plain `*`. `>>` of a negative value is arithmetic
// (rounds toward minus infinity); `/` truncates toward zero: they are not interchangeable.
#pragma once

#include <cstdint>
#include <limits>

namespace ww {

constexpr std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapNeg(std::int32_t a) { return wrapSub(0, a); }
constexpr std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Left shift of the 32-bit pattern (the high bits fall off).
constexpr std::int32_t wrapShl(std::int32_t a, int k) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << k);
}
// Scales a Signal by a level: 32767 is unity, minus one part in 32768.
constexpr std::int32_t scaleQ15(std::int32_t s, std::int32_t level) { return wrapMul(s, level) >> 15; }
// The low 16 bits read as a signed 16-bit value.
constexpr std::int32_t asInt16(std::int32_t x) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(x) & 0xFFFFu));
}
// 32767 or more gives 32767, -32768 or less gives -32768.
constexpr std::int32_t saturate16(std::int32_t x) { return x >= 32767 ? 32767 : (x <= -32768 ? -32768 : x); }
// More than 32767 gives 32767, less than 1 gives 0.
constexpr std::int32_t limit0To32767(std::int32_t x) { return x > 32767 ? 32767 : (x < 1 ? 0 : x); }
// Signed division rounding toward zero; b != 0. The one overflowing case wraps.
constexpr std::int32_t truncDiv(std::int32_t a, std::int32_t b) {
    if (b == -1) return wrapNeg(a);
    return a / b;
}

// a when c (0 or 1), else b; computed with a mask, so that the compiler keeps it free of
// branches. Clocks, gates, resets and signs are often audio, which changes at random, and
// a processor cannot predict a branch on it.
constexpr std::int32_t choose(int c, std::int32_t a, std::int32_t b) { return b ^ ((a ^ b) & -c); }

// A gate, clock or trigger input is high when it is greater than 0.
constexpr bool isHigh(std::int32_t v) { return v > 0; }
// isHigh as 0 or 1, for choose.
constexpr int high(std::int32_t v) { return static_cast<int>(isHigh(v)); }
// High now, while the value remembered from the previous sample was 0 or less. Both
// comparisons are made (& rather than &&), so that no branch depends on the values.
constexpr bool risingEdge(std::int32_t now, std::int32_t prev) { return (high(now) & (1 - high(prev))) != 0; }

}  // namespace ww
