// The envelope core shared by ENV, ECF and ECA. Audio thread only.
#pragma once

#include <cstdint>

#include "engine/tables.h"
#include "patch/ModuleTable.h"

namespace ww {

// One sample of the envelope kept in m.state[0] and m.state[1]:
//   state[0]  the level in 16.16 fixed point, 0..2^31-1 (never negative);
//   state[1]  0 while the attack may run, 2^31-1 once the attack has reached the top.
// a, d and r are times (0 fastest; 32767 or more stops the level in that phase), s is the
// sustain level (clamped to 0..32767 here). The gate is high when greater than 0.
// Returns the envelope value, state[0] >> 16 (0..32767).
//
// Defined in filters.cpp, where ECF and ECA call it every sample and can have it inlined.
std::int32_t adsrStep(Module& m, const EngineTables& tables, std::int32_t gate, std::int32_t a,
                      std::int32_t d, std::int32_t s, std::int32_t r);

}  // namespace ww
