// MX3, MX4 and MX8 in lanes: the mixer of mixers.cpp, one vector of kLaneWidth mixers at a
// time. The level controls are read once a block, like every control of a batch.
#include "engine/lane_ops.h"

namespace ww::WW_LANES_VARIANT {

namespace {

// Levels 1-4 of MX8 sit in the upper row (even controls), levels 5-8 in the lower row.
constexpr int kMixerLevels[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// Columns: the output, the controls 0..Controls-1, the gains of the inputs' levels, then
// the inputs.
template <int N>
struct MixerColumns {
    static constexpr int controls = 1;
    static constexpr int gains = controls + (N == 3 ? 5 : N == 4 ? 7 : 8);
    static constexpr int inputs = gains + N;
};

template <int N>
WW_LANES_INLINE void prepareMixer(Batch& b, const EngineTables& t) {
    using C = MixerColumns<N>;
    for (int c = 0; c < b.chunks; ++c) {
        Lanes* d = b.data + c * b.stride;
        for (int k = 0; k < N; ++k) d[C::gains + k] = gainAt(t, d[C::controls + kMixerLevels[k]]);
    }
}

// Each term is shifted on its own before the terms are added, as in the plain mixer.
template <int N>
WW_LANES_INLINE void runMixer(Batch& b) {
    using C = MixerColumns<N>;
    loadInputs(b);
    const int chunks = b.chunks;
    const int stride = b.stride;
    Lanes* d = b.data;
    for (int c = 0; c < chunks; ++c, d += stride) {
        Lanes sum{};
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) sum = add(sum, mul(d[C::inputs + k], d[C::gains + k]) >> 14);
        d[0] = sum;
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
