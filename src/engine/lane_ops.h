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

// One input of a batch during one frame: the lanes of vector c are at p[c & mask]. The
// kernels resolve each input once a frame, before their loop over the vectors, so that
// the loop neither branches on where an input comes from nor reloads the batch: a store
// into a column may alias any int32 word, a local copy is safe from it.
struct FrameInput {
    const Lanes* p;
    int mask;  // 0: one vector for every c; -1: vector c
};

// Input k for this frame. An unconnected or broadcast input becomes one vector in the
// batch's scratch, a gathered one is gathered there for every vector at once (before the
// kernel writes anything: a module wired to itself reads its previous value), a column
// is read where it is.
WW_LANES_INLINE FrameInput frameInput(const Batch& b, int k) {
    const LaneInput& in = b.inputs[static_cast<std::size_t>(k)];
    Lanes* s = b.scratch + k * b.chunks;
    switch (in.from) {
        case LaneInput::From::zero: *s = Lanes{}; return {s, 0};
        case LaneInput::From::broadcast: *s = splat(*in.word); return {s, 0};
        case LaneInput::From::column: return {in.column, -1};
        case LaneInput::From::gather: break;
    }
    const std::int32_t* const* p = in.lanes;
    const int chunks = b.chunks;
    for (int c = 0; c < chunks; ++c, p += kLaneWidth) {
        Lanes r;
        for (int l = 0; l < kLaneWidth; ++l) r[l] = *p[l];
        s[c] = r;
    }
    return {s, -1};
}

WW_LANES_INLINE Lanes at(FrameInput in, int c) { return in.p[c & in.mask]; }

}  // namespace
}  // namespace ww
