// One function per engine kind, grouped by family; visitKind (dispatch.h) calls them.
// Each reads its inputs, controls, state and buffer, then writes state and outputs. Every
// input is read before the function writes its first output, so an input wired to the
// module's own output sees the previous frame's value, like one from a higher slot.
// Audio thread only, engine mutex held.
#pragma once

#include "engine/context.h"

namespace ww {

// Oscillators and noise sources (oscillators.cpp); OSC has a kind per waveform.
void runOscSine(Module& m, EngineContext& c);
void runOscTriangle(Module& m, EngineContext& c);
void runOscSaw(Module& m, EngineContext& c);
void runOscInactive(Module& m, EngineContext& c);
void runOscPulse(Module& m, EngineContext& c);
void runOscNoise(Module& m, EngineContext& c);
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

// Arithmetic, logic and shapers (arithmetic.cpp). The sized families take their size as a
// template argument; each source instantiates the sizes the catalogue has.
template <int Inputs>
void runAdder(Module& m, EngineContext& c);  // AD2..AD8
void runMul(Module& m, EngineContext& c);
void runSub(Module& m, EngineContext& c);
void runSplit(Module& m, EngineContext& c);
template <int Inputs>
void runOr(Module& m, EngineContext& c);  // LOR, OR3..OR8
template <int Inputs>
void runAnd(Module& m, EngineContext& c);  // AND, AND3..AND8
void runNot(Module& m, EngineContext& c);
void runXor(Module& m, EngineContext& c);
void runCtr(Module& m, EngineContext& c);
void runBit(Module& m, EngineContext& c);
void runClp(Module& m, EngineContext& c);
void runSin(Module& m, EngineContext& c);

// Clocked modules (clocked.cpp).
void runCnt(Module& m, EngineContext& c);
void runBin(Module& m, EngineContext& c);
template <int Bits>
void runDemux(Module& m, EngineContext& c);  // SEL1..SEL4
void runFf1(Module& m, EngineContext& c);
void runFf2(Module& m, EngineContext& c);
void runSeq(Module& m, EngineContext& c);
void runSq8(Module& m, EngineContext& c);
void runBinSeq(Module& m, EngineContext& c);
template <int Steps>
void runSwiMux(Module& m, EngineContext& c);  // SEL8, SEL16
template <int Bits>
void runSwitch(Module& m, EngineContext& c);  // SW1..SW4

// Delays and stereo effects (delays.cpp).
void runFla(Module& m, EngineContext& c);
void runDly(Module& m, EngineContext& c);
void runSdy(Module& m, EngineContext& c);
void runPan(Module& m, EngineContext& c);

// Drum pattern generators (drums.cpp): 4 or 8 tracks.
template <int Tracks>
void runDrum(Module& m, EngineContext& c);

// MIDI (midi.cpp).
void runMidi(Module& m, EngineContext& c);

}  // namespace ww
