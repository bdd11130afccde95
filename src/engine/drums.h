// The pattern of a drum pattern generator (DRM4, DRM8): 16 steps per track, track after
// track, one byte a cell; a cell is a hit when its byte is not 0. The editor and the patch
// reader store only 0 and 1.
//
// Cells are single bytes shared between threads without the lock: the UI thread toggles
// them while the audio thread reads them. Both helpers use lock-free single-byte accesses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "patch/ModuleTable.h"

namespace ww {

constexpr int kDrumSteps = 16;

// The ports of DRM4 and DRM8 (drums.cpp): the step number on four select inputs, a low
// "-OE" silencing every gate; track k's gate on output gateOutput(k) (the odd outputs have
// no connector and are never written). No controls, no state words.
namespace drum {
inline constexpr int kSelect0 = 0, kSelectBits = 4, kOutputEnableLow = 4, kInputCount = 5;
constexpr int gateOutput(int track) { return 2 * track; }
constexpr int outputCount(int tracks) { return gateOutput(tracks - 1) + 1; }
inline constexpr int kControlCount = 0;
}  // namespace drum

// Tracks of a drum module's pattern (4 for DRM4, 8 for DRM8), from its buffer's size.
inline int drumTracks(const Module& m) { return static_cast<int>(m.buffer.size()) / kDrumSteps; }

// Byte index of track t (0-based; drives output "Gt" t + 1) at step s (0..15).
constexpr std::size_t drumCellIndex(int track, int step) {
    return static_cast<std::size_t>(track * kDrumSteps + step);
}

// The cell's byte. Any thread; the caller keeps track < drumTracks(m) and step < 16.
inline std::uint8_t patternCell(const Module& m, int track, int step) {
    return loadBufferByte(m, drumCellIndex(track, step));
}

// Sets the cell's byte. UI thread; lock-free single-byte write, no engine mutex needed.
inline void setPatternCell(Module& m, int track, int step, std::uint8_t value) {
    setBufferByte(m, drumCellIndex(track, step), value);
}

// The step (0..15) the select inputs address now, also while "-OE" silences the gates;
// -1 for a module that is not a DRM4 or DRM8. Audio thread, engine mutex held: it reads
// the inputs.
int drumStep(const Module& m);

}  // namespace ww
