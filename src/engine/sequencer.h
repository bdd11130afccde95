// The step-to-control table of the step sequencers, shared by the engine and the editor.
#pragma once

#include <array>

namespace ww {

struct Module;

// Step n (0-based) of a sequencer reads control stepControl[n]. Steps 1-8 lie in the upper
// row of knobs (even controls), steps 9-16 in the lower row (odd controls); the 8-step
// sequencers use only the first eight entries, so their step n sits at control 2n.
inline constexpr std::array<int, 16> stepControl{0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};

// The step (0-based) a SEQ, SQ8 or BINSEQ plays now: the step counter of SEQ and SQ8, the
// step BINSEQ's select inputs address (also while "-OE" silences it); -1 for a module of
// any other type. Audio thread, engine mutex held: it reads state words and inputs.
int sequencerStep(const Module& m);

}  // namespace ww
