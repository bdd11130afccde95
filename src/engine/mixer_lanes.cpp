// MX3, MX4 and MX8 in lanes: the mixer of mixers.cpp, one vector of kLaneWidth mixers at a
// time. The level controls are read once a block, like every control of a batch.
#include "engine/lane_ops.h"

namespace ww::WW_LANES_VARIANT {

namespace {

// Levels 1-4 of MX8 sit in the upper row (even controls), levels 5-8 in the lower row.
constexpr int kMixerLevels[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// Columns: the output, the controls 0..controls-1, then the gain of input k's level.
template <int N>
constexpr int gainColumn(const LaneKind& k, int input) {
    return k.derivedColumn(input);
}

template <int N>
WW_LANES_INLINE void prepareMixer(Batch& b, const EngineTables& t) {
    for (int k = 0; k < N; ++k) {
        const Lanes* level = b.column(b.kind->controlColumn(kMixerLevels[k]));
        Lanes* gain = b.column(gainColumn<N>(*b.kind, k));
        for (int c = 0; c < b.chunks; ++c) gain[c] = gainAt(t, level[c]);
    }
}

// Each term is shifted on its own before the terms are added, as in the plain mixer.
template <int N>
WW_LANES_INLINE void runMixer(Batch& b) {
    FrameInput in[N];
    const Lanes* gain[N];
    for (int k = 0; k < N; ++k) {
        in[k] = frameInput(b, k);
        gain[k] = b.column(gainColumn<N>(*b.kind, k));
    }
    Lanes* const out = b.column(0);
    const int chunks = b.chunks;
    for (int c = 0; c < chunks; ++c) {
        Lanes sum{};
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) sum = add(sum, mul(at(in[k], c), gain[k][c]) >> 14);
        out[c] = sum;
    }
}

}  // namespace

void runMx3(Batch& b, const EngineTables&) { runMixer<3>(b); }
void runMx4(Batch& b, const EngineTables&) { runMixer<4>(b); }
void runMx8(Batch& b, const EngineTables&) { runMixer<8>(b); }
void prepareMx3(Batch& b, const EngineTables& t) { prepareMixer<3>(b, t); }
void prepareMx4(Batch& b, const EngineTables& t) { prepareMixer<4>(b, t); }
void prepareMx8(Batch& b, const EngineTables& t) { prepareMixer<8>(b, t); }

}  // namespace ww::WW_LANES_VARIANT

WW_LANES_TARGET_END
