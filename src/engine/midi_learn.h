// MIDI learn in the engine: knobs learned to MIDI controllers (ModuleTable::
// setControllerLink) follow their controller at the frame its event lands on, in renders
// of MIDI files and in live play alike, and the user interface sees which controller
// moved last, to learn it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/MidiEvent.h"
#include "patch/ModuleTable.h"

namespace ww {

class ModuleTable;

// The status of a host parameter event: one no MIDI message has (F4 is undefined, and live
// and file input never let it through). data1 is the parameter, 1..kNumHostParameters;
// the value is the one given to setParameterValue before.
inline constexpr std::uint8_t kHostParameterStatus = 0xF4;

// The control value of controller value v (0..127) on a link from `low` to `high`: 0
// gives low, 127 gives high, in between the nearest of low + v x (high - low) / 127 (127
// is odd, so there is never a tie). Over 0..32767, 64 gives 16513; over 0..21000, 10583.
std::int32_t learnedControlValue(int v, std::int32_t low = ControllerLink::kFullLow,
                                 std::int32_t high = ControllerLink::kFullHigh);

// The last controller moved, as one word the UI thread reads without the mutex: how many
// controller events have come (it changes with each), the channel (1..16) and the number.
struct ControllerSeen {
    std::uint32_t count = 0;
    int channel = 0;  // 0: none yet
    int controller = 0;
    bool operator==(const ControllerSeen&) const = default;
};

class ControllerLinks {
public:
    ControllerLinks();

    // Audio thread, engine mutex held: the links of the table as they are now (rebuilt
    // only when the table's modules or links changed since the last call).
    void prepare(const ModuleTable& table);
    // Audio thread, engine mutex held: a controller event turns the knobs learned to it
    // and is remembered as the last one seen; a host parameter event turns the knobs
    // linked to its parameter to the value set for it; other events do nothing. Never
    // allocates.
    void apply(const MidiEvent& e, ModuleTable& table) noexcept;
    // Audio thread: the control value (0..32767) host parameter p (1..16) turns its
    // knobs to at its next event. A host parameter thus moves knobs at the same point of
    // a block as a controller does, in the plain walk and in batches alike.
    void setParameterValue(int p, std::int32_t value) noexcept;

    // Any thread.
    ControllerSeen lastSeen() const;
    // Changes each time a learned knob was turned by its controller (the editor repaints).
    std::uint32_t turns() const { return turns_.load(std::memory_order_relaxed); }

private:
    struct Entry {
        std::uint8_t channel, controller, slot, control;
        std::int16_t low, high;
    };
    std::vector<Entry> entries_;  // room for every control of every slot
    std::vector<Entry> parameterEntries_;  // channel 0, controller: the parameter
    std::array<std::int32_t, 17> parameterValues_{};
    std::uint64_t structureSeen_ = ~std::uint64_t{0};
    std::uint64_t linksSeen_ = ~std::uint64_t{0};
    std::atomic<std::uint32_t> seen_{0};  // count << 11 | (channel - 1) << 7 | controller
    std::atomic<std::uint32_t> turns_{0};
};

}  // namespace ww
