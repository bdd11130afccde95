// MX3, MX4 and MX8 in lanes: the mixer of mixers.cpp, one vector of kLaneWidth mixers at a
// time. The level controls are read once a block, like every control of a batch.
#include "engine/lane_ops.h"
#include "engine/mixers.h"

namespace ww::WW_LANES_VARIANT {

namespace {

// Columns: the output, the controls, the gains of the inputs' levels, then the inputs.
template <int N>
struct MixerColumns {
    static constexpr int controls = mixer::kOutputCount;
    static constexpr int gains = controls + mixer::controlCount(N);
    static constexpr int inputs = gains + mixer::inputCount(N);
};

template <int N>
WW_LANES_INLINE void prepareMixer(Batch& b, const EngineTables& t) {
    using C = MixerColumns<N>;
    for (int c = 0; c < b.chunks; ++c) {
        Lanes* d = b.data + c * b.stride;
        for (int k = 0; k < N; ++k) d[C::gains + k] = gainAt(t, d[C::controls + mixer::kLevels[k]]);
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
        d[mixer::kOut] = sum;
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

#if !defined(WW_LANES_AVX2)
namespace ww {

#if defined(__x86_64__)
namespace lanes_avx2 {
void runMx3(Batch& b, const EngineTables& t);
void runMx4(Batch& b, const EngineTables& t);
void runMx8(Batch& b, const EngineTables& t);
}  // namespace lanes_avx2
#endif

namespace {

namespace base = lanes_base;
// Derived columns: the gains of the inputs' levels.
constexpr LaneKind mixerLanes(std::int32_t type, int n, LaneKernel run, LaneKernel runAvx2,
                              LaneKernel prepare) {
    const LaneKind k{type, run, runAvx2, prepare, mixer::kOutputCount, {0, 0}, 0, mixer::controlCount(n), n,
                     mixer::inputCount(n)};
    return k;
}
constexpr LaneKind kKinds[] = {
    mixerLanes(kTypeMx3, 3, base::runMx3, WW_LANES_AVX2_KERNEL(runMx3), base::prepareMx3),
    mixerLanes(kTypeMx4, 4, base::runMx4, WW_LANES_AVX2_KERNEL(runMx4), base::prepareMx4),
    mixerLanes(kTypeMx8, 8, base::runMx8, WW_LANES_AVX2_KERNEL(runMx8), base::prepareMx8),
};
static_assert(kKinds[0].inputColumn(0) == base::MixerColumns<3>::inputs &&
              kKinds[1].inputColumn(0) == base::MixerColumns<4>::inputs &&
              kKinds[2].inputColumn(0) == base::MixerColumns<8>::inputs);

}  // namespace

std::span<const LaneKind> mixerLaneKinds() { return kKinds; }

}  // namespace ww
#endif
