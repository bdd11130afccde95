// Mixers, outputs and console strips. Not built yet: every kind here leaves its outputs at 0.
#include "engine/kinds.h"

namespace ww {

void runMx3(Module& /*m*/, EngineContext& /*c*/) {}
void runMx4(Module& /*m*/, EngineContext& /*c*/) {}
void runMx8(Module& /*m*/, EngineContext& /*c*/) {}
void runMxo(Module& /*m*/, EngineContext& /*c*/) {}
void runOut(Module& /*m*/, EngineContext& /*c*/) {}
void runOuts(Module& /*m*/, EngineContext& /*c*/) {}
void runConM2(Module& /*m*/, EngineContext& /*c*/) {}
void runCons(Module& /*m*/, EngineContext& /*c*/) {}
void runAux(Module& /*m*/, EngineContext& /*c*/) {}
void runRet(Module& /*m*/, EngineContext& /*c*/) {}

}  // namespace ww
