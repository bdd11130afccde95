// Modules of one kind computed side by side: a batch holds up to 254 modules of the same
// kind, each in a lane, kLaneWidth lanes to a vector. Between the blocks the records of the
// module table are the truth; during a block a batch keeps its modules' outputs, state and
// controls in columns (one vector per kLaneWidth lanes) and writes back to the records
// what other modules read, every frame, and everything at the end of the block.
//
// The arithmetic is that of fixed.h lane by lane: sums and products wrap (computed on
// unsigned lanes), `>>` is arithmetic, comparisons give all-ones (true) or 0 per lane.
// Audio thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/tables.h"
#include "patch/ModuleTable.h"

namespace ww {

inline constexpr int kLaneWidth = 8;
using Lanes = std::int32_t __attribute__((vector_size(kLaneWidth * 4)));
using ULanes = std::uint32_t __attribute__((vector_size(kLaneWidth * 4)));

#define WW_LANES_INLINE [[gnu::always_inline]] inline

namespace lanes {

WW_LANES_INLINE Lanes splat(std::int32_t v) { return Lanes{} + v; }
WW_LANES_INLINE Lanes add(Lanes a, Lanes b) { return reinterpret_cast<Lanes>(ULanes(a) + ULanes(b)); }
WW_LANES_INLINE Lanes sub(Lanes a, Lanes b) { return reinterpret_cast<Lanes>(ULanes(a) - ULanes(b)); }
WW_LANES_INLINE Lanes mul(Lanes a, Lanes b) { return reinterpret_cast<Lanes>(ULanes(a) * ULanes(b)); }
WW_LANES_INLINE Lanes shl(Lanes a, int k) { return reinterpret_cast<Lanes>(ULanes(a) << k); }
WW_LANES_INLINE Lanes min(Lanes a, Lanes b) { return a < b ? a : b; }
WW_LANES_INLINE Lanes max(Lanes a, Lanes b) { return a > b ? a : b; }
WW_LANES_INLINE Lanes clamp(Lanes a, std::int32_t lo, std::int32_t hi) { return min(max(a, splat(lo)), splat(hi)); }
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

}  // namespace lanes

// Where one input of a batch reads from, the same for all its lanes.
struct LaneInput {
    enum class From : std::uint8_t {
        zero,       // unconnected in every lane
        broadcast,  // one word for every lane (e.g. a clock feeding every voice)
        column,     // lane l reads lane l of another batch's output column
        gather,     // any words: lane l reads lanes[l]
    };
    From from = From::zero;
    const std::int32_t* word = nullptr;
    const Lanes* column = nullptr;
    const std::int32_t* const* lanes = nullptr;  // chunks * kLaneWidth pointers

    WW_LANES_INLINE Lanes fetch(int chunk) const {
        switch (from) {
            case From::zero: return Lanes{};
            case From::broadcast: return lanes::splat(*word);
            case From::column: return column[chunk];
            case From::gather: break;
        }
        const std::int32_t* const* p = lanes + chunk * kLaneWidth;
        Lanes r;
        for (int l = 0; l < kLaneWidth; ++l) r[l] = *p[l];
        return r;
    }
    bool isZero() const { return from == From::zero; }
};

inline constexpr int kMaxLaneInputs = 8;

struct LaneKind;

struct Batch {
    const LaneKind* kind = nullptr;
    int count = 0;              // modules (lanes in use)
    int chunks = 0;             // vectors per column
    Module** modules = nullptr;  // the lanes' records, `count` of them
    Lanes* data = nullptr;       // the columns, `chunks` vectors each
    std::array<LaneInput, kMaxLaneInputs> inputs{};
    std::uint32_t writeBack = 0;  // bit j: output j goes to the records after every frame

    Lanes* column(int c) { return data + c * chunks; }
    const Lanes* column(int c) const { return data + c * chunks; }
};

// A kind the lanes can compute. Columns, in order: the outputs 0..outputs-1 it writes, the
// state words it keeps, the controls 0..controls-1 (read once a block), then `derived`
// columns that `prepare` computes from the controls once a block.
struct LaneKind {
    std::int32_t kind;
    void (*run)(Batch& b, const EngineTables& t);      // one frame
    void (*prepare)(Batch& b, const EngineTables& t);  // after the columns are loaded
    int outputs;
    std::array<std::int8_t, 2> states;
    int numStates;
    int controls;
    int derived;
    int inputs;  // reads inputs 0..inputs-1

    int stateColumn(int i) const { return outputs + i; }
    int controlColumn(int k) const { return outputs + numStates + k; }
    int derivedColumn(int d) const { return outputs + numStates + controls + d; }
    int columns() const { return outputs + numStates + controls + derived; }
};

// The kinds computed in lanes; nullptr for the others.
const LaneKind* findLaneKind(std::int32_t kind);

// The kernels (oscillator_lanes.cpp, filter_lanes.cpp).
void runOscSineLanes(Batch& b, const EngineTables& t);
void runOscTriangleLanes(Batch& b, const EngineTables& t);
void runOscSawLanes(Batch& b, const EngineTables& t);
void runOscPulseLanes(Batch& b, const EngineTables& t);
void prepareOscLanes(Batch& b, const EngineTables& t);
void runEcfLanes(Batch& b, const EngineTables& t);
void runEcaLanes(Batch& b, const EngineTables& t);
void prepareEnvelopeLanes(Batch& b, const EngineTables& t);

}  // namespace ww
