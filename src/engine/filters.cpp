// Filters and amplifiers. Not built yet: every kind here leaves its outputs at 0.
#include "engine/kinds.h"

namespace ww {

void runObVcf(Module& /*m*/, EngineContext& /*c*/) {}
void runMmf(Module& /*m*/, EngineContext& /*c*/) {}
void runVca(Module& /*m*/, EngineContext& /*c*/) {}
void runXyz(Module& /*m*/, EngineContext& /*c*/) {}
void runEcf(Module& /*m*/, EngineContext& /*c*/) {}
void runEca(Module& /*m*/, EngineContext& /*c*/) {}

}  // namespace ww
