// Arithmetic, logic and shapers. Not built yet: every kind here leaves its outputs at 0.
#include "engine/kinds.h"

namespace ww {

void runAdder(Module& /*m*/, EngineContext& /*c*/, int /*inputs*/) {}
void runMul(Module& /*m*/, EngineContext& /*c*/) {}
void runSub(Module& /*m*/, EngineContext& /*c*/) {}
void runSplit(Module& /*m*/, EngineContext& /*c*/) {}
void runOr(Module& /*m*/, EngineContext& /*c*/, int /*inputs*/) {}
void runAnd(Module& /*m*/, EngineContext& /*c*/, int /*inputs*/) {}
void runNot(Module& /*m*/, EngineContext& /*c*/) {}
void runXor(Module& /*m*/, EngineContext& /*c*/) {}
void runCtr(Module& /*m*/, EngineContext& /*c*/) {}
void runBit(Module& /*m*/, EngineContext& /*c*/) {}
void runClp(Module& /*m*/, EngineContext& /*c*/) {}
void runSin(Module& /*m*/, EngineContext& /*c*/) {}

}  // namespace ww
