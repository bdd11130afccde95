// The one dispatch of engine kinds: visitKind(kind, visit) calls visit with a KindRun, a
// callable `void(Module&, EngineContext&)` that runs that kind's algorithm, and returns false
// (without calling visit) for kinds without an algorithm: end and free slots, the
// non-modules, AHD, SAMP and unknown kinds.
#pragma once

#include "engine/kinds.h"
#include "patch/OscWaveform.h"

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
        case kTypeMos: return call(KindRun<&runMos>{});
        case kTypeRnd: return call(KindRun<&runRnd>{});
        case kTypeFrm: return call(KindRun<&runFrm>{});
        case kTypeSinBank: return call(KindRun<&runSinBank>{});
        case oscKind(OscWaveform::Sine): return call(KindRun<&runOscSine>{});
        case oscKind(OscWaveform::Triangle): return call(KindRun<&runOscTriangle>{});
        case oscKind(OscWaveform::Saw): return call(KindRun<&runOscSaw>{});
        case oscKind(OscWaveform::Inactive): return call(KindRun<&runOscInactive>{});
        case oscKind(OscWaveform::Pulse): return call(KindRun<&runOscPulse>{});
        case oscKind(OscWaveform::Noise): return call(KindRun<&runOscNoise>{});
        // Filters and amplifiers.
        case kTypeObVcf: return call(KindRun<&runObVcf>{});
        case kTypeMmf: return call(KindRun<&runMmf>{});
        case kTypeVca: return call(KindRun<&runVca>{});
        case kTypeXyz: return call(KindRun<&runXyz>{});
        case kTypeEcf: return call(KindRun<&runEcf>{});
        case kTypeEca: return call(KindRun<&runEca>{});
        // Arithmetic, logic and shapers.
        case kTypeAd2: return call(KindRun<&runAdder<2>>{});
        case kTypeAd3: return call(KindRun<&runAdder<3>>{});
        case kTypeAd4: return call(KindRun<&runAdder<4>>{});
        case kTypeAd5: return call(KindRun<&runAdder<5>>{});
        case kTypeAd6: return call(KindRun<&runAdder<6>>{});
        case kTypeAd7: return call(KindRun<&runAdder<7>>{});
        case kTypeAd8: return call(KindRun<&runAdder<8>>{});
        case kTypeMul: return call(KindRun<&runMul>{});
        case kTypeSub: return call(KindRun<&runSub>{});
        case kTypeSplit: return call(KindRun<&runSplit>{});
        case kTypeLor: return call(KindRun<&runOr<2>>{});
        case kTypeOr3: return call(KindRun<&runOr<3>>{});
        case kTypeOr4: return call(KindRun<&runOr<4>>{});
        case kTypeOr5: return call(KindRun<&runOr<5>>{});
        case kTypeOr6: return call(KindRun<&runOr<6>>{});
        case kTypeOr7: return call(KindRun<&runOr<7>>{});
        case kTypeOr8: return call(KindRun<&runOr<8>>{});
        case kTypeAnd: return call(KindRun<&runAnd<2>>{});
        case kTypeAnd3: return call(KindRun<&runAnd<3>>{});
        case kTypeAnd4: return call(KindRun<&runAnd<4>>{});
        case kTypeAnd5: return call(KindRun<&runAnd<5>>{});
        case kTypeAnd6: return call(KindRun<&runAnd<6>>{});
        case kTypeAnd7: return call(KindRun<&runAnd<7>>{});
        case kTypeAnd8: return call(KindRun<&runAnd<8>>{});
        case kTypeNot: return call(KindRun<&runNot>{});
        case kTypeXor: return call(KindRun<&runXor>{});
        case kTypeCtr: return call(KindRun<&runCtr>{});
        case kTypeBit: return call(KindRun<&runBit>{});
        case kTypeClp: return call(KindRun<&runClp>{});
        case kTypeSin: return call(KindRun<&runSin>{});
        // Clocked modules.
        case kTypeCnt: return call(KindRun<&runCnt>{});
        case kTypeBin: return call(KindRun<&runBin>{});
        case kTypeSel1: return call(KindRun<&runDemux<1>>{});
        case kTypeSel2: return call(KindRun<&runDemux<2>>{});
        case kTypeSel3: return call(KindRun<&runDemux<3>>{});
        case kTypeSel4: return call(KindRun<&runDemux<4>>{});
        case kTypeFf1: return call(KindRun<&runFf1>{});
        case kTypeFf2: return call(KindRun<&runFf2>{});
        case kTypeSeq: return call(KindRun<&runSeq>{});
        case kTypeSq8: return call(KindRun<&runSq8>{});
        case kTypeBinSeq: return call(KindRun<&runBinSeq>{});
        case kTypeSel8: return call(KindRun<&runSwiMux<8>>{});
        case kTypeSel16: return call(KindRun<&runSwiMux<16>>{});
        case kTypeSw1: return call(KindRun<&runSwitch<1>>{});
        case kTypeSw2: return call(KindRun<&runSwitch<2>>{});
        case kTypeSw3: return call(KindRun<&runSwitch<3>>{});
        case kTypeSw4: return call(KindRun<&runSwitch<4>>{});
        // Envelopes and modulators.
        case kTypeEnv: return call(KindRun<&runEnv>{});
        case kTypeSampleHold: return call(KindRun<&runSampleHold>{});
        case kTypeGlide: return call(KindRun<&runGlide>{});
        case kTypeTrig: return call(KindRun<&runTrig>{});
        // Delays and stereo effects.
        case kTypeFla: return call(KindRun<&runFla>{});
        case kTypeDly: return call(KindRun<&runDly>{});
        case kTypeSdy: return call(KindRun<&runSdy>{});
        case kTypePan: return call(KindRun<&runPan>{});
        // Mixers, outputs and console strips.
        case kTypeMx3: return call(KindRun<&runMx3>{});
        case kTypeMx4: return call(KindRun<&runMx4>{});
        case kTypeMx8: return call(KindRun<&runMx8>{});
        case kTypeMxo: return call(KindRun<&runMxo>{});
        case kTypeOut: return call(KindRun<&runOut>{});
        case kTypeOuts: return call(KindRun<&runOuts>{});
        case kTypeConM2: return call(KindRun<&runConM2>{});
        case kTypeCons: return call(KindRun<&runCons>{});
        case kTypeAux: return call(KindRun<&runAux>{});
        case kTypeRet: return call(KindRun<&runRet>{});
        // Drum pattern generators.
        case kTypeDrm4: return call(KindRun<&runDrum<4>>{});
        case kTypeDrm8: return call(KindRun<&runDrum<8>>{});
        case kTypeMidi: return call(KindRun<&runMidi>{});
        // Free slots, the non-modules, AHD, SAMP and unknown kinds: outputs keep their values.
        default: return false;
    }
}

// Kinds whose modules share state besides their cables keep their slot order among
// themselves: group 0 draws from the one noise sequence (OSC noise, RND), group 1 are the
// aux buses (the strips add into them, AUX reads and clears its bus). -1 for the others.
inline int sharedStateGroup(std::int32_t kind) {
    switch (kind) {
        case kKindOscNoise:
        case kTypeRnd: return 0;
        case kTypeConM2:
        case kTypeCons:
        case kTypeAux: return 1;
        default: return -1;
    }
}

// The function visitKind would call for the kind; nullptr for kinds without an algorithm.
inline KindFunction kindFunction(std::int32_t kind) {
    KindFunction f = nullptr;
    visitKind(kind, [&f](auto run) { f = decltype(run)::function; });
    return f;
}

}  // namespace ww
