// Modules of one kind computed side by side: a batch holds up to 254 modules of the same
// kind, each in a lane, kLaneWidth lanes to a vector. Between the blocks the records of the
// module table are the truth; during a block a batch keeps its modules' outputs, state,
// controls and inputs in vectors and writes back to the records what other modules read,
// every frame, and everything at the end of the block.
//
// The vectors of one group of kLaneWidth lanes (a chunk) lie together: chunk c is the
// `stride` vectors from data + c * stride, column k of it at [k]. A kernel's loop over the
// chunks then reaches everything through one pointer at fixed offsets; with a pointer per
// column the processor ran out of registers and reloaded them from the stack.
//
// The arithmetic on lanes is in lane_ops.h, for the kernels only. Audio thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/tables.h"
#include "patch/ModuleTable.h"

namespace ww {

inline constexpr int kLaneWidth = 8;
using Lanes = std::int32_t __attribute__((vector_size(kLaneWidth * 4)));
using ULanes = std::uint32_t __attribute__((vector_size(kLaneWidth * 4)));

struct Batch;

// Where one input of a batch reads from, the same for all its lanes. Each frame, before
// the kernel runs, the values are copied into the input's column (loadInputs).
struct LaneInput {
    enum class From : std::uint8_t {
        zero,       // unconnected in every lane
        broadcast,  // one word for every lane (e.g. a clock feeding every voice)
        column,     // lane l reads lane l of output `output` of another batch
        gather,     // any words: lane l reads lanes[l]
    };
    From from = From::zero;
    const std::int32_t* word = nullptr;
    const Batch* source = nullptr;  // column: the batch and its output
    int output = 0;
    const std::int32_t* const* lanes = nullptr;  // chunks * kLaneWidth pointers

    bool isZero() const { return from == From::zero; }
};

inline constexpr int kMaxLaneInputs = 8;

struct LaneKind;
using LaneKernel = void (*)(Batch& b, const EngineTables& t);

struct Batch {
    const LaneKind* kind = nullptr;
    LaneKernel run = nullptr;    // the kind's kernel for this processor
    int count = 0;               // modules (lanes in use)
    int chunks = 0;              // groups of kLaneWidth lanes
    int stride = 0;              // vectors per chunk: the kind's columns
    Module** modules = nullptr;  // the lanes' records, `count` of them
    Lanes* data = nullptr;       // chunk c at data + c * stride
    std::array<LaneInput, kMaxLaneInputs> inputs{};
    int firstInputColumn = 0;                              // the column of input 0
    std::array<std::uint8_t, kMaxLaneInputs> connected{};  // the inputs not zero, in order
    int numConnected = 0;
    std::uint32_t writeBack = 0;  // bit j: output j goes to the records after every frame
    bool prepared = false;        // the derived columns fit the control columns

    // Column k of lane l.
    std::int32_t* word(int l, int k) {
        return reinterpret_cast<std::int32_t*>(data + (l / kLaneWidth) * stride + k) + l % kLaneWidth;
    }
    const std::int32_t* word(int l, int k) const {
        return reinterpret_cast<const std::int32_t*>(data + (l / kLaneWidth) * stride + k) + l % kLaneWidth;
    }
};

// A kind the lanes can compute. Columns, in order: the outputs 0..outputs-1 it writes, the
// state words it keeps, the controls 0..controls-1 (read once a block), `derived` columns
// that `prepare` computes from the controls alone (at a block's start, when a control has
// changed), then the inputs 0..inputs-1 it reads. The kernels know these positions as
// constants.
struct LaneKind {
    std::int32_t kind;
    LaneKernel run;      // one frame
    LaneKernel runAvx2;  // the same, compiled for processors with AVX2
    LaneKernel prepare;  // after the columns are loaded
    int outputs;
    std::array<std::int8_t, 2> states;
    int numStates;
    int controls;
    int derived;
    int inputs;  // reads inputs 0..inputs-1

    constexpr int stateColumn(int i) const { return outputs + i; }
    constexpr int controlColumn(int k) const { return outputs + numStates + k; }
    constexpr int derivedColumn(int d) const { return outputs + numStates + controls + d; }
    constexpr int inputColumn(int k) const { return outputs + numStates + controls + derived + k; }
    constexpr int columns() const { return outputs + numStates + controls + derived + inputs; }
};

// The kinds computed in lanes; nullptr for the others.
const LaneKind* findLaneKind(std::int32_t kind);

// Each kernel source registers its kinds beside its kernels (in its plain compilation),
// and findLaneKind looks through these lists.
std::span<const LaneKind> oscillatorLaneKinds();
std::span<const LaneKind> filterLaneKinds();
std::span<const LaneKind> mixerLaneKinds();

// A kernel compiled for processors with AVX2, where the build has such a compilation.
#if defined(__x86_64__)
#define WW_LANES_AVX2_KERNEL(name) lanes_avx2::name
#else
#define WW_LANES_AVX2_KERNEL(name) lanes_base::name
#endif

}  // namespace ww
