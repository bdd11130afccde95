// Delays and stereo effects. Not built yet: every kind here leaves its outputs at 0.
#include "engine/kinds.h"

namespace ww {

void runFla(Module& /*m*/, EngineContext& /*c*/) {}
void runDly(Module& /*m*/, EngineContext& /*c*/) {}
void runSdy(Module& /*m*/, EngineContext& /*c*/) {}
void runPan(Module& /*m*/, EngineContext& /*c*/) {}

}  // namespace ww
