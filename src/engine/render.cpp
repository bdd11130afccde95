#include <algorithm>

#include "engine/Synth.h"
#include "engine/kinds.h"

namespace ww {

namespace {

// Runs the module of one slot; false when the slot ends the walk.
inline bool runSlot(Module& m, EngineContext& c) {
    switch (loadKind(m)) {
        case 0: return false;
        // Oscillators and noise sources.
        case 4: runMos(m, c); break;
        case 5: runRnd(m, c); break;
        case 6: runFrm(m, c); break;
        case 7: runSinBank(m, c); break;
        case 84: runOscSine(m, c); break;
        case 85: runOscTriangle(m, c); break;
        case 86: runOscSaw(m, c); break;
        case 87: runOscInactive(m, c); break;
        case 88: runOscPulse(m, c); break;
        case 89: runOscNoise(m, c); break;
        // Filters and amplifiers.
        case 8: runObVcf(m, c); break;
        case 9: runMmf(m, c); break;
        case 10: runVca(m, c); break;
        case 66: runXyz(m, c); break;
        case 78: runEcf(m, c); break;
        case 79: runEca(m, c); break;
        // Arithmetic, logic and shapers.
        case 11: case 12: case 13: case 14: case 15: case 16: case 17:
            runAdder(m, c, loadKind(m) - 9);
            break;
        case 18: runMul(m, c); break;
        case 19: runSub(m, c); break;
        case 20: runSplit(m, c); break;
        case 21: case 22: case 23: case 24: case 25: case 26: case 27:
            runOr(m, c, loadKind(m) - 19);
            break;
        case 28: case 29: case 30: case 31: case 32: case 33: case 34:
            runAnd(m, c, loadKind(m) - 26);
            break;
        case 35: runNot(m, c); break;
        case 36: runXor(m, c); break;
        case 45: runCtr(m, c); break;
        case 63: runBit(m, c); break;
        case 64: runClp(m, c); break;
        case 65: runSin(m, c); break;
        // Clocked modules.
        case 37: runCnt(m, c); break;
        case 38: runBin(m, c); break;
        case 39: case 40: case 41: case 42: runDemux(m, c, loadKind(m) - 38); break;
        case 43: runFf1(m, c); break;
        case 44: runFf2(m, c); break;
        case 51: runSeq(m, c); break;
        case 52: runSq8(m, c); break;
        case 53: runBinSeq(m, c); break;
        case 54: runSwiMux(m, c, 8); break;
        case 55: runSwiMux(m, c, 16); break;
        case 56: case 57: case 58: case 59: runSwitch(m, c, loadKind(m) - 55); break;
        // Envelopes and modulators.
        case 46: runEnv(m, c); break;
        case 48: runSampleHold(m, c); break;
        case 49: runGlide(m, c); break;
        case 50: runTrig(m, c); break;
        // Delays and stereo effects.
        case 60: runFla(m, c); break;
        case 61: runDly(m, c); break;
        case 62: runSdy(m, c); break;
        case 67: runPan(m, c); break;
        // Mixers, outputs and console strips.
        case 68: runMx3(m, c); break;
        case 69: runMx4(m, c); break;
        case 70: runMx8(m, c); break;
        case 71: runMxo(m, c); break;
        case 72: runOut(m, c); break;
        case 73: runOuts(m, c); break;
        case 74: runConM2(m, c); break;
        case 75: runCons(m, c); break;
        case 76: runAux(m, c); break;
        case 77: runRet(m, c); break;
        // Drum pattern generators.
        case 80: runDrum(m, c, 4); break;
        case 81: runDrum(m, c, 8); break;
        // Free slots, the non-modules, AHD, SAMP and unknown kinds: outputs keep their values.
        default: break;
    }
    return true;
}

}  // namespace

void Synth::renderBlock(std::int16_t* block, int n) {
    EngineContext c{tables_, noise_, modules_.auxSends()};
    for (int i = 0; i < n; i += 2) {
        c.leftSum = 0;
        c.rightSum = 0;
        // Slot 255 is never used, so the walk always meets an end slot.
        for (int slot = kFirstModuleSlot; runSlot(modules_[slot], c); ++slot) {
        }
        block[i] = static_cast<std::int16_t>(saturate16(c.leftSum));
        block[i + 1] = static_cast<std::int16_t>(saturate16(c.rightSum));
    }
}

void Synth::fillSilence(std::int16_t* block, int n) { std::fill(block, block + n, std::int16_t{0}); }

}  // namespace ww
