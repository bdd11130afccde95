// Drum pattern generators. Not built yet: every kind here leaves its outputs at 0.
#include "engine/kinds.h"

namespace ww {

void runDrum(Module& /*m*/, EngineContext& /*c*/, int /*outputs*/) {}

}  // namespace ww
