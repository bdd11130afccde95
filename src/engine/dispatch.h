// The one dispatch of engine kinds: visitKind(kind, visit) calls visit with a callable
// `void(Module&, EngineContext&)` that runs that kind's algorithm, and returns false
// (without calling visit) for kinds without an algorithm: end and free slots, the
// non-modules, AHD, SAMP and unknown kinds.
#pragma once

#include "engine/kinds.h"

namespace ww {

template <typename Visit>
inline bool visitKind(std::int32_t kind, Visit&& visit) {
    auto call = [&visit](auto run) {
        visit(run);
        return true;
    };
    switch (kind) {
        // Oscillators and noise sources.
        case 4: return call([](Module& m, EngineContext& c) { runMos(m, c); });
        case 5: return call([](Module& m, EngineContext& c) { runRnd(m, c); });
        case 6: return call([](Module& m, EngineContext& c) { runFrm(m, c); });
        case 7: return call([](Module& m, EngineContext& c) { runSinBank(m, c); });
        case 84: return call([](Module& m, EngineContext& c) { runOscSine(m, c); });
        case 85: return call([](Module& m, EngineContext& c) { runOscTriangle(m, c); });
        case 86: return call([](Module& m, EngineContext& c) { runOscSaw(m, c); });
        case 87: return call([](Module& m, EngineContext& c) { runOscInactive(m, c); });
        case 88: return call([](Module& m, EngineContext& c) { runOscPulse(m, c); });
        case 89: return call([](Module& m, EngineContext& c) { runOscNoise(m, c); });
        // Filters and amplifiers.
        case 8: return call([](Module& m, EngineContext& c) { runObVcf(m, c); });
        case 9: return call([](Module& m, EngineContext& c) { runMmf(m, c); });
        case 10: return call([](Module& m, EngineContext& c) { runVca(m, c); });
        case 66: return call([](Module& m, EngineContext& c) { runXyz(m, c); });
        case 78: return call([](Module& m, EngineContext& c) { runEcf(m, c); });
        case 79: return call([](Module& m, EngineContext& c) { runEca(m, c); });
        // Arithmetic, logic and shapers.
        case 11: return call([](Module& m, EngineContext& c) { runAdder(m, c, 2); });
        case 12: return call([](Module& m, EngineContext& c) { runAdder(m, c, 3); });
        case 13: return call([](Module& m, EngineContext& c) { runAdder(m, c, 4); });
        case 14: return call([](Module& m, EngineContext& c) { runAdder(m, c, 5); });
        case 15: return call([](Module& m, EngineContext& c) { runAdder(m, c, 6); });
        case 16: return call([](Module& m, EngineContext& c) { runAdder(m, c, 7); });
        case 17: return call([](Module& m, EngineContext& c) { runAdder(m, c, 8); });
        case 18: return call([](Module& m, EngineContext& c) { runMul(m, c); });
        case 19: return call([](Module& m, EngineContext& c) { runSub(m, c); });
        case 20: return call([](Module& m, EngineContext& c) { runSplit(m, c); });
        case 21: return call([](Module& m, EngineContext& c) { runOr(m, c, 2); });
        case 22: return call([](Module& m, EngineContext& c) { runOr(m, c, 3); });
        case 23: return call([](Module& m, EngineContext& c) { runOr(m, c, 4); });
        case 24: return call([](Module& m, EngineContext& c) { runOr(m, c, 5); });
        case 25: return call([](Module& m, EngineContext& c) { runOr(m, c, 6); });
        case 26: return call([](Module& m, EngineContext& c) { runOr(m, c, 7); });
        case 27: return call([](Module& m, EngineContext& c) { runOr(m, c, 8); });
        case 28: return call([](Module& m, EngineContext& c) { runAnd(m, c, 2); });
        case 29: return call([](Module& m, EngineContext& c) { runAnd(m, c, 3); });
        case 30: return call([](Module& m, EngineContext& c) { runAnd(m, c, 4); });
        case 31: return call([](Module& m, EngineContext& c) { runAnd(m, c, 5); });
        case 32: return call([](Module& m, EngineContext& c) { runAnd(m, c, 6); });
        case 33: return call([](Module& m, EngineContext& c) { runAnd(m, c, 7); });
        case 34: return call([](Module& m, EngineContext& c) { runAnd(m, c, 8); });
        case 35: return call([](Module& m, EngineContext& c) { runNot(m, c); });
        case 36: return call([](Module& m, EngineContext& c) { runXor(m, c); });
        case 45: return call([](Module& m, EngineContext& c) { runCtr(m, c); });
        case 63: return call([](Module& m, EngineContext& c) { runBit(m, c); });
        case 64: return call([](Module& m, EngineContext& c) { runClp(m, c); });
        case 65: return call([](Module& m, EngineContext& c) { runSin(m, c); });
        // Clocked modules.
        case 37: return call([](Module& m, EngineContext& c) { runCnt(m, c); });
        case 38: return call([](Module& m, EngineContext& c) { runBin(m, c); });
        case 39: return call([](Module& m, EngineContext& c) { runDemux(m, c, 1); });
        case 40: return call([](Module& m, EngineContext& c) { runDemux(m, c, 2); });
        case 41: return call([](Module& m, EngineContext& c) { runDemux(m, c, 3); });
        case 42: return call([](Module& m, EngineContext& c) { runDemux(m, c, 4); });
        case 43: return call([](Module& m, EngineContext& c) { runFf1(m, c); });
        case 44: return call([](Module& m, EngineContext& c) { runFf2(m, c); });
        case 51: return call([](Module& m, EngineContext& c) { runSeq(m, c); });
        case 52: return call([](Module& m, EngineContext& c) { runSq8(m, c); });
        case 53: return call([](Module& m, EngineContext& c) { runBinSeq(m, c); });
        case 54: return call([](Module& m, EngineContext& c) { runSwiMux(m, c, 8); });
        case 55: return call([](Module& m, EngineContext& c) { runSwiMux(m, c, 16); });
        case 56: return call([](Module& m, EngineContext& c) { runSwitch(m, c, 1); });
        case 57: return call([](Module& m, EngineContext& c) { runSwitch(m, c, 2); });
        case 58: return call([](Module& m, EngineContext& c) { runSwitch(m, c, 3); });
        case 59: return call([](Module& m, EngineContext& c) { runSwitch(m, c, 4); });
        // Envelopes and modulators.
        case 46: return call([](Module& m, EngineContext& c) { runEnv(m, c); });
        case 48: return call([](Module& m, EngineContext& c) { runSampleHold(m, c); });
        case 49: return call([](Module& m, EngineContext& c) { runGlide(m, c); });
        case 50: return call([](Module& m, EngineContext& c) { runTrig(m, c); });
        // Delays and stereo effects.
        case 60: return call([](Module& m, EngineContext& c) { runFla(m, c); });
        case 61: return call([](Module& m, EngineContext& c) { runDly(m, c); });
        case 62: return call([](Module& m, EngineContext& c) { runSdy(m, c); });
        case 67: return call([](Module& m, EngineContext& c) { runPan(m, c); });
        // Mixers, outputs and console strips.
        case 68: return call([](Module& m, EngineContext& c) { runMx3(m, c); });
        case 69: return call([](Module& m, EngineContext& c) { runMx4(m, c); });
        case 70: return call([](Module& m, EngineContext& c) { runMx8(m, c); });
        case 71: return call([](Module& m, EngineContext& c) { runMxo(m, c); });
        case 72: return call([](Module& m, EngineContext& c) { runOut(m, c); });
        case 73: return call([](Module& m, EngineContext& c) { runOuts(m, c); });
        case 74: return call([](Module& m, EngineContext& c) { runConM2(m, c); });
        case 75: return call([](Module& m, EngineContext& c) { runCons(m, c); });
        case 76: return call([](Module& m, EngineContext& c) { runAux(m, c); });
        case 77: return call([](Module& m, EngineContext& c) { runRet(m, c); });
        // Drum pattern generators.
        case 80: return call([](Module& m, EngineContext& c) { runDrum(m, c, 4); });
        case 81: return call([](Module& m, EngineContext& c) { runDrum(m, c, 8); });
        // Free slots, the non-modules, AHD, SAMP and unknown kinds: outputs keep their values.
        default: return false;
    }
}

// One step of a walk: a module's algorithm, or anything else run once per frame.
using StepFunction = void (*)(void* target, EngineContext& c);

template <typename Run>
void runModuleStep(void* module, EngineContext& c) {
    Run{}(*static_cast<Module*>(module), c);
}

// The step that runs what visitKind would call for the kind on the Module given as target;
// nullptr for kinds without an algorithm.
inline StepFunction kindFunction(std::int32_t kind) {
    StepFunction f = nullptr;
    visitKind(kind, [&f](auto run) { f = &runModuleStep<decltype(run)>; });
    return f;
}

}  // namespace ww
