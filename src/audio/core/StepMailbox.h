// Where the sequencers and drum pattern generators stand, handed from the audio thread
// to the user interface after each computed block: the step of every SEQ, SQ8, BINSEQ,
// DRM4 and DRM8, by slot, and the step of the first drum module (the playback control's
// "pattern step").
//
// Threads. The audio thread publishes with the engine mutex held, after the block; each
// slot's step is one atomic byte, so a reader may see one slot from one block and another
// from the next, which a picture that follows the sound does not mind. The list of slots
// to look at is the audio thread's own, rebuilt under the mutex when the table's
// structure changed: publishing allocates nothing and locks nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "patch/ModuleTable.h"

namespace ww {

class StepMailbox {
public:
    static constexpr int kNone = -1;

    StepMailbox();

    // Audio thread, engine mutex held, after a computed block: every step module's step.
    void publish(const ModuleTable& table) noexcept;
    // Audio thread, engine mutex held, when the modules are reset on Stop: no step is
    // playing. A slot that still holds a step module keeps its place in the list.
    void clear() noexcept;

    // Any thread. The step (0-based) of the module in `slot` at the end of the latest
    // block, kNone when it is no step module or nothing was computed since Stop.
    int step(int slot) const noexcept {
        return steps_[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed);
    }
    // The step of the drum module in the lowest slot; kNone without one.
    int patternStep() const noexcept { return patternStep_.load(std::memory_order_relaxed); }
    // How many times publish and clear ran: a reader that saw the same count before has
    // nothing new to look at.
    std::uint64_t count() const noexcept { return count_.load(std::memory_order_acquire); }

private:
    void rebuild(const ModuleTable& table) noexcept;

    std::array<std::atomic<std::int8_t>, kNumSlots> steps_;
    std::atomic<std::int8_t> patternStep_{kNone};
    std::atomic<std::uint64_t> count_{0};

    // Audio thread only: the slots that hold step modules, in slot order, as of the
    // table's structure version `version_`.
    std::array<std::uint8_t, kNumSlots> slots_{};
    int numSlots_ = 0;
    int firstDrum_ = 0;  // slot of the first drum module, 0 without one
    std::uint64_t version_ = 0;
    bool built_ = false;
};

}  // namespace ww
