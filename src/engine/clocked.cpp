// Clocked modules. Not built yet: every kind here leaves its outputs at 0.
#include "engine/kinds.h"

namespace ww {

void runCnt(Module& /*m*/, EngineContext& /*c*/) {}
void runBin(Module& /*m*/, EngineContext& /*c*/) {}
void runDemux(Module& /*m*/, EngineContext& /*c*/, int /*bits*/) {}
void runFf1(Module& /*m*/, EngineContext& /*c*/) {}
void runFf2(Module& /*m*/, EngineContext& /*c*/) {}
void runSeq(Module& /*m*/, EngineContext& /*c*/) {}
void runSq8(Module& /*m*/, EngineContext& /*c*/) {}
void runBinSeq(Module& /*m*/, EngineContext& /*c*/) {}
void runSwiMux(Module& /*m*/, EngineContext& /*c*/, int /*steps*/) {}
void runSwitch(Module& /*m*/, EngineContext& /*c*/, int /*bits*/) {}

}  // namespace ww
