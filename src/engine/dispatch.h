// The one dispatch of engine kinds: visitKind(kind, visit) calls visit with a KindRun, a
// callable `void(Module&, EngineContext&)` that runs that kind's algorithm, and returns false
// (without calling visit) for kinds without an algorithm: end and free slots, the
// non-modules, AHD, SAMP and unknown kinds.
#pragma once

#include "engine/kinds.h"

namespace ww {

using KindFunction = void (*)(Module&, EngineContext&);

// The algorithm of one kind as a callable; `function` is the same as a plain pointer.
template <KindFunction F>
struct KindRun {
    static constexpr KindFunction function = F;
    void operator()(Module& m, EngineContext& c) const { F(m, c); }
};

template <typename Visit>
inline bool visitKind(std::int32_t kind, Visit&& visit) {
    auto call = [&visit](auto run) {
        visit(run);
        return true;
    };
    switch (kind) {
        // Oscillators and noise sources.
        case 4: return call(KindRun<&runMos>{});
        case 5: return call(KindRun<&runRnd>{});
        case 6: return call(KindRun<&runFrm>{});
        case 7: return call(KindRun<&runSinBank>{});
        case 84: return call(KindRun<&runOscSine>{});
        case 85: return call(KindRun<&runOscTriangle>{});
        case 86: return call(KindRun<&runOscSaw>{});
        case 87: return call(KindRun<&runOscInactive>{});
        case 88: return call(KindRun<&runOscPulse>{});
        case 89: return call(KindRun<&runOscNoise>{});
        // Filters and amplifiers.
        case 8: return call(KindRun<&runObVcf>{});
        case 9: return call(KindRun<&runMmf>{});
        case 10: return call(KindRun<&runVca>{});
        case 66: return call(KindRun<&runXyz>{});
        case 78: return call(KindRun<&runEcf>{});
        case 79: return call(KindRun<&runEca>{});
        // Arithmetic, logic and shapers.
        case 11: return call(KindRun<&runAdder<2>>{});
        case 12: return call(KindRun<&runAdder<3>>{});
        case 13: return call(KindRun<&runAdder<4>>{});
        case 14: return call(KindRun<&runAdder<5>>{});
        case 15: return call(KindRun<&runAdder<6>>{});
        case 16: return call(KindRun<&runAdder<7>>{});
        case 17: return call(KindRun<&runAdder<8>>{});
        case 18: return call(KindRun<&runMul>{});
        case 19: return call(KindRun<&runSub>{});
        case 20: return call(KindRun<&runSplit>{});
        case 21: return call(KindRun<&runOr<2>>{});
        case 22: return call(KindRun<&runOr<3>>{});
        case 23: return call(KindRun<&runOr<4>>{});
        case 24: return call(KindRun<&runOr<5>>{});
        case 25: return call(KindRun<&runOr<6>>{});
        case 26: return call(KindRun<&runOr<7>>{});
        case 27: return call(KindRun<&runOr<8>>{});
        case 28: return call(KindRun<&runAnd<2>>{});
        case 29: return call(KindRun<&runAnd<3>>{});
        case 30: return call(KindRun<&runAnd<4>>{});
        case 31: return call(KindRun<&runAnd<5>>{});
        case 32: return call(KindRun<&runAnd<6>>{});
        case 33: return call(KindRun<&runAnd<7>>{});
        case 34: return call(KindRun<&runAnd<8>>{});
        case 35: return call(KindRun<&runNot>{});
        case 36: return call(KindRun<&runXor>{});
        case 45: return call(KindRun<&runCtr>{});
        case 63: return call(KindRun<&runBit>{});
        case 64: return call(KindRun<&runClp>{});
        case 65: return call(KindRun<&runSin>{});
        // Clocked modules.
        case 37: return call(KindRun<&runCnt>{});
        case 38: return call(KindRun<&runBin>{});
        case 39: return call(KindRun<&runDemux<1>>{});
        case 40: return call(KindRun<&runDemux<2>>{});
        case 41: return call(KindRun<&runDemux<3>>{});
        case 42: return call(KindRun<&runDemux<4>>{});
        case 43: return call(KindRun<&runFf1>{});
        case 44: return call(KindRun<&runFf2>{});
        case 51: return call(KindRun<&runSeq>{});
        case 52: return call(KindRun<&runSq8>{});
        case 53: return call(KindRun<&runBinSeq>{});
        case 54: return call(KindRun<&runSwiMux<8>>{});
        case 55: return call(KindRun<&runSwiMux<16>>{});
        case 56: return call(KindRun<&runSwitch<1>>{});
        case 57: return call(KindRun<&runSwitch<2>>{});
        case 58: return call(KindRun<&runSwitch<3>>{});
        case 59: return call(KindRun<&runSwitch<4>>{});
        // Envelopes and modulators.
        case 46: return call(KindRun<&runEnv>{});
        case 48: return call(KindRun<&runSampleHold>{});
        case 49: return call(KindRun<&runGlide>{});
        case 50: return call(KindRun<&runTrig>{});
        // Delays and stereo effects.
        case 60: return call(KindRun<&runFla>{});
        case 61: return call(KindRun<&runDly>{});
        case 62: return call(KindRun<&runSdy>{});
        case 67: return call(KindRun<&runPan>{});
        // Mixers, outputs and console strips.
        case 68: return call(KindRun<&runMx3>{});
        case 69: return call(KindRun<&runMx4>{});
        case 70: return call(KindRun<&runMx8>{});
        case 71: return call(KindRun<&runMxo>{});
        case 72: return call(KindRun<&runOut>{});
        case 73: return call(KindRun<&runOuts>{});
        case 74: return call(KindRun<&runConM2>{});
        case 75: return call(KindRun<&runCons>{});
        case 76: return call(KindRun<&runAux>{});
        case 77: return call(KindRun<&runRet>{});
        // Drum pattern generators.
        case 80: return call(KindRun<&runDrum<4>>{});
        case 81: return call(KindRun<&runDrum<8>>{});
        case 83: return call(KindRun<&runMidi>{});
        // Free slots, the non-modules, AHD, SAMP and unknown kinds: outputs keep their values.
        default: return false;
    }
}

// The function visitKind would call for the kind; nullptr for kinds without an algorithm.
inline KindFunction kindFunction(std::int32_t kind) {
    KindFunction f = nullptr;
    visitKind(kind, [&f](auto run) { f = decltype(run)::function; });
    return f;
}

}  // namespace ww
