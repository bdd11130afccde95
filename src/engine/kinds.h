// One function per engine kind, grouped by family; renderBlock's switch calls them.
// Each reads its inputs, controls, state and buffer, then writes state and outputs.
// Audio thread only, engine mutex held.
#pragma once

#include "engine/context.h"

namespace ww {

// Oscillators and noise sources (oscillators.cpp).
void runOscSine(Module& m, EngineContext& c);      // kind 84
void runOscTriangle(Module& m, EngineContext& c);  // kind 85
void runOscSaw(Module& m, EngineContext& c);       // kind 86
void runOscInactive(Module& m, EngineContext& c);  // kind 87
void runOscPulse(Module& m, EngineContext& c);     // kind 88
void runOscNoise(Module& m, EngineContext& c);     // kind 89
void runMos(Module& m, EngineContext& c);
void runRnd(Module& m, EngineContext& c);
void runFrm(Module& m, EngineContext& c);
void runSinBank(Module& m, EngineContext& c);

// Mixers, outputs and console strips (mixers.cpp).
void runMx3(Module& m, EngineContext& c);
void runMx4(Module& m, EngineContext& c);
void runMx8(Module& m, EngineContext& c);
void runMxo(Module& m, EngineContext& c);
void runOut(Module& m, EngineContext& c);
void runOuts(Module& m, EngineContext& c);
void runConM2(Module& m, EngineContext& c);
void runCons(Module& m, EngineContext& c);
void runAux(Module& m, EngineContext& c);
void runRet(Module& m, EngineContext& c);

// Filters and amplifiers (filters.cpp).
void runObVcf(Module& m, EngineContext& c);
void runMmf(Module& m, EngineContext& c);
void runVca(Module& m, EngineContext& c);
void runXyz(Module& m, EngineContext& c);
void runEcf(Module& m, EngineContext& c);
void runEca(Module& m, EngineContext& c);

// Envelopes and modulators (envelopes.cpp).
void runEnv(Module& m, EngineContext& c);
void runSampleHold(Module& m, EngineContext& c);
void runGlide(Module& m, EngineContext& c);
void runTrig(Module& m, EngineContext& c);

// Arithmetic, logic and shapers (arithmetic.cpp). `inputs` is the size of the family member.
void runAdder(Module& m, EngineContext& c, int inputs);  // AD2..AD8
void runMul(Module& m, EngineContext& c);
void runSub(Module& m, EngineContext& c);
void runSplit(Module& m, EngineContext& c);
void runOr(Module& m, EngineContext& c, int inputs);   // LOR, OR3..OR8
void runAnd(Module& m, EngineContext& c, int inputs);  // AND, AND3..AND8
void runNot(Module& m, EngineContext& c);
void runXor(Module& m, EngineContext& c);
void runCtr(Module& m, EngineContext& c);
void runBit(Module& m, EngineContext& c);
void runClp(Module& m, EngineContext& c);
void runSin(Module& m, EngineContext& c);

// Clocked modules (clocked.cpp).
void runCnt(Module& m, EngineContext& c);
void runBin(Module& m, EngineContext& c);
void runDemux(Module& m, EngineContext& c, int bits);  // SEL1..SEL4
void runFf1(Module& m, EngineContext& c);
void runFf2(Module& m, EngineContext& c);
void runSeq(Module& m, EngineContext& c);
void runSq8(Module& m, EngineContext& c);
void runBinSeq(Module& m, EngineContext& c);
void runSwiMux(Module& m, EngineContext& c, int steps);  // SEL8, SEL16
void runSwitch(Module& m, EngineContext& c, int bits);   // SW1..SW4

// Delays and stereo effects (delays.cpp).
void runFla(Module& m, EngineContext& c);
void runDly(Module& m, EngineContext& c);
void runSdy(Module& m, EngineContext& c);
void runPan(Module& m, EngineContext& c);

// Drum pattern generators (drums.cpp). `outputs` is 4 or 8.
void runDrum(Module& m, EngineContext& c, int outputs);

}  // namespace ww
