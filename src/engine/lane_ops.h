// The arithmetic of fixed.h lane by lane, for the kernel sources only: sums and products
// wrap (computed on unsigned lanes), `>>` is arithmetic, comparisons give all-ones (true)
// or 0 per lane.
//
// A kernel source is compiled twice: as it is, and from its *_avx2.cpp wrapper with
// WW_LANES_AVX2 defined. Everything from this header to WW_LANES_TARGET_END at the end of
// the kernel source is then compiled for AVX2, and the kernels go into the namespace
// WW_LANES_VARIANT. The helpers live in an unnamed namespace, so the two compilations
// never share a copy.
#pragma once

#include <cstdint>

#include "engine/lanes.h"

#if defined(WW_LANES_AVX2)
#if defined(__clang__)
#define WW_LANES_TARGET_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define WW_LANES_TARGET_END _Pragma("clang attribute pop")
#else
#define WW_LANES_TARGET_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define WW_LANES_TARGET_END _Pragma("GCC pop_options")
#endif
#else
#define WW_LANES_TARGET_BEGIN
#define WW_LANES_TARGET_END
#endif

#ifndef WW_LANES_VARIANT
#define WW_LANES_VARIANT lanes_base
#endif

#define WW_LANES_INLINE [[gnu::always_inline]] inline

WW_LANES_TARGET_BEGIN

namespace ww {
namespace {

WW_LANES_INLINE Lanes splat(std::int32_t v) { return Lanes{} + v; }
WW_LANES_INLINE Lanes add(Lanes a, Lanes b) { return reinterpret_cast<Lanes>(ULanes(a) + ULanes(b)); }
WW_LANES_INLINE Lanes sub(Lanes a, Lanes b) { return reinterpret_cast<Lanes>(ULanes(a) - ULanes(b)); }
WW_LANES_INLINE Lanes mul(Lanes a, Lanes b) { return reinterpret_cast<Lanes>(ULanes(a) * ULanes(b)); }
WW_LANES_INLINE Lanes shl(Lanes a, int k) { return reinterpret_cast<Lanes>(ULanes(a) << k); }
WW_LANES_INLINE Lanes min(Lanes a, Lanes b) { return a < b ? a : b; }
WW_LANES_INLINE Lanes max(Lanes a, Lanes b) { return a > b ? a : b; }
WW_LANES_INLINE Lanes clamp(Lanes a, std::int32_t lo, std::int32_t hi) {
    return min(max(a, splat(lo)), splat(hi));
}
WW_LANES_INLINE Lanes saturate16(Lanes a) { return clamp(a, -32768, 32767); }
// Division by 2 rounding toward zero (fixed.h's truncDiv(a, 2)).
WW_LANES_INLINE Lanes half(Lanes a) { return sub(a, a >> 31) >> 1; }

// The guarded table lookups of EngineTables, lane by lane.
WW_LANES_INLINE Lanes pitchAt(const EngineTables& t, Lanes v) {
    Lanes r;
    for (int l = 0; l < kLaneWidth; ++l) r[l] = static_cast<std::int32_t>(t.pitchLookup(v[l]));
    return r;
}
WW_LANES_INLINE Lanes gainAt(const EngineTables& t, Lanes v) {
    Lanes r;
    for (int l = 0; l < kLaneWidth; ++l) r[l] = t.gainLookup(v[l]);
    return r;
}
WW_LANES_INLINE Lanes sineAt(const EngineTables& t, Lanes v) {
    Lanes r;
    for (int l = 0; l < kLaneWidth; ++l) r[l] = t.sineAt(v[l]);
    return r;
}

// Copies this frame's values of every connected input into its column, before the kernel
// writes anything (so a module wired to itself reads its previous value). An unconnected
// input's column holds zeros from the start of the block on.
WW_LANES_INLINE void loadInputs(Batch& b) {
    const int chunks = b.chunks;
    const int stride = b.stride;
    for (int i = 0; i < b.numConnected; ++i) {
        const int k = b.connected[static_cast<std::size_t>(i)];
        const LaneInput& in = b.inputs[static_cast<std::size_t>(k)];
        Lanes* to = b.data + b.firstInputColumn + k;
        switch (in.from) {
            case LaneInput::From::zero: break;
            case LaneInput::From::broadcast: {
                const Lanes v = splat(*in.word);
                for (int c = 0; c < chunks; ++c) to[c * stride] = v;
                break;
            }
            case LaneInput::From::column: {
                const Lanes* from = in.source->data + in.output;
                const int fromStride = in.source->stride;
                for (int c = 0; c < chunks; ++c) to[c * stride] = from[c * fromStride];
                break;
            }
            case LaneInput::From::gather: {
                const std::int32_t* const* p = in.lanes;
                for (int c = 0; c < chunks; ++c, p += kLaneWidth) {
                    Lanes r;
                    for (int l = 0; l < kLaneWidth; ++l) r[l] = *p[l];
                    to[c * stride] = r;
                }
                break;
            }
        }
    }
}

}  // namespace
}  // namespace ww
