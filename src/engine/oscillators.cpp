// Oscillators and noise sources. Not built yet: every kind here leaves its outputs at 0.
#include "engine/kinds.h"

namespace ww {

void runOscSine(Module& /*m*/, EngineContext& /*c*/) {}
void runOscTriangle(Module& /*m*/, EngineContext& /*c*/) {}
void runOscSaw(Module& /*m*/, EngineContext& /*c*/) {}
void runOscInactive(Module& /*m*/, EngineContext& /*c*/) {}
void runOscPulse(Module& /*m*/, EngineContext& /*c*/) {}
void runOscNoise(Module& /*m*/, EngineContext& /*c*/) {}
void runMos(Module& /*m*/, EngineContext& /*c*/) {}
void runRnd(Module& /*m*/, EngineContext& /*c*/) {}
void runFrm(Module& /*m*/, EngineContext& /*c*/) {}
void runSinBank(Module& /*m*/, EngineContext& /*c*/) {}

}  // namespace ww
