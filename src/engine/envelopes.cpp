// Envelopes and modulators. Not built yet: every kind here leaves its outputs at 0.
#include "engine/kinds.h"

namespace ww {

void runEnv(Module& /*m*/, EngineContext& /*c*/) {}
void runSampleHold(Module& /*m*/, EngineContext& /*c*/) {}
void runGlide(Module& /*m*/, EngineContext& /*c*/) {}
void runTrig(Module& /*m*/, EngineContext& /*c*/) {}

}  // namespace ww
