// Drum pattern generators. They do not count: the step number comes from outside on four
// select inputs, and each track's gate follows the cell of that step at once, so two
// neighbouring hits on one track give one continuous gate.
#include "engine/drums.h"

#include "engine/chain_steps.h"
#include "engine/kinds.h"

namespace ww {

template <int Tracks>
void runDrum(Module& m, EngineContext& /*c*/) {
    using namespace drum;
    constexpr int tracks = Tracks;
    constexpr std::int32_t kOn = 32767;

    // A pattern shorter than the module's tracks cannot come from the catalogue; reading
    // past it would leave the buffer, so such a module stays silent as it is.
    if (drumTracks(m) < tracks) return;

    const std::int32_t level = isHigh(in(m, kOutputEnableLow)) ? 0 : kOn;
    // The select inputs are often audio: the step is put together without branches.
    int step = 0;
#pragma GCC unroll 4
    for (int b = 0; b < kSelectBits; ++b) step |= high(in(m, kSelect0 + b)) << b;

#pragma GCC unroll 8
    for (int t = 0; t < tracks; ++t)
        m.outputs[static_cast<std::size_t>(gateOutput(t))] = patternCell(m, t, step) != 0 ? level : 0;
}

// The same select inputs as runDrum reads.
int drumStep(const Module& m) {
    constexpr int kSelect0 = 0, kSelectBits = 4;
    if (m.type != kTypeDrm4 && m.type != kTypeDrm8) return -1;
    int step = 0;
    for (int b = 0; b < kSelectBits; ++b) step |= high(in(m, kSelect0 + b)) << b;
    return step;
}

template void runDrum<4>(Module&, EngineContext&);
template void runDrum<8>(Module&, EngineContext&);

// The chained steps of the walk plan.
WW_CHAINED(runDrum<4>);
WW_CHAINED(runDrum<8>);

}  // namespace ww
